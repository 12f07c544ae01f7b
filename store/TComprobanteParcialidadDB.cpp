/*
 * Keeps installment payments in table comprobanteParcialidad of the installment file shared with
 * TComprobantePadreDB. Each row ties a payment's UUID, series and folio to those of its parent
 * document. Creation makes the table and two indexes, one per lookup. Reads go through Record with
 * a fresh StoreFile and return all rows, one by the payment's UUID ignoring case, or every payment
 * of one parent in saved order.
 */
#include "TComprobanteParcialidadDB.h"

#include "InstallmentFile.h"
#include "RecordColumns.h"
#include "StoreFile.h"

#include <utility>

namespace {

const char* const CreateSql =
    "CREATE TABLE \"comprobanteParcialidad\" (\"idComprobanteParcialidad\" INTEGER PRIMARY KEY AUTOINCREMENT "
    "NOT NULL, \"uuidComprobantePadre\" CHAR, \"seriePadre\" CHAR, \"folioPadre\" CHAR, "
    "\"uuidComprobanteParcialidad\" CHAR, \"serieParcialidad\" CHAR, \"folioParcialidad\" CHAR, "
    "\"xParcialidad\" CHAR, \"totalParcialidad\" CHAR);";

// Plain collation, to match the exact comparison of SelectByPadreSql; UuidIndexSql uses NOCASE for
// the case-blind lookup of SelectByUuidSql.
const char* const PadreIndexSql =
    "CREATE INDEX IF NOT EXISTS \"comprobanteParcialidad_padre\" ON \"comprobanteParcialidad\" "
    "(\"uuidComprobantePadre\")";

const char* const UuidIndexSql =
    "CREATE INDEX IF NOT EXISTS \"comprobanteParcialidad_uuid\" ON \"comprobanteParcialidad\" "
    "(\"uuidComprobanteParcialidad\" COLLATE NOCASE)";

const char* const InsertSql =
    "INSERT INTO \"comprobanteParcialidad\" (uuidComprobantePadre, seriePadre, folioPadre, "
    "uuidComprobanteParcialidad, serieParcialidad, folioParcialidad, xParcialidad, totalParcialidad) VALUES "
    "(:uuidComprobantePadre, :seriePadre, :folioPadre, :uuidComprobanteParcialidad, :serieParcialidad, "
    ":folioParcialidad, :xParcialidad, :totalParcialidad)";

const char* const SelectAllSql =
    "SELECT * FROM \"comprobanteParcialidad\" ORDER BY \"idComprobanteParcialidad\"";

// Case is ignored, and the lowest idComprobanteParcialidad wins when a UUID was saved twice.
const char* const SelectByUuidSql =
    "SELECT * FROM \"comprobanteParcialidad\" WHERE \"uuidComprobanteParcialidad\" = :uuid COLLATE NOCASE "
    "ORDER BY \"idComprobanteParcialidad\" LIMIT 1";

// The parent's UUID is compared exactly, case included.
const char* const SelectByPadreSql =
    "SELECT * FROM \"comprobanteParcialidad\" WHERE \"uuidComprobantePadre\"=:uuidComprobantePadre "
    "ORDER BY \"idComprobanteParcialidad\"";

// Pairs each column with the BSTR member that fills it, in the order of InsertSql's placeholders.
const std::array<ColumnField<TComprobanteParcialidad, BSTR>, 8> Columns{{
    {"uuidComprobantePadre", &TComprobanteParcialidad::uuidComprobantePadre},
    {"seriePadre", &TComprobanteParcialidad::seriePadre},
    {"folioPadre", &TComprobanteParcialidad::folioPadre},
    {"uuidComprobanteParcialidad", &TComprobanteParcialidad::uuidComprobanteParcialidad},
    {"serieParcialidad", &TComprobanteParcialidad::serieParcialidad},
    {"folioParcialidad", &TComprobanteParcialidad::folioParcialidad},
    {"xParcialidad", &TComprobanteParcialidad::xParcialidad},
    {"totalParcialidad", &TComprobanteParcialidad::totalParcialidad},
}};

const RecordColumns Record(Columns);

} // namespace

TComprobanteParcialidadDB::TComprobanteParcialidadDB(std::string Server, std::string Rfc, std::string AppPath)
    : m_AppPath(std::move(AppPath)), m_Rfc(std::move(Rfc)), m_Server(std::move(Server)) {}

int TComprobanteParcialidadDB::CreateBaseComprobanteParcialidad() {
    // No existence test: connecting creates "parcialidades.db" when it is missing.
    SqliteConnection connection = StoreFile(m_AppPath, InstallmentFileName).Connect();
    const int created = connection.CreateTable(CreateSql, "comprobanteParcialidad");
    // Both index statements use IF NOT EXISTS, so they can run on every call; the value returned
    // is the table step's.
    AddLookupIndexes(connection, {PadreIndexSql, UuidIndexSql});
    return created;
}

int TComprobanteParcialidadDB::saveComprobanteParcialidad(
    const TComprobanteParcialidad& ComprobanteParcialidad) {
    return Record.SaveTo(StoreFile(m_AppPath, InstallmentFileName), InsertSql, ComprobanteParcialidad);
}

TComprobanteParcialidad* TComprobanteParcialidadDB::getComprobanteParcialidadByUuid(const std::string& UUID) {
    return Record.FirstFrom(StoreFile(m_AppPath, InstallmentFileName), SelectByUuidSql, ":uuid", UUID);
}

// Every payment of every parent, in saved order.
TComprobanteParcialidadList* TComprobanteParcialidadDB::getComprobantsParcialidad() {
    return Record.ListFrom(StoreFile(m_AppPath, InstallmentFileName), SelectAllSql);
}

// The payments of one parent, oldest first; a parent UUID that differs only in case finds nothing.
TComprobanteParcialidadList*
TComprobanteParcialidadDB::getComprobantesParcialidadByPadre(const std::string& UUIDPadre) {
    return Record.ListFrom(StoreFile(m_AppPath, InstallmentFileName), SelectByPadreSql,
                           ":uuidComprobantePadre", UUIDPadre);
}
