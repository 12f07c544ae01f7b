#pragma once
// What the receipt window keeps besides its boxes, without a window: the receptor's address, the
// currency flag, the company's advanced options read when the window was created, and the six
// optional fields. The issuing road reads them from the window.

#include "AdvancedSettings.h"
#include "ClienteDestino.h"
#include "DateTime.h"
#include "EditorRecords.h"

#include <string>

struct TDatosRecibo {
    TReceptorCliente Receptor;
    // The receipt shows its currency (USD or EUR chosen).
    bool ShowCurrency = false;

    // From CONFIGADVANCE.ini.
    bool IsDonee = false;
    std::string DonationAuthNumber;
    TDateTime DonationAuthDate = 0;
    bool UseOwnLayout = false;
    std::string LayoutTemplate;
    std::string LayoutInvoiceFormat;
    bool SixDecimals = false;
    std::string CurrencySuffix;
    bool ShowAdditionalFields = false;

    TAditionalInfo AdditionalInfo;

    // Takes the company's advanced options: a donee needs a real authorisation date, and each
    // optional field with a label is enabled.
    void TakeSettings(const AdvancedSettings& settings);
    // noi and loc "N/A", the other address parts empty; the mail stays.
    void ResetReceptor();
};
