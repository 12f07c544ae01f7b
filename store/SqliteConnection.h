#pragma once
// One open database file, for the length of one operation. Closing is left to the destructor, so a
// failing statement closes its connection on the way out.

#include "SqliteStatement.h"

#include <cstdint>
#include <string>

class SqliteConnection {
public:
    // Opens the file for reading and writing; a missing file is created empty, as the engine does.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqliteStatement Prepare(const std::string& sql) const { return SqliteStatement(m_api, m_db, sql); }
    void Execute(const std::string& sql) const { Prepare(sql).Execute(); }

    bool TableExists(const std::string& name) const;
    // Runs a CREATE TABLE statement: 1 when it made the table, 0 when the table was already there.
    // Any other failure (a file that is not a database, a disk error) is thrown.
    int CreateTable(const std::string& createSql, const std::string& name) const;
    int64_t LastInsertRowId() const { return m_api.last_insert_rowid(m_db); }

private:
    const SqliteApi& m_api;
    sqlite3* m_db = nullptr;
};
