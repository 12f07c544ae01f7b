#include "TComprobantePadreDB.h"

#include "InstallmentFile.h"
#include "RecordColumns.h"
#include "StoreFile.h"

#include <memory>
#include <utility>

namespace {

const char* const CreateSql =
    "CREATE TABLE \"comprobantePadre\" (\"idComprobantePadre\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "\"nParcialidad\" CHAR, \"total\" CHAR, \"fecha\" CHAR, \"serie\" CHAR, \"folio\" CHAR, \"uuid\" CHAR);";

const char* const IndexSql =
    "CREATE INDEX IF NOT EXISTS \"comprobantePadre_uuid\" ON \"comprobantePadre\" (\"uuid\" COLLATE NOCASE)";

const char* const InsertSql =
    "INSERT INTO \"comprobantePadre\" (nParcialidad, total, fecha, serie, folio, uuid) "
    "VALUES (:nParcialidad, :total, :fecha, :serie, :folio, :uuid)";

const char* const SelectAllSql = "SELECT * FROM \"comprobantePadre\" ORDER BY \"idComprobantePadre\"";

// The first row saved wins when a UUID was saved twice.
const char* const SelectByUuidSql = "SELECT * FROM \"comprobantePadre\" WHERE \"uuid\" = :uuid COLLATE NOCASE "
                                    "ORDER BY \"idComprobantePadre\" LIMIT 1";

// The prefix is bound, with its own "%", "_" and "\" escaped, so whatever is typed is matched as
// typed and never becomes part of the statement.
const char* const SelectByLikeSql = "SELECT * FROM \"comprobantePadre\" WHERE uuid LIKE :pattern ESCAPE '\\' "
                                    "ORDER BY \"idComprobantePadre\"";

const std::array<ColumnField<TComprobantePadre, BSTR>, 6> Columns{{
    {"nParcialidad", &TComprobantePadre::nParcialidad},
    {"total", &TComprobantePadre::total},
    {"fecha", &TComprobantePadre::fecha},
    {"serie", &TComprobantePadre::serie},
    {"folio", &TComprobantePadre::folio},
    {"uuid", &TComprobantePadre::uuid},
}};

const RecordColumns Record(Columns);

std::string LikePrefixPattern(const std::string& prefix) {
    std::string pattern;
    pattern.reserve(prefix.size() + 1);
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '\\')
            pattern.push_back('\\');
        pattern.push_back(c);
    }
    pattern.push_back('%');
    return pattern;
}

TComprobantePadreList* ReadList(const StoreFile& file, const char* sql, const std::string* pattern) {
    auto list = std::make_unique<TComprobantePadreList>();
    if (!file.Exists())
        return list.release();
    SqliteConnection connection = file.Connect();
    SqliteStatement query = connection.Prepare(sql);
    if (pattern)
        query.BindText(":pattern", *pattern);
    Record.ReadAll(query, *list);
    return list.release();
}

} // namespace

TComprobantePadreDB::TComprobantePadreDB(std::string Server, std::string Rfc, std::string AppPath)
    : m_AppPath(std::move(AppPath)), m_Server(std::move(Server)), m_Rfc(std::move(Rfc)) {}

int TComprobantePadreDB::CreateBaseComprobantePadre() {
    // No existence test: connecting creates "parcialidades.db" on a company's first opening.
    SqliteConnection connection = StoreFile(m_AppPath, InstallmentFileName).Connect();
    const int created = connection.CreateTable(CreateSql, "comprobantePadre");
    try {
        connection.Execute(IndexSql);
    } catch (const EStoreError&) {
        // The index only speeds the lookups; a file that cannot take it (read-only) still serves.
    }
    return created;
}

int TComprobantePadreDB::saveComprobantePadre(const TComprobantePadre& ComprobantePadre) {
    const StoreFile file(m_AppPath, InstallmentFileName);
    if (!file.Exists())
        return 0;
    SqliteConnection connection = file.Connect();
    SqliteStatement insert = connection.Prepare(InsertSql);
    Record.Bind(insert, ComprobantePadre);
    insert.Execute();
    return 1;
}

TComprobantePadre* TComprobantePadreDB::getComprobantePadreByUuid(const std::string& UUID) {
    auto record = std::make_unique<TComprobantePadre>();
    const StoreFile file(m_AppPath, InstallmentFileName);
    if (!file.Exists())
        return record.release();
    SqliteConnection connection = file.Connect();
    SqliteStatement query = connection.Prepare(SelectByUuidSql);
    query.BindText(":uuid", UUID);
    Record.ReadFirst(query, *record);
    return record.release();
}

TComprobantePadreList* TComprobantePadreDB::getComprobantesPadre() {
    return ReadList(StoreFile(m_AppPath, InstallmentFileName), SelectAllSql, nullptr);
}

TComprobantePadreList* TComprobantePadreDB::getComprobantePadreByLike(const std::string& UUID) {
    const std::string pattern = LikePrefixPattern(UUID);
    return ReadList(StoreFile(m_AppPath, InstallmentFileName), SelectByLikeSql, &pattern);
}
