#pragma once
// An ODBC set-up of the tests' own: a folder with odbcinst.ini (the drivers) and odbc.ini (the data
// sources), named by ODBCSYSINI and ODBCINI, so the system's files are never read or touched. The
// driver manager reads ODBCSYSINI once per process, so every OdbcFolder of a process is the same
// folder, removed when the process ends; a test names its data sources apart. A driver that is not
// installed fails the test that asks for it.
//
//   OdbcFolder odbc;
//   odbc.AddSource("ventas", "SQLite3", {{"Database", tmp.File("ventas.sqlite")}});

#include <string>
#include <utility>
#include <vector>

class OdbcFolder {
public:
    OdbcFolder();
    // Registers (or replaces) a data source of a driver of the system's ODBC folder ("SQLite3",
    // "PostgreSQL Unicode", "FreeTDS"); throws std::runtime_error when the driver's library is
    // missing.
    void AddSource(const std::string& name, const std::string& driver,
                   const std::vector<std::pair<std::string, std::string>>& settings);
};

// The library of a driver by its file name, from the system's ODBC folder; empty when missing.
std::string OdbcDriverLibrary(const std::string& fileName);
