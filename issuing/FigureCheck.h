#pragma once
// The check every issuing road makes of its assembled CFDI beside the schema check, before the
// folio is consumed: the document's figures add up as written. Each concept's importe is its
// cantidad times its valorUnitario as written, at the decimals the importe is written with; the
// subtotal is the sum of the importes; the total is the subtotal less the discount, plus the
// transferred taxes, less the withheld ones, plus the local transferred taxes, less the local
// withheld ones; each tax total is the sum of its elements. A sum is exact: its parts count with
// every decimal they are written with, and it must round to the written figure at the figure's own
// decimals (never finer than the cent), so a reader who adds up the document finds its figures.
// No IEPS is more than its rate of the concepts' importes, and no IVA more than its rate of the
// concepts it can fall on (their importes less the discount, plus the IEPS), as the authority bounds
// them: concept by concept, its rate of the highest value the concept's base stands for (half a unit
// of its last decimal above it), rounded up to the tax's decimals (never coarser than the cent), the
// document's tax at a rate (all its elements at that rate together) no more than the sum of those
// bounds, the rates of one tax together counting no concept's base twice, and no tax at rate 0; no
// amount, quantity or rate is negative. One line per fault, in the user's words, as the schema check
// gives them; a tax over its bound is named with its rates, and the line gives the most that passes.

#include "SchemaCheck.h"

#include <string>
#include <vector>

namespace IssueValidation {

// A concept whose importe the program computes its own way: the IEPS calculator's fuel sale
// ("COMBUSTIBLE " and the fuel) writes the litres and the public price, while its importe is the
// litres times the Pemex price plus the IEPS per litre of the price file.
struct TFuelAmount {
    std::string description; // "COMBUSTIBLE 32011 PEMEX MAGNA"
    double perLitre = 0;     // Pemex price plus IEPS, per litre
};

// The rate of a local tax as the user gave it: the complement leaves out a local tax whose amount
// is not above 0, so a negative rate never reaches the document's elements.
struct TLocalRate {
    std::string name; // "RSF"
    std::string rate; // "-2"
};

// What the program counts in a document's figures its own way, which the document's elements do
// not show.
struct TFigureRules {
    std::vector<TFuelAmount> fuels;
    // The services amount of the invoice's services option: in its total, named in the addenda only.
    double services = 0;
    // None may be below 0 (a rate that is no number counts 0, as the totals read it).
    std::vector<TLocalRate> localRates;
};

TDocumentCheck CheckFigures(const std::string& document, const TFigureRules& rules = {});

// The messages of two checks as one: the faults of both, one line each.
TDocumentCheck Joined(TDocumentCheck first, const TDocumentCheck& second);

} // namespace IssueValidation
