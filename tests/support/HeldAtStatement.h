#pragma once
// Another program (HeldDatabase) takes the write lock of a connection's database right before the
// connection begins the statement that the test picks, and holds it until the test lets it go: that
// statement, and every write after it, meet the database busy however long the connection waits.
// The statements are seen through the connection's trace, as the engine begins each one.

#include "HeldDatabase.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

class HeldAtStatement {
public:
    // `at` sees the text of each statement the connection `db` begins, in order; the hold comes
    // before the first one it picks. `scratch` is a folder of the test's own for the holder.
    HeldAtStatement(sqlite3* db, std::string scratch, std::function<bool(const std::string& sql)> at)
        : m_db(db), m_scratch(std::move(scratch)), m_at(std::move(at)) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &HeldAtStatement::Begins, this);
    }
    ~HeldAtStatement() {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        Release();
    }
    HeldAtStatement(const HeldAtStatement&) = delete;
    HeldAtStatement& operator=(const HeldAtStatement&) = delete;

    // The lock taken now, unless it was taken already or let go.
    void Hold() {
        if (m_held || m_released)
            return;
        m_held = std::make_unique<HeldDatabase>(sqlite3_db_filename(m_db, "main"), m_scratch);
        m_taken = m_held->Held();
    }
    // Whether the lock was taken.
    bool Taken() const { return m_taken; }
    // Lets the lock go, for good: the holder commits nothing and ends.
    void Release() {
        m_held.reset();
        m_released = true;
    }

    // Picks, for `at`, the `n`-th statement (from 1) that begins a write transaction from now on.
    static std::function<bool(const std::string&)> NthTransaction(int n) {
        return
            [n, seen = 0](const std::string& sql) mutable { return sql == "BEGIN IMMEDIATE" && ++seen == n; };
    }

private:
    static int Begins(unsigned, void* self, void*, void* sql) {
        auto* held = static_cast<HeldAtStatement*>(self);
        if (!held->m_held && !held->m_released && held->m_at(static_cast<const char*>(sql)))
            held->Hold();
        return 0;
    }

    sqlite3* m_db;
    std::string m_scratch;
    std::function<bool(const std::string&)> m_at;
    std::unique_ptr<HeldDatabase> m_held;
    bool m_taken = false;
    bool m_released = false;
};
