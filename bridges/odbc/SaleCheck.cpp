#include "SaleCheck.h"

#include "Format.h"
#include "Program.h"
#include "SaleTotalsCheck.h"

namespace BridgeODBC {

namespace {

// An amount that does not read as a number (with the decimal point and no thousands separator, as
// every amount of the sale is read) ends the check with the column and the value.
struct ENotANumber {
    std::string column;
    std::string value;
};

double Number(const std::string& text, const std::string& column) {
    double value = 0;
    if (!TryStrToFloat(Trim(text), value))
        throw ENotANumber{column, text};
    return value;
}

// An optional amount: empty reads as 0.
double Optional(const std::string& text, const std::string& column) {
    return Trim(text).empty() ? 0.0 : Number(text, column);
}

std::string Ordinal(const char* what, int i) {
    return std::string(what) + " " + std::to_string(i + 1);
}

// The figures of the document as its writer puts them: the header totals, the lines and the tax
// rows whose amounts the records read.
BridgeSale::TSaleTotals TotalsOf(const TSaleLoader& sale) {
    const TComprobante& c = *sale.Comprobante;
    BridgeSale::TSaleTotals t;
    t.subtotal = Number(c.GetSubTotal(), "subTotal");
    t.descuento = Optional(c.GetDescuento(), "descuento");
    t.total = Number(c.GetTotal(), "total");
    t.transferred = Optional(c.GetTotalImpuestosTrasladados(), "TotalImpuestosTrasladados") +
                    Optional(c.GetTotalTrasladosLocales(), "TotalTrasladosLocales");
    t.withheld = Optional(c.GetTotalImpuestosRetenidos(), "TotalImpuestosRetenidos") +
                 Optional(c.GetTotalRetencionesLocales(), "TotalRetencionesLocales");
    if (sale.Conceptos)
        for (int i = 0; i < sale.Conceptos->Count(); ++i) {
            const TConcepto& line = *sale.Conceptos->Objects(i);
            const std::string at = " de la " + Ordinal("partida", i);
            t.lines.push_back({Number(line.GetCantidad(), "cantidad" + at),
                               Number(line.GetValorUnitario(), "valorUnitario" + at),
                               Number(line.GetImporte(), "importe" + at)});
        }
    if (TImpuestos* taxes = c.GetImpuestos()) {
        auto* transfers = taxes->GetTraslados();
        for (int i = 0; i < transfers->Count(); ++i)
            Number(transfers->Objects(i)->GetImporte(), "importe del " + Ordinal("traslado", i));
        auto* retentions = taxes->GetRetenciones();
        for (int i = 0; i < retentions->Count(); ++i)
            Number(retentions->Objects(i)->GetImporte(), "importe de la " + Ordinal("retención", i));
    }
    return t;
}

} // namespace

std::string IncompleteCaption() {
    return std::string(ProductName) + "Error de extracción de datos ODBC";
}

std::optional<TSaleRefusal> CheckSale(const TSaleLoader& sale, const std::string& expectedType) {
    const TReadersDone& done = sale.Done;
    if (!sale.Comprobante || !done.header || !done.customer || !done.address || !done.taxes ||
        !sale.Receptor || !sale.CustomerAddress || sale.Receptor->GetRfc().empty() ||
        sale.Comprobante->GetTotal().empty())
        return TSaleRefusal{SaleRefusal::Incomplete, kIncompleteSale};
    BridgeSale::TSaleTotals totals;
    double rate = 1;
    try {
        totals = TotalsOf(sale);
        if (!sale.Comprobante->GetTipoCambio().empty())
            rate = Number(sale.Comprobante->GetTipoCambio(), "tipoCambio");
    } catch (const ENotANumber& e) {
        return TSaleRefusal{SaleRefusal::Incomplete,
                            std::string(kIncompleteSale) + "\nColumna " + e.column + ": \"" + e.value + "\""};
    }
    if (sale.Comprobante->GetTipoDeComprobante() != expectedType)
        return TSaleRefusal{SaleRefusal::TypeMismatch, kTypeMismatch};
    std::vector<std::string> faults = BridgeSale::CheckTotals(sale.SaleKey, totals);
    // The records multiply the total by the rate: a rate of 0 or below would post a sale as nothing
    // or as a refund.
    if (rate <= 0)
        faults.push_back("Venta " + sale.SaleKey + ": el tipo de cambio " +
                         sale.Comprobante->GetTipoCambio() + " no es mayor que cero.");
    if (!faults.empty())
        return TSaleRefusal{SaleRefusal::Figures, BridgeSale::MessageOf(faults)};
    return std::nullopt;
}

} // namespace BridgeODBC
