/*
 * Holds the invoice editor's shared document state and a few helpers that act on it. The totals
 * are written in one place, AssignTotals, from a run of the totals class. A row is removed
 * together with its identification item, so the table and the items stay aligned. A warning either
 * shows a box or, when nobody is there to answer it, clears GenerationResult and writes a line to
 * the exception log named after CurrentFileName.
 */
#include "Unit8State.h"

#include "DialogService.h"
#include "EditorRules.h"
#include "ExceptionLog.h"
#include "SmallDialogs.h"

namespace Unit8 {

TConceptTable ConceptTable;
int RowCount = 0;
std::unique_ptr<TConceptItems> ConceptItems;
TIepsRegistry IepsRates;

double Subtotal = 0;
double DiscountAmount = 0;
double IvaAmount = 0;
double RetainedIva = 0;
double IepsTotal = 0;
double IsnAmount = 0;
double IsshAmount = 0;
double RsfAmount = 0;
double LocalTransferred = 0;
double LocalRetained = 0;
double LocalTransferredTotal = 0;
double LocalRetainedTotal = 0;
double Total = 0;

std::string IvaRateText;
std::string InitialIvaText;

bool SilentMode = false;
bool ImportFromFile = false;
std::string ImportFilePath;
std::string CurrentFileName;
bool GenerationResult = false;
std::function<void(const std::string& serie, int folio)> BeforeStamp;
bool BatchConceptAdd = false;
bool DeferTotals = false;
bool TotalsOwed = false;

std::string StripNA(const std::string& text) {
    return ReglasFactura::StripNA(text);
}

void AssignTotals(const TResultadoTotales& r) {
    Subtotal = r.subtotal;
    DiscountAmount = r.descuento;
    IvaAmount = r.iva;
    RetainedIva = r.ivaRetenido;
    IepsTotal = r.ieps;
    IsnAmount = r.isn;
    IsshAmount = r.issh;
    RsfAmount = r.rsf;
    LocalTransferred = r.localTrasladado;
    LocalRetained = r.localRetenido;
    LocalTransferredTotal = r.localTrasladadoTotal;
    LocalRetainedTotal = r.localRetenidoTotal;
    Total = r.total;
}

// A row below 1 deletes no item but is still passed to RemoveRow, and RowCount never drops below
// zero. Example: with 3 rows, removing row 2 deletes item index 1 and leaves RowCount at 2.
void RemoveConceptRow(int row) {
    if (row >= 1 && ConceptItems)
        ConceptItems->Delete(row - 1);
    ConceptTable.RemoveRow(row, RowCount);
    if (RowCount > 0)
        --RowCount;
}

std::string ExceptionLogPath() {
    return ExceptionLog::ExceptionLogPath(CurrentFileName);
}

void LogException(const std::string& text) {
    ExceptionLog::AppendExceptionLog(text, CurrentFileName);
}

bool Unattended() {
    return ImportFromFile || SilentMode;
}

// Returning here means an attended warning never touches GenerationResult; only the unattended
// branch clears it and logs.
void Warn(const std::string& context, const std::string& boxText, const std::string& logText) {
    if (!Unattended()) {
        Dialogs().MessageBox(TituloEditor(context), boxText, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    GenerationResult = false;
    LogException(logText);
}

void Warn(const std::string& context, const std::string& text) {
    Warn(context, text, text);
}

} // namespace Unit8
