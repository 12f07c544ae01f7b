#pragma once
// What the receipt's issuing road reads of the receipt window, taken once when "Generar Recibo" is
// pressed (after its totals were recalculated): the boxes, the choices, the totals and the labels
// as shown, and the window's data. The road runs on this copy alone, so it also runs without a
// window (tests, benchmarks).

#include "ClienteDestino.h"
#include "DateTime.h"
#include "EditorRecords.h"
#include "ReceiptTotals.h"
#include "SnapshotParts.h"

#include <string>

// The receipt kinds of ComboBox7 and the IVA kinds of ComboBox10, by index.
enum class ReceiptKind { Fee = 0, Lease = 1 };
enum class ReceiptIvaKind { Zero = 0, Exempt = 1, Normal = 2 };

struct TReceiptSnapshot {
    // Series and branch.
    bool serieChosen = false;
    std::string serieItem; // "A->12"
    bool branchListEmpty = true;
    std::string branchText;

    // Receptor.
    std::string receptorRfc;  // Edit2
    std::string receptorName; // Edit1
    TReceptorCliente receptor;

    // Concept.
    std::string unit;          // ComboBox8
    std::string conceptText;   // Memo1
    std::string amountText;    // Edit13
    std::string cuentaPredial; // Edit3
    ReceiptKind kind = ReceiptKind::Fee;

    // Taxes and discount.
    ReceiptIvaKind ivaKind = ReceiptIvaKind::Normal;
    std::string ivaRate;                      // Edit16
    bool retainIva = false;                   // CheckBox4
    bool twoThirds = false;                   // RadioButton1
    bool allIva = false;                      // RadioButton2
    std::string isrRate;                      // Edit14
    std::string localTransferredName = "N/A"; // Edit15
    std::string localTransferredRate = "0";   // Edit22
    std::string localRetainedName = "N/A";    // Edit24
    std::string localRetainedRate = "0";      // Edit23
    std::string discountReason = "N/A";       // Edit20

    // Payment.
    std::string paymentFormText = "PAGO EN UNA SOLA EXHIBICION"; // ComboBox6
    std::string paymentMethod;                                   // ComboBox5
    std::string accountNumber;                                   // Edit5
    bool credit = false;                                         // CheckBox1
    TDateTime dueDate = 0;                                       // DateTimePicker1
    std::string interest = "0.0";                                // Edit4
    bool showPagare = false;                                     // CheckBox2
    int currency = 0;                                            // ComboBox1: pesos, USD, EUR
    TInstallmentBoxes installments;

    // The totals of the last recalculation and the labels that show them.
    TTotalesRecibo totals;
    std::string subtotalCaption;         // Label17
    std::string ivaCaption;              // Label23
    std::string localTransferredCaption; // Label37
    std::string retainedIvaCaption;      // Label16
    std::string retainedIsrCaption;      // Label22
    std::string localRetainedCaption;    // Label38

    // The window's data (TDatosRecibo).
    bool showCurrency = false;
    bool sixDecimals = false;
    std::string currencySuffix = "MXN";
    bool showAdditionalFields = false;
    TAditionalInfo additionalInfo;

    bool Exempt() const { return ivaKind == ReceiptIvaKind::Exempt; }
};
