#pragma once
// What the waybill window keeps besides its boxes, without a window: the receptor's address, the
// IEPS amounts per rate of the last recalculation, the pending customs data, the two percentages,
// the six optional fields and the company's options read when the window was made. TForm39
// derives from it, so the issuing road and the tests read the same object.
//
// Also the window-free steps of the concept entry: adding the entry row to the concept table with
// its questions, the totals over the table, and the transport details' dialog modes.

#include "AdvancedSettings.h"
#include "ClienteDestino.h"
#include "DateTime.h"
#include "EditorRecords.h"
#include "InvoiceTotals.h"
#include "PrinterSettings.h"
#include "StringList.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class TSession;

struct TDatosCartaPorte {
    TReceptorCliente Receptor;
    // Rate text = summed IEPS amount, "###,###,##0.00" (six decimals with SixDecimals).
    TStringList IepsByRate;
    // The customs data the next added concept takes, or none.
    std::unique_ptr<TInfoAduanas> CustomsData;
    // Value: the retained-VAT percentage (100 retains the whole VAT); Value2: the IEPS percentage.
    TReal TaxRates;
    TAditionalInfo AdditionalInfo;
    // Made anew, empty, by the concepts fragment; nothing of the waybill fills them.
    std::array<TStringList, 3> CustomsLists;
    std::array<std::string, 4> SpecialData;
    bool LoadingDraft = false;

    // From CONFIGADVANCE.ini and printers.ini.
    bool AdditionalFieldsEnabled = false;
    bool ServicesEnabled = false;
    bool TicketAlways = false;
    int MiniprinterDriver = 1;
    std::string MiniprinterPort = "LPT1";
    bool Donataria = false;
    std::string DonationNumber;
    TDateTime DonationDate = 0;
    bool ViewUses = false;
    std::string TemplateFile;
    std::string FormatFile;
    bool SixDecimals = false;
    std::string CurrencySuffix = "MXN";

    // Takes the company's advanced options (the window then clears Donataria again, as the
    // generate step sets it from the settings itself).
    void TakeSettings(const AdvancedSettings& settings);
    void TakePrinter(const PrinterSettings& printer);
    // noi and loc "N/A", the other address parts empty; the mail stays.
    void ResetReceptor();
};

// The concept entry row and the concept flags of the pop-up menu as the user left them.
struct TEntradaConcepto {
    std::string unidad;      // ComboBox3
    std::string descripcion; // Edit13, as typed
    std::string cantidad;    // Edit12
    std::string precio;      // Edit14
    std::string importe;     // Edit15, rewritten by the add
    bool issh = false;
    bool isf = false;
    bool ieps = false;
    bool exento = false; // "Concepto Excento de IVA"
    bool tasa0 = false;  // "Concepto IVA 0%"
    bool aduana = false; // "Información Aduanera"
};

// What the add asks of the user: a Yes/No question (caption suffix, text), the "% IEPS" dialog on
// the percentages and the customs dialog on a new record.
struct TDialogosConcepto {
    std::function<bool(const std::string& sufijo, const std::string& texto)> pregunta;
    std::function<void(TReal& tasas)> porcentajeIeps;
    std::function<void(TInfoAduanas& aduana)> aduana;
    std::function<void(const std::string& sufijo, const std::string& texto)> aviso;
};

namespace Unit39 {

// Adds the entry row to Unit39::ConceptTable, none without a description (blanks alone are none,
// and no word is said, as on the invoice): the questions of its flags (none while
// BatchConceptAdd is set, no dialog while the data's LoadingDraft is set), the amount rule, the
// 1000-row limit, the concept catalogue (skipped without a session), the customs data and the
// marks. The flags answered No come back cleared and the amount box rewritten. True when a row
// was added; the caller then recalculates.
bool AddConcept(TDatosCartaPorte& datos, TEntradaConcepto& entrada, TSession* catalogo,
                const TDialogosConcepto& dialogos);

// The totals over rows 1..n of Unit39::ConceptTable with the boxes of the totals panel in
// `cajas` (iva, descuento, retieneIva, isn, tasaIsn, tasaIsshRsf, tasaLocalTrasladado,
// tasaLocalRetenido, montoServicios); the rest comes from the data and Unit39::IvaRateText.
// Writes the totals, IepsByRate and the retained-VAT percentage.
TResultadoTotales Totals(TDatosCartaPorte& datos, TOpcionesTotales cajas, int n);

// The payment form as it is left: 7 characters or fewer, or a "PAGO x DE y" whose x or y begins
// with a letter (`aviso` set), is the single payment; a "PAGO x DE y" is written with single
// blanks; any other text stays.
std::string PaymentFormText(const std::string& texto, bool& aviso);

} // namespace Unit39
