#pragma once
// The receipt's CFDI 3.2 pieces from the fragment library (Lib/libXML.so), each built from the
// road's one array of 31 values (THeadSlots), and the program's own addenda of receipts, which the
// road keeps aside and appends to the stamped document. Each builder takes its own copy of the
// array.

#include "CfdiFragments.h"
#include "EditorRecords.h"

#include <string>

// What the receipt's addenda shows beyond the slots.
struct TReceiptAddendaExtras {
    bool showCurrency = false;
    bool showAdditionalFields = false;
    TAditionalInfo additionalInfo;
};

namespace Unit13 {

// Slot 5 (the due date of a credit receipt) takes the pagaré or single-payment legend.
std::string BuildHeadFragment(THeadSlots slots, bool showPagare);
std::string BuildEmisorFragment(const THeadSlots& slots);
std::string BuildReceptorFragment(const THeadSlots& slots);
// The one concept: slot 1 text, 3 cuenta predial, 4 unit, 5 quantity, 6 amount.
std::string BuildConceptosFragment(const THeadSlots& slots);
// Slot 1 retained total, 3 retained IVA, 4 retained ISR, 5 IVA, 6 IVA rate. A retained total that
// is no number raises EConvertError.
std::string BuildImpuestosFragment(const THeadSlots& slots);
// Slots 1 to 8 the local taxes, 26 "1" for the IVA retention legend; empty when there is neither.
std::string BuildComplementoFragment(const THeadSlots& slots);
// Slot 1 currency, 2 total, 3-5 colour, 6 mail, 7 telephone, 8 exchange rate; ends the document.
std::string BuildAddenda(const THeadSlots& slots, const TReceiptAddendaExtras& extras);

} // namespace Unit13

struct TReceiptSnapshot;
struct TIssueRun;
struct TIssueCompany;

struct TAssembledReceipt {
    std::string document; // UTF-8, closed, without the addenda
    std::string addenda;  // ends with the root's end tag
};

// The receipt's whole text from its snapshot and the run so far (serie, folio, date, currency,
// branch, options); for an installment receipt it also makes the parent or installment record of
// `run`.
TAssembledReceipt AssembleReceipt(const TReceiptSnapshot& snapshot, TIssueRun& run,
                                  const TIssueCompany& company);
