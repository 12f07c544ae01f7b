/*
 * Implements the client catalogue over the table dbclientes through a session held by reference.
 * Searches build a LIKE query whose column name is checked first and whose prefix is bound, while
 * loading, saving and deleting open the table and find the row by value with letter case ignored.
 * The table kCampos pairs each column with a TCliente member, so Carga and Guarda copy the same
 * thirteen fields, one loop each way. The static rules RellenaVacios, SePuedeGuardar and
 * ValidaCaptura work on a TCliente alone and need no session.
 */
#include "CatalogoClientes.h"

#include "CompanyTables.h"
#include "EDatabaseError.h"
#include "Format.h"
#include "MinimumLengths.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

namespace {

constexpr const char* kTabla = "dbclientes";

// A column name with a pointer to the TCliente member holding its text, so one loop can read or
// write every column.
struct CampoTabla {
    const char* nombre;
    std::string TCliente::*valor;
};

// Each entry is read by Carga and written by Guarda, so a column added here is loaded and stored
// with no other change.
constexpr CampoTabla kCampos[] = {
    {"razon", &TCliente::razon}, {"rfc", &TCliente::rfc},   {"direccion", &TCliente::direccion},
    {"noe", &TCliente::noe},     {"noi", &TCliente::noi},   {"colonia", &TCliente::colonia},
    {"cp", &TCliente::cp},       {"loc", &TCliente::loc},   {"mun", &TCliente::mun},
    {"edo", &TCliente::edo},     {"pais", &TCliente::pais}, {"tel", &TCliente::tel},
    {"mail", &TCliente::mail},
};

// Every length rule in this file goes through this one helper.
size_t Largo(const std::string& s) {
    return Utf8Length(s);
}

} // namespace

TCatalogoClientes::TCatalogoClientes(TSession& session) : m_session(session) {}

std::vector<std::string> TCatalogoClientes::Busca(const std::string& campo, const std::string& inicio) {
    // The window's two lists search by name and by RFC; no other name reaches the SQL text.
    if (campo != "razon" && campo != "rfc")
        throw EDatabaseError("Columna de búsqueda desconocida: " + campo);
    // Quoting is kept even though only the two checked names can reach this line.
    const std::string columna = QuoteIdent(campo);
    TQuery q(m_session);
    q.SQL.Add("select " + columna + " from " + QuoteIdent(kTabla) + " where " + columna + " like :inicio");
    // A trailing % makes the bound text a prefix: "ABC" is sent as "ABC%" and matches "ABC SA" and
    // "ABCD".
    q.ParamByName("inicio").SetAsString(inicio + "%");
    return FirstColumnTexts(q);
}

std::vector<std::string> TCatalogoClientes::BuscaNombres(const std::string& inicio) {
    return Busca("razon", inicio);
}

std::vector<std::string> TCatalogoClientes::BuscaRfcs(const std::string& inicio) {
    return Busca("rfc", inicio);
}

bool TCatalogoClientes::Carga(const char* campo, const std::string& valor, TCliente& cliente) {
    TTable clientes(m_session, kTabla);
    OpenGuard abierta(clientes);
    // On a miss `cliente` is left exactly as the caller passed it.
    if (!clientes.Locate(campo, DbValue(valor), loCaseInsensitive))
        return false;
    for (const CampoTabla& c : kCampos)
        cliente.*c.valor = clientes.FieldByName(c.nombre).AsString();
    return true;
}

bool TCatalogoClientes::CargaPorNombre(const std::string& razon, TCliente& cliente) {
    return Carga("razon", razon, cliente);
}

bool TCatalogoClientes::CargaPorRfc(const std::string& rfc, TCliente& cliente) {
    return Carga("rfc", rfc, cliente);
}

void TCatalogoClientes::Guarda(const TCliente& cliente) {
    TTable clientes(m_session, kTabla);
    // The filter keeps only rows with this RFC, so an empty table means a new client and a
    // non-empty one means the row to overwrite.
    OpenFilteredIgnoringCase(clientes, "rfc = ?", {DbValue(cliente.rfc)});
    if (clientes.IsEmpty()) {
        // The filter is dropped before Append, and left on for the Edit branch so First lands on
        // the matching row.
        clientes.SetFiltered(false);
        clientes.Append();
    } else {
        clientes.First();
        clientes.Edit();
    }
    for (const CampoTabla& c : kCampos)
        clientes.FieldByName(c.nombre).SetAsString(cliente.*c.valor);
    // Post writes the inserted or edited row, with all thirteen columns taken from `cliente`.
    clientes.Post();
}

bool TCatalogoClientes::Elimina(const std::string& rfc) {
    TTable clientes(m_session, kTabla);
    OpenGuard abierta(clientes);
    // Only the first row that matches is removed.
    const bool hay = clientes.Locate("rfc", DbValue(rfc), loCaseInsensitive);
    if (hay)
        clientes.Delete();
    return hay;
}

void TCatalogoClientes::RellenaVacios(TCliente& c) {
    // The RFC, country, phone and mail are never filled here.
    for (std::string* campo : {&c.razon, &c.direccion, &c.noe, &c.noi, &c.colonia, &c.loc, &c.mun, &c.edo})
        if (campo->empty())
            *campo = "N/A";
    // A short CP is replaced as well as an empty one: "6400" has four characters and becomes
    // "N/A".
    if (Largo(c.cp) < 5)
        c.cp = "N/A";
}

bool TCatalogoClientes::SePuedeGuardar(const TCliente& c) {
    // Lengths are strict: a 12-character RFC passes and an 11-character one fails; a country of
    // "MX" fails and "N/A" passes.
    return Largo(c.rfc) > 11 && Largo(c.pais) > 2;
}

std::vector<CampoCliente> TCatalogoClientes::ValidaCaptura(const TCliente& c) {
    // Each entry is a minimum length; phone and mail are not checked, and a one-character interior
    // number such as "5" passes.
    return FieldsTooShort<CampoCliente>({
        {CampoCliente::Nombre, &c.razon, 4},
        {CampoCliente::RFC, &c.rfc, 12},
        {CampoCliente::Direccion, &c.direccion, 3},
        {CampoCliente::NoExt, &c.noe, 1},
        {CampoCliente::NoInt, &c.noi, 1},
        {CampoCliente::Colonia, &c.colonia, 3},
        {CampoCliente::CP, &c.cp, 5},
        {CampoCliente::Localidad, &c.loc, 3},
        {CampoCliente::Municipio, &c.mun, 3},
        {CampoCliente::Estado, &c.edo, 3},
        {CampoCliente::Pais, &c.pais, 3},
    });
}
