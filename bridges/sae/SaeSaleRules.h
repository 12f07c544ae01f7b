#pragma once
// What the SAE 3.0 bridge makes of a sale read from the SAE tables, without a window: the header's
// sums and dates, the taxes by rate, the Traslado lines of the document and the tax authority's
// payment-method codes.

#include "SaeCfdiWriter.h"
#include "WrittenAmount.h"

#include <optional>
#include <string>
#include <vector>

namespace SaeSaleRules {

using Factura_BQNT::TSaeRow;

// A row of the tax buffer ODBC_IMP: impuesto, tasa and monto as texts.
struct TSaeTax {
    std::string impuesto;
    std::string tasa;
    std::string monto;
    bool operator==(const TSaeTax&) const = default;
};

// The tax rows of a sale (columns PRECIO, DESCUENTO, IEPS, IVA) summed by rate: one row per IEPS
// rate, then one per IVA rate, each in order of first appearance. The IEPS is charged on the
// discounted price and the IVA on the price with its IEPS. A blank value is a dBase number never
// typed, 0 (a blank rate is the rate "0"); a value that is not a number raises.
std::vector<TSaeTax> TaxesByRate(const std::vector<TSaeRow>& rows);

// The discount of the sale's lines: each tax row's PRECIO times its DESCUENTO per cent, a blank
// value 0; nothing when a value is no number.
std::optional<double> LinesDiscount(const std::vector<TSaeRow>& taxRows);

// The header rows of a sale: every column escaped by name (a later row wins), the sums of SUBTOTAL,
// DESCUENTO, TOTAL, TIEPS and TIVA, and the texts of FECHA_DOC, FECHA_VEN and TIP_DOC.
struct TSaeHeader {
    TSaeRow values;
    double subtotal = 0;
    double descuento = 0;
    double total = 0;
    double ieps = 0;
    double iva = 0;
    std::string fechaDoc;
    std::string fechaVen;
    std::string tipDoc;
    bool credit() const { return fechaDoc != fechaVen; }
};
// `values` starts as the previous search left it: a column the new header lacks keeps its value.
TSaeHeader ReadHeader(const std::vector<TSaeRow>& rows, TSaeRow values);

// The document's descuento: the lines' discount to the cent when it is above 0; else empty.
std::string DiscountText(const std::vector<TSaeRow>& taxRows);
// A tax rate as the document writes it: with the decimals it has, up to the six a tasa admits
// ("16", "3.3333"). A rate of more decimals cannot be written as it is (WritableRate false).
std::string RateText(double rate);
bool WritableRate(double rate);
// The document's totalImpuestosTrasladados: the sale's IVA and IEPS, to four decimals.
double TransferredTotal(double iva, double ieps);

// A credit note's header query: every "='F'" (any letter case) becomes "='D'".
std::string CreditNoteQuery(const std::string& query);

// The cfdi:Traslado lines of the tax buffer and the rate of its last IVA row: each line carries what
// the sale's lines give at its rate, to the cent, whatever the header says (the sale check compares
// the two), and the rate the amount was computed with (RateText). Every IVA rate has its line; an IEPS rate
// only when its amount is above 0. A negative amount or one that is no number is skipped (the sale check
// refuses it first). The IVA and the transferred total are the sums of the amounts as the lines write them.
struct TTraslados {
    std::string lines;
    std::string tipoIva;
    TWrittenAmount iva;
    TWrittenAmount transferred;
};
TTraslados TrasladoLines(const std::vector<TSaeTax>& taxes);

// The figures the document writes of a sale, each made of the written ones it adds up: the
// subtotal is the sum of the lines' amounts as the concepts write them, the discount the lines'
// (DiscountText of the tax rows), the transferred taxes the Traslado lines' and the total the
// subtotal less the discount plus the transferred taxes, each to the cent. The header's own figures
// only have to agree with these within the rounding of its lines (the sale check), never the
// document.
struct TSaeDocumentFigures {
    std::string subTotal;
    std::string descuento;
    std::string total;
    TTraslados traslados;
};
TSaeDocumentFigures DocumentFigures(const std::vector<TSaeRow>& lines, const std::vector<TSaeRow>& taxRows,
                                    const std::vector<TSaeTax>& taxes);

} // namespace SaeSaleRules
