#pragma once
// The SQLite engine, loaded at run time on the first connection of the process.
//
// The library is never linked against the engine: it opens "libsqlite3.so.0" (or the name in
// QUENTHORA_SQLITE_LIBRARY) when the first call needs it and keeps it loaded until the process ends.
// A load that fails is tried again by the next call.

#include "SqliteEngine.h"

#include <sqlite3.h>

#include <string>

struct SqliteApi {
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_errcode) errcode;
    decltype(&sqlite3_busy_handler) busy_handler;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_bind_parameter_index) bind_parameter_index;
    decltype(&sqlite3_bind_text) bind_text;
    decltype(&sqlite3_bind_int64) bind_int64;
    decltype(&sqlite3_column_count) column_count;
    decltype(&sqlite3_column_name) column_name;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_bytes) column_bytes;
    decltype(&sqlite3_last_insert_rowid) last_insert_rowid;
    // What opening a file needs besides (DatabaseFile.h).
    SqliteEngine engine;
};

class SqliteLibrary {
public:
    // The engine's functions; loads the engine when this process has not loaded it yet. Throws
    // EStoreError "Cannot load client library: <name>" when it cannot be loaded.
    static const SqliteApi& Api();

    // The library name used when none is given in the environment.
    static constexpr const char* DefaultName = "libsqlite3.so.0";
};
