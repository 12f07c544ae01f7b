#pragma once
// Every SQLite database file the program keeps opens here: the company database, the store's files
// (parcialidades.db and its kind), the stamp ledger. SQLite replays whatever "-wal" or hot "-journal"
// lies beside a file it opens, whichever database wrote it; here a leftover one is checked first
// (LeftoverLog.h, LeftoverJournal.h), the "-wal" in turns with the other openings of the moment, and
// the file carries the marks that tell its own log from another database's (DatabaseGeneration.h). A
// refusal names the file and its log, and neither file is written. An opening that let SQLite replay a
// journal of the file's own reads the whole file, and when it finds it damaged says so, naming that
// journal.

#include "BusyTimeout.h"

#include <memory>
#include <string>

struct sqlite3;
struct SqliteEngine;
class GenerationKeeper;
class LeftoverLog;
class MovingFileBusyHandler;

class DatabaseFile {
public:
    enum class Journal {
        // Written ahead: marked at each opening, each new log, each checkpoint and each closing.
        WriteAhead,
        // SQLite's rollback journal: it writes no log of its own, and its identity alone tells a log
        // beside it to be another database's.
        Rollback,
    };
    struct Settings {
        Journal journal = Journal::WriteAhead;
        // Added to opening for reading and writing, creating a missing file.
        int openFlags = 0;
        int busyTimeoutMs = kSqliteBusyTimeoutMs;
        // Not 0: a lock is waited for as long as others keep writing the file or its log, up to
        // this long in all, and busyTimeoutMs is how long nothing may be written meanwhile
        // (MovingFileWait.h). For a file many callers write one after another, each commit synced.
        int longestWaitMs = 0;
        // What every connection to the file needs before it reads (collations, functions), the
        // check's included.
        void (*prepare)(sqlite3*) = nullptr;
        // What the file is, in "No se puede abrir <what> <path>: ...".
        std::string what = "la base de datos";
    };

    enum class Opening {
        Ready,
        // The file is opened and nothing more: no page of it read, no "-shm" mapped, so that the
        // caller can make sure it is the file it means before Ready, which comes before any use.
        Unread,
    };

    // Opens `path` through `engine`, creating it when missing. ":memory:" and "file:" names are
    // opened as they are: no file of the program's, nothing is checked or marked. Throws
    // EDatabaseError; EDamagedDatabase when the file, or the log beside it, is not to be used.
    DatabaseFile(const SqliteEngine& engine, const std::string& path, const Settings& settings,
                 Opening opening = Opening::Ready);
    // Reads the file and makes it ready (an Unread opening's); throws as the constructor does, the
    // connection closed.
    void Ready();
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    sqlite3* Handle() const { return m_db; }
    // Closes the connection. `checkpoint`: after the closing mark, the last connection out copies
    // the log into the file (SQLite's own closing); otherwise the log is left as it is, unmarked.
    void Close(bool checkpoint = true);
    // For a file that waits while it is written (Settings::longestWaitMs not 0): how long the waits
    // that start from now on last in all; a connection lent to callers of different patience.
    void SetLongestWait(int longestWaitMs);

private:
    // The connection's wait for other connections' locks, as the settings say.
    void WaitForLocks() const;

    const SqliteEngine& m_engine;
    const std::string m_path;
    const Settings m_settings;
    const bool m_isFile;
    sqlite3* m_db = nullptr;
    // Kept from the opening until the connection holds the file (Ready).
    std::unique_ptr<LeftoverLog> m_log;
    bool m_hadShm = false;
    // A rollback journal of the file's own lay beside it, which SQLite replays at the first read.
    bool m_journalReplayed = false;
    std::unique_ptr<GenerationKeeper> m_generation;        // written-ahead files only
    std::unique_ptr<MovingFileBusyHandler> m_whileWritten; // a file that waits while it is written
    int m_longestWaitMs = 0;                               // its longest wait, as set last
};
