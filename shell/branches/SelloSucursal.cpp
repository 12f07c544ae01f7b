/*
 * Seals and opens the key passwords of points of issue, and gathers the seal material of one point
 * of issue for the callers that seal documents. Sealing and opening both derive the same context
 * string from the company key and the point of issue's name, so a sealed value opens only under
 * the company and name it was sealed for. LeeSelloSucursal finds the record ignoring letter case,
 * builds full paths from the stored bare file names, and opens the stored password with the name
 * read back from the record.
 */
#include "SelloSucursal.h"

#include "CompanyTables.h"
#include "Format.h"
#include "OpenGuard.h"
#include "Program.h"
#include "SecretStore.h"
#include "TTable.h"

namespace SelloSucursal {

namespace {

// The name is trimmed and upper-cased before it joins the company key, so "matriz " and "MATRIZ"
// give one context and seal or open alike.
std::string Contexto(const std::string& claveEmpresa, const std::string& sucname) {
    return claveEmpresa + "dbsucursales/pass/" + AnsiUpperCase(Trim(sucname));
}

} // namespace

std::string ArchivoLlaveInstalacion() {
    return ProgramFolder() + "/db/installation.key";
}

std::string CarpetaCertikey() {
    return ProgramFolder() + "/certikey";
}

std::string SellaPassword(const std::string& password, const std::string& claveEmpresa,
                          const std::string& sucname, const std::string& archivoLlave) {
    const SecretStore llaves(archivoLlave);
    return llaves.Seal(password, Contexto(claveEmpresa, sucname));
}

std::string AbrePasswordSucursal(const std::string& almacenado, const std::string& claveEmpresa,
                                 const std::string& sucname, const std::string& archivoLlave) {
    // A value without the sealed form is handed back unchanged, so the password of an older record
    // still reaches the caller.
    if (!SecretStore::IsSealed(almacenado))
        return almacenado;
    const SecretStore llaves(archivoLlave);
    return llaves.Open(almacenado, Contexto(claveEmpresa, sucname));
}

bool LeeSelloSucursal(TSession& session, const std::string& claveEmpresa, const std::string& sucname,
                      TSelloSucursal& sello, const std::string& carpetaCertikey,
                      const std::string& archivoLlave) {
    TTable sucursales(session, CompanyTableName("dbsucursales", claveEmpresa));
    OpenGuard abierta(sucursales);
    if (!sucursales.Locate("sucname", DbValue(Trim(sucname)), loCaseInsensitive))
        return false;
    // The password is opened under the name as stored in the record rather than the argument,
    // whose spacing and letter case may differ.
    const std::string nombre = sucursales.FieldByName("sucname").AsString();
    // The columns hold bare file names; the folder comes from the argument, so both paths point
    // into certikey.
    sello.certificado = carpetaCertikey + "/" + sucursales.FieldByName("certi").AsString();
    sello.llave = carpetaCertikey + "/" + sucursales.FieldByName("sello").AsString();
    sello.numeroCertificado = sucursales.FieldByName("seriecer").AsString();
    sello.password =
        AbrePasswordSucursal(sucursales.FieldByName("pass").AsString(), claveEmpresa, nombre, archivoLlave);
    return true;
}

} // namespace SelloSucursal
