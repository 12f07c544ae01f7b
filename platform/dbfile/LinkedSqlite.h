/*
 * Gives DatabaseFile one SqliteEngine whose function pointers are the linked library's own SQLite
 * calls, so that code written against the SqliteEngine table reaches the real engine.
 */
#pragma once
// The engine linked into the program, for DatabaseFile: only code that links SQLite includes this.

#include "SqliteEngine.h"

inline const SqliteEngine& LinkedSqlite() {
    // A function-local static is built once, on the first call, with initialization that C++ makes
    // thread-safe, and every caller gets the same reference for the life of the program.
    static const SqliteEngine engine{
        .open_v2 = &sqlite3_open_v2,
        .close_v2 = &sqlite3_close_v2,
        .errmsg = &sqlite3_errmsg,
        .extended_errcode = &sqlite3_extended_errcode,
        .system_errno = &sqlite3_system_errno,
        .busy_timeout = &sqlite3_busy_timeout,
        .busy_handler = &sqlite3_busy_handler,
        .db_readonly = &sqlite3_db_readonly,
        .db_config = &sqlite3_db_config,
        .file_control = &sqlite3_file_control,
        .exec = &sqlite3_exec,
        .prepare_v2 = &sqlite3_prepare_v2,
        .step = &sqlite3_step,
        .finalize = &sqlite3_finalize,
        .column_text = &sqlite3_column_text,
        .column_int64 = &sqlite3_column_int64,
        .get_autocommit = &sqlite3_get_autocommit,
        .randomness = &sqlite3_randomness,
        .wal_hook = &sqlite3_wal_hook,
        .wal_checkpoint_v2 = &sqlite3_wal_checkpoint_v2,
        .db_status = &sqlite3_db_status,
    };
    return engine;
}
