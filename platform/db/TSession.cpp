/*
 * Each session keeps one SQLite connection. Open builds it through DatabaseFile with a
 * per-connection setup, a statement cache bound to its handle and the field-definitions table.
 * Close takes these down in reverse order, after closing every registered data set. FindTableInfo
 * reads table layouts lazily and caches them; each layout merges the database's column list with
 * the definitions stored by CreateTable and carries ready-made select, fetch, insert, update and
 * delete SQL for the table component. Schema changes run through ChangeSchema, and rollbacks also
 * empty the layout cache and make registered data sets reload. Whether a transaction is open is
 * read from SQLite's autocommit flag each time, not kept in a field.
 */
#include "TSession.h"

#include "DbfFolder.h"

#include "ProgramFolder.h"

#include "DatabaseFile.h"
#include "EDatabaseError.h"
#include "LinkedSqlite.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "StatementCache.h"
#include "TDataSet.h"
#include "TransactionGuard.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// GetTableNames and TableExists hide this table, and CreateTable refuses its name.
constexpr const char* kDefsTable = "_fielddefs";

// Only the bytes A–Z change, so UTF-8 letters such as "Ñ" keep their case. "Clientes" becomes
// "clientes".
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// The type a table made outside the layer (local SQL) presents for a declared column type.
TFieldType TypeFromDeclared(std::string declared, bool primaryKey) {
    // Tests are substring matches in a fixed order, so the order decides overlaps. "DATETIME" is
    // caught before "date" and "DECIMAL(10,2)" gives ftCurrency. An empty declared type falls
    // through to ftString.
    declared = LowerAscii(declared);
    if (primaryKey && declared.find("int") != std::string::npos)
        return ftAutoInc;
    if (declared.find("int") != std::string::npos)
        return ftInteger;
    if (declared.find("bool") != std::string::npos)
        return ftBoolean;
    if (declared.find("datetime") != std::string::npos || declared.find("timestamp") != std::string::npos)
        return ftDateTime;
    if (declared.find("date") != std::string::npos)
        return ftDate;
    if (declared.find("money") != std::string::npos || declared.find("currency") != std::string::npos ||
        declared.find("decimal") != std::string::npos || declared.find("numeric") != std::string::npos)
        return ftCurrency;
    if (declared.find("real") != std::string::npos || declared.find("floa") != std::string::npos ||
        declared.find("doub") != std::string::npos)
        return ftFloat;
    return ftString;
}

// Several field types share one SQLite storage class. A table read back through TypeFromDeclared
// instead of its stored definitions gets ftInteger for a boolean and ftFloat for a currency field.
const char* SqlType(TFieldType type) {
    switch (type) {
    case ftInteger:
    case ftBoolean:
    case ftAutoInc:
        return "INTEGER";
    case ftFloat:
    case ftCurrency:
        return "REAL";
    case ftVariant:
        return "BLOB"; // no affinity: each value stays as it was given
    default:
        return "TEXT";
    }
}

// What every connection to the session's file needs, the check's included: extended result codes
// and the program's collation.
void PrepareConnection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    // Any statement naming the collation (CreateLookupIndex, TTable's case-insensitive filter)
    // fails to prepare on a connection where it was not registered, so every connection gets it
    // here.
    SpanishCollation::Register(db);
}

} // namespace

TSession::TSession(std::string sessionName) : m_name(std::move(sessionName)) {}

TSession::~TSession() {
    try {
        // Close can throw from a data set's Close. A destructor must not let that escape, so the
        // exception is dropped.
        Close();
    } catch (...) {
    }
    // A copy is iterated so the loop stays valid if a data set unregisters itself while detaching.
    // Detaching keeps the surviving data sets from pointing at a destroyed session.
    for (TDataSet* ds : std::set<TDataSet*>(m_dataSets))
        ds->DetachSession();
}

std::string TSession::DefaultPath() const {
    // For the session name "ZLQ" this gives <program folder>/db/ZLQ.sqlite.
    return (std::filesystem::path(ProgramFolder()) / "db" / (m_name + ".sqlite")).string();
}

void TSession::Open() {
    const std::string path = DefaultPath();
    std::error_code ec;
    // Errors are ignored here. A folder that is still missing makes the open of the file fail
    // instead.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    Open(path);
}

void TSession::Open(const std::string& databasePath) {
    // Reopening first releases the previous connection, its statements and its open data sets.
    Close();
    DatabaseFile::Settings settings;
    // A session and its components are used by one thread, like the engine's sessions: the
    // connection needs no mutex of its own.
    settings.openFlags = SQLITE_OPEN_NOMUTEX;
    settings.prepare = &PrepareConnection;
    m_file = std::make_unique<DatabaseFile>(LinkedSqlite(), databasePath, settings);
    // The handle belongs to m_file and is valid only while m_file lives. Close resets both
    // together.
    m_db = m_file->Handle();
    m_path = databasePath;
    m_statements = std::make_unique<StatementCache>(m_db);
    try {
        // Written ahead, one synchronous commit per transaction: a committed transaction is on disk,
        // at the cost of one sync.
        Execute("PRAGMA synchronous=FULL");
        // The rows are keyed by (tbl, pos). tbl compares without case, like TableExists, so
        // definitions are found however the table name is cased.
        Execute(std::string("CREATE TABLE IF NOT EXISTS ") + QuoteIdent(kDefsTable) +
                " (tbl TEXT NOT NULL COLLATE NOCASE, pos INTEGER NOT NULL, name TEXT NOT NULL, type TEXT NOT "
                "NULL,"
                " size INTEGER NOT NULL, required INTEGER NOT NULL, PRIMARY KEY (tbl, pos))");
    } catch (...) {
        // A half-opened session is closed again, leaving Active() false, before the error
        // propagates.
        Close();
        throw;
    }
}

void TSession::Close() {
    // Data sets are closed before the statements are cleared and the connection goes, because they
    // read through both. The copy keeps the loop valid if a data set unregisters while closing.
    const std::set<TDataSet*> sets = m_dataSets;
    for (TDataSet* ds : sets)
        ds->Close();
    m_tables.clear();
    if (m_statements) {
        m_statements->Clear();
        m_statements.reset();
    }
    if (m_db) {
        // An open transaction is rolled back before the connection closes. Its result is not
        // checked, and AfterRollback is not needed because every data set is already closed.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_file.reset();
        m_db = nullptr;
    }
    m_path.clear();
}

void TSession::CheckActive() const {
    if (!m_db)
        throw EDatabaseError("La sesión " + m_name + " no tiene una base de datos abierta");
}

sqlite3* TSession::Handle() const {
    CheckActive();
    return m_db;
}

StatementCache& TSession::Statements() {
    CheckActive();
    return *m_statements;
}

void TSession::Execute(const std::string& sql) {
    CheckActive();
    // sqlite3_exec runs every statement in the string, which is how RollbackToSavepoint sends two
    // in one call.
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError::OfEngine(m_db);
}

std::vector<std::string> TSession::GetTableNames() {
    std::vector<std::string> names;
    // The "!" escapes the underscore, which LIKE would otherwise treat as a wildcard. This hides
    // SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT creates.
    auto st = Statements().Acquire(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
        "ESCAPE '!' AND name <> ?1 ORDER BY name");
    sqlite3_bind_text(st.get(), 1, kDefsTable, -1, SQLITE_STATIC);
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

bool TSession::TableExists(const std::string& tableName) {
    // An empty name or the definitions table counts as missing without querying. The engine is
    // reached, and activity checked, through Statements().
    if (tableName.empty() || SpanishCollation::SameName(tableName, kDefsTable))
        return false;
    auto st =
        Statements().Acquire("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(st.get(), 1, tableName.data(), int(tableName.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st.get());
    // SQLITE_DONE means no table matched; any other code is an engine error.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw EDatabaseError::OfEngine(m_db);
    return rc == SQLITE_ROW;
}

void TSession::StartTransaction() {
    CheckActive();
    // The autocommit flag is nonzero outside a transaction, so nesting is refused. Savepoints
    // serve that purpose.
    if (!sqlite3_get_autocommit(m_db))
        throw EDatabaseError("Ya hay una transacción activa");
    // IMMEDIATE takes the write lock at the start, so a later write cannot fail with SQLITE_BUSY
    // while upgrading a read lock.
    Execute("BEGIN IMMEDIATE");
}

void TSession::CheckInTransaction() const {
    CheckActive();
    if (sqlite3_get_autocommit(m_db))
        throw EDatabaseError("No hay una transacción activa");
}

void TSession::Commit() {
    CheckInTransaction();
    Execute("COMMIT");
}

void TSession::Rollback() {
    CheckInTransaction();
    Execute("ROLLBACK");
    AfterRollback();
}

void TSession::StartSavepoint(const std::string& name) {
    CheckInTransaction();
    // A savepoint is allowed only inside a transaction, so it never opens one by itself.
    Execute("SAVEPOINT " + QuoteIdent(name));
}

void TSession::ReleaseSavepoint(const std::string& name) {
    CheckInTransaction();
    Execute("RELEASE " + QuoteIdent(name));
}

void TSession::RollbackToSavepoint(const std::string& name) {
    CheckInTransaction();
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack. The RELEASE removes
    // it, so the name can be started again.
    Execute("ROLLBACK TO " + QuoteIdent(name) + "; RELEASE " + QuoteIdent(name));
    AfterRollback();
}

void TSession::AfterRollback() {
    m_tables.clear();
    const std::set<TDataSet*> sets = m_dataSets;
    for (TDataSet* ds : sets)
        ds->ReloadAfterRollback();
}

bool TSession::InTransaction() const {
    // Unlike CheckInTransaction this never throws; a closed session is simply not in a
    // transaction.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void TSession::SchemaChanged() {
    m_tables.clear();
}

std::shared_ptr<const TableInfo> TSession::FindTableInfo(const std::string& tableName) {
    CheckActive();
    // The lowered key makes "Clientes" and "CLIENTES" share one entry. A missing table is not
    // cached, so each lookup of it queries the schema again.
    const std::string key = LowerAscii(tableName);
    if (auto it = m_tables.find(key); it != m_tables.end())
        return it->second;
    if (!TableExists(tableName))
        return nullptr;
    std::shared_ptr<const TableInfo> info = LoadTableInfo(tableName);
    m_tables[key] = info;
    return info;
}

std::shared_ptr<TableInfo> TSession::LoadTableInfo(const std::string& tableName) {
    auto info = std::make_shared<TableInfo>();
    {
        // The name is taken as spelled in the schema, so the generated SQL uses the table's own
        // spelling. The given name is the fallback when no row comes back.
        auto st = Statements().Acquire(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        sqlite3_bind_text(st.get(), 1, tableName.data(), int(tableName.size()), SQLITE_STATIC);
        if (sqlite3_step(st.get()) == SQLITE_ROW)
            info->Name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        else
            info->Name = tableName;
    }
    // Columns as the database has them; the definitions kept at creation give their types, sizes
    // and required flags.
    struct Column {
        std::string name, declared;
        bool notNull, pk;
    };
    std::vector<Column> columns;
    {
        // "notnull" is quoted because it is an SQL keyword. pk holds the column's 1-based position
        // in the primary key, so only pk == 1 counts here. A column without a declared type yields
        // NULL, stored as "".
        auto st = Statements().Acquire("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        sqlite3_bind_text(st.get(), 1, info->Name.data(), int(info->Name.size()), SQLITE_STATIC);
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const auto* decl = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
            columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                               decl ? decl : "", sqlite3_column_int(st.get(), 2) != 0,
                               sqlite3_column_int(st.get(), 3) == 1});
        }
    }
    std::vector<TFieldDef> defs;
    {
        auto st = Statements().Acquire(std::string("SELECT name, type, size, required FROM ") +
                                       QuoteIdent(kDefsTable) + " WHERE tbl = ?1 ORDER BY pos");
        sqlite3_bind_text(st.get(), 1, info->Name.data(), int(info->Name.size()), SQLITE_STATIC);
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            TFieldDef d;
            d.Name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
            d.DataType = FieldTypeFromName(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
            d.Size = sqlite3_column_int(st.get(), 2);
            d.Required = sqlite3_column_int(st.get(), 3) != 0;
            defs.push_back(std::move(d));
        }
    }
    // Stored definitions are used only when they match the columns one for one by name and every
    // type name is recognized. For example, three definitions against four columns (say, one added
    // by local SQL) make every field come from its declared type, with Size 0.
    const bool known =
        defs.size() == columns.size() &&
        std::equal(defs.begin(), defs.end(), columns.begin(), [](const TFieldDef& d, const Column& c) {
            return SpanishCollation::SameName(d.Name, c.name) && d.DataType != ftUnknown;
        });
    if (known) {
        info->Fields = std::move(defs);
    } else {
        for (const Column& c : columns) {
            TFieldDef d;
            d.Name = c.name;
            d.DataType = TypeFromDeclared(c.declared, c.pk);
            d.Required = c.notNull;
            info->Fields.push_back(std::move(d));
        }
    }
    std::string cols, writable, params, sets;
    int n = 0;
    // Example: fields Id (ftAutoInc), Nombre, Saldo give AutoIncIndex 0, INSERT (Nombre, Saldo)
    // VALUES (?1, ?2), and UPDATE … SET Nombre = ?1, Saldo = ?2 WHERE rowid = ?3. Only the first
    // autoinc field is left out of writes.
    for (size_t i = 0; i < info->Fields.size(); ++i) {
        const TFieldDef& f = info->Fields[i];
        if (!cols.empty())
            cols += ", ";
        cols += QuoteIdent(f.Name);
        if (f.DataType == ftAutoInc && info->AutoIncIndex < 0) {
            info->AutoIncIndex = int(i);
            continue;
        }
        ++n;
        writable += (writable.empty() ? "" : ", ") + QuoteIdent(f.Name);
        params += (params.empty() ? "?" : ", ?") + std::to_string(n);
        sets += (sets.empty() ? "" : ", ") + QuoteIdent(f.Name) + " = ?" + std::to_string(n);
    }
    const std::string table = QuoteIdent(info->Name);
    // rowid is column 0, so readers take field values from column 1 on. "NULL" keeps the SELECT
    // valid when there are no fields.
    info->SelectSql = "SELECT rowid, " + (cols.empty() ? std::string("NULL") : cols) + " FROM " + table;
    info->FetchSql = info->SelectSql + " WHERE rowid = ?1";
    // n is 0 when the autoinc field is the only one. The insert then uses DEFAULT VALUES, and
    // UpdateSql stays empty, which TTable::UpdateRow treats as nothing to write.
    info->InsertSql = n == 0 ? "INSERT INTO " + table + " DEFAULT VALUES"
                             : "INSERT INTO " + table + " (" + writable + ") VALUES (" + params + ")";
    info->UpdateSql = n == 0
                          ? std::string()
                          : "UPDATE " + table + " SET " + sets + " WHERE rowid = ?" + std::to_string(n + 1);
    info->DeleteSql = "DELETE FROM " + table + " WHERE rowid = ?1";
    return info;
}

namespace {

// Runs `change` in a transaction of its own (a savepoint inside the caller's), so a failure leaves
// the schema as it was; either way the session forgets the table layouts it has read.
template <typename Change> void ChangeSchema(TSession& session, Change change) {
    // Declared before the guard, so its destructor runs after the guard's, whether change()
    // returns or throws.
    struct ForgetLayouts {
        TSession& session;
        ~ForgetLayouts() { session.SchemaChanged(); }
    } forget{session};
    TransactionGuard transaction(session);
    change();
    transaction.Commit();
}

// Removes the field definitions kept for the table.
void ForgetDefinitions(TSession& session, const std::string& tableName) {
    // tbl compares without case, so definitions stored under any casing of the name are removed.
    auto st = session.Statements().Acquire(std::string("DELETE FROM ") + QuoteIdent(kDefsTable) +
                                           " WHERE tbl = ?1");
    sqlite3_bind_text(st.get(), 1, tableName.data(), int(tableName.size()), SQLITE_STATIC);
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        throw EDatabaseError::OfEngine(session.Handle(), {}, tableName);
}

// CreateLookupIndex's name of the index; "~" keeps it apart from every table name of the catalogue.
std::string LookupIndexName(const std::string& tableName, const std::string& fieldName) {
    // ("Clientes", "Nombre") gives "clientes~nombre", so callers that case the names differently
    // get the same index.
    return LowerAscii(tableName) + "~" + LowerAscii(fieldName);
}

} // namespace

void TSession::CreateLookupIndex(const std::string& tableName, const std::string& fieldName) {
    CheckActive();
    if (!TableExists(tableName))
        throw EDatabaseError("La tabla " + tableName + " no existe", tableName);
    // IF NOT EXISTS makes a repeated call a no-op.
    Execute("CREATE INDEX IF NOT EXISTS " + QuoteIdent(LookupIndexName(tableName, fieldName)) + " ON " +
            QuoteIdent(tableName) + " (" + QuoteIdent(fieldName) + " COLLATE " +
            QuoteIdent(SpanishCollation::Name) + ")");
}

int TSession::DropCollationIndexes() {
    CheckActive();
    // The concept catalogue's description is the one field earlier versions indexed; an index of
    // the user's own stays, whatever its SQL holds.
    const std::string earlier = LookupIndexName("dbconcept", "conceptos");
    std::vector<std::string> names;
    {
        auto st =
            Statements().Acquire("SELECT name FROM sqlite_schema WHERE type = 'index' AND lower(name) = ?");
        // SQLITE_TRANSIENT has SQLite copy the text.
        sqlite3_bind_text(st.get(), 1, earlier.c_str(), int(earlier.size()), SQLITE_TRANSIENT);
        // The loop ends on SQLITE_DONE; any code other than a row throws.
        for (int rc = sqlite3_step(st.get()); rc != SQLITE_DONE; rc = sqlite3_step(st.get())) {
            if (rc != SQLITE_ROW)
                throw EDatabaseError::OfEngine(Handle());
            names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        }
    }
    // With nothing found, no transaction is started and the layout cache is kept.
    if (!names.empty())
        ChangeSchema(*this, [&] {
            for (const std::string& name : names)
                Execute("DROP INDEX IF EXISTS " + QuoteIdent(name));
        });
    return int(names.size());
}

void TSession::CreateTable(const std::string& tableName, const std::vector<TFieldDef>& fields) {
    CheckActive();
    if (tableName.empty())
        throw EDatabaseError("Una tabla necesita un nombre");
    // The rfind at position 0 is a prefix test.
    if (SpanishCollation::SameName(tableName, kDefsTable) || tableName.rfind("sqlite_", 0) == 0)
        throw EDatabaseError("'" + tableName + "' es un nombre de tabla reservado", tableName);
    if (fields.empty())
        throw EDatabaseError("La tabla " + tableName + " necesita al menos un campo", tableName);
    if (TableExists(tableName))
        throw EDatabaseError("La tabla " + tableName + " ya existe", tableName);
    // The SQL is built before any transaction starts, so invalid input fails before the schema is
    // touched.
    std::string sql = "CREATE TABLE " + QuoteIdent(tableName) + " (";
    bool autoInc = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TFieldDef& f = fields[i];
        if (i)
            sql += ", ";
        sql += QuoteIdent(f.Name) + " " + SqlType(f.DataType);
        // Only the first autoinc field becomes the key, matching LoadTableInfo's AutoIncIndex. It
        // skips NOT NULL and CHECK.
        if (f.DataType == ftAutoInc && !autoInc) {
            sql += " PRIMARY KEY AUTOINCREMENT";
            autoInc = true;
            continue;
        }
        if (f.Required)
            sql += " NOT NULL";
        // The length limit also holds for rows written by local SQL.
        if (f.DataType == ftString && f.Size > 0)
            sql += " CHECK (length(" + QuoteIdent(f.Name) + ") <= " + std::to_string(f.Size) + ")";
    }
    sql += ")";
    // The new table and its definition rows commit or fail together.
    ChangeSchema(*this, [&] {
        Execute(sql);
        // Definitions left by a table of that name dropped through local SQL.
        ForgetDefinitions(*this, tableName);
        auto st =
            Statements().Acquire(std::string("INSERT INTO ") + QuoteIdent(kDefsTable) +
                                 " (tbl, pos, name, type, size, required) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        for (size_t i = 0; i < fields.size(); ++i) {
            const TFieldDef& f = fields[i];
            sqlite3_bind_text(st.get(), 1, tableName.data(), int(tableName.size()), SQLITE_STATIC);
            // pos is the 0-based field index that LoadTableInfo orders by.
            sqlite3_bind_int(st.get(), 2, int(i));
            sqlite3_bind_text(st.get(), 3, f.Name.data(), int(f.Name.size()), SQLITE_STATIC);
            // LoadTableInfo reads this back through FieldTypeFromName; a name it does not know
            // gives ftUnknown and the declared-type fallback.
            sqlite3_bind_text(st.get(), 4, FieldTypeName(f.DataType), -1, SQLITE_STATIC);
            sqlite3_bind_int(st.get(), 5, f.Size);
            sqlite3_bind_int(st.get(), 6, f.Required ? 1 : 0);
            if (sqlite3_step(st.get()) != SQLITE_DONE)
                throw EDatabaseError::OfEngine(m_db, {}, tableName);
            // Reset lets the same statement insert the next row. Every parameter is bound again
            // each pass.
            sqlite3_reset(st.get());
        }
    });
}

void TSession::DeleteTable(const std::string& tableName) {
    CheckActive();
    if (!TableExists(tableName))
        throw EDatabaseError("La tabla " + tableName + " no existe", tableName);
    // Statements prepared on the table would fail from now on.
    m_statements->Clear();
    ChangeSchema(*this, [&] {
        Execute("DROP TABLE " + QuoteIdent(tableName));
        ForgetDefinitions(*this, tableName);
    });
}

DbfFolder& TSession::DbaseFolder(const std::string& folder) {
    // "x/", "x\\" and "x" are one folder; the settings write it with a trailing separator.
    std::string path = folder;
    // The size > 1 test keeps a lone "/" as the root. "C:\datos\" becomes "C:\datos".
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    std::error_code ec;
    // weakly_canonical resolves "." and ".." and links in the existing part of the path. On error
    // or an empty result the trimmed text is the key.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    const std::string key = ec || canonical.empty() ? path : canonical.string();
    auto it = m_dbaseFolders.find(key);
    if (it == m_dbaseFolders.end())
        it = m_dbaseFolders.emplace(key, std::make_unique<DbfFolder>(key)).first;
    return *it->second;
}
