#include "Facturaa.h"

#include "EDatabaseError.h"
#include "OpenGuard.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TransactionGuard.h"

namespace BridgeTXT {

namespace {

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
    return q.RowsAffected();
}

// The claim of the row's columns empresa, duenio, archivo, serie, folio and emitida, from `first` on.
TTomaVenta TomaDe(TQuery& q, int first) {
    TTomaVenta t;
    t.empresa = q.Fields[first].AsString();
    t.duenio = q.Fields[first + 1].AsInteger();
    t.archivo = q.Fields[first + 2].AsString();
    t.serie = q.Fields[first + 3].AsString();
    t.folio = q.Fields[first + 4].AsInteger();
    t.emitida = q.Fields[first + 5].AsBoolean();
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
        tabla.CreateTable();
    }
    TransactionGuard transaccion(m_session);
    // A table of an earlier version may hold a sale twice; one row of it is the sale.
    Ejecuta(m_session, "delete from Facturaa where rowid not in (select min(rowid) from Facturaa group by "
                       "idventa)");
    Ejecuta(m_session, "create unique index if not exists FacturaaVenta on Facturaa (idventa)");
    Ejecuta(m_session, "create unique index if not exists FacturaaTomasVenta on FacturaaTomas (idventa)");
    transaccion.Commit();
}

bool TFacturaa::Conoce(const std::string& idVenta) {
    TQuery q(m_session);
    q.SQL.Add("select idventa from Facturaa where idventa = :idventa");
    q.ParamByName("idventa").SetAsString(idVenta);
    q.Open();
    return !q.IsEmpty();
}

void TFacturaa::Registra(const std::string& idVenta) {
    EjecutaVenta(m_session, "insert into Facturaa (idventa) values (:idventa)", idVenta);
}

bool TFacturaa::Toma(const std::string& idVenta, const TTomaVenta& toma) {
    TransactionGuard transaccion(m_session);
    if (EjecutaVenta(m_session, "insert or ignore into Facturaa (idventa) values (:idventa)", idVenta) == 0)
        return false;
    TQuery q(m_session);
    q.SQL.Add("insert into FacturaaTomas (idventa, empresa, duenio, archivo, serie, folio, emitida) "
              "values (:idventa, :empresa, :duenio, :archivo, '', 0, 0)");
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ParamByName("empresa").SetAsString(toma.empresa);
    q.ParamByName("duenio").SetAsInteger(toma.duenio);
    q.ParamByName("archivo").SetAsString(toma.archivo);
    q.ExecSQL();
    transaccion.Commit();
    return true;
}

std::optional<TTomaVenta> TFacturaa::Abierta(const std::string& idVenta) {
    TQuery q(m_session);
    q.SQL.Add("select empresa, duenio, archivo, serie, folio, emitida from FacturaaTomas where idventa = "
              ":idventa");
    q.ParamByName("idventa").SetAsString(idVenta);
    OpenGuard abierta(q);
    if (q.Eof())
        return std::nullopt;
    return TomaDe(q, 0);
}

bool TFacturaa::Adopta(const std::string& idVenta, int antes, int duenio) {
    TQuery q(m_session);
    q.SQL.Add("update FacturaaTomas set duenio = :duenio where idventa = :idventa and duenio = :antes");
    q.ParamByName("duenio").SetAsInteger(duenio);
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ParamByName("antes").SetAsInteger(antes);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

void TFacturaa::Liga(const std::string& idVenta, const std::string& serie, int folio) {
    TQuery q(m_session);
    q.SQL.Add("update FacturaaTomas set serie = :serie, folio = :folio where idventa = :idventa");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ExecSQL();
    if (q.RowsAffected() != 1)
        throw EDatabaseError("La venta \"" + idVenta + "\" no está tomada en Facturaa", "FacturaaTomas");
}

void TFacturaa::Emitida(const std::string& idVenta) {
    EjecutaVenta(m_session, "update FacturaaTomas set emitida = 1 where idventa = :idventa", idVenta);
}

std::vector<std::pair<std::string, int>> TFacturaa::Emitidas(const std::string& empresa) {
    TQuery q(m_session);
    q.SQL.Add("select idventa, duenio from FacturaaTomas where emitida = 1 and empresa = :empresa");
    q.ParamByName("empresa").SetAsString(empresa);
    std::vector<std::pair<std::string, int>> ventas;
    OpenGuard abierta(q);
    for (; !q.Eof(); q.Next())
        ventas.emplace_back(q.Fields[0].AsString(), q.Fields[1].AsInteger());
    return ventas;
}

std::vector<std::pair<std::string, TTomaVenta>> TFacturaa::Ligadas(const std::string& empresa) {
    TQuery q(m_session);
    q.SQL.Add(
        "select idventa, empresa, duenio, archivo, serie, folio, emitida from FacturaaTomas where empresa = "
        ":empresa and serie <> '' and (emitida is null or emitida = 0)");
    q.ParamByName("empresa").SetAsString(empresa);
    std::vector<std::pair<std::string, TTomaVenta>> ventas;
    OpenGuard abierta(q);
    for (; !q.Eof(); q.Next())
        ventas.emplace_back(q.Fields[0].AsString(), TomaDe(q, 1));
    return ventas;
}

void TFacturaa::Cierra(const std::string& idVenta) {
    EjecutaVenta(m_session, "delete from FacturaaTomas where idventa = :idventa", idVenta);
}

void TFacturaa::Suelta(const std::string& idVenta) {
    TransactionGuard transaccion(m_session);
    EjecutaVenta(m_session, "delete from FacturaaTomas where idventa = :idventa", idVenta);
    EjecutaVenta(m_session, "delete from Facturaa where idventa = :idventa", idVenta);
    transaccion.Commit();
}

} // namespace BridgeTXT
