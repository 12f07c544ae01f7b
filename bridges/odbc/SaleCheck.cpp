#include "SaleCheck.h"

#include "Format.h"
#include "Program.h"
#include "SaleTotalsCheck.h"
#include "TextImport.h"
#include "WrittenAmount.h"

#include <algorithm>
#include <functional>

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

// The sums of the sale's tax rows, by the header total each belongs to.
struct TTaxRows {
    double transferred = 0, withheld = 0, localTransferred = 0, localWithheld = 0;
    size_t count = 0;
};

// The figures of the document as its writer puts them: the header totals, the lines and the tax
// rows whose amounts the records read.
BridgeSale::TSaleTotals TotalsOf(const TSaleLoader& sale, TTaxRows& rows) {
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
            rows.transferred +=
                Number(transfers->Objects(i)->GetImporte(), "importe del " + Ordinal("traslado", i));
        auto* retentions = taxes->GetRetenciones();
        for (int i = 0; i < retentions->Count(); ++i)
            rows.withheld +=
                Number(retentions->Objects(i)->GetImporte(), "importe de la " + Ordinal("retención", i));
        rows.count += size_t(transfers->Count() + retentions->Count());
    }
    if (sale.ImpLocal) {
        auto* transfers = sale.ImpLocal->GetTrasladosLocales();
        for (int i = 0; i < transfers->Count(); ++i)
            rows.localTransferred +=
                Number(transfers->Objects(i)->GetImporte(), "importe del " + Ordinal("traslado local", i));
        auto* retentions = sale.ImpLocal->GetRetencionesLocales();
        for (int i = 0; i < retentions->Count(); ++i)
            rows.localWithheld += Number(retentions->Objects(i)->GetImporte(),
                                         "importe de la " + Ordinal("retención local", i));
        rows.count += size_t(transfers->Count() + retentions->Count());
    }
    return t;
}

// Each tax total of the header against its rows, and the IVA rates of the rows.
void CheckTaxRows(const TSaleLoader& sale, const TTaxRows& rows, std::vector<std::string>& faults) {
    const TComprobante& c = *sale.Comprobante;
    const std::string& key = sale.SaleKey;
    const size_t amounts = std::max<size_t>(rows.count, 1);
    const std::string words = "la suma de sus renglones de impuestos";
    BridgeSale::CompareWithLines(faults, key, "el total de impuestos trasladados",
                                 Optional(c.GetTotalImpuestosTrasladados(), ""), rows.transferred, amounts,
                                 words);
    BridgeSale::CompareWithLines(faults, key, "el total de impuestos retenidos",
                                 Optional(c.GetTotalImpuestosRetenidos(), ""), rows.withheld, amounts, words);
    BridgeSale::CompareWithLines(faults, key, "el total de traslados locales",
                                 Optional(c.GetTotalTrasladosLocales(), ""), rows.localTransferred, amounts,
                                 words);
    BridgeSale::CompareWithLines(faults, key, "el total de retenciones locales",
                                 Optional(c.GetTotalRetencionesLocales(), ""), rows.localWithheld, amounts,
                                 words);
    if (TImpuestos* taxes = c.GetImpuestos()) {
        auto* transfers = taxes->GetTraslados();
        for (int i = 0; i < transfers->Count(); ++i) {
            const TTraslado& t = *transfers->Objects(i);
            double rate = 0;
            if (t.GetImpuesto() == "IVA" &&
                !(TryStrToFloat(Trim(t.GetTasa()), rate) && BridgeSale::OfferedIvaRate(rate)))
                faults.push_back(
                    BridgeSale::UnofferedIvaRate(key, t.GetTasa(), " del " + Ordinal("traslado", i)));
        }
    }
}

// The part of the refusal that names the sale, the column and what it held.
std::string Named(const TSaleLoader& sale, const std::string& column, const std::string& what) {
    return std::string(kIncompleteSale) + "\nVenta " + sale.SaleKey + ", columna " + column + ": " + what;
}

// The refusal of a sale one of whose queries was not read (its reader said why).
std::string Unread(const TSaleLoader& sale, const std::string& what) {
    return std::string(kIncompleteSale) + "\nVenta " + sale.SaleKey + ": no se leyó " + what + ".";
}

// Why the sale is incomplete, naming what is missing; nothing when it is whole.
std::optional<std::string> Incomplete(const TSaleLoader& sale) {
    const TReadersDone& done = sale.Done;
    if (!sale.Comprobante || !done.header)
        return Unread(sale, "la consulta de la venta (Query_Venta)");
    if (!done.customer || !sale.Receptor) {
        if (sale.CustomerKey.empty())
            return Named(sale, "id_Rfc", "vacía; la venta no nombra a su cliente.");
        return Named(sale, "id_Rfc", "\"" + sale.CustomerKey + "\"; no se leyó su cliente (Query_Cliente).");
    }
    if (sale.Receptor->GetRfc().empty())
        return sale.CustomerKey.empty() ? Named(sale, "id_Rfc", "vacía; la venta no nombra a su cliente.")
                                        : Named(sale, "Id_Rfc del cliente \"" + sale.CustomerKey + "\"",
                                                "vacía; el cliente no se encontró o no tiene RFC.");
    if (!done.address || !sale.CustomerAddress)
        return Unread(sale, "la dirección del cliente \"" + sale.CustomerKey + "\" (Query_DFiscal)");
    if (!done.taxes)
        return Unread(sale, "la consulta de impuestos (Query_GlobalImpuestos)");
    if (sale.Comprobante->GetTotal().empty())
        return Named(sale, "total", "vacía.");
    // No document carries a concept without a description, and blanks alone are none.
    for (int i = 0; sale.Conceptos && i < sale.Conceptos->Count(); ++i) {
        // The loader drops the spaces around a value: one of spaces alone arrives empty.
        if (Unit8::IsBlankDescription(sale.Conceptos->Objects(i)->GetDescripcion()))
            return Named(sale, "descripcion de la " + Ordinal("partida", i),
                         "vacía o con solo espacios en blanco.");
    }
    return std::nullopt;
}

std::optional<TWrittenAmount> Exact(const std::string& text) {
    return TWrittenAmount::Parse(Trim(text));
}

// `text` when it already is `sum` at its precision, else `sum` at that precision (at least the cent).
// A figure of more decimals than a CFDI amount takes stays as it is, for the schema check to name.
std::string Agreeing(const std::string& text, const TWrittenAmount& sum) {
    const std::optional<TWrittenAmount> written = Exact(text);
    if (written && (sum.AgreesWith(*written) || written->Decimals() > 6))
        return text;
    return sum.Rounded(std::max(written ? written->Decimals() : 2, 2)).Text();
}

template <class List> TWrittenAmount SumOf(List* list) {
    TWrittenAmount sum;
    for (int i = 0; list && i < list->Count(); ++i)
        sum += Exact(list->Objects(i)->GetImporte()).value_or(TWrittenAmount());
    return sum;
}

} // namespace

std::string IncompleteCaption() {
    return std::string(ProductName) + " Error de extracción de datos ODBC";
}

std::string TypeMismatchMessage(const std::string& sale, const std::string& read,
                                const std::string& expected) {
    return std::string(kTypeMismatch) + "\nVenta " + sale + ", columna tipoDeComprobante: \"" + read +
           "\"; la serie pide \"" + expected + "\".";
}

TSaleRefusal NoLinesRefusal(const TSaleLoader& sale, const std::string& expectedType) {
    const std::string type = sale.Comprobante ? sale.Comprobante->GetTipoDeComprobante() : std::string();
    const std::string prefix = "Venta " + sale.SaleKey + ": ";
    // The load stopped at the type (an empty one too): no reader after the header ran.
    if (sale.Done.typeRefused) {
        if (type != expectedType)
            return {SaleRefusal::TypeMismatch, TypeMismatchMessage(sale.SaleKey, type, expectedType)};
        // The series was changed to the sale's type after the search.
        return {SaleRefusal::TypeMismatch,
                prefix + "se buscó con una serie de otro tipo de comprobante y solo se leyó su "
                         "encabezado; búsquela de nuevo."};
    }
    if (!sale.Done.lines)
        return {SaleRefusal::Figures,
                prefix + "no se leyeron sus partidas (consulta de detalle Query_GlobalDetalle)."};
    return {SaleRefusal::Figures, prefix + "la venta no tiene partidas; su consulta de detalle "
                                           "(Query_GlobalDetalle) no dio ningún concepto."};
}

std::optional<TSaleRefusal> CheckSale(const TSaleLoader& sale, const std::string& expectedType) {
    if (const std::optional<std::string> missing = Incomplete(sale))
        return TSaleRefusal{SaleRefusal::Incomplete, *missing};
    BridgeSale::TSaleTotals totals;
    TTaxRows rows;
    double rate = 1;
    try {
        totals = TotalsOf(sale, rows);
        if (!sale.Comprobante->GetTipoCambio().empty())
            rate = Number(sale.Comprobante->GetTipoCambio(), "tipoCambio");
    } catch (const ENotANumber& e) {
        return TSaleRefusal{SaleRefusal::Incomplete,
                            Named(sale, e.column, "\"" + e.value + "\" no es un número.")};
    }
    if (sale.Comprobante->GetTipoDeComprobante() != expectedType)
        return TSaleRefusal{
            SaleRefusal::TypeMismatch,
            TypeMismatchMessage(sale.SaleKey, sale.Comprobante->GetTipoDeComprobante(), expectedType)};
    std::vector<std::string> faults = BridgeSale::CheckTotals(sale.SaleKey, totals);
    CheckTaxRows(sale, rows, faults);
    // The records multiply the total by the rate: a rate of 0 or below would post a sale as nothing
    // or as a refund.
    if (rate <= 0)
        faults.push_back("Venta " + sale.SaleKey + ": el tipo de cambio " +
                         sale.Comprobante->GetTipoCambio() + " no es mayor que cero.");
    if (!faults.empty())
        return TSaleRefusal{SaleRefusal::Figures, BridgeSale::MessageOf(faults)};
    return std::nullopt;
}

void TotalsOfWrittenParts(TSaleLoader& sale) {
    TComprobante& c = *sale.Comprobante;
    c.SetSubTotal(Agreeing(c.GetSubTotal(), SumOf(sale.Conceptos)));
    const TWrittenAmount subTotal = Exact(c.GetSubTotal()).value_or(TWrittenAmount());
    const TWrittenAmount descuento = Exact(c.GetDescuento()).value_or(TWrittenAmount());
    TWrittenAmount total = subTotal - descuento;
    // A total the header leaves empty stays so when its rows are nothing (the sale check compared
    // them): the writer leaves such a part out.
    const auto part = [&total](const std::string& header, const TWrittenAmount& rows, int sign,
                               const std::function<void(const std::string&)>& set) {
        if (Trim(header).empty() && rows == TWrittenAmount())
            return;
        set(Agreeing(header, rows));
        // The total counts the rows as written, as whoever adds up the document does.
        total = sign > 0 ? total + rows : total - rows;
    };
    TImpuestos* taxes = c.GetImpuestos();
    TWrittenAmount transferred, withheld, localTransferred, localWithheld;
    if (taxes) {
        transferred = SumOf(taxes->GetTraslados());
        withheld = SumOf(taxes->GetRetenciones());
    }
    if (sale.ImpLocal) {
        localTransferred = SumOf(sale.ImpLocal->GetTrasladosLocales());
        localWithheld = SumOf(sale.ImpLocal->GetRetencionesLocales());
    }
    part(c.GetTotalImpuestosTrasladados(), transferred, 1, [&](const std::string& v) {
        c.SetTotalImpuestosTrasladados(v);
        if (taxes)
            taxes->SetTotalImpuestosTrasladados(v);
    });
    part(c.GetTotalImpuestosRetenidos(), withheld, -1, [&](const std::string& v) {
        c.SetTotalImpuestosRetenidos(v);
        if (taxes)
            taxes->SetTotalImpuestosRetenidos(v);
    });
    part(c.GetTotalTrasladosLocales(), localTransferred, 1, [&](const std::string& v) {
        c.SetTotalTrasladosLocales(v);
        if (sale.ImpLocal)
            sale.ImpLocal->SetTotalTrasladosLocales(v);
    });
    part(c.GetTotalRetencionesLocales(), localWithheld, -1, [&](const std::string& v) {
        c.SetTotalRetencionesLocales(v);
        if (sale.ImpLocal)
            sale.ImpLocal->SetTotalRetencionesLocales(v);
    });
    c.SetTotal(Agreeing(c.GetTotal(), total));
}

} // namespace BridgeODBC
