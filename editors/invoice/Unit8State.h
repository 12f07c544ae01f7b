#pragma once
// The state of the invoice editor's unit: the document being captured, kept apart from the window
// so that the text import, the drafts and the issuing road use the same data. One set for the one
// window; the next window's creation resets the table and the totals.

#include "ConceptTable.h"
#include "TotalesFactura.h"

#include <memory>
#include <string>

namespace Unit8 {

extern TConceptTable ConceptTable;
// Rows in use, 0 to 1000.
extern int RowCount;
// Made on the first concept added and kept for the life of the program.
extern std::unique_ptr<TConceptItems> ConceptItems;
// The tobacco and alcohol percentages and their row counts (IepsRates / IepsRateCounts).
extern TIepsRegistry IepsRates;

extern double Subtotal;
extern double DiscountAmount;
extern double IvaAmount;
extern double RetainedIva;
extern double IepsTotal;
extern double IsnAmount;
extern double IsshAmount;
extern double RsfAmount;
extern double LocalTransferred;
extern double LocalRetained;
extern double LocalTransferredTotal;
extern double LocalRetainedTotal;
extern double Total;

// The company's VAT percentage, and the VAT box's text at the end of the window's creation.
extern std::string IvaRateText;
extern std::string InitialIvaText;

// Unattended running (the TXT bridge) and the text import; all start off.
extern bool SilentMode;
extern bool ImportFromFile;
extern std::string ImportFilePath;
extern std::string CurrentFileName;
extern bool GenerationResult;
extern bool BatchConceptAdd;

// Empty for "N/A" and for an empty text.
std::string StripNA(const std::string& text);
// The totals of a run of the totals class.
void AssignTotals(const TResultadoTotales& r);
// The row and its identification item go; the rows after it move up.
void RemoveConceptRow(int row);

} // namespace Unit8
