#pragma once
// One prepared statement of a connection. Values are always bound, never written into the text.

#include "SqliteLibrary.h"

#include <cstdint>
#include <string>
#include <string_view>

class SqliteStatement {
public:
    SqliteStatement(const SqliteApi& api, sqlite3* db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // name is the parameter as written in the statement, ":uuid".
    void BindText(const char* name, std::string_view value);
    void BindInt64(const char* name, int64_t value);

    // True while a row is available; throws the engine's message on failure.
    bool Step();
    // Runs the statement to its end.
    void Execute();

    // The position of a result column; throws when the result has no such column.
    int ColumnIndex(std::string_view name) const;
    // A column of the current row as text; NULL reads as an empty text.
    std::string ColumnText(int index) const;

private:
    int ParameterIndex(const char* name) const;
    [[noreturn]] void Fail() const;

    const SqliteApi& m_api;
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
