#pragma once
// The turn of an opening that checks a leftover "-wal" (LeftoverLog.h). While it checks, an opening
// holds SQLite's shared lock on the database, as a running program does, and SQLite would replay the
// log still being judged into any other connection: every opening that finds a log, and no running
// program holding it (RunningProgram.h), therefore takes this turn before it checks, and keeps it
// until its own connection holds the database or it has refused. The next one waits for that
// verdict and then makes its own. While it waits it looks again for a running program, and goes on
// without the turn once it finds one: the opening that has the turn may have been stopped beside a
// program that started meanwhile. One that finds a running program only under the turn lets the
// turn go at once. No opening waits out another program's lock while it holds the turn.
//
// The turn is an flock on the "-wal" itself: it adds no file beside the database, it is another kind
// of lock than SQLite's (POSIX locks on the database and its "-shm"), and closing a descriptor of the
// log drops none of those, which closing one of the database file would, in the whole process. A
// killed opening's turn ends with it.

#include "EDatabaseError.h"

#include <string>

class LogCheckTurn {
public:
    // How long an opening waits for another one's check before it gives up.
    static constexpr int kWaitMs = 30000;

    // Waits for the turn on the log `logPath`, or until a running program holds `databasePath`
    // (ProgramFound). Throws TooLong when another opening keeps the turn longer than kWaitMs. A log
    // that cannot be opened (gone meanwhile), or a file system without these locks, gives no turn.
    LogCheckTurn(const std::string& databasePath, const std::string& logPath);
    ~LogCheckTurn();
    LogCheckTurn(const LogCheckTurn&) = delete;
    LogCheckTurn& operator=(const LogCheckTurn&) = delete;

    // A running program holds the database: its log is live, and nothing is to be checked.
    bool ProgramFound() const { return m_programFound; }
    void Release();

    // The refusal of an opening that waited kWaitMs for another one's check of the log.
    static EDamagedDatabase TooLong(const std::string& databasePath, const std::string& logPath);

private:
    int m_fd = -1;
    bool m_programFound = false;
};
