#pragma once
// What the waybill's issuing road reads of the "Carta Porte" window, taken once when "Generar
// Carta Porte" is pressed: the boxes the window fills, and the state it keeps without a window
// (concept table, totals, VAT text, transport details, the data of TDatosCartaPorte). The road
// runs on this copy alone, so it also runs without a window (tests, benchmarks).

#include "ClienteDestino.h"
#include "ConceptTable.h"
#include "DateTime.h"
#include "EditorRecords.h"
#include "SnapshotParts.h"
#include "StringList.h"
#include "Unit39State.h"

#include <array>
#include <string>

struct TDatosCartaPorte;

struct TWaybillSnapshot {
    // Receptor.
    std::string receptorRfc;  // Edit2
    std::string receptorName; // Edit1
    TReceptorCliente receptor;

    // Series and branch.
    bool serieChosen = false;
    std::string serieItem; // the chosen item of ComboBox9: serie "->" next folio
    bool branchListEmpty = true;
    std::string branchText; // ComboBox4

    // Header options.
    bool creditNote = false;        // ComboBox7 item 1 "Nota de Credito" (import and drafts only)
    int paymentForm = 0;            // ComboBox6 item
    std::string paymentFormText;    // ComboBox6 text
    TInstallmentBoxes installments; // the installments dialog's boxes
    bool credit = false;            // CheckBox1 "Factura a Credito"
    TDateTime dueDate = 0;          // DateTimePicker1
    bool showPagare = false;        // "Mostrar pagaré"
    std::string interest;           // Edit3
    std::string discountReason;     // Edit20
    int currency = 0;               // ComboBox1: 0 national, 1 USD, 2 EUR
    std::string currencyItemText;   // ComboBox1's chosen item, the PDF library's option
    std::string paymentMethod;      // ComboBox5 text
    std::string accountNumber;      // Edit9
    std::string orderNumber;        // Edit4
    bool showCurrencies = false;    // chk1

    // Taxes.
    bool ivaExempt = false;           // ComboBox10 item 1 "Excento de IVA"
    std::string ivaRate;              // Edit16
    bool retainIva = false;           // CheckBox2 "Ret. IVA %"
    bool isn = false;                 // CheckBox3
    std::string isnRate;              // Edit22
    int localTax = -1;                // ComboBox8: 0 ISSH, 1 RSF, -1 none
    std::string localTaxRate;         // Edit23
    std::string localTransferredName; // Edit5, "N/A" when none
    std::string localTransferredRate; // Edit6
    std::string localRetainedName;    // Edit7
    std::string localRetainedRate;    // Edit8
    double servicesAmount = 0;        // JvValidateEdit1

    // The state without a window (Unit39 and TDatosCartaPorte).
    TConceptTable concepts;
    int conceptCount = 0;
    TIssueTotals totals;
    std::string tipoIva; // Unit39::TipoIva
    TDetallesTransporte transport;
    TStringList iepsByRate;
    TAditionalInfo additionalInfo;
    bool additionalFieldsEnabled = false;
    bool servicesEnabled = false;
    std::array<std::string, 4> specialData;
    bool precision = false;
    std::string currencySuffix = "MXN"; // [VIEWCONFIG] sufijo
    // printers.ini as read when the window was made.
    bool ticketAlways = false;
    int miniprinterDriver = 1;
    std::string miniprinterPort = "LPT1";
};

// Fills the state part of `boxes` from the waybill's state: Unit39's concept table, totals, VAT
// text and transport details, and the window's data. The caller recalculates the totals first.
TWaybillSnapshot TakeWaybillSnapshot(const TDatosCartaPorte& datos, TWaybillSnapshot boxes);
