#pragma once
// One open database file, for the length of one operation. Closing is left to the destructor, so a
// failing statement closes its connection on the way out. A statement that finds the file locked by
// another connection waits for it (the busy timeout) before it fails.

#include "SqliteStatement.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class DatabaseFile;

class SqliteConnection {
public:
    // Opens the file for reading and writing (DatabaseFile.h); a missing file is created empty, as the
    // engine does.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqliteStatement Prepare(const std::string& sql) const { return SqliteStatement(m_api, m_db, sql); }
    void Execute(const std::string& sql) const { Prepare(sql).Execute(); }

    bool TableExists(const std::string& name) const;
    // Runs a CREATE TABLE statement: 1 when it made the table, 0 when the table was already there.
    // Any other failure (a file that is not a database, a disk error) is thrown.
    int CreateTable(const std::string& createSql, const std::string& name) const;
    int64_t LastInsertRowId() const { return m_api.last_insert_rowid(m_db); }
    // Commits the open transaction. Each try waits up to the busy timeout for other writers; a
    // commit still busy after the last try, or failing otherwise, throws and leaves the
    // transaction to be rolled back.
    void Commit() const;

    static constexpr int CommitAttempts = 3;

private:
    // The engine's busy handler: true (1) to try the lock again, until the busy timeout has passed.
    static int WaitForLock(void* self, int tries);

    const SqliteApi& m_api;
    std::unique_ptr<DatabaseFile> m_file;
    sqlite3* m_db = nullptr; // m_file's
    std::chrono::steady_clock::time_point m_waitingSince;
};
