#pragma once
// A database file of the store: AppPath + "/" + its name. AppPath must be a full path; any other
// (an empty one included) is an EStoreError before any file is touched.

#include "SqliteConnection.h"

#include <string>

class StoreFile {
public:
    StoreFile(const std::string& appPath, const char* fileName);

    const std::string& Path() const { return m_path; }
    // Saves and gets test this first: without the file they neither connect nor create anything.
    bool Exists() const;
    // Loads the engine when needed and opens the file, creating it when missing.
    SqliteConnection Connect() const { return SqliteConnection(m_path); }

private:
    std::string m_path;
};
