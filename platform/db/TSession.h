#pragma once
// The database session "ZLQ": one SQLite database file (db/ZLQ.sqlite in the program folder) that
// holds every table of the catalogue. Each connection gets the Spanish case-insensitive collation
// "ES_CI" and the matching upper(), lower() and LIKE. The field definitions of the tables made by
// CreateTable (types, sizes, required flags) are kept in the session's table "_fielddefs", so a
// table reopens with the fields it was created with.

#include "TableInfo.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
class DbfFolder;
class DatabaseFile;
class StatementCache;
class TDataSet;

class TSession {
public:
    explicit TSession(std::string sessionName = "ZLQ");
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    const std::string& SessionName() const { return m_name; }

    // Opens the session's own file, DefaultPath() (the folder db is made when missing).
    void Open();
    // db/<session name>.sqlite under the program folder: $QUENTHORA_HOME when set, else the
    // folder of the running executable.
    std::string DefaultPath() const;
    // Opens (creating when missing) the database file; ":memory:" gives a database in memory.
    // The folder must exist. Throws EDatabaseError.
    void Open(const std::string& databasePath);
    // Closes every data set of the session and the database.
    void Close();
    bool Active() const { return m_db != nullptr; }
    const std::string& DatabasePath() const { return m_path; }

    // Names of the tables, in alphabetical order, without the session's own tables.
    std::vector<std::string> GetTableNames();
    bool TableExists(const std::string& tableName);

    // Transactions: several rows that belong together are written at once or not at all. After a
    // rollback the open tables of the session are read again.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Savepoints inside the active transaction: a part of it that is kept (released) or undone
    // alone. After undoing one the open tables of the session are read again.
    void StartSavepoint(const std::string& name);
    void ReleaseSavepoint(const std::string& name);
    void RollbackToSavepoint(const std::string& name);

    // The connection, for statements of the layer and benchmarks.
    sqlite3* Handle() const;

    // Layer internals, used by the table and query components.
    std::shared_ptr<const TableInfo> FindTableInfo(const std::string& tableName);
    void CreateTable(const std::string& tableName, const std::vector<TFieldDef>& fields);
    void DeleteTable(const std::string& tableName);
    // Indexes a text field of the table under the case-insensitive collation, when that index is
    // missing, so that a whole-value search of the field that ignores letter case (a filter over
    // it, Locate) reads only the rows it finds. The index goes with the table.
    // Such an index needs the program's collation: stock SQLite cannot check, vacuum or write its
    // table. The program's databases keep none (DropCollationIndexes).
    void CreateLookupIndex(const std::string& tableName, const std::string& fieldName);
    // Drops the indexes that earlier versions of the program made under the case-insensitive
    // collation, found by their names, so that stock SQLite tools can check, repair, vacuum and
    // write every table; any other index stays. Returns how many went.
    int DropCollationIndexes();
    void SchemaChanged();
    StatementCache& Statements();
    void RegisterDataSet(TDataSet* dataSet) { m_dataSets.insert(dataSet); }
    void UnregisterDataSet(TDataSet* dataSet) { m_dataSets.erase(dataSet); }
    // Runs SQL without parameters or results (pragmas, savepoints); throws EDatabaseError.
    void Execute(const std::string& sql);
    // The dBase tables of a folder, for queries whose database name is that folder; the tables read
    // stay loaded for the session's lifetime while their files stay the same. Needs no open
    // database. Throws EDatabaseError when the folder does not exist.
    DbfFolder& DbaseFolder(const std::string& folder);

private:
    void CheckActive() const;
    void CheckInTransaction() const;
    // Tables made or dropped in what was undone are gone again, and open tables hold rows that no
    // longer exist: both are read again.
    void AfterRollback();
    std::shared_ptr<TableInfo> LoadTableInfo(const std::string& tableName);

    std::string m_name;
    std::string m_path;
    std::unique_ptr<DatabaseFile> m_file;
    sqlite3* m_db = nullptr; // m_file's
    std::unique_ptr<StatementCache> m_statements;
    std::unordered_map<std::string, std::shared_ptr<const TableInfo>> m_tables; // by lower-case name
    std::set<TDataSet*> m_dataSets;
    std::unordered_map<std::string, std::unique_ptr<DbfFolder>> m_dbaseFolders; // by folder path
};
