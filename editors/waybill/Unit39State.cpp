/*
 * Defines the waybill's shared globals: the concept table and its row count, the totals, the rate
 * texts, the import and batch flags and the transport details. The window writes them and the
 * issuing road reads them. The totals change together through AssignTotals or ZeroTotals. The text
 * and log helpers forward to the shared invoice routines.
 */
#include "Unit39State.h"

#include "CfdiText.h"
#include "EditorRules.h"
#include "ExceptionLog.h"

namespace Unit39 {

TConceptTable ConceptTable;
int ConceptCount = 0;

double Subtotal = 0;
double Discount = 0;
double Iva = 0;
double Ieps = 0;
double RetainedIva = 0;
double Isn = 0;
double Issh = 0;
double Rsf = 0;
double LocalTransferred = 0;
double LocalRetained = 0;
double LocalTransferredTotal = 0;
double LocalRetainedTotal = 0;
double Total = 0;

std::string IvaRateText;
std::string TipoIva;
std::string ImportFilePath;
bool BatchConceptAdd = false;
bool DeferTotals = false;
bool TotalsOwed = false;

TDetallesTransporte rDetallesTransporte;

bool SilentMode = false;
std::string CurrentFileName;

std::string StripNA(const std::string& text) {
    return ReglasFactura::StripNA(text);
}

std::string EscapeCfdiText(const std::string& text) {
    return CfdiText::EscapeCfdiText(text);
}

void LogException(const std::string& text) {
    ExceptionLog::AppendExceptionLog(text, CurrentFileName);
}

// Copies field by field, so every global total comes from one and the same run.
void AssignTotals(const TResultadoTotales& r) {
    Subtotal = r.subtotal;
    Discount = r.descuento;
    Iva = r.iva;
    Ieps = r.ieps;
    RetainedIva = r.ivaRetenido;
    Isn = r.isn;
    Issh = r.issh;
    Rsf = r.rsf;
    LocalTransferred = r.localTrasladado;
    LocalRetained = r.localRetenido;
    LocalTransferredTotal = r.localTrasladadoTotal;
    LocalRetainedTotal = r.localRetenidoTotal;
    Total = r.total;
}

void ZeroTotals() {
    // A default TResultadoTotales is copied into every total.
    AssignTotals(TResultadoTotales());
}

// A row outside 1..ConceptCount is ignored. Otherwise the later rows move up and the count drops
// by one: with 3 rows, removing row 2 moves row 3 into row 2 and leaves a count of 2.
void RemoveConceptRow(int row) {
    if (row < 1 || row > ConceptCount)
        return;
    ConceptTable.RemoveRow(row, ConceptCount);
    --ConceptCount;
}

} // namespace Unit39
