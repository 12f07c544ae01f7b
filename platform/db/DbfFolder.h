#pragma once
// The dBase tables of one folder, for queries whose database name is that folder. Each table that
// a statement names (the file <name>.dbf, in any letter case) is copied into an in-memory SQLite
// database and kept there while its file's size, time and inode stay; the statement then runs
// unchanged on the copies. A copy rather than a direct read, because the statements are texts that
// users may edit and SQLite runs them as written.
//
// Copies follow the engine's reading of dBase files: character fields decoded by the code page
// that the file's header names, losing only their trailing pad blanks (leading blanks of keys are
// data); numeric fields as numbers; dates as the short date of the moment the table was read;
// deleted records left out. The folder is read only.
//
// Keys are blank-padded, so statements search them as TRIM(key) = ...: such a key of a large table
// gets an index on the copy the first time a statement searches it, and again on each new copy,
// so that the searches that follow do not go through every record.

#include "FileIdentity.h"
#include "StatementCache.h"
#include "TFieldDefs.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

class DbfFolder {
public:
    // Throws EDatabaseError when the folder does not exist.
    explicit DbfFolder(std::string folder);
    ~DbfFolder();
    DbfFolder(const DbfFolder&) = delete;
    DbfFolder& operator=(const DbfFolder&) = delete;

    const std::string& Folder() const { return m_folder; }

    // The prepared statement of the text, once the tables it reads are loaded and current. Throws
    // EDatabaseError for a table without a file in the folder, a file that cannot be read, and SQL
    // that does not compile.
    StatementCache::Lease Prepare(const std::string& sql);

    // The fields of a loaded table as the file defines them; nullptr for a table not loaded.
    const std::vector<TFieldDef>* FieldsOf(const std::string& table) const;

    // How many times a table file has been read into the copy.
    int TableReads() const { return m_tableReads; }

    sqlite3* Handle() const { return m_db; }

private:
    struct Table {
        std::string path;
        FileIdentity identity;
        std::string dateFormat; // the short date the dates were written with
        std::vector<TFieldDef> fields;
        int rows = 0;
        std::vector<std::string> trimIndexes; // columns searched as TRIM(column) = ..., indexed
    };

    // Compiles the text once, loading every table it lacks; the names (lower case) of the tables read.
    std::vector<std::string> Discover(const std::string& sql);
    // Reads the table again when its file changed; true when it did.
    bool Refresh(const std::string& key);
    // The file of a table name in the folder, empty when there is none.
    std::string FindFile(const std::string& table) const;
    void Load(const std::string& table, const std::string& path);
    // Indexes the keys the text searches as TRIM(column) = ... in the large tables it reads, so
    // that a repeated search does not go through every record.
    void IndexTrimmedKeys(const std::string& sql, const std::vector<std::string>& tables);
    void CreateTrimIndex(const std::string& table, const std::string& column);
    void Execute(const std::string& sql);

    std::string m_folder;
    sqlite3* m_db = nullptr;
    std::unique_ptr<StatementCache> m_statements;
    std::unordered_map<std::string, Table> m_tables;                   // by lower-case name
    std::unordered_map<std::string, std::vector<std::string>> m_reads; // tables read by each text
    int m_tableReads = 0;
};
