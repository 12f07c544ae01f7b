/*
 * Backs the rights and the login gate. A right's enum value indexes both kNombres, which gives its
 * dbpass column, and the field list of TPermisos, so all three follow one order. Each TUserSession
 * becomes current when constructed and, when destroyed, hands back the one it replaced if it is
 * still current. A gate refusal runs verificaAcceso, then pideClave, then validaClave. validaClave
 * reads dbpass afresh, verifies the hash and copies that row's rights, type and name, or logs out
 * through sinSesion.
 */
#include "UserSession.h"

#include "DialogService.h"
#include "Forms.h"
#include "PasswordHash.h"
#include "Program.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "TQuery.h"

#include <array>

namespace {

// Must follow the order of TPermiso.
constexpr std::array<const char*, NumPermisos> kNombres{
    "cancel",     "printers",      "divisas",  "folios",  "Matriz",       "facturar",  "recibo", "exportar",
    "importar",   "foliosagregar", "visor",    "buzon",   "contabilidad", "coi",       "cxc",    "clientes",
    "reportesat", "reporteerp",    "graficos", "micolor", "usuarios",     "avanzadas", "bridge", "factbridge",
};

TUserSession* g_actual = nullptr;
// Rounds for new hashes, shared by every TUserSession.
int g_iteraciones = DefaultPasswordIterations;

} // namespace

const char* NombrePermiso(TPermiso permiso) {
    // at throws std::out_of_range for a value outside the 24 rights.
    return kNombres.at(size_t(permiso));
}

TPermiso PermisoEn(int index) {
    // No range check; the callers loop from 0 to NumPermisos - 1.
    return TPermiso(uint8_t(index));
}

bool& TPermisos::operator[](TPermiso permiso) {
    bool* campos[] = {&cancel,       &printers, &divisas,  &folios,        &Matriz,     &facturar,
                      &recibo,       &exportar, &importar, &foliosagregar, &visor,      &buzon,
                      &contabilidad, &coi,      &cxc,      &clientes,      &reportesat, &reporteerp,
                      &graficos,     &micolor,  &usuarios, &avanzadas,     &bridge,     &factbridge};
    return *campos[size_t(permiso)];
}

bool TPermisos::operator[](TPermiso permiso) const {
    // The const form uses the mutable one only to read.
    return (*const_cast<TPermisos*>(this))[permiso];
}

void TPermisos::Todos(bool on) {
    for (int i = 0; i < NumPermisos; ++i)
        (*this)[PermisoEn(i)] = on;
}

TUserSession::TUserSession(TSession& session) : m_session(session), m_previous(g_actual) {
    g_actual = this;
}

TUserSession::~TUserSession() {
    // If it is destroyed while a newer session is current, it leaves the current one alone.
    if (g_actual == this)
        g_actual = m_previous;
}

TUserSession* TUserSession::Actual() {
    return g_actual;
}

std::string TUserSession::HashClave(const std::string& clave) {
    return HashPassword(clave, g_iteraciones);
}

void TUserSession::SetIteracionesHash(int iteraciones) {
    g_iteraciones = iteraciones;
}

bool TUserSession::hayUsuarios() {
    TQuery query(m_session);
    query.SQL.SetText("select * from " + QuoteIdent(kTablaUsuarios));
    query.Open();
    return !query.IsEmpty();
}

void TUserSession::validaClave(const std::string& clave) {
    // With no users, the key is ignored and the caller becomes "Default" with type 0 and every
    // right.
    if (!hayUsuarios()) {
        usuarioActual = "Default";
        tipoUsuario = 0;
        sesionIniciada = true;
        permisos.Todos(true);
        return;
    }

    // Names and passwords are made of a-z, 0-9 and "&", so the first "#" separates them.
    std::string nombre;
    std::string clavePaso = clave;
    // "abc#x1" gives the name "abc" and the password "x1". A key without "#" leaves the name empty
    // and uses the whole key as the password.
    if (const auto hash = clave.find('#'); hash != std::string::npos) {
        nombre = clave.substr(0, hash);
        clavePaso = clave.substr(hash + 1);
    }

    // The name compares exactly as typed (an empty name is stored as no value); the password
    // against each same-named row's hash.
    TQuery query(m_session);
    query.SQL.SetText("select * from " + QuoteIdent(kTablaUsuarios) +
                      " where coalesce(usuario, '') = :usuario");
    query.ParamByName("usuario").SetAsString(nombre);
    query.Open();
    bool encontrado = false;
    // Several rows may share a name. The first row whose hash verifies wins, and the query stays
    // on that row for the reads below.
    for (query.First(); !query.Eof(); query.Next()) {
        if (VerifyPassword(clavePaso, query.FieldByName("pass").AsString())) {
            encontrado = true;
            break;
        }
    }

    if (!encontrado) {
        // A wrong key logs out whoever was logged in before the message is shown.
        sinSesion();
        Dialogs().MessageBox(std::string(ProductName) + " Seguridad", "Clave de Acceso no válida",
                             MsgIcon::Warning, MsgButtons::Ok);
        return;
    }

    for (int i = 0; i < NumPermisos; ++i) {
        const TPermiso permiso = PermisoEn(i);
        permisos[permiso] = query.FieldByName(NombrePermiso(permiso)).AsBoolean();
    }
    tipoUsuario = query.FieldByName("tipo").AsInteger();
    usuarioActual = SpanishCollation::Upper(query.FieldByName("usuario").AsString());
    ponTitulo();
    sesionIniciada = true;
}

void TUserSession::cierraSesion() {
    sinSesion();
}

void TUserSession::sinSesion() {
    sesionIniciada = false;
    usuarioActual = "Default";
    tipoUsuario = -1;
    ponTitulo();
    permisos.Todos(false);
}

namespace {

TForm*& TitleWindowSlot() {
    // Null until SetTitleWindow is called.
    static TForm* window = nullptr;
    return window;
}

} // namespace

void TUserSession::SetTitleWindow(TForm* window) {
    TitleWindowSlot() = window;
}

TForm* TUserSession::TitleWindow() {
    return TitleWindowSlot();
}

void TUserSession::ponTitulo() {
    if (TForm* window = TitleWindow())
        window->SetCaption(std::string(ProductName) + " -- " + usuarioActual);
}

bool TUserSession::verificaAcceso(TPermiso derecho) {
    if (!hayUsuarios())
        return true;
    // After a failed key, every right is off and sesionIniciada is false, so the call goes on to
    // the prompt.
    if (sesionIniciada && permisos[derecho])
        return true;
    pideClave();
    // False even when the key just logged in a user who holds the right.
    return false;
}

void TUserSession::pideClave() {
    // The key is typed into a password-mode box, so it never shows on the screen.
    std::string clave;
    if (!Dialogs().InputBox("Seguridad " + std::string(ProductName), "Introduzca su Clave de Acceso", clave,
                            true))
        clave.clear();
    validaClave(clave);
}
