#pragma once
// The marks by which a leftover write-ahead log is told to be the database's own (LogMarks.h): the
// identity, written at the first opening, and the generation, moved by a transaction of its own
//  - at each opening, which is the first write of a new log when no other program has the file open;
//  - right after the commit that starts a new log, when another write came first;
//  - before each checkpoint the program makes (it makes them itself, in place of SQLite's automatic
//    ones, at the same log size), and at each closing, before the checkpoint of the last one out.
// So a log carries page 1 with its generation from its start, and a file that a checkpoint moved on
// holds a generation that no earlier copy of the log carries.

#include <memory>

struct sqlite3;
struct SqliteEngine;

// Gives the database an identity when it has none and moves its generation; false when it could
// not be written (a full disk, another program writing). Neither waits for another program's write;
// both leave the connection without a busy timeout, which its owner sets.
bool MarkOpening(const SqliteEngine& engine, sqlite3* db);
bool MarkClosing(const SqliteEngine& engine, sqlite3* db);
// Gives the database an identity when it has none, moving its generation then only; true when it
// has one. Does not wait either.
bool GiveIdentity(const SqliteEngine& engine, sqlite3* db);
// Moves the generation, waiting for another program's write as long as the busy timeout.
bool MoveGeneration(const SqliteEngine& engine, sqlite3* db);

// Moves the generation where a log starts and before each checkpoint, for one connection's lifetime:
// a connection with one is checkpointed by it. Drop it before the connection closes.
class GenerationKeeper {
public:
    GenerationKeeper(const SqliteEngine& engine, sqlite3* db);
    ~GenerationKeeper();
    GenerationKeeper(const GenerationKeeper&) = delete;
    GenerationKeeper& operator=(const GenerationKeeper&) = delete;

private:
    static int AfterCommit(void* self, sqlite3* db, const char* name, int frames);
    int WrittenSinceLastCommit();

    const SqliteEngine& m_engine;
    sqlite3* m_db;
    int m_written = 0;
    bool m_moving = false;
};
