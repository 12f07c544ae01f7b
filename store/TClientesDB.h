#pragma once
// Clients and their addresses, file "clientes.db".

#include <array>
#include <string>

class TClientesDB {
public:
    // rfc, nombre, calle, noExterior, noInterior, colonia, referencia, localidad, municipio, estado,
    // pais, codigoPostal.
    using Values = std::array<std::string, 12>;

    TClientesDB(std::string Server, std::string Rfc, std::string AppPath);

    int CrearBaseClientes();
    int saveCliente(const Values& values);

private:
    std::string m_AppPath;
    std::string m_Server;
    std::string m_Rfc;
};
