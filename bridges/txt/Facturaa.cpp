#include "Facturaa.h"

#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

namespace BridgeTXT {

void TFacturaa::CreaSiFalta() {
    if (m_session.TableExists("Facturaa"))
        return;
    TTable tabla(m_session, "Facturaa");
    tabla.FieldDefs.Clear();
    tabla.FieldDefs.Add("idventa", ftString, kLargoIdVenta, true);
    tabla.CreateTable();
}

bool TFacturaa::Conoce(const std::string& idVenta) {
    TQuery q(m_session);
    q.SQL.Add("select idventa from Facturaa where idventa = :idventa");
    q.ParamByName("idventa").SetAsString(idVenta);
    q.Open();
    return !q.IsEmpty();
}

void TFacturaa::Registra(const std::string& idVenta) {
    TQuery q(m_session);
    q.SQL.Add("insert into Facturaa (idventa) values (:idventa)");
    q.ParamByName("idventa").SetAsString(idVenta);
    q.ExecSQL();
}

} // namespace BridgeTXT
