#pragma once
// Whether the sale loaded by the ODBC bridge can be issued, before it takes a folio: every reader
// the invoice needs finished, its voucher type is the series' one, every amount reads as a number
// (the refusal names the column and its value), its header totals are those of its lines and
// taxes with no amount negative (BridgeSale::CheckTotals), and its exchange rate is above 0.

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

// Why the loaded sale cannot be issued, with the message that says so; nothing when it can.
enum class SaleRefusal { Incomplete, TypeMismatch, Figures };
struct TSaleRefusal {
    SaleRefusal kind;
    std::string message;
    bool operator==(SaleRefusal k) const { return kind == k; }
};
std::optional<TSaleRefusal> CheckSale(const TSaleLoader& sale, const std::string& expectedType);

} // namespace BridgeODBC
