/*
 * Keeps parent documents paid in installments in table comprobantePadre of the installment file,
 * which TComprobanteParcialidadDB also uses. Creation makes the table and a case-blind index on
 * uuid. Saves and reads each go through Record with a fresh StoreFile. Lookups run by exact UUID
 * ignoring case, or by UUID prefix.
 */
#include "TComprobantePadreDB.h"

#include "InstallmentFile.h"
#include "RecordColumns.h"
#include "StoreFile.h"

#include <utility>

namespace {

const char* const CreateSql =
    "CREATE TABLE \"comprobantePadre\" (\"idComprobantePadre\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "\"nParcialidad\" CHAR, \"total\" CHAR, \"fecha\" CHAR, \"serie\" CHAR, \"folio\" CHAR, \"uuid\" CHAR);";

// COLLATE NOCASE matches the comparison in SelectByUuidSql, so that lookup can use this index; IF
// NOT EXISTS lets creation run again on the same file.
const char* const IndexSql =
    "CREATE INDEX IF NOT EXISTS \"comprobantePadre_uuid\" ON \"comprobantePadre\" (\"uuid\" COLLATE NOCASE)";

const char* const InsertSql =
    "INSERT INTO \"comprobantePadre\" (nParcialidad, total, fecha, serie, folio, uuid) "
    "VALUES (:nParcialidad, :total, :fecha, :serie, :folio, :uuid)";

const char* const SelectAllSql = "SELECT * FROM \"comprobantePadre\" ORDER BY \"idComprobantePadre\"";

// The first row saved wins when a UUID was saved twice.
const char* const SelectByUuidSql =
    "SELECT * FROM \"comprobantePadre\" WHERE \"uuid\" = :uuid COLLATE NOCASE "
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

// Puts a backslash before each %, _ or backslash of the prefix, then adds one trailing %. Example:
// "ab_1" becomes "ab\_1%", so the _ matches only an underscore. An empty prefix gives "%", which
// matches every non-null uuid. The reserve is only a starting size, since escapes make the pattern
// longer.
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

} // namespace

TComprobantePadreDB::TComprobantePadreDB(std::string Server, std::string Rfc, std::string AppPath)
    : m_AppPath(std::move(AppPath)), m_Server(std::move(Server)), m_Rfc(std::move(Rfc)) {}

int TComprobantePadreDB::CreateBaseComprobantePadre() {
    // No existence test: connecting creates "parcialidades.db" on a company's first opening.
    SqliteConnection connection = StoreFile(m_AppPath, InstallmentFileName).Connect();
    const int created = connection.CreateTable(CreateSql, "comprobantePadre");
    // Runs whatever the table step returned, and its outcome doesn't change the value returned.
    AddLookupIndexes(connection, {IndexSql});
    return created;
}

int TComprobantePadreDB::saveComprobantePadre(const TComprobantePadre& ComprobantePadre) {
    return Record.SaveTo(StoreFile(m_AppPath, InstallmentFileName), InsertSql, ComprobantePadre);
}

TComprobantePadre* TComprobantePadreDB::getComprobantePadreByUuid(const std::string& UUID) {
    return Record.FirstFrom(StoreFile(m_AppPath, InstallmentFileName), SelectByUuidSql, ":uuid", UUID);
}

TComprobantePadreList* TComprobantePadreDB::getComprobantesPadre() {
    return Record.ListFrom(StoreFile(m_AppPath, InstallmentFileName), SelectAllSql);
}

// Every row whose uuid starts with UUID, in saved order.
TComprobantePadreList* TComprobantePadreDB::getComprobantePadreByLike(const std::string& UUID) {
    return Record.ListFrom(StoreFile(m_AppPath, InstallmentFileName), SelectByLikeSql, ":pattern",
                           LikePrefixPattern(UUID));
}
