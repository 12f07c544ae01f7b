#pragma once
// Puts a SQLite database in write-ahead-log mode. Programs that open a new database at the same
// moment meet here: the switch needs the database to itself, and SQLite answers "busy" at once,
// without waiting, where waiting could deadlock. So the switch is tried again until the busy
// timeout (the connection's own, when it waits longer than the program's) is spent, or, given
// `whileWritten`, for as long as that wait goes on.

#include "BusyTimeout.h"
#include "MovingFileWait.h"
#include "SqliteEngine.h"

#include <chrono>
#include <thread>

// SQLITE_OK, or the result code of the last try (the connection's message says why).
inline int UseWriteAheadLog(const SqliteEngine& engine, sqlite3* db, int busyTimeoutMs = kSqliteBusyTimeoutMs,
                            MovingFileWait* whileWritten = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        const int rc = engine.exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        const int primary = rc & 0xff;
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
            return rc;
        if (whileWritten) {
            if (!whileWritten->Again())
                return rc;
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
