// The column of totals: one line per printed entry (one per tax for the tax kinds), each a step
// below the one before; only the grand total may have a fixed y.

#include "CFDReader.h"
#include "Format.h"
#include "Rendering.h"
#include "tnpdf.h"

namespace render {

namespace {

// The services amount in the addenda, read through the namespaced path.
const std::string kServices = "cfdi:Addenda|qnt2010:InfoAddons|qnt2010:facturaQnt|qnt2010:services|monto";

double FourDecimals(double value) {
    // Rounding is Currency's own: the value goes into a Currency and back out as a double.
    return Currency::FromDouble(value).ToDouble();
}

// `n` counts the lines taken so far; each line, drawn or left empty, moves the next one a step
// down.
class TTaxColumn {
public:
    TTaxColumn(TRendering& rendering, const TaxTable& table, bool receiptLayout)
        : r(rendering), reader(*rendering.reader), table(table), receipt(receiptLayout),
          // The footer variants of the template pass never reach the receipt layout.
          footer(!receiptLayout) {}

    void Draw() {
        // Tax lines need a receiver other than the generic RFC, or a global sale; subtotal,
        // discount, services and grand total do not depend on this.
        const bool R = reader.AttributeByPath("Receptor|rfc") != "XAXX010101000" || r.context.globalSale;
        // Read before the first line, so a discount that is no number stops the column either way.
        const std::string descuento = reader.AttributeByPath("descuento");
        double discount = 0;
        // A receipt with receiptDiscountAsCurrency reads the discount as currency; everything else
        // reads it as a float.
        if (!descuento.empty())
            discount = receipt && r.variant.receiptDiscountAsCurrency ? StrToCurr(descuento).ToDouble()
                                                                      : StrToFloat(descuento);
        for (const TaxLineEntry& e : table.entries) {
            const std::string& type = e.type;
            if (type == "TRASLADE_TAXES" && R) {
                // One line per transferred tax, e.g. label "IVA (16.00 %)" for impuesto "IVA" and
                // tasa "16.00".
                for (int i = 1; i <= reader.TrasladoCount(); ++i)
                    Line(e,
                         e.label + reader.TrasladoAttribute(i, "impuesto") + " (" +
                             reader.TrasladoAttribute(i, "tasa") + " %)",
                         Number(e, StrToFloat(reader.TrasladoAttribute(i, "importe"))));
            } else if (type == "SUBTOTAL" && (R || !(footer && r.variant.subtotalUnderReceiverCondition))) {
                const std::string subTotal = reader.AttributeByPath("subTotal");
                Line(e, e.label,
                     e.mask.empty() ? "$ " + subTotal : "$ " + FormatFloat(e.mask, StrToFloat(subTotal)));
            } else if (type == "DESC" && !descuento.empty()) {
                Line(e, e.label, Number(e, discount));
            } else if (type == "SERVICES" && !receipt) {
                const std::string monto = reader.AttributeByNsPath(kServices);
                // An empty amount takes no line.
                if (monto.empty())
                    continue;
                const Currency amount = StrToCurr(monto);
                std::string text = "$ " + monto;
                if (!e.mask.empty())
                    text =
                        "$ " + (footer && r.variant.servicesExact ? FormatCurr(e.mask, amount)
                                                                  : FormatFloat(e.mask, amount.ToDouble()));
                Line(e, e.label, text);
            } else if (type == "LOCALTRASLADE_TAXES" && R) {
                LocalLines(e, "ImpLocTrasladado", "TasadeTraslado", true);
            } else if (type == "RETEN_TAXES" && R) {
                Withholdings(e);
            } else if (type == "LOCALRETEN_TAXES" && R) {
                LocalLines(e, "ImpLocRetenido", "TasadeRetencion", false);
            } else if (type == "GRANTOTAL") {
                const std::string moneda = reader.AttributeByPath("Moneda");
                // The currency code is appended to the label when there is a mask or the currency
                // is not MXN.
                const std::string label = !e.mask.empty() || moneda != "MXN" ? e.label + moneda : e.label;
                // y is the entry's own posy, yet the line still advances `n` for the lines after
                // it.
                Line(e, label, Number(e, StrToFloat(reader.AttributeByPath("total"))), e.posy);
            }
        }
    }

private:
    void Withholdings(const TaxLineEntry& e) {
        const bool rules = receipt && r.variant.receiptWithholdingRules;
        // On receipts with these rules a total of exactly "0.00" drops every withholding line.
        if (rules && reader.AttributeByPath("Impuestos|totalImpuestosRetenidos") == "0.00")
            return;
        for (int i = 1; i <= reader.RetencionCount(); ++i) {
            double importe = StrToFloat(reader.RetencionAttribute(i, "importe"));
            if (rules && !e.mask.empty() && importe == 0) {
                ++n; // the line is taken and left empty
                continue;
            }
            // Rounding only in the footer, with the flag set and no mask.
            if (footer && r.variant.roundWithholdings && e.mask.empty())
                importe = FourDecimals(importe);
            Line(e, e.label + reader.RetencionAttribute(i, "impuesto") + " Retenido", Number(e, importe));
        }
    }

    void LocalLines(const TaxLineEntry& e, const std::string& nameAttribute, const std::string& rateAttribute,
                    bool transferred) {
        // Both kinds count their entries with LocalTaxCount.
        for (int i = 1; i <= reader.LocalTaxCount(); ++i) {
            const auto attribute = [&](const std::string& name) {
                return transferred ? reader.LocalTrasladoAttribute(i, name)
                                   : reader.LocalRetencionAttribute(i, name);
            };
            const std::string name = attribute(nameAttribute);
            // A tax without a name takes no line.
            if (name.empty())
                continue;
            const std::string label = e.label + name + " " + attribute(rateAttribute) + " %";
            const std::string importe = attribute("Importe");
            if (importe.empty()) {
                Line(e, label, ""); // a tax without amount shows none, never another line's
                continue;
            }
            double value = StrToFloat(importe);
            // Rounding applies to transferred taxes only, in the footer, with the flag set.
            if (transferred && footer && r.variant.roundLocalTaxes)
                value = FourDecimals(value);
            Line(e, label, Number(e, value));
        }
    }

    static std::string Number(const TaxLineEntry& e, double value) {
        // Unmasked amounts go through FloatToStr, masked ones through FormatFloat, both after "$
        // ".
        return "$ " + (e.mask.empty() ? FloatToStr(value) : FormatFloat(e.mask, value));
    }

    void Line(const TaxLineEntry& e, const std::string& label, const std::string& amount, int fixedY = -1) {
        // Counted before y is worked out, so the first line sits one step below the base: base 600
        // and step 12 give 612, then 624.
        ++n;
        const int y = fixedY == -1 ? table.baseY + table.lineStep * n : fixedY;
        TPrintPDF& pdf = *r.pdf;
        // The label uses its own size, x and alignment; the amount uses the entry's size, x and
        // alignment, and both use the entry's colour.
        pdf.Font.Size = e.sizelbl;
        pdf.TextOutAligned(e.posxlabel, y, label, e.alinglabel, e.color);
        pdf.Font.Size = e.size;
        pdf.TextOutAligned(e.posx, y, amount, e.aling, e.color);
    }

    TRendering& r;
    TCFDReader& reader;
    const TaxTable& table;
    bool receipt;
    bool footer;
    int n = 0;
};

} // namespace

void DrawTaxLines(TRendering& rendering, const TaxTable& table, bool receiptLayout) {
    // A new column per call, so line counting starts again at zero.
    TTaxColumn(rendering, table, receiptLayout).Draw();
}

} // namespace render
