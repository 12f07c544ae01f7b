/*
 * Keeps two session tables: Facturaa, one row per sale id taken or invoiced, and FacturaaTomas,
 * the open claim on a sale with its company, owner, file, tied document and outcome flags.
 * CreaSiFalta must run first. It builds both tables, adds the later columns through AgregaColumnas
 * and creates the unique indexes on idventa. Toma depends on those indexes: its insert-or-ignore
 * decides which caller gets the sale, and it writes the claim in the same transaction. Liga,
 * Emitida, Desenlace, Adopta and Libera then update the claim, and Cierra, CierraDe or Suelta
 * remove it. Abierta and Ligadas read claims in the column order of kColumnasToma, decoded by
 * TomaDe.
 */
#include "Facturaa.h"

#include "EDatabaseError.h"
#include "MissingColumn.h"
#include "OpenGuard.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TransactionGuard.h"

namespace BridgeTXT {

namespace {

// The claims table's name for the session and TTable calls; the SQL text spells the name out, so
// both must change together.
constexpr const char* kTomas = "FacturaaTomas";

void Ejecuta(TSession& session, const std::string& sql) {
    TQuery q(session);
    q.SQL.Add(sql);
    q.ExecSQL();
}

// Runs a statement on one sale id; the rows it changed.
int EjecutaVenta(TSession& session, const std::string& sql, const std::string& idVenta) {
    TQuery q(session);
    q.SQL.Add(sql);
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ExecSQL();
    // The count lets Toma tell a fresh insert (1) from a sale already held (0).
    return q.RowsAffected();
}

// The columns TomaDe reads, in its order.
constexpr const char* kColumnasToma =
    "empresa, duenio, archivo, serie, folio, emitida, coalesce(propietario, ''), coalesce(sello, ''), "
    "coalesce(rechazada, 0)";

// The claim of the row's columns kColumnasToma, from `first` on.
TTomaVenta TomaDe(TQuery& q, int first) {
    TTomaVenta t;
    // Abierta passes first = 0; Ligadas passes 1 because its column 0 is idventa. The offsets must
    // follow kColumnasToma's order.
    t.empresa = q.Fields[first].AsString();
    t.duenio = q.Fields[first + 1].AsInteger();
    t.archivo = q.Fields[first + 2].AsString();
    t.serie = q.Fields[first + 3].AsString();
    t.folio = q.Fields[first + 4].AsInteger();
    t.emitida = q.Fields[first + 5].AsBoolean();
    t.propietario = q.Fields[first + 6].AsString();
    t.sello = q.Fields[first + 7].AsString();
    // The column is read through coalesce, so a NULL from an older row becomes 0, and any nonzero
    // value counts as refused.
    t.rechazada = q.Fields[first + 8].AsInteger() != 0;
    return t;
}

} // namespace

void TFacturaa::CreaSiFalta() {
    if (!m_session.TableExists("Facturaa")) {
        TTable tabla(m_session, "Facturaa");
        tabla.FieldDefs.Clear();
        tabla.FieldDefs.Add("idventa", ftString, kLargoIdVenta, true);
        tabla.CreateTable();
    }
    // Built without sello and rechazada; AgregaColumnas below adds them, so new and older tables
    // end with the same columns.
    if (!m_session.TableExists(kTomas)) {
        TTable tabla(m_session, kTomas);
        tabla.FieldDefs.Clear();
        tabla.FieldDefs.Add("idventa", ftString, kLargoIdVenta, true);
        tabla.FieldDefs.Add("empresa", ftString, 50);
        tabla.FieldDefs.Add("duenio", ftInteger);
        tabla.FieldDefs.Add("archivo", ftString, 255);
        tabla.FieldDefs.Add("serie", ftString, 25);
        tabla.FieldDefs.Add("folio", ftInteger);
        tabla.FieldDefs.Add("emitida", ftBoolean);
        tabla.FieldDefs.Add("propietario", ftString, 60);
        tabla.CreateTable();
    }
    AgregaColumnas();
    TransactionGuard transaccion(m_session);
    // A table of an earlier version may hold a sale twice; one row of it is the sale.
    Ejecuta(m_session, "delete from Facturaa where rowid not in (select min(rowid) from Facturaa group by "
                       "idventa)");
    // Must follow the delete, since a unique index cannot be built over duplicate idventa rows.
    // Example: rows with rowid 3 and 7 for one sale keep 3 and lose 7.
    Ejecuta(m_session, "create unique index if not exists FacturaaVenta on Facturaa (idventa)");
    Ejecuta(m_session, "create unique index if not exists FacturaaTomasVenta on FacturaaTomas (idventa)");
    transaccion.Commit();
}

void TFacturaa::AgregaColumnas() {
    // Claims of earlier versions named only the work folder, whose number passes on to the next
    // bridge: their table gets the owner's name, and their claims, named by nobody, are taken over
    // by the next bridge that finds their file. Their documents, named by serie and folio alone,
    // keep being looked up so (ClaimDocument.h).
    if (!m_session.TableExists(kTomas))
        return;
    // AddMissingColumn is called for each column; the header says an existing column is left
    // alone. rechazada is an integer, so Desenlace's "= 1" and TomaDe's coalesce treat it as a
    // flag.
    for (const char* columna : {"propietario", "sello"})
        AddMissingColumn(m_session, kTomas, columna, "text");
    AddMissingColumn(m_session, kTomas, "rechazada", "integer");
}

// A row exists whether the sale was issued or is only claimed now.
bool TFacturaa::Conoce(const std::string& idVenta) {
    TQuery q(m_session);
    q.SQL.Add("select idventa from Facturaa where idventa = :idventa");
    q.ParamByName("idventa").SetAsString(idVenta);
    q.Open();
    return !q.IsEmpty();
}

void TFacturaa::Registra(const std::string& idVenta) {
    // A plain insert, unlike Toma: with the unique index an id already stored makes the statement
    // fail instead of being skipped.
    EjecutaVenta(m_session, "insert into Facturaa (idventa) values (:idventa)", idVenta);
}

bool TFacturaa::Toma(const std::string& idVenta, const TTomaVenta& toma) {
    TransactionGuard transaccion(m_session);
    // Zero rows means another bridge, or an earlier run, holds the sale; the claim is then not
    // written.
    if (EjecutaVenta(m_session, "insert or ignore into Facturaa (idventa) values (:idventa)", idVenta) == 0)
        return false;
    TQuery q(m_session);
    q.SQL.Add(
        "insert into FacturaaTomas (idventa, empresa, duenio, archivo, serie, folio, emitida, propietario) "
        "values (:idventa, :empresa, :duenio, :archivo, '', 0, 0, :propietario)");
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ParamByName("empresa").SetAsString(toma.empresa);
    q.ParamByName("duenio").SetAsInteger(toma.duenio);
    q.ParamByName("archivo").SetAsString(toma.archivo);
    q.ParamByName("propietario").SetAsString(toma.propietario);
    q.ExecSQL();
    transaccion.Commit();
    return true;
}

std::optional<TTomaVenta> TFacturaa::Abierta(const std::string& idVenta) {
    TQuery q(m_session);
    q.SQL.Add(std::string("select ") + kColumnasToma + " from FacturaaTomas where idventa = :idventa");
    q.ParamByName("idventa").SetAsString(idVenta);
    OpenGuard abierta(q);
    // With the unique index there is at most one row; none gives nullopt.
    if (q.Eof())
        return std::nullopt;
    return TomaDe(q, 0);
}

bool TFacturaa::Adopta(const std::string& idVenta, const std::string& antes, const std::string& propietario,
                       int duenio, const std::string& archivo) {
    TQuery q(m_session);
    // The update is a compare-and-set: it matches only while the owner is still `antes`, so of two
    // bridges adopting one claim only the first sees one row. coalesce lets a NULL owner match an
    // empty `antes`.
    q.SQL.Add("update FacturaaTomas set propietario = :propietario, duenio = :duenio" +
              std::string(archivo.empty() ? "" : ", archivo = :archivo") +
              " where idventa = :idventa and coalesce(propietario, '') = :antes");
    // :archivo exists in the text only when the clause was added, so it is bound under the same
    // test.
    if (!archivo.empty())
        q.ParamByName("archivo").SetAsString(archivo);
    q.ParamByName("propietario").SetAsString(propietario);
    q.ParamByName("duenio").SetAsInteger(duenio);
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ParamByName("antes").SetAsString(antes);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

void TFacturaa::Liga(const std::string& idVenta, const std::string& serie, int folio,
                     const std::string& sello) {
    TQuery q(m_session);
    q.SQL.Add(
        "update FacturaaTomas set serie = :serie, folio = :folio, sello = :sello where idventa = :idventa");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("sello").SetAsString(sello);
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ExecSQL();
    // Zero rows means the sale has no open claim, and the caller learns this before the stamping
    // call.
    if (q.RowsAffected() != 1)
        throw EDatabaseError("La venta \"" + idVenta + "\" no está tomada en Facturaa", "FacturaaTomas");
}

void TFacturaa::Emitida(const std::string& idVenta) {
    EjecutaVenta(m_session, "update FacturaaTomas set emitida = 1 where idventa = :idventa", idVenta);
}

void TFacturaa::Desenlace(const std::string& serie, int folio, const std::string& sello, bool registrada) {
    // Without a seal the document cannot be told from another with the same serie and folio, so
    // nothing is marked.
    if (sello.empty() || !m_session.TableExists(kTomas))
        return;
    // An older claims table may lack rechazada, which the refusal branch writes.
    AgregaColumnas();
    TQuery q(m_session);
    // registrada true writes "set emitida = 1"; false writes "set rechazada = 1".
    q.SQL.Add(std::string("update FacturaaTomas set ") + (registrada ? "emitida" : "rechazada") +
              " = 1 where serie = :serie and folio = :folio and sello = :sello");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("sello").SetAsString(sello);
    q.ExecSQL();
}

std::vector<std::pair<std::string, TTomaVenta>> TFacturaa::Ligadas(const std::string& empresa) {
    TQuery q(m_session);
    q.SQL.Add(std::string("select idventa, ") + kColumnasToma +
              " from FacturaaTomas where empresa = :empresa and (serie <> '' or emitida = 1)");
    q.ParamByName("empresa").SetAsString(empresa);
    std::vector<std::pair<std::string, TTomaVenta>> ventas;
    OpenGuard abierta(q);
    for (; !q.Eof(); q.Next())
        ventas.emplace_back(q.Fields[0].AsString(), TomaDe(q, 1));
    return ventas;
}

void TFacturaa::Cierra(const std::string& idVenta) {
    // Only the claim goes; the Facturaa row stays, so Conoce still reports the sale.
    EjecutaVenta(m_session, "delete from FacturaaTomas where idventa = :idventa", idVenta);
}

bool TFacturaa::CierraDe(const std::string& idVenta, const std::string& propietario) {
    TQuery q(m_session);
    q.SQL.Add(
        "delete from FacturaaTomas where idventa = :idventa and coalesce(propietario, '') = :propietario");
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ParamByName("propietario").SetAsString(propietario);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

void TFacturaa::Libera(const std::string& propietario) {
    TQuery q(m_session);
    // The owner becomes '', which Adopta then matches with `antes` empty, the same as a NULL owner
    // through coalesce.
    q.SQL.Add("update FacturaaTomas set propietario = '' where propietario = :propietario");
    q.ParamByName("propietario").SetAsString(propietario);
    q.ExecSQL();
}

void TFacturaa::Suelta(const std::string& idVenta) {
    // Both rows go together, so the sale id is free again and Conoce returns false for it.
    TransactionGuard transaccion(m_session);
    EjecutaVenta(m_session, "delete from FacturaaTomas where idventa = :idventa", idVenta);
    EjecutaVenta(m_session, "delete from Facturaa where idventa = :idventa", idVenta);
    transaccion.Commit();
}

} // namespace BridgeTXT
