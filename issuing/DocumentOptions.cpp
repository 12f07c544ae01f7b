/*
 * Reads, for one document, the company's advanced settings, its document colour from
 * db/<key>Colors.ini and the exchange rates, each only when its file exists. Whatever is missing
 * keeps the default in TDocumentOptions.
 */
#include "DocumentOptions.h"

#include "ExchangeRates.h"
#include "IniFiles.h"

#include <cmath>
#include <filesystem>

namespace {

// Rounds to four decimals, so 19.87654 becomes 19.8765; a result of 0 or below (0.00004, or -3)
// becomes 1, which keeps 1.0 / usdPurchase in the addenda slots finite.
double FourDecimals(double rate) {
    const double kept = std::round(rate * 10000) / 10000;
    return kept > 0 ? kept : 1;
}

} // namespace

TDocumentOptions ReadDocumentOptions(const std::string& programFolder, const std::string& companyKey) {
    TDocumentOptions o;
    o.hasAdvanced = AdvancedSettings::FileExists(programFolder, companyKey);
    if (o.hasAdvanced) {
        o.advanced =
            AdvancedSettings::Read(programFolder, companyKey, AdvancedSettings::NoAuthorizationDate());
        o.donataria = o.advanced.IsDonee();
    }
    const std::string colors =
        (std::filesystem::path(programFolder) / "db" / (companyKey + "Colors.ini")).string();
    if (std::filesystem::exists(colors)) {
        const TIniFile ini(colors);
        // A missing key reads as 0.
        o.red = ini.ReadInteger("Colors", "red", 0);
        o.green = ini.ReadInteger("Colors", "green", 0);
        o.blue = ini.ReadInteger("Colors", "blue", 0);
    }
    if (ExchangeRates::FileExists(programFolder)) {
        const ExchangeRates rates = ExchangeRates::Read(programFolder);
        o.usdSale = FourDecimals(rates.ventaUSD);
        o.eurSale = FourDecimals(rates.ventaEUR);
        o.usdPurchase = FourDecimals(rates.compraUSD);
    }
    return o;
}
