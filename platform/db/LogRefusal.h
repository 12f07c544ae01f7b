#pragma once
// The words of an opening that refuses a log left beside a database file: a write-ahead log
// ("-wal", LeftoverLog.h) or a rollback journal ("-journal", LeftoverJournal.h). Each names both
// files, says why the log is not the file's own as it stands, and that neither file was written.

#include "LogMarks.h"

#include <string>

enum class LogKind { WriteAhead, Rollback };

// "La base de datos <file> no se abrió: el archivo <log> que tiene al lado <why>. No se escribió nada
// en ninguno de los dos archivos." and, where the user can do something about it, what.
std::string LogRefusal(const std::string& databasePath, const std::string& log, LogOrigin origin,
                       LogKind kind);
// The refusal of a log beside a file that has no SQLite header.
std::string NoHeaderRefusal(const std::string& databasePath, const std::string& log);
