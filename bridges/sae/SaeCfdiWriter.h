#pragma once
// The SAE 3.0 bridge writes its CFDI 3.2 text with pieces of its own: the head, Emisor, Receptor
// (or the short one of the generic public RFC), Conceptos and Impuestos, each from the one slot
// array the road fills. The caller escapes the slot values with EscapeCfdiText; the writers escape
// only the legend and the sale lines they read themselves. The text is UTF-8 from start to end, so
// every letter reaches the seal as itself.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Factura_BQNT {

using TSaeSlots = std::array<std::string, 26>;

// One row of a query, column name and value as text, in column order.
using TSaeRow = std::vector<std::pair<std::string, std::string>>;
// The value of the first column named `name` (ASCII letter case ignored); empty when none.
std::string RowValue(const TSaeRow& row, const std::string& name);
bool RowHas(const TSaeRow& row, const std::string& name);

// Á É Í Ó Ú become A E I O U (as the SAE data always gave them), then the five XML entities.
std::string EscapeCfdiText(const std::string& text);
// condiciones followed by the promissory-note legend (with the monthly interest) or the
// single-payment legend naming the payee, all escaped once; empty when condiciones is empty.
std::string BuildPaymentLegend(const std::string& condiciones, const std::string& payee,
                               const std::string& city, bool pagare, const std::string& interest);

// The window's boxes the payment legend reads, and the city it names as it stands (slot 18 holds it
// escaped for LugarExpedicion; the legend escapes its whole text once).
struct TLegendBoxes {
    bool pagare = false;
    std::string interest;
    std::string city;
};
// The XML declaration and the opening cfdi:Comprobante tag.
std::string WriteComprobanteAttributes(const TSaeSlots& slots, const TLegendBoxes& legend);
std::string WriteEmisor(const TSaeSlots& slots);
std::string WriteReceptor(const TSaeSlots& slots);
std::string WriteGenericReceptor(const TSaeSlots& slots);
// One Concepto per line of the sale (columns ID, UNIDAD, DESCRIP, CANTIDAD, PRECIO, IMPORTE, IVA):
// quantity and price with two to six decimals, the amount with two to four; a line whose DESCRIP
// is empty or blanks alone says that the query gives it none. A quantity, price or amount that is
// not a number raises.
std::string WriteConceptos(const std::vector<TSaeRow>& lines);
// The line's amount as WriteConceptos writes it ("0.00" for an empty one).
std::string WrittenImporte(const TSaeRow& line);
std::string WriteImpuestos(const TSaeSlots& slots);

} // namespace Factura_BQNT
