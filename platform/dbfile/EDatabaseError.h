#pragma once
// The one error of the table layer: its message names the table and the field concerned, as the
// engine's messages did, and both are kept apart for callers that want them.

#include "Exceptions.h"
#include "SqliteCause.h"

#include <sqlite3.h>

#include <string>

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message, std::string table = {}, std::string field = {})
        : Exception(message), m_table(std::move(table)), m_field(std::move(field)) {}

    // A failure of the engine on `db`: `context` followed by its cause in the program's words
    // (SqliteCause); the engine's own text, which is English, is the detail, kept for the log.
    static EDatabaseError OfEngine(sqlite3* db, const std::string& context = {}, std::string table = {}) {
        EDatabaseError error(EngineText{db ? sqlite3_errmsg(db) : "out of memory"}, context + SqliteCause(db),
                             std::move(table));
        error.m_engineCode = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        return error;
    }
    // The same where the engine's functions are not linked in: its result code, its own text and
    // the message already made of them.
    static EDatabaseError OfEngine(int code, std::string engineText, const std::string& message) {
        EDatabaseError error(EngineText{std::move(engineText)}, message, {});
        error.m_engineCode = code;
        return error;
    }

    // The engine's result code of the failure; 0 when the engine did not fail.
    int EngineCode() const { return m_engineCode; }

    // The same failure said as `message` (a step's own words): its table, field, engine code and
    // detail kept, so that whoever catches it still tells its cause.
    EDatabaseError Reworded(const std::string& message) const {
        EDatabaseError error(EngineText{Detail()}, message, m_table);
        error.m_field = m_field;
        error.m_engineCode = m_engineCode;
        return error;
    }

    const std::string& Table() const { return m_table; }
    const std::string& Field() const { return m_field; }

protected:
    struct EngineText {
        std::string text;
    };
    EDatabaseError(EngineText detail, const std::string& message, std::string table)
        : Exception(message, std::move(detail.text)), m_table(std::move(table)) {}

private:
    std::string m_table;
    std::string m_field;
    int m_engineCode = 0;
};

// A database file found damaged at opening, beside a "-wal" log that is not to be replayed into it
// (LeftoverLog.h), or whose log another opening kept checking too long (LogCheckTurn.h). Nothing was
// written into either, but for a rollback journal of the file's own that SQLite replayed before the
// damage showed, which the message says; the message names them in the program's words, and
// `engineText` (SQLite's own, or what the check found) is the detail, for the log.
class EDamagedDatabase : public EDatabaseError {
public:
    EDamagedDatabase(const std::string& message, std::string engineText)
        : EDatabaseError(EngineText{std::move(engineText)}, message, {}) {}
};
