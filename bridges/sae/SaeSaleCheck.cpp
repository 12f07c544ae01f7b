#include "SaeSaleCheck.h"

#include "EditorRules.h"
#include "Format.h"
#include "SaleTotalsCheck.h"

#include <algorithm>
#include <optional>

namespace SaeSaleRules {

using Factura_BQNT::RowValue;

namespace {

// How many lines the header's figures were rounded over: each line's figure was rounded on its own.
size_t LineCount(const TSaeSnapshot& snap) {
    return std::max<size_t>({snap.lines.size(), snap.taxRows.size(), size_t(std::max(snap.lineRows, 0))});
}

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
            else if (!WritableRate(tasa))
                faults.push_back("Venta " + sale + ": la tasa de IEPS " + Trim(tax.tasa) +
                                 " % de sus partidas tiene más de seis decimales: el comprobante no puede "
                                 "escribir la tasa con que se calculó.");
        }
    }
    BridgeSale::CompareWithLines(faults, sale, "el IVA", snap.iva, iva, LineCount(snap),
                                 "el de sus partidas");
    BridgeSale::CompareWithLines(faults, sale, "el IEPS", snap.ieps, ieps, LineCount(snap),
                                 "el de sus partidas");
}

// Each line's discount and amount, as the tax query gives them, are ones the windows would take.
void CheckLineDiscounts(const TSaeSnapshot& snap, std::vector<std::string>& faults) {
    for (size_t i = 0; i < snap.taxRows.size(); ++i) {
        const std::string line = "Venta " + snap.docKey + ": la partida " + std::to_string(i + 1);
        const std::string text = Trim(RowValue(snap.taxRows[i], "DESCUENTO"));
        double value = 0;
        if (!text.empty() && !(TryStrToFloat(text, value) && ReglasFactura::DescuentoPermitido(value)))
            faults.push_back(line + " tiene un descuento de " + text +
                             " %: el descuento debe ser de 0 a menos de 100 %.");
        const std::string amount = Trim(RowValue(snap.taxRows[i], "PRECIO"));
        if (!amount.empty() && !TryStrToFloat(amount, value))
            faults.push_back(line +
                             " tiene en PRECIO de su consulta de impuestos un valor que no es un número: \"" +
                             amount + "\".");
    }
}

// The discount of the header against its lines', as the taxes are: the document writes the lines'.
void CheckDiscount(const TSaeSnapshot& snap, double header, std::vector<std::string>& faults) {
    if (const std::optional<double> lines = SaeSaleRules::LinesDiscount(snap.taxRows))
        BridgeSale::CompareWithLines(faults, snap.docKey, "el descuento", header, *lines, LineCount(snap),
                                     "el de sus partidas");
}

// A sale that was not found, or has no line, has nothing to issue; its other figures say nothing.
std::optional<std::string> NothingToIssue(const TSaeSnapshot& snap) {
    if (!snap.lines.empty() || snap.lineRows > 0)
        return std::nullopt;
    if (Trim(snap.docKey).empty())
        return "No hay venta que facturar: escriba su clave y búsquela.";
    if (snap.saleRows == 0)
        return "Venta " + snap.docKey + ": no se encontró ninguna venta de tipo " + snap.docType +
               " con esa clave.";
    return "Venta " + snap.docKey + ": la venta no tiene partidas.";
}

} // namespace

std::vector<std::string> CheckSale(const TSaeSnapshot& snap) {
    if (const std::optional<std::string> nothing = NothingToIssue(snap))
        return {*nothing};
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
    // The lines' discount means something only when each is one the windows would take.
    const size_t read = faults.size();
    CheckLineDiscounts(snap, faults);
    const bool discountsRead = faults.size() == read;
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
    if (discountsRead)
        CheckDiscount(snap, t.descuento, faults);
    return faults;
}

} // namespace SaeSaleRules
