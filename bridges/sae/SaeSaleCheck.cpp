#include "SaeSaleCheck.h"

#include "Format.h"
#include "SaleTotalsCheck.h"

namespace SaeSaleRules {

using Factura_BQNT::RowValue;

std::vector<std::string> CheckSale(const TSaeSnapshot& snap) {
    std::vector<std::string> faults;
    const std::string& sale = snap.docKey;
    if (snap.lineRows >= 0 && size_t(snap.lineRows) != snap.lines.size()) {
        const int read = int(snap.lines.size());
        const int missing = snap.lineRows - read;
        faults.push_back(missing > 0
                             ? "Venta " + sale + ": " + std::to_string(missing) + " de sus " +
                                   std::to_string(snap.lineRows) + " partidas no " +
                                   (missing == 1 ? "tiene" : "tienen") +
                                   " su artículo en el catálogo de artículos (INVE)."
                             : "Venta " + sale + ": se leyeron " + std::to_string(read) +
                                   " partidas y la venta tiene " + std::to_string(snap.lineRows) + ".");
    }
    BridgeSale::TSaleTotals t;
    t.subtotal = snap.subtotal;
    t.total = snap.total;
    const std::string discount = DiscountText(snap.saleValues);
    t.descuento = discount.empty() ? 0 : StrToFloat(Trim(discount));
    t.transferred = TransferredTotal(snap.iva, snap.ieps);
    for (size_t i = 0; i < snap.lines.size(); ++i) {
        // The writer writes an empty value as 0.
        const auto number = [&](const char* column) {
            const std::string text = Trim(RowValue(snap.lines[i], column));
            double value = 0;
            if (!text.empty() && !TryStrToFloat(text, value))
                faults.push_back("Venta " + sale + ": la partida " + std::to_string(i + 1) + " tiene en " +
                                 column + " un valor que no es un número: \"" + text + "\".");
            return value;
        };
        t.lines.push_back({number("CANTIDAD"), number("PRECIO"), number("IMPORTE")});
    }
    for (std::string& fault : BridgeSale::CheckTotals(sale, t))
        faults.push_back(std::move(fault));
    return faults;
}

} // namespace SaeSaleRules
