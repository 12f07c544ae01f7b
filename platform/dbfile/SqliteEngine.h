#pragma once
// The SQLite functions that opening a database file of the program uses (DatabaseFile.h), taken
// from the engine of the caller's connections: the program links the engine (LinkedSqlite.h), the
// store library loads it at run time and hands over the functions it found. The check of a leftover
// log takes the engine's own locks through its own connection, so it must be the same engine.

#include <sqlite3.h>

struct SqliteEngine {
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_close_v2) close_v2;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_extended_errcode) extended_errcode;
    decltype(&sqlite3_system_errno) system_errno;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    // Only for a file that waits while it is written (DatabaseFile::Settings::longestWaitMs); an
    // engine without it waits by busy_timeout.
    decltype(&sqlite3_busy_handler) busy_handler;
    decltype(&sqlite3_db_readonly) db_readonly;
    decltype(&sqlite3_db_config) db_config;
    decltype(&sqlite3_file_control) file_control;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_get_autocommit) get_autocommit;
    decltype(&sqlite3_randomness) randomness;
    decltype(&sqlite3_wal_hook) wal_hook;
    decltype(&sqlite3_wal_checkpoint_v2) wal_checkpoint_v2;
    decltype(&sqlite3_db_status) db_status;
};
