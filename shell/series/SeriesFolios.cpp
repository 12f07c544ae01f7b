/*
 * Checks and stores a company's series and their folio ranges. Guarda is the save path: LeeRango
 * reads and validates the typed texts into a Rango, HaySerie looks the code up in dbseries, and
 * then Agrega or Modifica writes the record and calls AgregaControl to seed ctr_folios with the
 * folio before the range. Every table name comes from Tabla, so all queries use the tables of the
 * company key given at construction. Refusals show a warning through Aviso and come back as a
 * ResultadoSerie.
 */
#include "SeriesFolios.h"

#include "CompanyTables.h"
#include "DialogService.h"
#include "Format.h"
#include "OpenGuard.h"
#include "Program.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TransactionGuard.h"

#include <climits>
#include <cstdint>

namespace {

// Indexed by tipo - 1, so NombreTipo and IndiceTipo both depend on this order and on its three
// entries.
constexpr const char* kTipos[] = {"Ingreso", "Egreso", "Traslado"};

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TSeriesFolios::Titulo(), texto, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace

TSeriesFolios::TSeriesFolios(TSession& session, std::string claveEmpresa)
    : m_session(session), m_clave(std::move(claveEmpresa)) {}

std::string TSeriesFolios::Titulo() {
    return std::string(ProductName) + " Mis Series y Folios";
}

std::string TSeriesFolios::Tabla(const char* base) const {
    return CompanyTableName(base, m_clave);
}

std::string TSeriesFolios::NombreTipo(int tipo) {
    // Example: tipo 2 gives kTipos[1], "Egreso", while 0, 4 or a negative value give the empty
    // text.
    return tipo >= 1 && tipo <= 3 ? kTipos[tipo - 1] : "";
}

int TSeriesFolios::IndiceTipo(const std::string& texto) {
    for (int i = 0; i < 3; ++i)
        if (texto == kTipos[i])
            return i;
    return -1;
}

bool TSeriesFolios::SerieValida(const std::string& codigo) {
    static const std::string kEnie = "Ñ";
    size_t caracteres = 0;
    // The loop counts characters, not bytes. An Ñ advances i by the length of its literal but
    // counts once, so "AÑ1" counts 3. Lower-case letters fail, so callers upper-case first, and an
    // empty code passes with 0 characters.
    for (size_t i = 0; i < codigo.size(); ++caracteres) {
        const char c = codigo[i];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            ++i;
        } else if (codigo.compare(i, kEnie.size(), kEnie) == 0) {
            i += kEnie.size();
        } else {
            return false;
        }
    }
    return caracteres <= 10;
}

bool TSeriesFolios::LeeFolio(const std::string& texto, int& folio) {
    const std::string t = Trim(texto);
    if (t.empty()) {
        folio = 0;
        return true;
    }
    int64_t valor = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        valor = valor * 10 + (c - '0');
        // Checked after each digit in 64 bits, so an overflow is caught before it wraps:
        // "2147483648" fails on its last digit.
        if (valor > INT_MAX)
            return false;
    }
    folio = int(valor);
    return true;
}

std::vector<TSerieFila> TSeriesFolios::Lista() {
    TQuery q(m_session);
    q.SQL.Add("select * from " + QuoteIdent(Tabla("dbseries")));
    OpenGuard abierta(q);
    std::vector<TSerieFila> filas;
    for (q.First(); !q.Eof(); q.Next()) {
        TSerieFila f;
        f.sucname = q.FieldByName("sucname").AsString();
        f.serie = q.FieldByName("serie").AsString();
        f.fini = q.FieldByName("fini").AsInteger();
        f.fdin = q.FieldByName("fdin").AsInteger();
        f.cant = q.FieldByName("cant").AsInteger();
        f.folio = q.FieldByName("folio").AsInteger();
        f.exped = q.FieldByName("exped").AsInteger();
        f.tipo = q.FieldByName("tipo").AsInteger();
        filas.push_back(std::move(f));
    }
    return filas;
}

std::vector<std::string> TSeriesFolios::Sucursales() {
    return BranchAliases(m_session, m_clave);
}

// The record of a save once its boxes have been read and checked.
struct TSeriesFolios::Rango {
    std::string sucursal; // the branch's name, trimmed
    std::string codigo;   // the series code, trimmed and upper case
    int fini = 0;
    int fdin = 0;
    int cantidad = 0;
    int tipo = 0; // 1, 2, 3, or 0 for a type not in the pick list
};

void TSeriesFolios::AgregaControl(const std::string& serie, int folio) {
    // The folio control holds each folio of a serie once: a range that starts right after the last
    // folio issued already has its row.
    const std::string control = QuoteIdent(Tabla("ctr_folios"));
    TQuery q(m_session);
    // Each named placeholder appears once, so serie and folio feed the insert and serie2 and
    // folio2 feed the existence check, all bound to the same two values.
    q.SQL.Add("insert into " + control +
              " (serie, folio) select :serie, :folio where not exists (select 1 from " + control +
              " where serie = :serie2 and folio = :folio2)");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("serie2").SetAsString(serie);
    q.ParamByName("folio2").SetAsInteger(folio);
    q.ExecSQL();
}

std::optional<ResultadoSerie> TSeriesFolios::LeeRango(const std::string& sucursal, const std::string& serie,
                                                      const std::string& folioInicial,
                                                      const std::string& folioFinal, const std::string& tipo,
                                                      int& cantidad, Rango& rango) {
    // An unknown or empty type gives IndiceTipo -1, so tipo is stored as 0.
    rango.tipo = IndiceTipo(Trim(tipo)) + 1;
    const bool folios = LeeFolio(folioInicial, rango.fini) && LeeFolio(folioFinal, rango.fdin);
    // Computed in 64 bits before the check: fini 0 and fdin 2147483647 give 2147483648, which is
    // refused with the folio message instead of wrapping negative.
    const int64_t cant = int64_t(rango.fdin) - int64_t(rango.fini) + 1;
    if (!folios || cant > INT_MAX) {
        Aviso("Los folios deben ser números enteros entre 0 y 2147483647");
        return ResultadoSerie::FolioInvalido;
    }
    // cantidad is handed back before the order check, so a reversed range reports its non-positive
    // count (fini 10 and fdin 5 give -4). Equal ends give 1 and pass.
    cantidad = rango.cantidad = int(cant);
    if (cant < 1) {
        Aviso("No se pueden agregar los folios porque,¡El folio inicial es mayor o igual al folio final!");
        return ResultadoSerie::RangoInvertido;
    }
    // Upper-cased before validation, so typed lower-case letters become a valid code.
    rango.codigo = AnsiUpperCase(Trim(serie));
    if (!SerieValida(rango.codigo)) {
        Aviso("La serie solo puede contener letras y números, hasta 10 caracteres");
        return ResultadoSerie::SerieInvalida;
    }
    rango.sucursal = Trim(sucursal);
    return std::nullopt;
}

bool TSeriesFolios::HaySerie(const std::string& condicion, const std::vector<std::string>& valores) {
    TQuery q(m_session);
    q.SQL.Add("select * from " + QuoteIdent(Tabla("dbseries")) + " where " + condicion);
    // Parameters are bound by position, so the values must follow the order of the "?" marks in
    // the condition.
    for (int i = 0; i < int(valores.size()); ++i)
        q.Params()[i].SetAsString(valores[size_t(i)]);
    OpenGuard abierta(q);
    return !q.IsEmpty();
}

void TSeriesFolios::EscribeRango(TTable& series, const Rango& rango) {
    series.FieldByName("sucname").SetAsString(rango.sucursal);
    series.FieldByName("serie").SetAsString(rango.codigo);
    series.FieldByName("fini").SetAsInteger(rango.fini);
    series.FieldByName("fdin").SetAsInteger(rango.fdin);
    series.FieldByName("cant").SetAsInteger(rango.cantidad);
    // The stored current folio restarts at fini, both when a series is added and when it is
    // modified.
    series.FieldByName("folio").SetAsInteger(rango.fini);
    series.FieldByName("tipo").SetAsInteger(rango.tipo);
}

void TSeriesFolios::Agrega(const Rango& rango) {
    TransactionGuard transaccion(m_session);
    {
        TTable series(m_session, Tabla("dbseries"));
        OpenGuard abierta(series);
        series.Append();
        EscribeRango(series, rango);
        // Only a new series starts its expedition count at 0; Modifica leaves the stored exped as
        // it is.
        series.FieldByName("exped").SetAsInteger(0);
        series.Post();
    }
    // Written before Commit in the same transaction as the record. For fini 101 the control row
    // holds folio 100.
    AgregaControl(rango.codigo, rango.fini - 1);
    transaccion.Commit();
}

ResultadoSerie TSeriesFolios::Modifica(const Rango& rango) {
    TTable series(m_session, Tabla("dbseries"));
    // Finds this branch's record of the code with letter case ignored; the coalesce lets a null
    // stored code match the empty code.
    OpenFilteredIgnoringCase(series, "(sucname = ?) AND (coalesce(serie, '') = ?)",
                             {DbValue(rango.sucursal), DbValue(rango.codigo)});
    // The new range must start after the stored last folio: a stored fdin of 500 accepts fini 501
    // but refuses 500. A missing record is refused the same way.
    if (series.IsEmpty() || series.FieldByName("fdin").AsInteger() >= rango.fini) {
        Aviso("No se puede modificar los datos porque,¡El folio inicial que coloco es menor o igual al Folio "
              "final! ");
        return ResultadoSerie::RangoRechazado;
    }
    // The transaction begins only once the range is accepted, so a refusal writes nothing.
    TransactionGuard transaccion(m_session);
    series.Edit();
    EscribeRango(series, rango);
    series.Post();
    AgregaControl(rango.codigo, rango.fini - 1);
    transaccion.Commit();
    return ResultadoSerie::Modificada;
}

ResultadoSerie TSeriesFolios::Guarda(const std::string& sucursal, bool haySucursal, const std::string& serie,
                                     const std::string& folioInicial, const std::string& folioFinal,
                                     const std::string& tipo, int& cantidad) {
    if (!haySucursal) {
        Aviso("No ha configurado ninguna matriz/sucursal!");
        return ResultadoSerie::SinSucursal;
    }
    Rango rango;
    if (const auto rechazo = LeeRango(sucursal, serie, folioInicial, folioFinal, tipo, cantidad, rango))
        return *rechazo;

    // A code unknown in every branch is added as a new series.
    if (!HaySerie("coalesce(serie, '') = ?", {rango.codigo})) {
        Agrega(rango);
        return ResultadoSerie::Agregada;
    }
    // The code exists somewhere. If it is not in this branch it belongs to another one and is
    // refused, which keeps each code to one branch.
    if (!HaySerie("sucname = ? and coalesce(serie, '') = ?", {sucursal, rango.codigo})) {
        Aviso("No se pueden agregar los folios porque,¡La serie que intenta agregar le pertenece a otra "
              "sucursal! ");
        return ResultadoSerie::OtraSucursal;
    }
    // The same branch already has the code, so changing its range needs the user's Yes; No leaves
    // the record untouched.
    if (Dialogs().MessageBox(Titulo(), "La serie ya existe, ¿Desea modificar los datos?", MsgIcon::Question,
                             MsgButtons::YesNo) != ModalResult::Yes)
        return ResultadoSerie::SinCambios;
    return Modifica(rango);
}

bool TSeriesFolios::Elimina(const std::string& sucname, const std::string& serie) {
    TTable series(m_session, Tabla("dbseries"));
    OpenFilteredIgnoringCase(series, "(sucname = ?) AND (coalesce(serie, '') = ?)",
                             {DbValue(sucname), DbValue(serie)});
    if (series.IsEmpty())
        return false;
    series.First();
    series.Delete();
    return true;
}
