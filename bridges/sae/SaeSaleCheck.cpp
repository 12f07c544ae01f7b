#include "SaeSaleCheck.h"

#include "EditorRules.h"
#include "Format.h"
#include "SaleTotalsCheck.h"

#include <algorithm>

namespace SaeSaleRules {

using Factura_BQNT::RowValue;

namespace {

// The taxes of the lines, by rate as the tax buffer holds them, against the header's, and the rates
// the document would write.
void CheckTaxes(const TSaeSnapshot& snap, std::vector<std::string>& faults) {
    const std::string& sale = snap.docKey;
    double iva = 0, ieps = 0;
    for (const TSaeTax& tax : snap.taxes) {
        double monto = 0, tasa = 0;
        if (!TryStrToFloat(Trim(tax.monto), monto) || !TryStrToFloat(Trim(tax.tasa), tasa)) {
            faults.push_back("Venta " + sale + ": el " + tax.impuesto + " a la tasa \"" + tax.tasa +
                             "\" de sus partidas no es un número: \"" + tax.monto + "\".");
            continue;
        }
        if (tax.impuesto == "IVA") {
            iva += monto;
            if (!BridgeSale::OfferedIvaRate(tasa))
                faults.push_back(BridgeSale::UnofferedIvaRate(sale, Trim(tax.tasa), " de sus partidas"));
        } else if (tax.impuesto == "IEPS") {
            ieps += monto;
            if (tasa < 0)
                faults.push_back("Venta " + sale + ": la tasa de IEPS " + Trim(tax.tasa) +
                                 " % de sus partidas es negativa.");
        }
    }
    // Each line's tax was rounded on its own in the header.
    const size_t lines =
        std::max<size_t>({snap.lines.size(), snap.taxRows.size(), size_t(std::max(snap.lineRows, 0))});
    BridgeSale::CompareTax(faults, sale, "el IVA", snap.iva, iva, lines, "el de sus partidas");
    BridgeSale::CompareTax(faults, sale, "el IEPS", snap.ieps, ieps, lines, "el de sus partidas");
}

// Each line's discount, as the tax query gives it, is one the windows would take.
void CheckLineDiscounts(const TSaeSnapshot& snap, std::vector<std::string>& faults) {
    for (size_t i = 0; i < snap.taxRows.size(); ++i) {
        const std::string text = Trim(RowValue(snap.taxRows[i], "DESCUENTO"));
        double discount = 0;
        if (text.empty() || (TryStrToFloat(text, discount) && ReglasFactura::DescuentoPermitido(discount)))
            continue;
        faults.push_back("Venta " + snap.docKey + ": la partida " + std::to_string(i + 1) +
                         " tiene un descuento de " + text +
                         " %: el descuento debe ser de 0 a menos de 100 %.");
    }
}

} // namespace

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
    CheckLineDiscounts(snap, faults);
    BridgeSale::TSaleTotals t;
    t.subtotal = snap.subtotal;
    t.total = snap.total;
    // The header's discount as it stands: a negative one is refused, not left out of the document.
    double discount = 0;
    if (TryStrToFloat(Trim(RowValue(snap.saleValues, "descuento")), discount))
        t.descuento = discount;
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
    CheckTaxes(snap, faults);
    return faults;
}

} // namespace SaeSaleRules
