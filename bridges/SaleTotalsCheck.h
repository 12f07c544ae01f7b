#pragma once
// A bridge issues a sale with the header totals its sales system gives, so before the sale takes a
// folio its header must agree with its lines: the subtotal is the sum of the lines' amounts, the
// total is the subtotal less the discount plus the transferred taxes less the withheld ones, and no
// amount is negative. Each fault is one line of the message and names the sale and the difference.

#include <string>
#include <vector>

namespace BridgeSale {

struct TSaleLine {
    double cantidad = 0;
    double valorUnitario = 0;
    double importe = 0;
};

struct TSaleTotals {
    double subtotal = 0;
    double descuento = 0;
    double transferred = 0; // transferred taxes, local ones included
    double withheld = 0;    // withheld taxes, local ones included
    double total = 0;
    std::vector<TSaleLine> lines;
};

// The faults of the sale named `sale`, one line each; empty when its figures add up. Sums agree
// within one cent per amount summed.
std::vector<std::string> CheckTotals(const std::string& sale, const TSaleTotals& totals);

// A figure of the sale's header (`figure`: "el IVA", "el descuento") against what its lines give
// (`lines`: the sum over `amounts` lines or tax rows, named by `linesWords`): they agree within one
// cent per amount, the rounding of each line; else the fault names the sale, the figure and both
// amounts.
void CompareWithLines(std::vector<std::string>& faults, const std::string& sale, const std::string& figure,
                      double header, double lines, size_t amounts, const std::string& linesWords);

// The IVA rates the program offers: those of the editors' "IVA" menu (16 and 11) and "IVA Tasa 0%".
bool OfferedIvaRate(double rate);
// The fault of an IVA rate the program does not offer, naming the sale and where the rate is.
std::string UnofferedIvaRate(const std::string& sale, const std::string& rate, const std::string& where);

// An amount as the messages and the document write it: "########0.00".
std::string Money(double amount);
// An amount as it was written, for a fault the cent would hide: every decimal it has (the shortest
// text that reads back as it), at least two; -0.000001 is not "-0.00".
std::string Shown(double amount);

// The lines of a message, one per fault.
std::string MessageOf(const std::vector<std::string>& faults);
// A message of the document's checks naming the sale as the sale's own faults do: each line begins
// "Venta <sale>: ", its first word in lower case unless it is an acronym ("El importe" becomes
// "el importe", "RFC" stays).
std::string NamingSale(const std::string& sale, const std::string& message);

} // namespace BridgeSale
