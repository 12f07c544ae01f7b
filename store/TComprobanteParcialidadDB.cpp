#include "TComprobanteParcialidadDB.h"

#include "InstallmentFile.h"
#include "RecordColumns.h"
#include "StoreFile.h"

#include <memory>
#include <utility>

namespace {

const char* const CreateSql =
    "CREATE TABLE \"comprobanteParcialidad\" (\"idComprobanteParcialidad\" INTEGER PRIMARY KEY AUTOINCREMENT "
    "NOT NULL, \"uuidComprobantePadre\" CHAR, \"seriePadre\" CHAR, \"folioPadre\" CHAR, "
    "\"uuidComprobanteParcialidad\" CHAR, \"serieParcialidad\" CHAR, \"folioParcialidad\" CHAR, "
    "\"xParcialidad\" CHAR, \"totalParcialidad\" CHAR);";

const char* const IndexSql[] = {
    "CREATE INDEX IF NOT EXISTS \"comprobanteParcialidad_padre\" ON \"comprobanteParcialidad\" "
    "(\"uuidComprobantePadre\")",
    "CREATE INDEX IF NOT EXISTS \"comprobanteParcialidad_uuid\" ON \"comprobanteParcialidad\" "
    "(\"uuidComprobanteParcialidad\" COLLATE NOCASE)",
};

const char* const InsertSql =
    "INSERT INTO \"comprobanteParcialidad\" (uuidComprobantePadre, seriePadre, folioPadre, "
    "uuidComprobanteParcialidad, serieParcialidad, folioParcialidad, xParcialidad, totalParcialidad) VALUES "
    "(:uuidComprobantePadre, :seriePadre, :folioPadre, :uuidComprobanteParcialidad, :serieParcialidad, "
    ":folioParcialidad, :xParcialidad, :totalParcialidad)";

const char* const SelectAllSql =
    "SELECT * FROM \"comprobanteParcialidad\" ORDER BY \"idComprobanteParcialidad\"";

const char* const SelectByUuidSql =
    "SELECT * FROM \"comprobanteParcialidad\" WHERE \"uuidComprobanteParcialidad\" = :uuid COLLATE NOCASE "
    "ORDER BY \"idComprobanteParcialidad\" LIMIT 1";

// The parent's UUID is compared exactly, case included.
const char* const SelectByPadreSql =
    "SELECT * FROM \"comprobanteParcialidad\" WHERE \"uuidComprobantePadre\"=:uuidComprobantePadre "
    "ORDER BY \"idComprobanteParcialidad\"";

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
    for (const char* sql : IndexSql) {
        try {
            connection.Execute(sql);
        } catch (const EStoreError&) {
            // The indexes only speed the lookups; a file that cannot take them (read-only) still serves.
        }
    }
    return created;
}

int TComprobanteParcialidadDB::saveComprobanteParcialidad(const TComprobanteParcialidad& ComprobanteParcialidad) {
    const StoreFile file(m_AppPath, InstallmentFileName);
    if (!file.Exists())
        return 0;
    SqliteConnection connection = file.Connect();
    SqliteStatement insert = connection.Prepare(InsertSql);
    Record.Bind(insert, ComprobanteParcialidad);
    insert.Execute();
    return 1;
}

TComprobanteParcialidad* TComprobanteParcialidadDB::getComprobanteParcialidadByUuid(const std::string& UUID) {
    auto record = std::make_unique<TComprobanteParcialidad>();
    const StoreFile file(m_AppPath, InstallmentFileName);
    if (!file.Exists())
        return record.release();
    SqliteConnection connection = file.Connect();
    SqliteStatement query = connection.Prepare(SelectByUuidSql);
    query.BindText(":uuid", UUID);
    Record.ReadFirst(query, *record);
    return record.release();
}

TComprobanteParcialidadList* TComprobanteParcialidadDB::getComprobantsParcialidad() {
    auto list = std::make_unique<TComprobanteParcialidadList>();
    const StoreFile file(m_AppPath, InstallmentFileName);
    if (!file.Exists())
        return list.release();
    SqliteConnection connection = file.Connect();
    SqliteStatement query = connection.Prepare(SelectAllSql);
    Record.ReadAll(query, *list);
    return list.release();
}

TComprobanteParcialidadList*
TComprobanteParcialidadDB::getComprobantesParcialidadByPadre(const std::string& UUIDPadre) {
    auto list = std::make_unique<TComprobanteParcialidadList>();
    const StoreFile file(m_AppPath, InstallmentFileName);
    if (!file.Exists())
        return list.release();
    SqliteConnection connection = file.Connect();
    SqliteStatement query = connection.Prepare(SelectByPadreSql);
    query.BindText(":uuidComprobantePadre", UUIDPadre);
    Record.ReadAll(query, *list);
    return list.release();
}
