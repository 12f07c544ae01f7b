/*
 * Stores issued documents in one SQLite table inside comprobante.db under the application path,
 * and reads them back. Each method builds a StoreFile from the path and the file name. It hands
 * that file, with one of the fixed statements below, to the shared Record, which maps 23 members
 * of TComprobante to columns. CreateBaseComprobante is the only method here that makes the table,
 * so saves and reads on a new folder depend on it having run first.
 */
#include "TComprobanteDB.h"

#include "RecordColumns.h"
#include "StoreFile.h"

#include <utility>

namespace {

using Pelvora::TComprobante;

const char* const FileName = "comprobante.db";

// Every column but the key is CHAR, so totals and dates are kept as the text the string members
// hold.
const char* const CreateSql =
    "CREATE TABLE \"comprobante\" (\"idComprobante\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "\"nombreSucursal\" CHAR, \"serie\" CHAR, \"folio\" CHAR, \"fecha\" CHAR, \"noAprobacion\" CHAR, "
    "\"anoAprobacion\" CHAR, \"total\" CHAR, \"estado\" CHAR, \"tipoComprobante\" CHAR, \"fechaPago\" CHAR, "
    "\"rfcReceptor\" CHAR, \"nombreReceptor\" CHAR, \"formaPago\" CHAR, \"noCertificado\" CHAR, "
    "\"subtotal\" CHAR, \"descuento\" CHAR, \"motivoDescuento\" CHAR, \"tipoCambio\" CHAR, \"moneda\" CHAR, "
    "\"metodoPago\" CHAR, \"lugarExpedicion\" CHAR, \"numCtaPago\" CHAR, \"uuid\" CHAR);";

// One named placeholder per entry of Columns, in the same order; idComprobante is left out so the
// table assigns it.
const char* const InsertSql =
    "INSERT INTO \"comprobante\" (nombreSucursal, serie, folio, fecha, noAprobacion, anoAprobacion, total, "
    "estado, tipoComprobante, fechaPago, rfcReceptor, nombreReceptor, formaPago, noCertificado, subtotal, "
    "descuento, motivoDescuento, tipoCambio, moneda, metodoPago, lugarExpedicion, numCtaPago, uuid) VALUES "
    "(:nombreSucursal, :serie, :folio, :fecha, :noAprobacion, :anoAprobacion, :total, :estado, "
    ":tipoComprobante, :fechaPago, :rfcReceptor, :nombreReceptor, :formaPago, :noCertificado, :subtotal, "
    ":descuento, :motivoDescuento, :tipoCambio, :moneda, :metodoPago, :lugarExpedicion, :numCtaPago, :uuid)";

const char* const SelectAllSql = "SELECT * FROM \"comprobante\" ORDER BY \"idComprobante\"";

// Compares the UUID without regard to case and keeps only the lowest idComprobante, so when a UUID
// was saved twice the first row saved comes back.
const char* const SelectByUuidSql = "SELECT * FROM \"comprobante\" WHERE \"uuid\" = :uuid COLLATE NOCASE "
                                    "ORDER BY \"idComprobante\" LIMIT 1";

// Some fields go to columns of another name; credito, Server, Rfc and AppPath are not stored.
const std::array<ColumnField<TComprobante, std::string>, 23> Columns{{
    {"nombreSucursal", &TComprobante::nombreSucursal},
    {"serie", &TComprobante::serie},
    {"folio", &TComprobante::folio},
    {"fecha", &TComprobante::fecha},
    {"noAprobacion", &TComprobante::noAprobacion},
    {"anoAprobacion", &TComprobante::anoAprobacion},
    {"total", &TComprobante::total},
    {"estado", &TComprobante::estadoComprobante},
    {"tipoComprobante", &TComprobante::tipoComprobante},
    {"fechaPago", &TComprobante::fechaPago},
    {"rfcReceptor", &TComprobante::rfcReceptor},
    {"nombreReceptor", &TComprobante::nombreReceptor},
    {"formaPago", &TComprobante::formaDePago},
    {"noCertificado", &TComprobante::noCertificado},
    {"subtotal", &TComprobante::subTotal},
    {"descuento", &TComprobante::descuento},
    {"motivoDescuento", &TComprobante::motivoDescuento},
    {"tipoCambio", &TComprobante::tipoDeCambio},
    {"moneda", &TComprobante::moneda},
    {"metodoPago", &TComprobante::metodoDePago},
    {"lugarExpedicion", &TComprobante::lugarExpedicion},
    {"numCtaPago", &TComprobante::numCtaPago},
    {"uuid", &TComprobante::uuid},
}};

// Built once from Columns and used by every method below, so a new column has to be added to
// CreateSql, InsertSql and Columns together.
const RecordColumns Record(Columns);

} // namespace

TComprobanteDB::TComprobanteDB(std::string Server, std::string Rfc, std::string AppPath)
    : m_AppPath(std::move(AppPath)), m_Server(std::move(Server)), m_Rfc(std::move(Rfc)) {}

// Returns 0 as soon as the file exists, so an existing file that lacks the table is left as it is.
// Otherwise it connects and returns what CreateTable reports.
int TComprobanteDB::CreateBaseComprobante() {
    const StoreFile file(m_AppPath, FileName);
    if (file.Exists())
        return 0;
    SqliteConnection connection = file.Connect();
    return connection.CreateTable(CreateSql, "comprobante");
}

int TComprobanteDB::saveComprobante(const TComprobante& Comprobante) {
    return Record.SaveTo(StoreFile(m_AppPath, FileName), InsertSql, Comprobante);
}

// Every row, in the order saved.
TComprobanteList* TComprobanteDB::getComprobante() {
    return Record.ListFrom(StoreFile(m_AppPath, FileName), SelectAllSql);
}

// UUID is bound to :uuid rather than pasted into the statement, so quotes in it can't alter the
// query.
TComprobante* TComprobanteDB::getComprobanteByUUID(const std::string& UUID) {
    return Record.FirstFrom(StoreFile(m_AppPath, FileName), SelectByUuidSql, ":uuid", UUID);
}
