#include "DatabaseGeneration.h"

#include "BusyTimeout.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// SQLite's own size for an automatic checkpoint, in pages of the log.
constexpr int kCheckpointFrames = 1000;

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ReadPragma(sqlite3* db, const char* name, int64_t& value) {
    sqlite3_stmt* st = nullptr;
    bool read =
        sqlite3_prepare_v2(db, (std::string("PRAGMA main.") + name).c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW;
    if (read)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return read;
}

// Both marks are 32-bit header fields that PRAGMA reads as signed.
bool WritePragma(sqlite3* db, const char* name, uint32_t value) {
    return Exec(db, (std::string("PRAGMA main.") + name + " = " + std::to_string(int32_t(value))).c_str());
}

bool Mark(sqlite3* db, bool identity) {
    if (!Exec(db, "BEGIN IMMEDIATE"))
        return false;
    int64_t id = 0, generation = 0;
    bool done = ReadPragma(db, "application_id", id) && ReadPragma(db, "user_version", generation);
    if (done && identity && id == 0) {
        uint32_t fresh = 0;
        while (fresh == 0)
            sqlite3_randomness(sizeof fresh, &fresh);
        done = WritePragma(db, "application_id", fresh);
    }
    done = done && WritePragma(db, "user_version", uint32_t(generation) + 1) && Exec(db, "COMMIT");
    if (!done && !sqlite3_get_autocommit(db))
        Exec(db, "ROLLBACK");
    return done;
}

// The marks of an opening or a closing wait for no other program's write: that one has the file open
// and moves the generation itself.
bool MarkWithoutWaiting(sqlite3* db, bool identity) {
    sqlite3_busy_timeout(db, 0);
    const bool done = Mark(db, identity);
    sqlite3_busy_timeout(db, kSqliteBusyTimeoutMs);
    return done;
}

} // namespace

bool MarkOpening(sqlite3* db) {
    return MarkWithoutWaiting(db, true);
}

bool MarkClosing(sqlite3* db) {
    return MarkWithoutWaiting(db, false);
}

bool MoveGeneration(sqlite3* db) {
    return Mark(db, false);
}

GenerationKeeper::GenerationKeeper(sqlite3* db) : m_db(db) {
    WrittenSinceLastCommit();
    // In place of SQLite's automatic checkpoint, which the hook replaces.
    sqlite3_wal_hook(m_db, &GenerationKeeper::AfterCommit, this);
}

GenerationKeeper::~GenerationKeeper() {
    sqlite3_wal_hook(m_db, nullptr, nullptr);
}

int GenerationKeeper::WrittenSinceLastCommit() {
    int now = 0, highest = 0;
    sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_WRITE, &now, &highest, 0);
    const int written = now - m_written;
    m_written = now;
    return written;
}

int GenerationKeeper::AfterCommit(void* self, sqlite3* db, const char* name, int frames) {
    auto* keeper = static_cast<GenerationKeeper*>(self);
    const int written = keeper->WrittenSinceLastCommit();
    if (keeper->m_moving || std::strcmp(name, "main") != 0)
        return SQLITE_OK;
    // The log holds no more than this commit wrote: it started the log anew.
    const bool newLog = frames <= written;
    const bool checkpoint = frames >= kCheckpointFrames;
    if (!newLog && !checkpoint)
        return SQLITE_OK;
    keeper->m_moving = true;
    // Without its mark the file must not be moved on; the next commit tries again.
    if (MoveGeneration(db) && checkpoint) {
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // The log taken in whole starts anew at the next write: best this one, with the mark.
        MoveGeneration(db);
    }
    keeper->m_moving = false;
    keeper->WrittenSinceLastCommit();
    return SQLITE_OK;
}
