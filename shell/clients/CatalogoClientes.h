#pragma once
// The client catalogue dbclientes, shared by all companies: searches by the start of a name or an
// RFC, loading a client, storing one by RFC (a known RFC is changed, never duplicated) and
// deleting one. Typed text reaches the database only as bound values.

#include <cstdint>
#include <string>
#include <vector>

class TSession;

struct TCliente {
    std::string razon;
    std::string rfc;
    std::string direccion;
    std::string noe;
    std::string noi;
    std::string colonia;
    std::string cp;
    std::string loc;
    std::string mun;
    std::string edo;
    std::string pais;
    std::string tel;
    std::string mail;
};

// The boxes the checks of the client window name, each with its label.
enum class CampoCliente : uint8_t {
    Nombre,
    RFC,
    Direccion,
    NoExt,
    NoInt,
    Colonia,
    CP,
    Localidad,
    Municipio,
    Estado,
    Pais,
};

class TCatalogoClientes {
public:
    explicit TCatalogoClientes(TSession& session);

    // Names / RFCs that begin with the text, in table order.
    std::vector<std::string> BuscaNombres(const std::string& inicio);
    std::vector<std::string> BuscaRfcs(const std::string& inicio);
    // Values of the column `campo` ("razon" or "rfc") that begin with the text; any other column
    // is refused with EDatabaseError.
    std::vector<std::string> Busca(const std::string& campo, const std::string& inicio);
    // The first client whose name / RFC equals the text, letter case ignored.
    bool CargaPorNombre(const std::string& razon, TCliente& cliente);
    bool CargaPorRfc(const std::string& rfc, TCliente& cliente);
    // Inserts the client, or replaces the thirteen fields of the client with that RFC.
    void Guarda(const TCliente& cliente);
    // Deletes the client with that RFC (letter case ignored); false when there is none.
    bool Elimina(const std::string& rfc);

    // The fillings of a save: "N/A" in the empty name, address, number, colonia, locality,
    // municipality and state, and in a CP of fewer than 5 characters.
    static void RellenaVacios(TCliente& cliente);
    // A client is stored only with an RFC of more than 11 characters and a country of at least 3.
    static bool SePuedeGuardar(const TCliente& cliente);
    // The checks of the capture of a foreign receiver; empty when every box is good.
    static std::vector<CampoCliente> ValidaCaptura(const TCliente& cliente);

private:
    bool Carga(const char* campo, const std::string& valor, TCliente& cliente);
    TSession& m_session;
};
