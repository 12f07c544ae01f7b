#pragma once
// A connection to a database file that never reads it, for SQLite's locks on the file: its file
// handle is the engine's own, so that the locks it takes are those SQLite's connections take and see
// (the checks of a leftover "-wal" or "-journal", LeftoverLog.h and LeftoverJournal.h), and closing it
// drops no lock another connection of this process holds on the file, which closing a descriptor of
// our own would.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

struct SqliteEngine;

class LockProbe {
public:
    // Opens `path` for reading and writing, creating nothing. Opened() says whether it could.
    LockProbe(const SqliteEngine& engine, const std::string& path);
    // Lets go of its locks and closes.
    ~LockProbe();
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    bool Opened() const { return m_file != nullptr; }
    // SQLite's lock of `level` (SQLITE_LOCK_SHARED, then SQLITE_LOCK_EXCLUSIVE) tried once: SQLITE_OK,
    // SQLITE_BUSY while another connection holds a lock in the way, or another failure.
    int Lock(int level);
    // The shared lock, waited for while another connection holds the file alone (replaying a journal,
    // or committing) for as long as a statement waits.
    bool Share();
    // Back to `level` (SQLITE_LOCK_SHARED, or SQLITE_LOCK_NONE).
    void Unlock(int level = SQLITE_LOCK_NONE);
    // A connection holds the file's reserved lock: it is in a transaction in SQLite's rollback journal.
    bool Reserved() const;
    // The file's size in bytes; -1 when it cannot be had.
    sqlite3_int64 FileSize() const;

    // Page 1 as the file holds it (its first 100 bytes when they carry no page size), read under a lock
    // the caller holds. `pageSize`: 0 when the header could not be read or is no SQLite header.
    struct PageOne {
        std::vector<unsigned char> bytes;
        uint32_t pageSize = 0;
        int read = SQLITE_OK;
    };
    PageOne ReadPageOne() const;

private:
    const SqliteEngine& m_engine;
    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
    int m_level = SQLITE_LOCK_NONE;
};
