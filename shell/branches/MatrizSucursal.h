#pragma once
// The company's points of issue: the main office "MATRIZ" and at most one branch, each with its
// address, certificate, key and key password, kept in the company's tables dbsucursales and
// dbdirsuc. The certificate and key files are copied into certikey, where the sealing reads them.
//
// Invariants kept here:
// - one main office and one branch per company: a new point of issue of a kind the company already
//   has is refused;
// - a record is written only after its key has opened with its password and its files lie in
//   certikey with the content that was checked (a failed copy or a declined replacement writes
//   nothing);
// - the key password is stored sealed (see SelloSucursal.h), never in the clear;
// - a point of issue and its address row are written together.

#include <cstdint>
#include <string>
#include <vector>

class TSession;

// What the window holds for one point of issue. `llave` and `certificado` are the paths chosen in
// the pickers (or the bare stored file names of a loaded record).
struct TDatosSucursal {
    std::string alias;
    bool matriz = true;
    std::string direccion; // "Calle"
    std::string noe;
    std::string noi;
    std::string colonia;
    std::string cp;
    std::string local;
    std::string muni;
    std::string edo;
    std::string pais;
    std::string tel;
    std::string mail;
    std::string llave;
    std::string certificado;
    std::string password;
    std::string seriecer;
    std::string cadu; // yyyy-MM-dd
};

// The boxes a save checks, each with its label.
enum class CampoSucursal : uint8_t {
    Alias,
    Municipio,
    Estado,
    Pais,
    Calle,
    Colonia,
    CP,
    NoExt,
    SerieCertificado,
    Certificado,
    Sello,
    Password,
};

enum class ResultadoSucursal : uint8_t {
    DatosIncompletos, // bad data, wrong password or failed copy: nothing written
    CopiaDeclinada,   // the user kept the file already in certikey: nothing written
    Agregada,
    LimiteAlcanzado, // the company already has a point of issue of that kind
    Modificada,
    SinCambios, // the user answered No to changing the stored record
};

// What a stored record gave: its own fields and/or its address row.
struct TCargaSucursal {
    bool registro = false;
    bool direccion = false;
};

class TMatrizSucursal {
public:
    // `carpetaCertikey` receives the files; `archivoLlave` is the installation's key file that
    // seals the passwords.
    TMatrizSucursal(TSession& session, std::string claveEmpresa, std::string carpetaCertikey,
                    std::string archivoLlave);

    // Every alias, in table order.
    std::vector<std::string> Aliases();
    // Fills `datos` from the records of the trimmed alias (letter case ignored); the parts without
    // a record keep what they hold. The stored `sello` and `certi` are bare file names.
    TCargaSucursal Carga(const std::string& alias, TDatosSucursal& datos);

    // The boxes whose data is bad; empty when the data is good.
    static std::vector<CampoSucursal> Valida(const TDatosSucursal& datos);

    // The whole save: validation, key check, copy into certikey, insert or change. Shows the
    // window's messages; `malos` receives the boxes whose labels turn red.
    ResultadoSucursal Guarda(const TDatosSucursal& datos, std::vector<CampoSucursal>& malos);

    // Asks, then deletes the first dbsucursales, dbdirsuc and dbseries record of the alias. False
    // when the user answered No.
    bool Elimina(const std::string& alias);

    // Caption of the window's message boxes.
    static std::string Titulo();

private:
    // Copies the key (and, when both paths hold a folder, the certificate) into certikey. False
    // when the user declined to replace a different file already there; throws on a failed copy.
    bool CopiaArchivos(const TDatosSucursal& datos);
    // Where a key or certificate named without a folder lies: in certikey.
    std::string RutaEnCertikey(const std::string& archivo) const;
    // Copies one file into certikey under its own name with mode 0600. False when the user
    // declined to replace a different file of that name.
    bool CopiaACertikey(const std::string& origen);
    bool TieneTipo(bool matriz);
    // Changes the address row of the point of issue, or adds one.
    void GuardaDireccion(const std::string& nombre, const TDatosSucursal& datos);

    std::string Tabla(const char* base) const;

    TSession& m_session;
    std::string m_clave;
    std::string m_certikey;
    std::string m_archivoLlave;
};

// The file name without its folder.
std::string NombreSinCarpeta(const std::string& ruta);
