#pragma once
// The state of the invoice editor's unit: the document being captured, kept apart from the window
// so that the text import, the drafts and the issuing road use the same data. One set for the one
// window; the next window's creation resets the table and the totals.

#include "ConceptTable.h"
#include "InvoiceTotals.h"

#include <functional>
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

// Unattended running: the TXT bridge switches SilentMode and ImportFromFile on before each file
// and off after its last one; all start off.
// - SilentMode: the issuing road's logged messages go to LogException (ExceptionLog.h) and it
//   shows no success box or low-memory warning.
// - ImportFromFile: "Importar Factura" reads ImportFilePath instead of asking for a file, and
//   writes its messages to the exception log.
// - CurrentFileName: the file being processed; it names the exception log and keeps the last
//   name after the bridge's cycle.
// - GenerationResult, over one file: "Importar Factura" sets it first and clears it on any import
//   error; "Generar Factura" clears it first and sets it once the stamped document is filed. So
//   after "Generar Factura" it is set exactly when the document was issued.
extern bool SilentMode;
extern bool ImportFromFile;
extern std::string ImportFilePath;
extern std::string CurrentFileName;
extern bool GenerationResult;
// Set by the TXT bridge around each file: "Generar Factura" calls it with the serie and folio inside
// the transaction that records the stamp journal's entry, right before the stamping call, and
// records and sends nothing when it throws.
extern std::function<void(const std::string& serie, int folio)> BeforeStamp;
// Set around each concept that the text import adds: the add button then asks nothing and keeps
// the customs data the import stored in the row.
extern bool BatchConceptAdd;
// Set while the text import adds its concepts: the add button then leaves the totals (and the
// grid they rewrite) to one recalculation when the import's concepts are in, and sets TotalsOwed.
// The totals are computed from the whole table each time, so one run at the end gives what a run
// after every concept gave, at the cost of one.
extern bool DeferTotals;
extern bool TotalsOwed;

// ImportFromFile or SilentMode: nobody is there to answer a box.
bool Unattended();
// A warning of the editor: a box captioned with the editor's title and `context`; unattended, the
// line `logText` of the exception log instead, and GenerationResult cleared, so that the file is
// refused rather than issued as the warning left it.
void Warn(const std::string& context, const std::string& boxText, const std::string& logText);
void Warn(const std::string& context, const std::string& text);

// AppendExceptionLog (ExceptionLog.h) to the log of CurrentFileName.
void LogException(const std::string& text);
// The log file that LogException writes now.
std::string ExceptionLogPath();

// Empty for "N/A" and for an empty text.
std::string StripNA(const std::string& text);
// The totals of a run of the totals class.
void AssignTotals(const TResultadoTotales& r);
// The row and its identification item go; the rows after it move up.
void RemoveConceptRow(int row);

} // namespace Unit8
