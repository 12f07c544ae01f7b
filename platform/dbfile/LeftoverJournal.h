#pragma once
// The rollback journal ("-journal") that lies beside a database when a session opens it. SQLite
// replays a hot journal (one whose header was written, with no program in a transaction on the file)
// at its first read of the file, whichever database wrote it: another database's journal, or one of
// the file's own taken with another copy of it, replaced its pages. The opening therefore reads the
// journal itself, before SQLite reads the file, and lets SQLite replay it only when it was written on
// this very file as it now stands (RollbackJournal.h); else it refuses naming both files, and neither
// is written. Files written ahead are checked too: SQLite replays a journal into them as well.
//
// One case the journal cannot tell: an older journal of the file's own put back after exactly one
// later transaction carries what that transaction's own journal carries (the change counter one
// behind), and is replayed. That transaction is undone in the pages the journal holds, and the file
// may be left broken where it wrote others (as when it grew the file); the opening reads the whole
// file after a replay and says so, naming the journal (DatabaseFile.h).

#include <string>

struct SqliteEngine;

// Checks the journal beside `databasePath` through `engine`, whose locks it takes as the session's
// connection will. Throws EDamagedDatabase when it is not to be replayed; true when it is the file's
// own and SQLite is to replay it.
bool CheckLeftoverJournal(const SqliteEngine& engine, const std::string& databasePath);
