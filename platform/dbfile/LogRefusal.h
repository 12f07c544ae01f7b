#pragma once
// The words of an opening that refuses a log left beside a database file: a write-ahead log
// ("-wal", LeftoverLog.h) or a rollback journal ("-journal", LeftoverJournal.h). Each names both
// files, says why the log is not the file's own as it stands, and that neither file was written. And
// those of an opening that finds the file damaged once SQLite replayed a journal taken for its own.

#include "LogMarks.h"

#include <string>

enum class LogKind { WriteAhead, Rollback };

// "La base de datos <file> no se abrió: el archivo <log> que tiene al lado <why>. No se escribió nada
// en ninguno de los dos archivos." and, where the user can do something about it, what.
std::string LogRefusal(const std::string& databasePath, const std::string& log, LogOrigin origin,
                       LogKind kind);
// The refusal of a log beside a file that has no SQLite header.
std::string NoHeaderRefusal(const std::string& databasePath, const std::string& log);
// The refusal of a hot rollback journal beside a file that a running program holds written ahead.
std::string JournalBesideRunningProgram(const std::string& databasePath, const std::string& journal);
// The refusal of a rollback journal of a file that had pages, beside an empty file or none (`exists`).
std::string JournalBesideEmptyFile(const std::string& databasePath, const std::string& journal, bool exists);
// Said after what is found wrong with a file ("La base de datos <file> está dañada: ...") once SQLite
// replayed into it the rollback journal `journal` that lay beside it, taken for the file's own: what
// was written, and that an older journal of its own put back looks the same.
std::string DamagedAfterJournal(const std::string& journal);
