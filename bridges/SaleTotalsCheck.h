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

// A tax of the sale's header (`tax`: "el IVA") against what its lines give (`lines`: the sum over
// `amounts` lines or tax rows, named by `linesWords`): they agree within one cent per amount, the
// rounding of each line; else the fault names the sale, the tax and both figures.
void CompareTax(std::vector<std::string>& faults, const std::string& sale, const std::string& tax,
                double header, double lines, size_t amounts, const std::string& linesWords);

// The IVA rates the program offers: those of the editors' "IVA" menu (16 and 11) and "IVA Tasa 0%".
bool OfferedIvaRate(double rate);
// The fault of an IVA rate the program does not offer, naming the sale and where the rate is.
std::string UnofferedIvaRate(const std::string& sale, const std::string& rate, const std::string& where);

// An amount as the messages and the document write it: "########0.00".
std::string Money(double amount);

// The lines of a message, one per fault.
std::string MessageOf(const std::vector<std::string>& faults);

} // namespace BridgeSale
