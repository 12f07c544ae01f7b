#pragma once
// The turn of an opening that checks a leftover "-wal" (LeftoverLog.h). While it checks, an opening
// holds SQLite's shared lock on the database, as a running program does: another opening that met
// it there took it for a running program, checked nothing, and SQLite replayed the log still being
// judged. Every opening that finds a log, and no running program holding it, therefore takes this
// turn before it looks at the lock, and keeps it until its own connection holds the database or it
// has refused: the next one waits for that verdict and then makes its own, and still finds a running
// program's lock by itself. One that finds a running program (its lock on the "-shm", LeftoverLog.h)
// takes no turn, and one that finds it only under the turn lets the turn go at once.
//
// The turn is an flock on the "-wal" itself: it adds no file beside the database, it is another kind
// of lock than SQLite's (POSIX locks on the database and its "-shm"), and closing a descriptor of the
// log drops none of those, which closing one of the database file would, in the whole process. A
// killed opening's turn ends with it.

#include <string>

class LogCheckTurn {
public:
    // How long an opening waits for another one's check before it gives up.
    static constexpr int kWaitMs = 30000;

    // Waits for the turn on the log `logPath`. Throws EDamagedDatabase, naming `databasePath` and the
    // log, when another opening keeps it longer than kWaitMs. A log that cannot be opened (gone
    // meanwhile) needs no turn.
    LogCheckTurn(const std::string& databasePath, const std::string& logPath);
    ~LogCheckTurn();
    LogCheckTurn(const LogCheckTurn&) = delete;
    LogCheckTurn& operator=(const LogCheckTurn&) = delete;

    void Release();

private:
    int m_fd = -1;
};
