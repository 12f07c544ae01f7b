/*
 * Runs the command-line set-up of the company list. Ejecuta checks the command and its argument
 * count, opens the "ZLQ" session and hands it to Agrega, Lista, Quita or SelloDePrueba, which read
 * and change the table through TQuery and TTable. RfcValido and the text checks run before any row
 * is written. Each outcome is a Salida value, with success messages on `out` and failures on
 * `err`. Ejecuta turns EDatabaseError and std::exception throws into exit codes instead of letting
 * them escape.
 */
#include "CompanyWizard.h"

#include "Db.h"
#include "Format.h"
#include "ProgramFolder.h"
#include "TableCreation.h"
#include "TestSeal.h"
#include "Utf8.h"

#include <ctime>
#include <exception>

namespace wizard {

namespace {

constexpr const char* kTabla = "dbempresas";
constexpr size_t kLargoRfc = 13;    // rfc text 13 of the company list
constexpr size_t kLargoNombre = 50; // nombre text 50

constexpr const char* kUso =
    "Uso: quenthora-wizard add RFC NOMBRE | quenthora-wizard list | quenthora-wizard remove RFC | "
    "quenthora-wizard cert RFC";

// Consumes one RFC letter at `i`. An ASCII capital or '&' advances one byte and the UTF-8 pair for
// Ñ advances two; anything else leaves `i` unchanged and returns false. At the end of the string,
// compare sees fewer than two bytes and fails, so `i` never passes s.size().
bool EsLetraRfc(const std::string& s, size_t& i) {
    if (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || s[i] == '&')) {
        ++i;
        return true;
    }
    // Ñ is two bytes in UTF-8.
    if (s.compare(i, 2, "\xC3\x91") == 0) {
        i += 2;
        return true;
    }
    return false;
}

bool EsDigito(char c) {
    return c >= '0' && c <= '9';
}

// Expects six digit characters, which RfcValido checks before calling it. The month must be 1 to
// 12 and the day at least 1, so "991301" fails on month 13 and "990100" on day 0.
bool FechaValida(const std::string& yymmdd) {
    const int yy = (yymmdd[0] - '0') * 10 + (yymmdd[1] - '0');
    const int mm = (yymmdd[2] - '0') * 10 + (yymmdd[3] - '0');
    const int dd = (yymmdd[4] - '0') * 10 + (yymmdd[5] - '0');
    if (mm < 1 || mm > 12 || dd < 1)
        return false;
    // yy 00 is 2000, a leap year; every other yy divisible by 4 is a leap year in either century.
    return dd <= DaysInMonth(2000 + yy, mm);
}

// Text that prints as one line of itself: UTF-8 without control characters (C0, DEL, C1). A line
// break in a name would print a company of its own in "list".
bool TextoImprimible(const std::string& s) {
    if (!utf8::IsValid(s))
        return false;
    for (const char32_t c : utf8::CodePoints(s))
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
    return true;
}

std::string SinGuiones(const std::string& rfc) {
    std::string s;
    for (const char c : rfc)
        if (c != '-')
            s += c;
    return s;
}

// The company rows in the order the table keeps them.
struct Empresa {
    std::string rfc;
    std::string nombre;
};

// Reads all rows into memory in rowid order. The table must exist: Lista, Quita and SelloDePrueba
// check TableExists first, and Agrega calls CreateCompanyList first.
std::vector<Empresa> Empresas(TSession& session) {
    TQuery q(session);
    q.SQL.SetText("select rfc, nombre from " + QuoteIdent(kTabla) + " order by rowid");
    OpenGuard abierta(q);
    std::vector<Empresa> filas;
    for (; !q.Eof(); q.Next())
        filas.push_back({q.FieldByName("rfc").AsString(), q.FieldByName("nombre").AsString()});
    return filas;
}

// Joins the words from `desde` on with single spaces, so "add ABC010101XY1 Mi Empresa" gives the
// name "Mi Empresa". Several spaces inside one quoted argument stay as they are.
std::string Unir(const std::vector<std::string>& args, size_t desde) {
    std::string s;
    for (size_t i = desde; i < args.size(); ++i) {
        if (!s.empty())
            s += ' ';
        s += args[i];
    }
    return s;
}

// Checks the RFC, then the raw name, then the trimmed length, then duplicates, and only then
// inserts, so each failure returns its own Salida with nothing written. Control characters are
// looked for before trimming; the length is measured after, in UTF-8 characters. "  Acme  " is
// stored as "Acme" with length 4, and a 51-character name gives NombreInvalido.
Salida Agrega(TSession& session, const std::string& rfc, const std::string& nombre, std::ostream& out,
              std::ostream& err) {
    if (!RfcValido(rfc)) {
        err << "El RFC " << rfc << " no es válido: deben ser 3 o 4 letras, 6 dígitos de una fecha (aammdd) "
            << "y 3 letras o dígitos, en mayúsculas." << '\n';
        return Salida::RfcInvalido;
    }
    const std::string nombreLimpio = Trim(nombre);
    if (!TextoImprimible(nombre)) {
        err << "El nombre de la empresa debe ser texto UTF-8 sin caracteres de control." << '\n';
        return Salida::NombreInvalido;
    }
    if (nombreLimpio.empty() || Utf8Length(nombreLimpio) > kLargoNombre) {
        err << "El nombre de la empresa debe tener de 1 a " << kLargoNombre << " caracteres." << '\n';
        return Salida::NombreInvalido;
    }
    // The table is made here because the duplicate scan below reads it without checking that it
    // exists.
    CreateCompanyList(session);
    // The company key comes from the RFC with its dashes as "_", so AB-C010101-XY1 and
    // ABC010101XY1 are different companies; the same RFC in other letter case is the same one.
    for (const Empresa& e : Empresas(session)) {
        if (AnsiSameText(e.rfc, rfc)) {
            err << "La empresa con RFC " << rfc << " ya está registrada." << '\n';
            return Salida::Duplicada;
        }
    }
    {
        TTable t(session, kTabla);
        OpenGuard abierta(t);
        t.Append();
        t.FieldByName("rfc").SetAsString(rfc);
        t.FieldByName("nombre").SetAsString(nombreLimpio);
        t.Post();
    }
    out << "Empresa agregada: " << rfc << "->" << nombreLimpio << '\n';
    return Salida::Ok;
}

Salida Lista(TSession& session, std::ostream& out) {
    if (!session.TableExists(kTabla))
        return Salida::Ok;
    for (const Empresa& e : Empresas(session))
        out << e.rfc << '\t' << e.nombre << '\n';
    return Salida::Ok;
}

// Only the text check runs, not RfcValido, so a row stored under any printable RFC can still be
// removed. The delete matches `rfc` exactly as given.
Salida Quita(TSession& session, const std::string& rfc, std::ostream& out, std::ostream& err) {
    if (!TextoImprimible(rfc)) {
        err << "El RFC debe ser texto UTF-8 sin caracteres de control." << '\n';
        return Salida::RfcInvalido;
    }
    int borradas = 0;
    if (session.TableExists(kTabla)) {
        TQuery q(session);
        q.SQL.SetText("delete from " + QuoteIdent(kTabla) + " where rfc = ?");
        q.Params()[0].SetAsString(rfc);
        q.ExecSQL();
        borradas = q.RowsAffected();
    }
    if (borradas == 0) {
        err << "La empresa con RFC " << rfc << " no está registrada." << '\n';
        return Salida::NoEncontrada;
    }
    out << "Empresa eliminada: " << rfc << '\n';
    return Salida::Ok;
}

std::string Fecha(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char texto[16];
    std::strftime(texto, sizeof texto, "%Y-%m-%d", &tm);
    return texto;
}

Salida SelloDePrueba(TSession& session, const std::string& rfc, std::ostream& out, std::ostream& err) {
    const Empresa* empresa = nullptr;
    const std::vector<Empresa> empresas =
        session.TableExists(kTabla) ? Empresas(session) : std::vector<Empresa>{};
    // Matching is exact, letter case included. If several rows are equal, the last one wins
    // because the loop does not stop. `empresa` points into `empresas`, which lives until the
    // function returns.
    for (const Empresa& e : empresas)
        if (e.rfc == rfc)
            empresa = &e;
    if (!empresa) {
        err << "La empresa con RFC " << rfc
            << " no está registrada; agréguela primero con: quenthora-wizard add "
            << "RFC NOMBRE" << '\n';
        return Salida::NoEncontrada;
    }
    const TestSeal sello =
        MakeTestSeal(ProgramFolder() + "/certikey", empresa->rfc, empresa->nombre, std::time(nullptr));
    out << "Certificado de sello de prueba para " << empresa->rfc << "->" << empresa->nombre << '\n'
        << "  Certificado (.cer): " << sello.certificateFile << '\n'
        << "  Llave privada (.key): " << sello.keyFile << '\n'
        << "  Contraseña de la llave: " << sello.password << '\n'
        << "  Número de certificado: " << sello.certificateNumber << '\n'
        << "  Vigencia: del " << Fecha(sello.notBefore) << " al " << Fecha(sello.notAfter) << '\n'
        << "Elíjalos en Configuración -> Sucursal - Matriz (\"Certificado\", \"Sello\" y \"Password\")."
        << " Solo el servicio de timbrado de prueba los acepta." << '\n';
    return Salida::Ok;
}

} // namespace

// Works on the RFC with dashes removed. Up to four letters are taken and at least three are
// needed. Then exactly nine bytes must remain: six digits forming a valid date and three capitals
// or digits. Five letters leave the fifth where a digit is expected, so the RFC fails. The final
// length check counts dashes: "ABC-010101XY1" has 13 characters and passes, while "ABC-010101-XY1"
// has 14 and fails.
bool RfcValido(const std::string& rfc) {
    const std::string s = SinGuiones(rfc);
    size_t i = 0;
    int letras = 0;
    while (letras < 4 && EsLetraRfc(s, i))
        ++letras;
    if (letras < 3)
        return false;
    if (s.size() - i != 9)
        return false;
    for (size_t k = i; k < i + 6; ++k)
        if (!EsDigito(s[k]))
            return false;
    if (!FechaValida(s.substr(i, 6)))
        return false;
    for (size_t k = i + 6; k < s.size(); ++k) {
        const char c = s[k];
        if (!EsDigito(c) && !(c >= 'A' && c <= 'Z'))
            return false;
    }
    // The list keeps the RFC as written, dashes included, in at most 13 characters.
    return Utf8Length(rfc) <= kLargoRfc;
}

Salida Ejecuta(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUso << '\n';
        return Salida::Uso;
    }
    const std::string& orden = args[0];
    // Each command needs an exact argument count, except add, which takes every word after the RFC
    // as the name. A wrong count gives the usage text and Salida::Uso before any database is
    // opened.
    const bool agrega = orden == "add" && args.size() >= 3;
    const bool lista = orden == "list" && args.size() == 1;
    const bool quita = orden == "remove" && args.size() == 2;
    const bool sello = orden == "cert" && args.size() == 2;
    if (!agrega && !lista && !quita && !sello) {
        err << kUso << '\n';
        return Salida::Uso;
    }
    try {
        TSession session("ZLQ");
        session.Open();
        if (agrega)
            return Agrega(session, args[1], Unir(args, 2), out, err);
        if (lista)
            return Lista(session, out);
        if (sello)
            return SelloDePrueba(session, args[1], out, err);
        return Quita(session, args[1], out, err);
    } catch (const EDatabaseError& e) {
        err << "Error en la base de datos: " << e.what() << '\n';
        return Salida::ErrorBase;
    } catch (const std::exception& e) {
        err << (sello ? "No se pudo hacer el certificado de prueba: " : "Error en la base de datos: ")
            << e.what() << '\n';
        return sello ? Salida::ErrorSello : Salida::ErrorBase;
    }
}

} // namespace wizard
