/*
 * Turns a sale's tax and header rows into the figures the document writes. TaxesByRate sums each
 * tax row's IEPS and IVA by rate text. ReadHeader folds the header columns into escaped values and
 * numeric sums. TrasladoLines and DocumentFigures build the Traslado lines, subtotal, discount and
 * total from amounts written to the cent. Number raises on a text that is no number, and
 * TaxesByRate raises with it, while LinesDiscount catches the conversion error and gives nothing.
 */
#include "SaeSaleRules.h"

#include "Exceptions.h"
#include "Format.h"

#include <cmath>

namespace SaeSaleRules {

namespace {

// A number of a tax row. A blank cell is a number never typed, which dBase reads as 0 (the engine
// gives nothing for it); a text that is no number raises.
double Number(const TSaeRow& row, const char* column) {
    const std::string text = Trim(Factura_BQNT::RowValue(row, column));
    return text.empty() ? 0 : StrToFloat(text);
}

// A rate of a tax row as the tax buffer keys it: a blank one is the rate 0.
std::string Rate(const TSaeRow& row, const char* column) {
    const std::string text = Trim(Factura_BQNT::RowValue(row, column));
    return text.empty() ? "0" : text;
}

// A line's discount: its amount (PRECIO) times its discount per cent (DESCUENTO).
double Discount(const TSaeRow& row) {
    // For example, PRECIO 200 and DESCUENTO 10 give 200 × 0.10 = 20.
    return Number(row, "PRECIO") * (Number(row, "DESCUENTO") / 100);
}

// Rate text -> amount text, in order of first appearance.
class RateMap {
public:
    void Add(const std::string& rate, double amount) {
        // A linear search keeps the rates in order of first appearance. Each new amount is added
        // to the sum parsed back from its FloatToStr text.
        for (auto& [r, sum] : m_rates)
            if (r == rate) {
                // Carried as a decimal text between rows, as the sums were.
                sum = FloatToStr(StrToFloat(sum) + amount);
                return;
            }
        m_rates.emplace_back(rate, FloatToStr(amount));
    }
    void AppendTo(std::vector<TSaeTax>& out, const char* impuesto) const {
        for (const auto& [rate, sum] : m_rates)
            out.push_back({impuesto, rate, sum});
    }

private:
    std::vector<std::pair<std::string, std::string>> m_rates;
};

} // namespace

std::vector<TSaeTax> TaxesByRate(const std::vector<TSaeRow>& rows) {
    RateMap ieps, iva;
    for (const TSaeRow& row : rows) {
        const double e = Number(row, "IEPS") / 100;
        const double v = Number(row, "IVA") / 100;
        // For example, PRECIO 100, DESCUENTO 10, IEPS 8 and IVA 16 give a base of 90, an IEPS of
        // 7.2 and an IVA of (90 + 7.2) × 0.16 = 15.552.
        const double base = Number(row, "PRECIO") - Discount(row);
        ieps.Add(Rate(row, "IEPS"), base * e);
        iva.Add(Rate(row, "IVA"), (base + base * e) * v);
    }
    std::vector<TSaeTax> out;
    // IEPS rows come before IVA rows in the result, as TrasladoLines then reads them.
    ieps.AppendTo(out, "IEPS");
    iva.AppendTo(out, "IVA");
    return out;
}

TSaeHeader ReadHeader(const std::vector<TSaeRow>& rows, TSaeRow values) {
    TSaeHeader h;
    // Names match without regard to letter case. An existing column is overwritten in place and a
    // new one is appended, so a later row's value wins.
    const auto set = [&values](const std::string& name, const std::string& value) {
        for (auto& [n, v] : values)
            if (SameText(n, name)) {
                v = value;
                return;
            }
        values.emplace_back(name, value);
    };
    for (const TSaeRow& row : rows)
        for (const auto& [name, value] : row) {
            set(name, Factura_BQNT::EscapeCfdiText(value));
            const std::string upper = UpperCase(name);
            const auto number = [&value] { return value.empty() ? 0.0 : StrToFloat(Trim(value)); };
            if (upper == "SUBTOTAL")
                h.subtotal += number();
            else if (upper == "DESCUENTO")
                h.descuento += number();
            else if (upper == "TOTAL")
                h.total += number();
            else if (upper == "TIEPS")
                h.ieps += number();
            else if (upper == "TIVA")
                h.iva += number();
            else if (upper == "FECHA_DOC")
                h.fechaDoc = value;
            else if (upper == "FECHA_VEN")
                h.fechaVen = value;
            else if (upper == "TIP_DOC")
                h.tipDoc = value;
        }
    h.values = std::move(values);
    return h;
}

std::optional<double> LinesDiscount(const std::vector<TSaeRow>& taxRows) {
    double sum = 0;
    for (const TSaeRow& row : taxRows)
        try {
            sum += Discount(row);
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    return sum;
}

std::string DiscountText(const std::vector<TSaeRow>& taxRows) {
    const TWrittenAmount discount = TWrittenAmount::Of(LinesDiscount(taxRows).value_or(0), 2);
    // Only a discount above 0 once rounded to the cent is written. For example, 0.004 rounds to
    // 0.00 and gives an empty text.
    return TWrittenAmount() < discount ? discount.Text(2) : std::string();
}

std::string RateText(double rate) {
    return FormatFloat("########0.######", rate);
}

bool WritableRate(double rate) {
    // A rate with more than six decimals fails. For example, 3.3333333 is written "3.333333",
    // which is off by about 3.3e-7.
    return std::fabs(StrToFloat(RateText(rate)) - rate) < 1e-12;
}

double TransferredTotal(double iva, double ieps) {
    // For example, 15.55249 + 7.2 gives 22.7525.
    return std::round((iva + ieps) * 10000) / 10000;
}

std::string CreditNoteQuery(const std::string& query) {
    const std::string upper = UpperCase(query);
    std::string out;
    size_t from = 0;
    // The search runs on the upper-cased copy, so "='f'" matches too. The text between matches is
    // copied from the original query at the same offsets, so "tip_doc='f'" becomes "tip_doc='D'".
    for (size_t at = upper.find("='F'"); at != std::string::npos; at = upper.find("='F'", from)) {
        out.append(query, from, at - from);
        out += "='D'";
        from = at + 4;
    }
    out.append(query, from, std::string::npos);
    return out;
}

TTraslados TrasladoLines(const std::vector<TSaeTax>& taxes) {
    TTraslados t;
    const auto line = [&t](const std::string& importe, const std::string& tasa, const std::string& impuesto) {
        t.lines += "<cfdi:Traslado importe=\"" + importe + "\" tasa=\"" + tasa + "\" impuesto=\"" + impuesto +
                   "\"/>\r\n";
    };
    for (const TSaeTax& tax : taxes) {
        double monto = 0;
        // Taxes whose amount is not a number, or is negative, write no line and add nothing to the
        // totals.
        if (!TryStrToFloat(Trim(tax.monto), monto) || monto < 0)
            continue;
        const TWrittenAmount amount = TWrittenAmount::Of(monto, 2);
        const std::string tasa = RateText(StrToFloat(Trim(tax.tasa)));
        if (tax.impuesto == "IVA") {
            // tipoIva keeps the raw rate text of the last IVA row. An IVA row is written even at
            // 0. An IEPS row is written only when it is above 0, and any other tax is skipped.
            t.tipoIva = tax.tasa;
            t.iva += amount;
        } else if (tax.impuesto != "IEPS" || !(TWrittenAmount() < amount)) {
            continue;
        }
        line(amount.Text(2), tasa, tax.impuesto);
        t.transferred += amount;
    }
    return t;
}

TSaeDocumentFigures DocumentFigures(const std::vector<TSaeRow>& lines, const std::vector<TSaeRow>& taxRows,
                                    const std::vector<TSaeTax>& taxes) {
    TSaeDocumentFigures f;
    TWrittenAmount importes;
    for (const TSaeRow& line : lines)
        importes += TWrittenAmount::Parse(Factura_BQNT::WrittenImporte(line)).value_or(TWrittenAmount());
    const TWrittenAmount subTotal = importes.Rounded(2);
    f.subTotal = subTotal.Text(2);
    f.descuento = DiscountText(taxRows);
    const TWrittenAmount descuento = TWrittenAmount::Parse(Trim(f.descuento)).value_or(TWrittenAmount());
    f.traslados = TrasladoLines(taxes);
    // For example, a subtotal of 100.00, a discount of 10.00 and 22.75 transferred give 112.75.
    const TWrittenAmount total = (subTotal - descuento + f.traslados.transferred).Rounded(2);
    f.total = total.Text(2);
    return f;
}

} // namespace SaeSaleRules
