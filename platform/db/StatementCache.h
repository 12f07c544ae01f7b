#pragma once
// Prepared statements of one connection, kept by their SQL text and reused: a table component
// prepares its insert once for a whole import, not once per row. A statement handed out is reset
// and its bindings cleared when the lease ends, so the next user finds it clean.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class StatementCache {
public:
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        sqlite3_stmt* get() const { return m_stmt; }

    private:
        friend class StatementCache;
        Lease(sqlite3_stmt* stmt, bool* inUse, bool owned) : m_stmt(stmt), m_inUse(inUse), m_owned(owned) {}
        sqlite3_stmt* m_stmt = nullptr;
        bool* m_inUse = nullptr;
        bool m_owned = false; // a one-off statement, finalized at the end of the lease
    };

    explicit StatementCache(sqlite3* db);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    struct Entry;
    // Remembers where a caller's statement lies in the cache, so that the statement a table
    // component runs for every row is found without a look-up by its text.
    struct Slot {
        Entry* entry = nullptr;
        uint64_t generation = 0;
    };

    // The prepared statement of the text; throws EDatabaseError when it does not compile or holds
    // more than one statement.
    Lease Acquire(const std::string& sql);
    // The same, through the caller's slot.
    Lease Acquire(Slot& slot, const std::string& sql);
    void Clear();

    struct Entry {
        std::string sql;
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

private:
    static constexpr size_t kMaxEntries = 256;
    sqlite3* m_db;
    // Unique over all caches of the process; changes whenever entries may have been finalized.
    uint64_t m_generation;
    std::unordered_map<std::string, std::unique_ptr<Entry>> m_entries;
};
