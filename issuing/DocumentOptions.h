#pragma once
// The company's options that the issuing road reads again for every document: the advanced
// settings (donee, layout, national currency code), the document colour of Colors.ini and the
// exchange rates of divisas.ini.

#include "AdvancedSettings.h"

#include <string>

struct TDocumentOptions {
    bool hasAdvanced = false; // db/<key>CONFIGADVANCE.ini exists
    AdvancedSettings advanced;
    bool donataria = false; // a donee with a real authorisation date
    int red = 0;
    int green = 0;
    int blue = 0;
    // Kept with four decimals; a rate that is not above 0 is 1.
    double usdSale = 1;
    double eurSale = 1;
    double usdPurchase = 1;

    // The currency code of the national currency: [VIEWCONFIG] sufijo, empty without the advanced
    // settings file.
    std::string NationalCode() const { return hasAdvanced ? advanced.sufijo : std::string(); }
};

TDocumentOptions ReadDocumentOptions(const std::string& programFolder, const std::string& companyKey);
