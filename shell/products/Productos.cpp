/*
 * Computes the product price chain, reads the VAT rate of a company file and saves a product row.
 * Each price step is rounded by RoundTo4 before the next step uses it. For example, purchase 100
 * with 25% profit gives 125; a 10% discount gives 112.5; VAT at 16% gives 18; with no additional
 * tax the final price is 130.5. Valida checks the fields before Guarda writes the row, and Escribe
 * is the single place that maps TProducto members to table columns.
 */
#include "Productos.h"

#include "Currency.h"
#include "Format.h"
#include "IniFiles.h"
#include "OpenGuard.h"
#include "Rounding.h"
#include "TTable.h"

#include <filesystem>

namespace Productos {

double PrecioVenta(double precioCompra, double utilidad) {
    return RoundTo4(precioCompra + precioCompra * (utilidad / 100));
}

double PrecioAntesImpuestos(double precioVenta, double tasaDescuento) {
    return RoundTo4(precioVenta - precioVenta * (tasaDescuento / 100));
}

double Impuesto(double precioAntesImpuestos, double tasa) {
    return RoundTo4(precioAntesImpuestos * (tasa / 100));
}

double PrecioFinal(double iva, double impuestoAdicional, double precioAntesImpuestos) {
    return RoundTo4(iva + impuestoAdicional + precioAntesImpuestos);
}

// A missing file is neither created nor written, and a default rate is returned without being
// stored. Only the exact texts 10 and 15 are rewritten. For example, with hoy in 2011 and tasa=15,
// the file is changed to 16 and "16" is returned. Before 2010, 10 stays 10.
std::string LeeTasaIVA(const std::string& archivo, TDateTime hoy) {
    const bool desde2010 = hoy >= EncodeDate(2010, 1, 1);
    std::error_code ec;
    std::string tasa;
    if (std::filesystem::exists(archivo, ec)) {
        TIniFile ini(archivo, kShortSettingsLimit);
        tasa = ini.ReadString("IVA", "tasa", "");
        // The rates of 2010 replace those the file may still hold from before.
        if (desde2010 && (tasa == "10" || tasa == "15")) {
            tasa = tasa == "10" ? "11" : "16";
            ini.WriteString("IVA", "tasa", tasa);
        }
    }
    if (tasa.empty())
        tasa = desde2010 ? "16" : "15";
    return tasa;
}

TCamposInvalidos Valida(const TProducto& producto) {
    TCamposInvalidos invalidos;
    // Lengths are counted in UTF-8 characters, not bytes, so an accented letter counts once.
    invalidos.ncontrol = Utf8Length(producto.ncontrol) < 6;
    invalidos.codebar = Utf8Length(producto.codebar) < 6;
    invalidos.desc = Utf8Length(producto.desc) < 7;
    // Written as a negated comparison, so a NaN price is also marked invalid.
    invalidos.precioc = !(producto.precioc > 0);
    return invalidos;
}

namespace {

void Escribe(TTable& t, const TProducto& p) {
    auto texto = [&t](const char* campo, const std::string& valor) {
        t.FieldByName(campo).SetAsString(valor);
    };
    auto importe = [&t](const char* campo, double valor) {
        // Every numeric field, percentages included, is stored as a Currency value.
        t.FieldByName(campo).SetAsCurrency(Currency::FromDouble(valor));
    };
    texto("ncontrol", p.ncontrol);
    texto("codebar", p.codebar);
    texto("categoria", p.categoria);
    texto("desc", p.desc);
    texto("descc", p.descc);
    importe("precioc", p.precioc);
    importe("util", p.util);
    importe("preciov", p.preciov);
    texto("mdesc", p.mdesc);
    importe("mtdesc", p.mtdesc);
    importe("tdesc", p.tdesc);
    importe("precioai", p.precioai);
    importe("iva", p.iva);
    importe("tasa", p.tasa);
    importe("oimp", p.oimp);
    importe("otasa", p.otasa);
    texto("nimp", p.nimp);
    texto("impview", p.impview);
    importe("preciof", p.preciof);
}

} // namespace

void Guarda(TTable& tabla, const TProducto& producto) {
    OpenGuard abierta(tabla);
    // A row whose bar code differs only in letter case is edited, and its bar code is then
    // overwritten with this case.
    if (tabla.Locate("codebar", DbValue(producto.codebar), loCaseInsensitive))
        tabla.Edit();
    else
        tabla.Append();
    // All fields are written in both branches, and Post stores the edited or appended row.
    Escribe(tabla, producto);
    tabla.Post();
}

} // namespace Productos
