/*
 * Reads and writes the four currency rates of divisas.ini and formats rate texts for the window.
 * ExchangeRates reads doubles with 1.0 fallbacks. ExchangeRateValues holds the window's texts
 * converted to Currency and writes them back as floats. The two free functions turn a rate or a
 * typed text into the shown form.
 */
#include "ExchangeRates.h"

#include "Format.h"
#include "IniFiles.h"
#include "RegularFile.h"

#include <filesystem>

std::string ExchangeRates::FilePath(const std::string& programFolder) {
    return (std::filesystem::path(programFolder) / kFileName).string();
}

bool ExchangeRates::FileExists(const std::string& programFolder) {
    return IsRegularFile(FilePath(programFolder));
}

ExchangeRates ExchangeRates::Read(const std::string& programFolder) {
    // No existence check: a missing file yields 1.0 for every rate through the read defaults.
    const TIniFile ini(FilePath(programFolder));
    ExchangeRates rates;
    rates.ventaUSD = ini.ReadFloat(kVenta, kUSD, 1.0);
    rates.ventaEUR = ini.ReadFloat(kVenta, kEUR, 1.0);
    rates.compraUSD = ini.ReadFloat(kCompra, kUSD, 1.0);
    rates.compraEUR = ini.ReadFloat(kCompra, kEUR, 1.0);
    return rates;
}

ExchangeRateValues ExchangeRateValues::FromTexts(const std::string& ventaUSD, const std::string& ventaEUR,
                                                 const std::string& compraUSD, const std::string& compraEUR) {
    ExchangeRateValues v;
    v.ventaUSD = StrToCurr(ventaUSD);
    v.ventaEUR = StrToCurr(ventaEUR);
    v.compraUSD = StrToCurr(compraUSD);
    v.compraEUR = StrToCurr(compraEUR);
    return v;
}

void ExchangeRateValues::Write(const std::string& programFolder) const {
    TIniFile ini(ExchangeRates::FilePath(programFolder));
    // Each Currency is turned back into a double because the file stores plain floats.
    ini.WriteFloat(ExchangeRates::kVenta, ExchangeRates::kUSD, ventaUSD.ToDouble());
    ini.WriteFloat(ExchangeRates::kVenta, ExchangeRates::kEUR, ventaEUR.ToDouble());
    ini.WriteFloat(ExchangeRates::kCompra, ExchangeRates::kUSD, compraUSD.ToDouble());
    ini.WriteFloat(ExchangeRates::kCompra, ExchangeRates::kEUR, compraEUR.ToDouble());
}

std::string FormatRate(double rate) {
    // At least one integer digit and always six decimals: 17.5 gives 17.500000, 0 gives 0.000000.
    return FormatFloat("########0.000000", rate);
}

std::string NormalizeRateText(const std::string& text) {
    if (text.empty() || text == ".")
        return FormatRate(0);
    std::string t = text;
    // "12." is a whole number still being typed.
    if (t.back() == '.')
        t += '0';
    // For 12. this converts 12.0 and returns 12.000000.
    return FormatRate(StrToFloat(t));
}
