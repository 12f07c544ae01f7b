#pragma once
// What the issuing road reads of the invoice editor, taken once when "Generar Factura" is pressed:
// the boxes, the concept rows, the totals and the options of the window. The road runs on this
// copy alone, so it also runs without a window (tests, benchmarks).

#include "ClienteDestino.h"
#include "DateTime.h"
#include "EditorRecords.h"
#include "SnapshotParts.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

struct TIssueSnapshot {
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
    bool creditNote = false;        // ComboBox7 "Nota de Credito"
    int paymentForm = 0;            // ComboBox6 item
    std::string paymentFormText;    // ComboBox6 text
    TInstallmentBoxes installments; // the dialog's boxes
    bool credit = false;            // CheckBox1
    TDateTime dueDate = 0;          // DateTimePicker1
    bool showPagare = false;        // CheckBox4
    std::string interest;           // Edit3
    std::string discountReason;     // Edit20
    int currency = 0;               // ComboBox1: 0 national, 1 USD, 2 EUR
    std::string currencyText;       // ComboBox1's text: its code, up to the first blank, is the ticket's
    std::string paymentMethodCodes; // ListBox5 as codes
    std::string accountNumber;      // Edit10
    std::string orderNumber;        // Edit4 (detallista)
    bool showCurrencies = false;    // chk1
    bool globalSale = false;        // RadioButton6
    bool sendByMail = false;        // CheckBox6

    // Taxes.
    bool ivaExempt = false; // ComboBox10 "Excento de IVA"
    std::string ivaRate;    // Edit16
    std::string initialIvaText;
    bool retainIva = false; // CheckBox2
    bool isn = false;       // CheckBox3
    std::string isnRate;    // Edit22
    int localTax = -1;      // ComboBox8: 0 ISSH, 1 RSF, -1 none
    std::string localTaxRate;
    std::string localTransferredName;                            // Edit5, "N/A" when none
    std::string localTransferredRate;                            // Edit6
    std::string localRetainedName;                               // Edit7
    std::string localRetainedRate;                               // Edit8
    std::vector<std::pair<std::string, std::string>> iepsByRate; // rate, amount as shown

    // Concepts and totals.
    std::vector<TIssueConcept> concepts;
    TIssueTotals totals;
    std::string subtotalCaption; // Label22
    std::string ivaCaption;      // Label23
    std::string iepsCaption;     // Label9

    // Addenda extras.
    bool servicesEnabled = false;
    double servicesAmount = 0; // JvValidateEdit1
    bool additionalFieldsShown = false;
    TAditionalInfo additionalInfo;
    bool descriptionActive = false;
    std::string descriptionText;
    std::array<std::string, 3> specialData;
    bool precision = false;
};
