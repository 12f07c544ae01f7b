#pragma once
// divisas.ini of the program folder: the sale and purchase rates of the US dollar and the euro
// against the peso, shared by every company. The document editors and the bridges read it when
// they generate a document; the exchange-rate window writes it.
//
//   [DivisasVenta]  USD, EUR     sale rates
//   [DivisasCompra] USD, EUR     purchase rates
//
// Each rate is a float written with "." as decimal separator; a missing key reads as 1.0.

#include "Currency.h"

#include <string>

struct ExchangeRates {
    static constexpr const char* kFileName = "divisas.ini";
    static constexpr const char* kVenta = "DivisasVenta";
    static constexpr const char* kCompra = "DivisasCompra";
    static constexpr const char* kUSD = "USD";
    static constexpr const char* kEUR = "EUR";

    double ventaUSD = 1.0;
    double ventaEUR = 1.0;
    double compraUSD = 1.0;
    double compraEUR = 1.0;

    // <program folder>/divisas.ini
    static std::string FilePath(const std::string& programFolder);
    static bool FileExists(const std::string& programFolder);
    // The four rates; every rate of a missing file or key is 1.0.
    static ExchangeRates Read(const std::string& programFolder);
};

// The rates as the window saves them: each one a fixed-point amount with four decimals.
struct ExchangeRateValues {
    Currency ventaUSD;
    Currency ventaEUR;
    Currency compraUSD;
    Currency compraEUR;

    // Converts the four box texts, all of them before anything is written: a text that does not
    // convert raises the conversion error and no rate is kept.
    static ExchangeRateValues FromTexts(const std::string& ventaUSD, const std::string& ventaEUR,
                                        const std::string& compraUSD, const std::string& compraEUR);
    // Writes the four keys in the order venta USD, venta EUR, compra USD, compra EUR; creates the
    // file when missing.
    void Write(const std::string& programFolder) const;
};

// A rate as the window shows it: "########0.000000".
std::string FormatRate(double rate);
// The text a rate box takes when it is left: its number in the shown format; an empty box or a
// lone "." becomes 0.000000; any other text that is no number raises the conversion error.
std::string NormalizeRateText(const std::string& text);
