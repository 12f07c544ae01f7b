#pragma once
// Series and their folio ranges (dbseries) and the folio sequence they seed (ctr_folios).
//
// Invariants kept here:
// - a series code belongs to one point of issue of the company;
// - a created or re-ranged series appends to ctr_folios a row holding its first folio - 1, in the
//   same transaction as the series record, so the next document takes the first folio of the
//   range (or the one after the highest already used, when that is higher);
// - a range only moves forward: a new range must start after the stored last folio;
// - a series code holds only letters, Ñ and digits (it becomes part of file names), at most 10;
// - folios are 32-bit integers; a text beyond that range is refused, not wrapped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TSession;
class TTable;

struct TSerieFila {
    std::string sucname;
    std::string serie;
    int fini = 0;
    int fdin = 0;
    int cant = 0;
    int folio = 0;
    int exped = 0;
    int tipo = 0;
};

enum class ResultadoSerie : uint8_t {
    SinSucursal,    // no branch chosen
    FolioInvalido,  // a folio text that is not a 32-bit integer
    RangoInvertido, // last folio before the first one
    SerieInvalida,  // a code with other characters, or too long
    Agregada,
    OtraSucursal,   // the code belongs to another point of issue
    SinCambios,     // the user answered No to changing the series
    RangoRechazado, // the new range does not start after the stored one
    Modificada,
};

class TSeriesFolios {
public:
    TSeriesFolios(TSession& session, std::string claveEmpresa);

    // Every series in table order.
    std::vector<TSerieFila> Lista();
    // Every alias of dbsucursales, in table order.
    std::vector<std::string> Sucursales();

    // "Ingreso", "Egreso", "Traslado" for 1, 2, 3; "" for any other.
    static std::string NombreTipo(int tipo);
    // The position of the text in the pick list "Ingreso", "Egreso", "Traslado"; -1 when absent.
    static int IndiceTipo(const std::string& texto);
    // A code of at most 10 characters, each a letter A-Z, Ñ or a digit; empty is a code too.
    static bool SerieValida(const std::string& codigo);
    // The trimmed text as a 32-bit integer, 0 for an empty text; false when it is no such number.
    static bool LeeFolio(const std::string& texto, int& folio);

    // The save of the editor. `sucursal` is the chosen branch (empty when none is chosen),
    // `cantidad` receives the quantity of the range once the folios read. Shows the messages.
    ResultadoSerie Guarda(const std::string& sucursal, bool haySucursal, const std::string& serie,
                          const std::string& folioInicial, const std::string& folioFinal,
                          const std::string& tipo, int& cantidad);

    // Deletes the first series record of the branch and code (letter case ignored); its
    // ctr_folios rows stay. False when there was none.
    bool Elimina(const std::string& sucname, const std::string& serie);

    // Caption of the message boxes of the series windows.
    static std::string Titulo();

private:
    struct Rango;
    // The checks of the save's boxes, in order: the refusal (its message shown), or nothing when
    // the range is good and `rango` holds it.
    std::optional<ResultadoSerie> LeeRango(const std::string& sucursal, const std::string& serie,
                                           const std::string& folioInicial, const std::string& folioFinal,
                                           const std::string& tipo, int& cantidad, Rango& rango);
    // Whether a dbseries record meets the condition, its "?" taking the values in order.
    bool HaySerie(const std::string& condicion, const std::vector<std::string>& valores);
    // A new series: its record and its ctr_folios row, in one transaction.
    void Agrega(const Rango& rango);
    // A new range for the branch's series, when it starts after the stored one.
    ResultadoSerie Modifica(const Rango& rango);
    static void EscribeRango(TTable& series, const Rango& rango);
    void AgregaControl(const std::string& serie, int folio);
    std::string Tabla(const char* base) const;

    TSession& m_session;
    std::string m_clave;
};
