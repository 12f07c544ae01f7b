#pragma once
// The seal material of a point of issue: certificate and key files under certikey and the key
// password. dbsucursales keeps the password only in sealed form (SecretStore, AES-256-GCM under the
// installation's key file); the sealing callers (editors, bridges) take it through
// LeeSelloSucursal or AbrePasswordSucursal and never read the column `pass` themselves.

#include <string>

class TSession;

struct TSelloSucursal {
    std::string certificado; // certikey folder + stored file name
    std::string llave;       // certikey folder + stored file name
    std::string password;    // in the clear, for TSigner only; never shown or logged
    std::string numeroCertificado;
};

namespace SelloSucursal {

// The installation's key file that seals the key passwords: db/installation.key under the program
// folder.
std::string ArchivoLlaveInstalacion();
// The certikey folder of the program folder.
std::string CarpetaCertikey();

// The stored form of a point of issue's key password. The secret is bound to the company and the
// point of issue, so a value copied into another record does not open.
std::string SellaPassword(const std::string& password, const std::string& claveEmpresa,
                          const std::string& sucname,
                          const std::string& archivoLlave = ArchivoLlaveInstalacion());
// The password of a stored value. A value not in sealed form (a record written before passwords
// were sealed) is returned as it is. Throws ECryptoError when a sealed value does not open.
std::string AbrePasswordSucursal(const std::string& almacenado, const std::string& claveEmpresa,
                                 const std::string& sucname,
                                 const std::string& archivoLlave = ArchivoLlaveInstalacion());

// The seal material of the point of issue `sucname` (letter case ignored) of the company. False
// when the company has no such point of issue.
bool LeeSelloSucursal(TSession& session, const std::string& claveEmpresa, const std::string& sucname,
                      TSelloSucursal& sello, const std::string& carpetaCertikey = CarpetaCertikey(),
                      const std::string& archivoLlave = ArchivoLlaveInstalacion());

} // namespace SelloSucursal
