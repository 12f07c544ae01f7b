#include "DatabaseFile.h"

#include "DatabaseGeneration.h"
#include "EDatabaseError.h"
#include "FileAccess.h"
#include "LeftoverJournal.h"
#include "LeftoverLog.h"
#include "LogRefusal.h"
#include "MovingFileWait.h"
#include "SqliteCause.h"
#include "SqliteEngine.h"
#include "WriteAheadLog.h"

#include <filesystem>
#include <optional>

namespace {

// Why SQLite cannot read the open connection's database, in the program's words, with SQLite's own
// text for the log; empty message when it finds nothing wrong. Reading the schema finds a file that
// is no database. `whole`: every page is read (quick_check), for a database that SQLite has just
// rolled back with a journal of its own (LeftoverJournal.h), or that carries no marks yet with a
// leftover log beside it, which may be of another copy of it (`logSuspect`, LeftoverLog.h).
struct Damage {
    std::string message, engineText;
    std::string written = ". No se escribió nada en ella.";
};

// The first answer of quick_check on `db`; empty when SQLite could not run it.
std::string QuickCheck(const SqliteEngine& engine, sqlite3* db, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = engine.prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    std::string answer;
    if (rc == SQLITE_OK) {
        rc = engine.step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(engine.column_text(st, 0));
            answer = text ? text : "quick_check";
        }
    }
    engine.finalize(st);
    return answer;
}

// The file at `path` read alone, as if no log lay beside it: SQLite's "immutable" opening reads no
// "-wal", takes no lock and makes no "-shm".
bool SoundWithoutLog(const SqliteEngine& engine, const std::string& path, void (*prepare)(sqlite3*)) {
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '.' || c == '-' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            uri += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    bool sound = false;
    if (engine.open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                       nullptr) == SQLITE_OK) {
        if (prepare)
            prepare(db);
        int rc = SQLITE_OK;
        sound = QuickCheck(engine, db, rc) == "ok";
    }
    engine.close_v2(db);
    return sound;
}

Damage FindDamage(const SqliteEngine& engine, sqlite3* db, const std::string& path, bool whole,
                  bool logSuspect, void (*prepare)(sqlite3*)) {
    Damage damage;
    int rc = SQLITE_OK;
    if (whole) {
        const std::string answer = QuickCheck(engine, db, rc);
        if (rc == SQLITE_ROW && answer != "ok")
            damage = {"La base de datos " + path + " está dañada: SQLite encuentra su estructura rota",
                      answer};
    } else {
        sqlite3_stmt* st = nullptr;
        rc = engine.prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = engine.step(st);
        engine.finalize(st);
    }
    const int primary = rc & 0xff;
    if (damage.message.empty() && primary == SQLITE_NOTADB)
        damage = {"El archivo " + path + " no es una base de datos de SQLite, o su cabecera está dañada",
                  engine.errmsg(db)};
    else if (damage.message.empty() && primary == SQLITE_CORRUPT)
        damage = {"La base de datos " + path + " está dañada: SQLite encuentra su estructura rota",
                  engine.errmsg(db)};
    // Read with the log replayed: the log is the cause when the file alone is sound.
    if (logSuspect && !damage.message.empty() && SoundWithoutLog(engine, path, prepare))
        damage = {"La base de datos " + path + " no se abrió: leída con el archivo " + path +
                      "-wal que tiene al lado, SQLite encuentra su estructura rota, y sin él la encuentra "
                      "sana: ese archivo no es suyo, quizá de otra copia de ella (una copia restaurada va "
                      "con los archivos -wal y -shm que se copiaron con ella, y sin ellos si no los "
                      "había)",
                  damage.engineText, ". No se escribió nada en ninguno de los dos archivos."};
    return damage;
}

} // namespace

namespace {

std::string CannotOpen(const DatabaseFile::Settings& settings, const std::string& path) {
    return "No se puede abrir " + settings.what + " " + path + ": ";
}

// The engine's failure on `db` (nullptr: an opening that got no connection, which is memory).
EDatabaseError EngineError(const SqliteEngine& engine, sqlite3* db, const std::string& cannot,
                           const std::string& path) {
    if (!db)
        return EDatabaseError::OfEngine(SQLITE_NOMEM, "out of memory", cannot + SqliteCause(SQLITE_NOMEM));
    const int code = engine.extended_errcode(db);
    return EDatabaseError::OfEngine(code, engine.errmsg(db),
                                    cannot + SqliteCause(code, engine.system_errno(db), path.c_str()));
}

} // namespace

DatabaseFile::DatabaseFile(const SqliteEngine& engine, const std::string& path, const Settings& settings,
                           Opening opening)
    : m_engine(engine), m_path(path), m_settings(settings),
      m_isFile(!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0),
      m_longestWaitMs(settings.longestWaitMs) {
    const std::string cannot = CannotOpen(settings, path);
    // A database this user may only read would open and fail at its first write with the engine's
    // words, naming no file.
    if (const std::string problem = m_isFile ? ReadWriteProblem(path, true) : std::string(); !problem.empty())
        throw EDatabaseError(cannot + problem);
    // So is a rollback journal, which SQLite replays at the first read (LeftoverJournal.h).
    m_journalReplayed = m_isFile && CheckLeftoverJournal(engine, path);
    // A log left beside the file is replayed only when it is the file's own (LeftoverLog.h).
    if (m_isFile)
        m_log = std::make_unique<LeftoverLog>(engine, path);
    std::error_code noShm;
    m_hadShm = m_isFile && std::filesystem::exists(path + "-shm", noShm);
    sqlite3* db = nullptr;
    if (engine.open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | settings.openFlags,
                       nullptr) != SQLITE_OK) {
        const EDatabaseError error = EngineError(engine, db, cannot, path);
        engine.close_v2(db);
        throw error;
    }
    m_db = db;
    if (m_isFile && settings.longestWaitMs > 0 && engine.busy_handler)
        m_whileWritten =
            std::make_unique<MovingFileBusyHandler>(path, settings.busyTimeoutMs, settings.longestWaitMs);
    if (opening == Opening::Ready)
        Ready();
}

void DatabaseFile::WaitForLocks() const {
    if (m_whileWritten)
        m_engine.busy_handler(m_db, &MovingFileBusyHandler::Handler, m_whileWritten.get());
    else
        m_engine.busy_timeout(m_db, m_settings.busyTimeoutMs);
}

void DatabaseFile::Ready() {
    const SqliteEngine& engine = m_engine;
    const std::string cannot = CannotOpen(m_settings, m_path);
    sqlite3* const db = m_db;
    if (engine.db_readonly(db, "main") == 1) {
        Close();
        throw EDatabaseError(cannot + "no se puede escribir en el archivo");
    }
    WaitForLocks();
    if (m_settings.prepare)
        m_settings.prepare(db);
    if (m_isFile) {
        // A journal replayed may have been an older one of the file's own, put back after one more
        // change: nothing tells it from that change's own, and it may leave the file broken (when
        // that change grew it). Every page is read to tell.
        const bool logSuspect = m_log && m_log->Unmarked();
        if (const Damage damage = FindDamage(engine, db, m_path, logSuspect || m_journalReplayed, logSuspect,
                                             m_settings.prepare);
            !damage.message.empty()) {
            const std::string written =
                m_journalReplayed ? DamagedAfterJournal(m_path + "-journal") : damage.written;
            // Closed as found: no checkpoint carries the log into the file, and the "-shm" that reading
            // it made goes.
            Close(false);
            if (!m_hadShm) {
                std::error_code ec;
                std::filesystem::remove(m_path + "-shm", ec);
            }
            m_log.reset();
            throw EDamagedDatabase(damage.message + written, damage.engineText);
        }
    }
    // The log is this connection's now: it holds the file's shared lock.
    m_log.reset();
    const bool writeAhead = m_settings.journal == Journal::WriteAhead;
    // A new file takes its identity before its first log; the opening is the first write of a new
    // log. Unwritten (a full disk), the marks stay as they were and the file opens all the same.
    if (m_isFile)
        writeAhead ? MarkOpening(engine, db) : GiveIdentity(engine, db);
    WaitForLocks();
    std::optional<MovingFileWait> switchWait;
    if (m_whileWritten)
        switchWait.emplace(m_path, m_settings.busyTimeoutMs, m_longestWaitMs);
    if (writeAhead && UseWriteAheadLog(engine, db, m_settings.busyTimeoutMs,
                                       switchWait ? &*switchWait : nullptr) != SQLITE_OK) {
        const EDatabaseError error = EngineError(engine, db, cannot, m_path);
        Close();
        throw error;
    }
    if (m_isFile && writeAhead)
        m_generation = std::make_unique<GenerationKeeper>(engine, db);
}

void DatabaseFile::SetLongestWait(int longestWaitMs) {
    if (!m_whileWritten || longestWaitMs <= 0)
        return;
    m_longestWaitMs = longestWaitMs;
    m_whileWritten->SetLongest(longestWaitMs);
}

DatabaseFile::~DatabaseFile() {
    Close();
}

void DatabaseFile::Close(bool checkpoint) {
    if (!m_db)
        return;
    // The last program out checkpoints the log into the file: the file then holds a generation no
    // copy of the log taken before carries.
    const bool marked = m_generation != nullptr;
    m_generation.reset();
    if (checkpoint && marked)
        MarkClosing(m_engine, m_db);
    m_engine.db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint ? 0 : 1, nullptr);
    m_engine.close_v2(m_db);
    m_db = nullptr;
}
