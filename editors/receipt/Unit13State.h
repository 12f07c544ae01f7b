#pragma once
// The state of the receipt editor's unit: the nine totals of the last recalculation, which the
// issuing road reads right after its own, and the company's IVA percentage read when the window
// was created. The text routines are the invoice editor's, under the receipt's names.

#include "ReceiptTotals.h"

#include <string>

namespace Unit13 {

extern double Amount;
extern double Discount;
extern double Subtotal;
extern double Iva;
extern double LocalTransferred;
extern double IvaRetained;
extern double IsrRetained;
extern double LocalRetained;
extern double Total;

extern std::string IvaRateText;

// The totals of a recalculation into the globals above.
void AssignTotals(const TTotalesRecibo& totales);

// Empty for "N/A" and for an empty text.
std::string StripNA(const std::string& text);
// A value made ready for a CFDI fragment: the XML entities of "&", the double quote, "'", ">" and
// "<".
std::string EscapeCfdiText(const std::string& text);

} // namespace Unit13
