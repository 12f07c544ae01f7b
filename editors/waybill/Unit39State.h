#pragma once
// The waybill "Carta Porte" without its window: what the window keeps and what its issuing road
// reads. The road reads
//   - Unit39::ConceptTable rows 1..Unit39::ConceptCount, columns colUnidad .. colFechaPedimentoDMA
//     (unit, quantity, description as typed with its mark suffixes, price, amount, marks, IEPS rate
//     and amount, customs number, date yyyy-mm-dd, office, date dd/mm/yyyy; colPorcentajeIEPS stays
//     empty in the waybill);
//   - the totals of the last recalculation (Unit39::Subtotal .. Unit39::Total);
//   - Unit39::TipoIva (the VAT rate text recorded with the waybill) and Unit39::IvaRateText;
//   - Unit39::rDetallesTransporte, the transport details of the addenda;
//   - the window's TDatosCartaPorte (WaybillData.h): IepsByRate, CustomsData, Receptor,
//     TaxRates, AdditionalInfo and the company's options read when the window was made.
// Its text routines are the invoice editor's under the waybill's names.

#include "ConceptTable.h"
#include "InvoiceTotals.h"

#include <string>

// The transport details the five dialogs of "Detalles del Transporte" fill; empty at start and
// emptied when the waybill window closes.
struct TDetallesTransporte {
    std::string chofer;
    std::string origen;
    std::string destino;
    std::string origenDestino; // origen ", " destino
    std::string matriculas;
    std::string mercancia;
    std::string peso;
    std::string mercanciaPeso; // mercancia ", " peso
    std::string fecha;         // d/m/yyyy

    void Clear() { *this = TDetallesTransporte(); }
};

namespace Unit39 {

extern TConceptTable ConceptTable;
// Rows in use, 0 to 1000.
extern int ConceptCount;

extern double Subtotal;
extern double Discount;
extern double Iva;
extern double Ieps;
extern double RetainedIva;
extern double Isn;
extern double Issh;
extern double Rsf;
extern double LocalTransferred;
extern double LocalRetained;
extern double LocalTransferredTotal; // LocalTransferred + Issh + Ieps
extern double LocalRetainedTotal;    // LocalRetained + Rsf + Isn
extern double Total;

// The VAT rate the concepts with normal VAT take ("16", "11"), from IVA.ini or the "IVA" menu.
extern std::string IvaRateText;
// The VAT rate text recorded with each issued waybill.
extern std::string TipoIva;
// The last file "Importar Factura" chose, kept for the rest of the run.
extern std::string ImportFilePath;
// Set while the text import adds one of its concepts: the add button then asks nothing.
extern bool BatchConceptAdd;

extern TDetallesTransporte rDetallesTransporte;

// The waybill has no unattended mode: nothing sets these, so its messages are always shown. They
// name the log LogException would write.
extern bool SilentMode;
extern std::string CurrentFileName;

// Empty for "N/A" and for an empty text.
std::string StripNA(const std::string& text);
// The XML entities of "&", the double quote, "'", ">" and "<".
std::string EscapeCfdiText(const std::string& text);
// Appends the text to the exception log of CurrentFileName.
void LogException(const std::string& text);

// The totals of a run of the totals class into the globals above.
void AssignTotals(const TResultadoTotales& r);
// Every total 0: a cleared waybill, or its last row deleted.
void ZeroTotals();
// Row `row` goes and the rows after it move up.
void RemoveConceptRow(int row);

} // namespace Unit39
