#pragma once
// The cause of a SQLite failure in the words of the program's messages, which are Spanish: the
// engine's own text is English ("database or disk is full"), so a failure is named by its result
// code, and the engine's text is kept for the log only. Shared by the table layer and the stamp
// ledger.

#include "FileAccess.h"

#include <sqlite3.h>

#include <cerrno>

#include <string>

// The cause that a result code (primary or extended) names.
inline std::string SqliteCause(int code) {
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return "ya hay un registro con la misma clave";
    case SQLITE_CONSTRAINT_NOTNULL:
        return "falta un valor obligatorio";
    default:
        break;
    }
    switch (code & 0xFF) {
    case SQLITE_BUSY:
        return "la base de datos está ocupada por otro proceso";
    case SQLITE_LOCKED:
        // Only a connection of this process meets it: another of its statements holds the table.
        return "la base de datos está ocupada por otra operación de este mismo programa";
    case SQLITE_NOMEM:
        return "memoria insuficiente";
    case SQLITE_READONLY:
        return "el archivo es de solo lectura";
    case SQLITE_IOERR:
        return "error de lectura o escritura en el disco";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "el archivo está dañado o no es una base de datos";
    case SQLITE_FULL:
        return "el disco está lleno";
    case SQLITE_CANTOPEN:
        return "no se puede abrir el archivo";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "permiso denegado";
    case SQLITE_CONSTRAINT:
        return "un valor no cumple una regla de la tabla";
    case SQLITE_TOOBIG:
        return "un valor es demasiado grande";
    case SQLITE_ERROR:
        return "la instrucción no se pudo ejecutar";
    default:
        return "error " + std::to_string(code) + " de la base de datos";
    }
}

// The cause of the last failure on `db` (nullptr: an open that got no connection, which is memory).
// A database that cannot be written names what stops it, when that is a file (the database or its
// "-wal" or "-shm" beside it) or its folder. A failed read or write names the system's cause when
// it is a full disk or quota (SQLite says "disk I/O error" when a sync, a truncation or the "-shm"
// meets it).
// The same from what the engine reports of its last failure on a connection: its extended result
// code, the system's errno behind it, and the connection's database file (empty or null: none).
inline std::string SqliteCause(int code, int systemErrno, const char* file) {
    if ((code & 0xFF) == SQLITE_IOERR) {
        if (systemErrno == ENOSPC)
            return SqliteCause(SQLITE_FULL);
        if (systemErrno == EDQUOT)
            return "error de escritura en el disco: " + SystemErrorCause(systemErrno);
    }
    if ((code & 0xFF) == SQLITE_READONLY && file && *file)
        if (std::string problem = ReadWriteProblem(file, true); !problem.empty())
            return problem;
    return SqliteCause(code);
}

inline std::string SqliteCause(sqlite3* db) {
    if (!db)
        return SqliteCause(SQLITE_NOMEM);
    return SqliteCause(sqlite3_extended_errcode(db), sqlite3_system_errno(db),
                       sqlite3_db_filename(db, "main"));
}
