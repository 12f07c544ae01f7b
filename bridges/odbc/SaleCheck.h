#pragma once
// Whether the sale loaded by the ODBC bridge can be issued, before it takes a folio: every reader
// the invoice needs finished, the customer and total it needs were read and every line has a
// description (the refusal names the sale, the column and the value that was missing), its voucher type is
// the series' one, every amount reads as a number (the refusal names the column and its value), its header
// totals are those of its lines and taxes with no amount negative (BridgeSale::CheckTotals), each tax total
// of the header is the sum of its tax rows, a tax total comes with at least one IVA or IEPS transfer (the
// document's list of transfers cannot be empty), every IVA rate is one the program offers, and its exchange
// rate is above 0.

#include "SaleLoader.h"

#include <optional>
#include <string>

namespace BridgeODBC {

// The message and caption of a refused sale.
inline constexpr const char* kIncompleteSale =
    "Datos incompletos o faltantes, revice sus consutlas SQL y lea el manual";
inline constexpr const char* kTypeMismatch =
    "Error en consulta - El tipo de comprobante no coincide con el tipo de la serie seleccionada.";
std::string IncompleteCaption();
// The type mismatch naming the sale, the value read and the series' one.
std::string TypeMismatchMessage(const std::string& sale, const std::string& read,
                                const std::string& expected);

// Why the loaded sale cannot be issued, with the message that says so; nothing when it can.
enum class SaleRefusal { Incomplete, TypeMismatch, Figures };
struct TSaleRefusal {
    SaleRefusal kind;
    std::string message;
    bool operator==(SaleRefusal k) const { return kind == k; }
};
std::optional<TSaleRefusal> CheckSale(const TSaleLoader& sale, const std::string& expectedType);

// Why a loaded sale without lines cannot be issued: its voucher type was not the series' one (the
// load stopped before its lines; the series may have changed since), its lines were not read, or it
// has none.
TSaleRefusal NoLinesRefusal(const TSaleLoader& sale, const std::string& expectedType);

// Once the sale is checked: the totals the document writes become the sums of the parts it writes
// (the subtotal the lines' importes, each tax total its rows', the total the subtotal less the
// discount plus the transferred less the withheld taxes), so that the document adds up to the cent
// from what it writes. A header figure that already agrees with its parts at the precision it is
// written with stays as the sale gives it.
void TotalsOfWrittenParts(TSaleLoader& sale);

} // namespace BridgeODBC
