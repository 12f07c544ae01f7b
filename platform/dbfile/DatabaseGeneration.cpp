#include "DatabaseGeneration.h"

#include "SqliteEngine.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// SQLite's own size for an automatic checkpoint, in pages of the log.
constexpr int kCheckpointFrames = 1000;

bool Exec(const SqliteEngine& engine, sqlite3* db, const char* sql) {
    return engine.exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ReadPragma(const SqliteEngine& engine, sqlite3* db, const char* name, int64_t& value) {
    sqlite3_stmt* st = nullptr;
    bool read =
        engine.prepare_v2(db, (std::string("PRAGMA main.") + name).c_str(), -1, &st, nullptr) == SQLITE_OK &&
        engine.step(st) == SQLITE_ROW;
    if (read)
        value = engine.column_int64(st, 0);
    engine.finalize(st);
    return read;
}

// Both marks are 32-bit header fields that PRAGMA reads as signed.
bool WritePragma(const SqliteEngine& engine, sqlite3* db, const char* name, uint32_t value) {
    return Exec(engine, db,
                (std::string("PRAGMA main.") + name + " = " + std::to_string(int32_t(value))).c_str());
}

bool Mark(const SqliteEngine& engine, sqlite3* db, bool identity) {
    if (!Exec(engine, db, "BEGIN IMMEDIATE"))
        return false;
    int64_t id = 0, generation = 0;
    bool done =
        ReadPragma(engine, db, "application_id", id) && ReadPragma(engine, db, "user_version", generation);
    if (done && identity && id == 0) {
        uint32_t fresh = 0;
        while (fresh == 0)
            engine.randomness(sizeof fresh, &fresh);
        done = WritePragma(engine, db, "application_id", fresh);
    }
    done = done && WritePragma(engine, db, "user_version", uint32_t(generation) + 1) &&
           Exec(engine, db, "COMMIT");
    if (!done && !engine.get_autocommit(db))
        Exec(engine, db, "ROLLBACK");
    return done;
}

// The marks of an opening or a closing wait for no other program's write: that one has the file open
// and moves the generation itself.
bool MarkWithoutWaiting(const SqliteEngine& engine, sqlite3* db, bool identity) {
    engine.busy_timeout(db, 0);
    return Mark(engine, db, identity);
}

} // namespace

bool MarkOpening(const SqliteEngine& engine, sqlite3* db) {
    return MarkWithoutWaiting(engine, db, true);
}

bool MarkClosing(const SqliteEngine& engine, sqlite3* db) {
    return MarkWithoutWaiting(engine, db, false);
}

bool GiveIdentity(const SqliteEngine& engine, sqlite3* db) {
    int64_t id = 0;
    if (!ReadPragma(engine, db, "application_id", id))
        return false;
    return id != 0 || MarkOpening(engine, db);
}

bool MoveGeneration(const SqliteEngine& engine, sqlite3* db) {
    return Mark(engine, db, false);
}

GenerationKeeper::GenerationKeeper(const SqliteEngine& engine, sqlite3* db) : m_engine(engine), m_db(db) {
    WrittenSinceLastCommit();
    // In place of SQLite's automatic checkpoint, which the hook replaces.
    m_engine.wal_hook(m_db, &GenerationKeeper::AfterCommit, this);
}

GenerationKeeper::~GenerationKeeper() {
    m_engine.wal_hook(m_db, nullptr, nullptr);
}

int GenerationKeeper::WrittenSinceLastCommit() {
    int now = 0, highest = 0;
    m_engine.db_status(m_db, SQLITE_DBSTATUS_CACHE_WRITE, &now, &highest, 0);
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
    if (MoveGeneration(keeper->m_engine, db) && checkpoint) {
        keeper->m_engine.wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // The log taken in whole starts anew at the next write: best this one, with the mark.
        MoveGeneration(keeper->m_engine, db);
    }
    keeper->m_moving = false;
    keeper->WrittenSinceLastCommit();
    return SQLITE_OK;
}
