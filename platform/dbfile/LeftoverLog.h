#pragma once
// The write-ahead log ("-wal") that lies beside a database when a session opens it. While any
// program has the database open the log is that program's, live, and SQLite's locks on the file and
// its "-shm" say so: nothing is checked. With no program on it the log is leftover (a program killed,
// the power cut, a copy of the files), and SQLite would replay whatever log lies there into the
// file. It is replayed only when its marks (LogMarks.h) show it the database's own and newer than
// the file; else the opening fails naming both files, and neither file is written nor a "-shm" made.
// A running program is found from the kernel's locks on the "-shm" (RunningProgram.h), whatever its
// pid namespace on this machine. Openings that meet take turns (LogCheckTurn.h), so none takes
// another's check for a running program; beside a running program an opening keeps no turn, so that
// one stopped there keeps no other waiting.

#include <memory>
#include <string>

class LockProbe;
class LogCheckTurn;
class UncheckedReading;

struct SqliteEngine;

class LeftoverLog {
public:
    // Checks the log beside `databasePath`. Throws EDamagedDatabase when it is not to be replayed.
    // Until Release, the file stays open under SQLite's shared lock, so that no other program
    // starting now takes the log for leftover once it is this session's, and the opening keeps its
    // turn: another opening waits until this one's connection holds the file, or it refused. The
    // check goes through `engine`, the one the session's connection uses, whose locks it takes.
    LeftoverLog(const SqliteEngine& engine, const std::string& databasePath);
    ~LeftoverLog();
    LeftoverLog(const LeftoverLog&) = delete;
    LeftoverLog& operator=(const LeftoverLog&) = delete;

    // A leftover log beside a database that carries no marks yet (made by an earlier version, or
    // restored from a dump): unless its page 1 carries another database's identity, only a check of
    // the whole structure, once replayed, can tell a foreign one.
    bool Unmarked() const { return m_unmarked; }
    void Release();

private:
    enum class Access { Alone, Busy, LogGone, Failed };

    void Examine(const std::string& databasePath);
    // SQLite's shared lock on the file, then its exclusive one, each tried once.
    Access TakeAlone(const std::string& databasePath, const std::string& log);
    void Unlock();

    const SqliteEngine& m_engine;
    std::unique_ptr<LogCheckTurn> m_turn;
    std::unique_ptr<UncheckedReading> m_reading;
    std::unique_ptr<LockProbe> m_probe;
    bool m_unmarked = false;
};
