#pragma once
// The product catalogue of a company (its table dbProductos): the price chain that turns a
// purchase price into a final price, the VAT rate of the company's IVA.ini, and the save keyed by
// the bar code. Every amount is held to four decimals, as the window's boxes show it.

#include "DateTime.h"

#include <string>

class TTable;

namespace Productos {

double PrecioVenta(double precioCompra, double utilidad);
double PrecioAntesImpuestos(double precioVenta, double tasaDescuento);
// VAT or the additional tax on the price before taxes.
double Impuesto(double precioAntesImpuestos, double tasa);
double PrecioFinal(double iva, double impuestoAdicional, double precioAntesImpuestos);

// The VAT rate text of the company's settings file `archivo` (section IVA, key tasa): 16 (15
// before 2010) when it holds none; from 2010 on, the old rates 10 and 15 are rewritten in the file
// as 11 and 16.
std::string LeeTasaIVA(const std::string& archivo, TDateTime hoy);

// One row of dbProductos.
struct TProducto {
    std::string ncontrol;
    std::string codebar;
    std::string categoria;
    std::string desc;
    std::string descc;
    double precioc = 0;
    double util = 0;
    double preciov = 0;
    std::string mdesc;
    double mtdesc = 0; // the discount's amount: sale price less the price before taxes
    double tdesc = 0;
    double precioai = 0;
    double iva = 0;
    double tasa = 0;
    double oimp = 0;
    double otasa = 0;
    std::string nimp;    // the additional tax chosen ("IEPS", "ISSH"), empty for none
    std::string impview; // "Excento de IVA" when the product is exempt, else empty
    double preciof = 0;
};

// The fields a product cannot be saved without.
struct TCamposInvalidos {
    bool ncontrol = false; // fewer than 6 characters
    bool codebar = false;  // fewer than 6 characters
    bool desc = false;     // fewer than 7 characters
    bool precioc = false;  // not greater than 0
    bool Alguno() const { return ncontrol || codebar || desc || precioc; }
};
TCamposInvalidos Valida(const TProducto& producto);

// Writes the product into the row of its bar code (letter case ignored), or a new row when the
// bar code is not there yet. The table is opened and closed here.
void Guarda(TTable& tabla, const TProducto& producto);

} // namespace Productos
