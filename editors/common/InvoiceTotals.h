#pragma once
// The totals and taxes of the invoice editor, computed from scratch from the concept table and the
// tax options on every change: subtotal, discount, VAT and its retention, IEPS per rate, the
// payroll tax ISN, the lodging tax ISSH or freight retention RSF, one free local transferred and
// one free local retained tax, the services amount and the total. Amounts are doubles rounded at
// fixed steps with RoundTo2or6, so that each step matches the text the user sees.
//
//   TOpcionesTotales opciones = ...;               // the boxes of the totals panel
//   TResultadoTotales r = TTotalesFactura::Calcula(Unit8::ConceptTable, Unit8::RowCount, opciones);
//
// Calcula rewrites the IEPS amount of the tobacco and alcohol rows in the table; nothing else
// of the table changes.

#include "ConceptTable.h"
#include "StringList.h"

#include <array>
#include <string>
#include <vector>

// The option boxes as the user left them.
struct TOpcionesTotales {
    std::string iva = "16";       // VAT % box (Edit16)
    std::string descuento = "0";  // discount % box (Edit21)
    std::string ivaNormal = "16"; // the company's VAT rate, given back with "IVA Normal"
    bool retieneIva = false;      // "Ret. IVA %"
    double tasaRetenida = 0;      // the retained rate held by the editor; 100 retains the whole VAT
    bool isn = false;
    std::string tasaIsn = "0";             // Edit22
    std::string tasaIsshRsf = "0";         // Edit23, used for both ISSH and RSF
    std::string tasaLocalTrasladado = "0"; // Edit6
    std::string tasaLocalRetenido = "0";   // Edit8
    bool servicios = false;
    double montoServicios = 0;
    bool precision = false; // six decimals
    // The lines of the fuel price file IEPSG.ini of the program folder (read only for fuel rows).
    std::vector<std::string> preciosCombustible;
    // The waybill's totals: a fuel row's net amount is the Pemex price without its VAT (/ 1.16),
    // the ISSH base is summed unrounded, the retained VAT and the ISN are rounded to 2 decimals
    // and the local taxes' labels follow the precision option.
    bool cartaPorte = false;
};

enum class TipoIva : int { Ninguno = -1, Tasa0 = 0, Exento = 1, Normal = 2 };

struct TResultadoTotales {
    double subtotal = 0;
    double descuento = 0;
    double iva = 0;
    double ivaRetenido = 0;
    double ieps = 0;
    double isn = 0;
    double issh = 0;
    double rsf = 0;
    double localTrasladado = 0;
    double localRetenido = 0;
    double localTrasladadoTotal = 0;
    double localRetenidoTotal = 0;
    double total = 0;

    // The retained rate after the run (written back to the editor).
    double tasaRetenida = 0;
    // The IVA type the rows call for, and what the VAT box shows with it; Ninguno with no rows.
    TipoIva tipoIva = TipoIva::Ninguno;
    std::string textoIva;
    bool ivaHabilitado = true;
    // A row marked "issh" or "isf" enables the ISSH/RSF box and names the choice; empty: untouched.
    std::string eleccionIsshRsf;
    // Grid texts of each row: unit, description, quantity, price, amount.
    std::vector<std::array<std::string, 5>> filas;
    // IEPS amount per rate: name the rate text, value the amount with thousands separators.
    TStringList iepsPorTasa;
};

// The texts of the totals panel's labels.
struct TEtiquetasTotales {
    std::string subtotal;        // Label22
    std::string descuento;       // Label33
    std::string ieps;            // Label9
    std::string iva;             // Label23
    std::string ivaRetenido;     // Label38
    std::string isn;             // Label37
    std::string isshRsf;         // Label39: RSF when above 0, else ISSH
    std::string localTrasladado; // Label28
    std::string localRetenido;   // Label29
    std::string total;           // Label24
};

class TTotalesFactura {
public:
    static TResultadoTotales Calcula(TConceptTable& tabla, int filas, const TOpcionesTotales& opciones);
    static TEtiquetasTotales Etiquetas(const TResultadoTotales& r, bool precision, bool cartaPorte = false);

    // "$  " followed by the amount in the labels' pattern.
    static std::string Etiqueta(double monto, bool precision);
    // "###,###,##0.00", or with six decimals.
    static const char* PatronEtiqueta(bool precision);
    // "########0.00", or with six decimals: the amount boxes of the concept entry.
    static const char* PatronImporte(bool precision);
    // The three fuel descriptions whose rows take their net amount from the price file, and the
    // line (counted from 0) of the Pemex price of each; -1 for any other description.
    static int LineaPrecioCombustible(const std::string& descripcion);
};

// A box's text as a number, 0 when it holds none (an empty box, a lone ".").
double NumeroDeCaja(const std::string& texto);
// The same read as a currency value: rounded to four decimals.
double MonedaDeCaja(const std::string& texto);

// A concept's quantity or unit price as the document writes it and its amount is computed from: the
// box's number to the six decimals the CFDI keeps. The text is the one typed when it has no more
// decimals (or is no number, for the checks to name), else the number written with up to six.
struct TCifraConcepto {
    double valor = 0;
    std::string texto;
};
TCifraConcepto CifraDeCaja(const std::string& texto);
