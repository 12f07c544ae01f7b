#pragma once
// Whether a running program holds a database beside its "-wal": the log is then that program's,
// live, and an opening checks nothing (LeftoverLog.h). The kernel's locks on the "-shm" tell it
// (SharedMemoryLocks.h), with one exception: an opening that finishes its check of a leftover log by
// reading the database with it (a log without marks, whose whole structure tells) holds those locks
// too while the log may still be refused. It marks its log for as long (UncheckedReading), and a
// look meanwhile finds no running program.
//
// The mark is a lock of the open file description on one byte of the log: another kind than the
// turn's flock (LogCheckTurn.h) and than SQLite's locks, which lie on the database and its "-shm"
// and never on the log; closing a descriptor of the log drops none of them.

#include <string>

// True when a program has `databasePath` open beside its log `logPath` and no opening reads it
// with that log to check it.
bool RunningProgramHolds(const std::string& databasePath, const std::string& logPath);

// The mark of an opening whose connection reads the database with a log not yet judged its own.
// Taken before the connection reads; let go once the connection is closed, or holds the file with
// the log found sound.
class UncheckedReading {
public:
    // Waits while a look holds the mark, an instant unless the looking opening stopped there. Throws
    // EDamagedDatabase, as the turn does, after LogCheckTurn::kWaitMs. A log this user cannot write
    // takes no mark: SQLite cannot read the database with it either.
    UncheckedReading(const std::string& databasePath, const std::string& logPath);
    ~UncheckedReading();
    UncheckedReading(const UncheckedReading&) = delete;
    UncheckedReading& operator=(const UncheckedReading&) = delete;

private:
    int m_fd = -1;
};
