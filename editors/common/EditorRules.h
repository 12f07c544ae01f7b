#pragma once
// Rules of the invoice editor and its dialogs that need no window: the receptor's address lines,
// the payment-method codes, the donee node, the additional description's text, the date checks of
// the installments dialog, the retained-VAT choices and the tobacco and alcohol kinds.

#include "ClienteDestino.h"
#include "DateTime.h"

#include <string>
#include <vector>

namespace ReglasFactura {

// Empty for "N/A" (letter case counts) and for an empty text; any other text as it is.
std::string StripNA(const std::string& texto);
// A discount percentage as the windows and their imports take one: from 0 to under 100.
bool DescuentoPermitido(double porcentaje);
// How the first line of an address separates the interior number and the postal code: the invoice
// and waybill editors put one more blank in front of each of them when present, the receipt
// editor does not.
enum class BlancoDireccion : unsigned char { Extra, Sencillo };
// The receptor's address in two lines joined by CR LF: street, numbers, colonia and postal code;
// locality, municipality, state and country. Parts are joined by single blanks and a part that is
// "N/A" or empty is empty, keeping its blanks; the country is shown as it is. The whole text is
// trimmed.
std::string DireccionReceptor(const TReceptorCliente& receptor, BlancoDireccion blanco);

// The first `maximo` characters of the text; `cortado` tells whether any were left out.
std::string PrimerosCaracteres(const std::string& texto, size_t maximo, bool& cortado);

// The eleven payment methods of the editor's list, and the code of each.
const std::vector<std::string>& MetodosPago();
// The codes of the chosen methods joined with ","; a text that is not one of the eleven (letter
// case ignored) gives no code.
std::string CodigosMetodosPago(const std::vector<std::string>& elegidos);

// The donee complement's node of a donee company: an empty element donat:Donatarias with its
// namespace, version, authorisation number and date, and the legend. The number is escaped.
std::string NodoDonatarias(const std::string& noAutorizacion, TDateTime fechaAutorizacion);

// The additional description as it is kept: letters upper-cased, accents dropped, the double
// quote, "¡", "¿", "´", "*", "¨", "<", ">", "Â" and "&" removed, every tab and "^" a blank.
// `habiaTab` tells whether a tab was found.
std::string LimpiaDescripcionAdicional(const std::string& texto, bool& habiaTab);
// Every tab becomes "^", then every "^" becomes "[TAB]"; true when a tab was replaced.
bool muestraTABs(std::string& texto);
// A key typed into the additional description: upper-cased, or 0 when it is refused.
char32_t TeclaDescripcionAdicional(char32_t tecla);

// The typed date of an installment's parent: 19 characters "yyyy-mm-ddThh:nn:ss", year 2012 to
// 2030, month, day and time in range. A part that is no whole number is not flagged.
bool FechaParcialidadValida(const std::string& texto);
// A parent's stored date "yyyy-mm-ddThh:nn:ss" read as a date and time; false when it does not.
bool FechaPadreLegible(const std::string& fecha);

// The retained-VAT dialog's first choice: two thirds of the company's VAT rate text, to six
// decimals. A text that is no number counts as 16.
double DosTerciosIva(const std::string& tasaIva);

// The tobacco and alcohol kinds of the IEPS, with their percentages.
struct TClaseIeps {
    const char* nombre;
    int porcentaje;
};
const std::vector<TClaseIeps>& ClasesTabaco();
const std::vector<TClaseIeps>& ClasesAlcohol();
// The percentage of a kind's name; -1 for any other text.
int PorcentajeClase(const std::string& nombre);

} // namespace ReglasFactura
