#pragma once
// What the session knows of one table: its fields as defined, and the statements the table
// component runs on it, built once per table rather than once per row.

#include "TFieldDefs.h"

#include <string>
#include <vector>

struct TableInfo {
    std::string Name; // as the database spells it
    std::vector<TFieldDef> Fields;
    int AutoIncIndex = -1;
    std::string SelectSql; // "SELECT rowid, <fields> FROM <table>", to be followed by WHERE / ORDER BY
    std::string FetchSql;  // one row by rowid
    std::string InsertSql; // every field but the autoincrement one, in order
    std::string UpdateSql; // the same fields, then the rowid
    std::string DeleteSql;
};
