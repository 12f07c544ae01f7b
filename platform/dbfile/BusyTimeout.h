#pragma once
// How long a SQLite connection waits for another connection's lock before a statement fails as
// busy. Two program windows, or a bridge beside an editor, write the same files; every connection
// of the program (the table layer, the store library, the stamp ledger) waits this long.

inline constexpr int kSqliteBusyTimeoutMs = 5000;
