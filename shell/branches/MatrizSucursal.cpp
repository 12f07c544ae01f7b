/*
 * Manages a company's points of issue: the sucursal or matriz record in dbsucursales, its address
 * in dbdirsuc, and its key and certificate files in the certikey folder. Carga fills a
 * TDatosSucursal from both tables and opens the sealed password. Guarda runs a fixed order:
 * validation, a size check of the sealed password, a key check with TSigner, the copy of the
 * files, then the record and address written in one transaction. Elimina removes the alias from
 * dbsucursales, dbdirsuc and dbseries.
 */
#include "MatrizSucursal.h"

#include "CompanyTables.h"
#include "CryptoError.h"
#include "DialogService.h"
#include "ErrorCause.h"
#include "Exceptions.h"
#include "FieldLimits.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "Format.h"
#include "MinimumLengths.h"
#include "OpenGuard.h"
#include "Program.h"
#include "QuoteIdent.h"
#include "SelloSucursal.h"
#include "Signer.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCatalogue.h"
#include "TransactionGuard.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// An unreadable file throws an Exception naming the path and the errno cause instead of returning
// empty text.
std::string LeeArchivo(const std::string& ruta) {
    std::optional<std::string> bytes = ReadFileContents(ruta);
    if (!bytes)
        throw Exception("No se pudo leer el archivo " + ruta + ": " + SystemErrorCause(errno));
    return std::move(*bytes);
}

// The certikey file is never seen half written nor readable by others.
void EscribePrivado(const std::string& destino, const std::string& bytes) {
    // The file is created with owner read and write only.
    if (!ReplaceFileContents(destino, bytes, S_IRUSR | S_IWUSR))
        throw Exception("No se pudo copiar el archivo a " + destino + ": " + SystemErrorCause(errno));
}

// A path counts as having a folder only if it contains '/': "sello.key" gives false,
// "/home/u/sello.key" true.
bool TieneCarpeta(const std::string& ruta) {
    return ruta.find('/') != std::string::npos;
}

void Aviso(const std::string& texto, MsgIcon icono) {
    Dialogs().MessageBox(TMatrizSucursal::Titulo(), texto, icono, MsgButtons::Ok);
}

constexpr const char* kIncompletos = "Error: Verifique que los datos esten completos";

// Characters the column `pass` of dbsucursales holds.
size_t LargoPass() {
    // Guarda compares the sealed password's length with this size before anything is written.
    return size_t(FieldSize("dbsucursales", "pass"));
}

// The fields of a dbsucursales record that both a new point of issue and a change write.
void EscribeDatosSucursal(TTable& sucursales, const TDatosSucursal& d, const std::string& sello,
                          const std::string& certi, const std::string& pass) {
    // Location fields are trimmed; the other fields are stored as given, and sello and certi
    // arrive already stripped to bare file names.
    sucursales.FieldByName("local").SetAsString(Trim(d.local));
    sucursales.FieldByName("muni").SetAsString(Trim(d.muni));
    sucursales.FieldByName("edo").SetAsString(Trim(d.edo));
    sucursales.FieldByName("pais").SetAsString(Trim(d.pais));
    sucursales.FieldByName("cadu").SetAsString(d.cadu);
    sucursales.FieldByName("seriecer").SetAsString(d.seriecer);
    sucursales.FieldByName("sello").SetAsString(sello);
    sucursales.FieldByName("certi").SetAsString(certi);
    sucursales.FieldByName("pass").SetAsString(pass);
    sucursales.FieldByName("tel").SetAsString(d.tel);
    sucursales.FieldByName("mail").SetAsString(d.mail);
}

} // namespace

// "/a/b/c.cer" gives "c.cer"; a name without '/' comes back whole.
std::string NombreSinCarpeta(const std::string& ruta) {
    const size_t barra = ruta.find_last_of('/');
    return barra == std::string::npos ? ruta : ruta.substr(barra + 1);
}

TMatrizSucursal::TMatrizSucursal(TSession& session, std::string claveEmpresa, std::string carpetaCertikey,
                                 std::string archivoLlave)
    : m_session(session), m_clave(std::move(claveEmpresa)), m_certikey(std::move(carpetaCertikey)),
      m_archivoLlave(std::move(archivoLlave)) {}

std::string TMatrizSucursal::Titulo() {
    return std::string(ProductName) + " Sucursal/Matriz";
}

// Every table this class opens is resolved through the company key given to the constructor.
std::string TMatrizSucursal::Tabla(const char* base) const {
    return CompanyTableName(base, m_clave);
}

std::vector<std::string> TMatrizSucursal::Aliases() {
    return BranchAliases(m_session, m_clave);
}

// Returns which of the two tables held the trimmed alias, matched ignoring case; fields of `d` for
// a table without a match keep whatever they held before.
TCargaSucursal TMatrizSucursal::Carga(const std::string& alias, TDatosSucursal& d) {
    TCargaSucursal cargado;
    const std::string nombre = Trim(alias);
    TTable sucursales(m_session, Tabla("dbsucursales"));
    OpenGuard abierta(sucursales);
    if (sucursales.Locate("sucname", DbValue(nombre), loCaseInsensitive)) {
        cargado.registro = true;
        // tipo "1" means matriz; any other value loads as sucursal.
        d.matriz = sucursales.FieldByName("tipo").AsString() == "1";
        d.local = sucursales.FieldByName("local").AsString();
        d.muni = sucursales.FieldByName("muni").AsString();
        d.edo = sucursales.FieldByName("edo").AsString();
        d.pais = sucursales.FieldByName("pais").AsString();
        d.seriecer = sucursales.FieldByName("seriecer").AsString();
        d.llave = sucursales.FieldByName("sello").AsString();
        d.certificado = sucursales.FieldByName("certi").AsString();
        // A password sealed under another installation's key (tables copied from elsewhere) does
        // not open here: the box stays empty so that it can be typed again.
        try {
            d.password = SelloSucursal::AbrePasswordSucursal(
                sucursales.FieldByName("pass").AsString(), m_clave,
                sucursales.FieldByName("sucname").AsString(), m_archivoLlave);
        } catch (const ECryptoError&) {
            WriteCause("TMatrizSucursal.Carga");
            d.password.clear();
        }
        d.tel = sucursales.FieldByName("tel").AsString();
        d.mail = sucursales.FieldByName("mail").AsString();
        d.cadu = sucursales.FieldByName("cadu").AsString();
    }

    TTable dirsuc(m_session, Tabla("dbdirsuc"));
    // When several address rows match, only the first is read.
    OpenFilteredIgnoringCase(dirsuc, "sucname = ?", {DbValue(nombre)});
    if (!dirsuc.IsEmpty()) {
        dirsuc.First();
        cargado.direccion = true;
        d.direccion = dirsuc.FieldByName("direccion").AsString();
        d.noe = dirsuc.FieldByName("noe").AsString();
        d.noi = dirsuc.FieldByName("noi").AsString();
        d.colonia = dirsuc.FieldByName("colonia").AsString();
        d.cp = dirsuc.FieldByName("cp").AsString();
    }
    return cargado;
}

// The alias is trimmed before its length is counted, the other fields are measured as given; the
// series of the certificate needs at least 20 characters, the key name 8, the certificate name 5.
std::vector<CampoSucursal> TMatrizSucursal::Valida(const TDatosSucursal& d) {
    const std::string alias = Trim(d.alias);
    return FieldsTooShort<CampoSucursal>({
        {CampoSucursal::Alias, &alias, 2},
        {CampoSucursal::Municipio, &d.muni, 2},
        {CampoSucursal::Estado, &d.edo, 2},
        {CampoSucursal::Pais, &d.pais, 2},
        {CampoSucursal::Calle, &d.direccion, 2},
        {CampoSucursal::Colonia, &d.colonia, 2},
        {CampoSucursal::CP, &d.cp, 2},
        {CampoSucursal::NoExt, &d.noe, 1},
        {CampoSucursal::SerieCertificado, &d.seriecer, 20},
        {CampoSucursal::Certificado, &d.certificado, 5},
        {CampoSucursal::Sello, &d.llave, 8},
        {CampoSucursal::Password, &d.password, 1},
    });
}

// The copy keeps the source's file name. An identical file already there only gets its permissions
// reset and counts as copied. A different one is replaced only if the user says yes; No returns
// false and leaves it as it was. Read failures throw from LeeArchivo.
bool TMatrizSucursal::CopiaACertikey(const std::string& origen) {
    fs::create_directories(m_certikey);
    const std::string destino = m_certikey + "/" + NombreSinCarpeta(origen);
    const std::string bytes = LeeArchivo(origen);
    std::error_code ec;
    if (fs::exists(destino, ec)) {
        // A renewed certificate often keeps the old file name: the file there may be the old one.
        if (LeeArchivo(destino) == bytes) {
            ::chmod(destino.c_str(), S_IRUSR | S_IWUSR);
            return true;
        }
        const ModalResult r =
            Dialogs().MessageBox(Titulo(),
                                 "Ya existe el archivo " + NombreSinCarpeta(origen) +
                                     " en la ruta predeterminada con otro contenido, ¿Desea reemplazarlo?",
                                 MsgIcon::Question, MsgButtons::YesNo);
        if (r != ModalResult::Yes)
            return false;
    }
    EscribePrivado(destino, bytes);
    return true;
}

// Example: "sello.key" becomes the certikey folder plus "/sello.key", while "/home/u/sello.key"
// and an empty name come back unchanged.
std::string TMatrizSucursal::RutaEnCertikey(const std::string& archivo) const {
    // A saved point of issue shows its files by name only: they lie in certikey, where saving
    // copied them, not in the program folder.
    return TieneCarpeta(archivo) || archivo.empty() ? archivo : m_certikey + "/" + archivo;
}

// The key is always passed through CopiaACertikey; a bare stored name resolves into certikey
// itself, so source and destination are the same identical file and the call returns true. The
// certificate is copied only when both names carry a folder, that is when both were newly picked.
bool TMatrizSucursal::CopiaArchivos(const TDatosSucursal& d) {
    if (!CopiaACertikey(RutaEnCertikey(d.llave)))
        return false;
    if (TieneCarpeta(d.llave) && TieneCarpeta(d.certificado) && !CopiaACertikey(d.certificado))
        return false;
    return true;
}

// Counts rows of the requested type, "1" for matriz and "2" for sucursal.
bool TMatrizSucursal::TieneTipo(bool matriz) {
    TQuery q(m_session);
    q.SQL.Add("select count(*) from " + QuoteIdent(Tabla("dbsucursales")) + " where tipo = :tipo");
    q.ParamByName("tipo").SetAsString(matriz ? "1" : "2");
    OpenGuard abierta(q);
    return q.Fields[0].AsInteger() > 0;
}

// `malos` is always overwritten, so on return it lists only the fields failing this call; every
// check runs before any file is copied or any row written.
ResultadoSucursal TMatrizSucursal::Guarda(const TDatosSucursal& d, std::vector<CampoSucursal>& malos) {
    malos = Valida(d);
    // The password is stored sealed, which is longer than the password itself: one whose sealed
    // form does not fit the column is refused like a missing one, before anything is copied.
    if (malos.empty() &&
        SelloSucursal::SellaPassword(d.password, m_clave, Trim(d.alias), m_archivoLlave).size() > LargoPass())
        malos.push_back(CampoSucursal::Password);
    if (!malos.empty()) {
        Aviso(kIncompletos, MsgIcon::Warning);
        return ResultadoSucursal::DatosIncompletos;
    }

    {
        TSigner signer;
        signer.SetKeyFile(RutaEnCertikey(d.llave));
        signer.SetKeyPassword(d.password);
        std::string respuesta;
        // A key file that cannot be read is named with its cause; its password is not at fault.
        if (signer.CheckKey(respuesta) != SignerOk && !signer.Failure.empty()) {
            Aviso("Error: " + signer.Failure, MsgIcon::Warning);
            Aviso(kIncompletos, MsgIcon::Warning);
            return ResultadoSucursal::DatosIncompletos;
        }
        if (respuesta == "FALSE") {
            Aviso("Error: El password que coloco es incorrecto", MsgIcon::Warning);
            Aviso(kIncompletos, MsgIcon::Warning);
            return ResultadoSucursal::DatosIncompletos;
        }
    }

    // Failures while creating the folder or reading and writing the files end as incomplete data,
    // after the cause is logged.
    try {
        if (!CopiaArchivos(d))
            return ResultadoSucursal::CopiaDeclinada;
        Aviso("Se han copiado los archivos de certificado y sello a la ruta predeterminada",
              MsgIcon::Information);
    } catch (const std::exception&) {
        WriteCause("TMatrizSucursal.Guarda");
        Aviso("Aviso: Seleccione la direccion de un sello y un cretificado valido", MsgIcon::Warning);
        Aviso(kIncompletos, MsgIcon::Warning);
        return ResultadoSucursal::DatosIncompletos;
    }

    const std::string nombre = Trim(d.alias);
    const std::string sello = NombreSinCarpeta(d.llave);
    const std::string certi = NombreSinCarpeta(d.certificado);

    TTable sucursales(m_session, Tabla("dbsucursales"));
    // The filter only tests whether the trimmed alias exists; it is removed so that Append and
    // Locate below work on the whole table.
    OpenFilteredIgnoringCase(sucursales, "sucname = ?", {DbValue(nombre)});
    const bool existe = !sucursales.IsEmpty();
    sucursales.SetFiltered(false);

    // The record and its address are written together or not at all; `preparaRegistro` puts the
    // record in insert or edit state.
    auto escribe = [&](const std::string& pass, auto&& preparaRegistro) {
        TransactionGuard transaccion(m_session);
        preparaRegistro();
        EscribeDatosSucursal(sucursales, d, sello, certi, pass);
        sucursales.Post();
        // The record table is closed before the address is written inside the same transaction.
        sucursales.Close();
        GuardaDireccion(nombre, d);
        transaccion.Commit();
    };

    ResultadoSucursal resultado;
    if (!existe) {
        // A new record is refused when one of the same type already exists, so the table holds at
        // most one matriz and one sucursal.
        if (TieneTipo(d.matriz)) {
            Dialogs().MessageBox(Titulo(), "Solo puede agregar una sucursal y una matriz por computadora",
                                 MsgIcon::Information, MsgButtons::Ok);
            return ResultadoSucursal::LimiteAlcanzado;
        }
        // A new record is sealed with the trimmed alias, the same text stored in sucname.
        const std::string pass = SelloSucursal::SellaPassword(d.password, m_clave, nombre, m_archivoLlave);
        escribe(pass, [&] {
            sucursales.Append();
            sucursales.FieldByName("sucname").SetAsString(nombre);
            sucursales.FieldByName("sucalias").SetAsString(nombre);
            sucursales.FieldByName("tipo").SetAsString(d.matriz ? "1" : "2");
        });
        Dialogs().MessageBox("Sucursal/Matriz", "El registro fue agregada", MsgIcon::Information,
                             MsgButtons::Ok);
        resultado = ResultadoSucursal::Agregada;
    } else {
        const ModalResult r =
            Dialogs().MessageBox(Titulo(), "Esta sucursal ya existe, ¿Desea modificar sus datos?",
                                 MsgIcon::Question, MsgButtons::YesNo);
        if (r != ModalResult::Yes)
            return ResultadoSucursal::SinCambios;
        // The Locate is case-insensitive, so the row found may spell the name differently from
        // what was typed.
        if (!sucursales.Locate("sucname", DbValue(nombre), loCaseInsensitive))
            return ResultadoSucursal::SinCambios;
        const std::string guardado = sucursales.FieldByName("sucname").AsString();
        // The seal uses the stored sucname, the same value Carga passes when opening it: typed
        // "centro" against a saved "Centro" seals with "Centro".
        const std::string pass = SelloSucursal::SellaPassword(d.password, m_clave, guardado, m_archivoLlave);
        escribe(pass, [&] { sucursales.Edit(); });
        resultado = ResultadoSucursal::Modificada;
    }
    return resultado;
}

// Edits the first address row of the name, or appends a new one carrying the name when none
// matches.
void TMatrizSucursal::GuardaDireccion(const std::string& nombre, const TDatosSucursal& d) {
    TTable dirsuc(m_session, Tabla("dbdirsuc"));
    OpenFilteredIgnoringCase(dirsuc, "sucname = ?", {DbValue(nombre)});
    if (!dirsuc.IsEmpty()) {
        dirsuc.First();
        dirsuc.Edit();
    } else {
        // The filter is dropped before Append, so the new row is added to the unfiltered table.
        dirsuc.SetFiltered(false);
        dirsuc.Append();
        dirsuc.FieldByName("sucname").SetAsString(nombre);
    }
    dirsuc.FieldByName("direccion").SetAsString(d.direccion);
    dirsuc.FieldByName("noe").SetAsString(d.noe);
    dirsuc.FieldByName("noi").SetAsString(d.noi);
    dirsuc.FieldByName("colonia").SetAsString(d.colonia);
    dirsuc.FieldByName("cp").SetAsString(d.cp);
    dirsuc.Post();
}

// After the user confirms, the first matching row in each of the three tables is deleted and
// tables without a match are skipped; the result is true even when nothing matched.
bool TMatrizSucursal::Elimina(const std::string& alias) {
    const ModalResult r =
        Dialogs().MessageBox(Titulo(), "Esta apunto de borrar el registro, ¿Desea eliminarlo?",
                             MsgIcon::Question, MsgButtons::YesNo);
    if (r != ModalResult::Yes)
        return false;
    const std::string nombre = Trim(alias);
    for (const char* base : {"dbsucursales", "dbdirsuc", "dbseries"}) {
        TTable tabla(m_session, Tabla(base));
        OpenGuard abierta(tabla);
        if (tabla.Locate("sucname", DbValue(nombre), loCaseInsensitive))
            tabla.Delete();
    }
    return true;
}
