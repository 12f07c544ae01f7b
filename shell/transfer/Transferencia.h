#pragma once
// The delimited files of the import and export of clients and products: Windows-1252 text, one
// record per line, fields split at every separator (no quoting), checked field by field before
// anything is stored. An import is one transaction: a file that fails half-way leaves the
// catalogue as it was.

#include <functional>
#include <string>
#include <vector>

class TTable;

namespace Transferencia {

enum class Catalogo : unsigned char { Productos, Clientes };

inline constexpr int kCamposProducto = 2;
inline constexpr int kCamposCliente = 13;

// The separator: TAB with "o TAB" ticked, else the box's first character; empty when the box is.
std::string Separador(bool tab, const std::string& caja);

// The fields of one line; an empty line has none.
std::vector<std::string> DivideLinea(const std::string& linea, const std::string& separador);
// The lines of a file's Windows-1252 bytes as UTF-8, ended by CR LF, LF or CR; a last line end
// adds no empty line.
std::vector<std::string> LeeLineas(const std::string& bytes);

// The checks of one field (n counted from 1), on its text upper-cased in ASCII.
bool CampoProductoValido(int n, const std::string& valor);
bool CampoClienteValido(int n, const std::string& valor);
bool LineaValida(Catalogo catalogo, const std::vector<std::string>& campos);

// The 13 values a client line is stored with.
std::vector<std::string> PreparaCliente(const std::vector<std::string>& campos);

// The line a row is exported as (UTF-8, without its line end).
std::string LineaExportada(Catalogo catalogo, const std::vector<std::string>& valores,
                           const std::string& separador);

// What the windows show while a file is processed.
struct TAvance {
    std::function<void(int)> Maximo;
    std::function<void(int)> Posicion;
    std::function<void(const std::string&)> Estado;
};

enum class ResultadoImportacion : unsigned char {
    Importado,
    LineaInvalida, // nothing was stored
    CamposGrandes, // a product did not fit its column; nothing was stored
};

// Checks every line, then adds the products or clients that are not in the table yet (products by
// description, clients by RFC, letter case ignored). The status line ends as the windows show it.
// A table failure while adding clients rolls the import back and reaches the caller.
ResultadoImportacion Importa(TTable& tabla, Catalogo catalogo, const std::vector<std::string>& lineas,
                             const std::string& separador, const std::string& ruta, TAvance& avance);

// Writes every row of the table to `ruta` (replacing it) as Windows-1252 lines ended by CR LF.
void Exporta(TTable& tabla, Catalogo catalogo, const std::string& separador, const std::string& ruta,
             TAvance& avance);

} // namespace Transferencia
