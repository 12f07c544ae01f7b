/*
 * Keeps the fuel price file and does the IEPS calculator's sums. LeeOCrea reads the file's lines,
 * creating the file first when needed; FijaPrecios changes one fuel's three lines in memory and
 * Escribe writes the list back, so a price change is read, edited and written in that order.
 * ImportesPorLitro derives each fuel's per-litre amount from the same lines, by position alone.
 * The two calculation functions only parse their texts and multiply, keeping no state.
 */
#include "IepsCalculation.h"

#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "IniFiles.h"
#include "ProgramFolder.h"

#include <cerrno>
#include <filesystem>
#include <optional>

namespace CalculoIEPS {

const std::vector<std::string>& LineasIniciales() {
    static const std::vector<std::string> lineas = {
        "MAGNA=7.72",    "MAGNA=7.36",  "MAGNA=0.36",    "PREMIUM=9.57",  "PREMIUM=9.1308",
        "PREMIUM=0.493", "DIESEL=7.83", "DISSEL=7.5312", "DISSEL=0.2988",
    };
    return lineas;
}

std::string RutaArchivo() {
    return (std::filesystem::path(ProgramFolder()) / kArchivo).string();
}

std::vector<std::string> LeeOCrea(const std::string& ruta) {
    std::error_code ec;
    // Checked with an error code, so a failed check counts as missing and the initial lines are
    // written before the read.
    if (!std::filesystem::exists(ruta, ec))
        Escribe(ruta, LineasIniciales());
    const std::optional<std::string> texto = ReadFileContents(ruta, kShortSettingsLimit);
    // The read is bounded by kShortSettingsLimit; the exception carries the errno left by that
    // attempt.
    if (!texto)
        throw UnreadableSettingsFile(ruta, errno, kShortSettingsLimit);
    std::vector<std::string> lineas;
    size_t inicio = 0;
    // Lines are split on LF with a trailing CR dropped: "A=1\r\nB=2\n" gives {"A=1", "B=2"}; the
    // final LF adds no empty line, and an empty file gives no lines.
    while (inicio < texto->size()) {
        size_t fin = texto->find('\n', inicio);
        if (fin == std::string::npos)
            fin = texto->size();
        std::string linea = texto->substr(inicio, fin - inicio);
        if (!linea.empty() && linea.back() == '\r')
            linea.pop_back();
        lineas.push_back(std::move(linea));
        inicio = fin + 1;
    }
    return lineas;
}

void Escribe(const std::string& ruta, const std::vector<std::string>& lineas) {
    std::string texto;
    for (const std::string& linea : lineas)
        texto += linea + "\n";
    // The old prices stay whole until the new ones are on disk.
    if (!ReplaceFileContents(ruta, texto, std::nullopt, true))
        throw Exception("No se pudo escribir " + ruta);
}

std::string Valor(const std::string& linea) {
    const size_t igual = linea.find('=');
    // Split at the first "=": "A=1=2" gives "1=2".
    return igual == std::string::npos ? std::string() : linea.substr(igual + 1);
}

const std::vector<std::string>& Combustibles() {
    static const std::vector<std::string> combustibles = {"---", "32011 PEMEX MAGNA", "32012 PEMEX PREMIUM",
                                                          "34006 PEMEX DIESEL"};
    return combustibles;
}

void FijaPrecios(std::vector<std::string>& lineas, int combustible, const std::string& publico,
                 const std::string& pemex, const std::string& ieps) {
    static const char* const nombres[] = {"", "MAGNA=", "PREMIUM=", "DIESEL="};
    if (combustible < 1 || combustible > 3)
        return;
    const size_t primera = size_t(combustible - 1) * 3;
    if (lineas.size() < primera + 3)
        lineas.resize(primera + 3);
    lineas[primera] = nombres[combustible] + publico;
    lineas[primera + 1] = nombres[combustible] + pemex;
    lineas[primera + 2] = nombres[combustible] + ieps;
}

std::vector<IssueValidation::TFuelAmount> ImportesPorLitro(const std::vector<std::string>& lineas) {
    std::vector<IssueValidation::TFuelAmount> importes;
    for (size_t combustible = 1; combustible < Combustibles().size(); ++combustible) {
        const size_t pemex = (combustible - 1) * 3 + 1;
        double precio = 0, ieps = 0;
        if (lineas.size() > pemex + 1 && TryStrToFloat(Valor(lineas[pemex]), precio) &&
            TryStrToFloat(Valor(lineas[pemex + 1]), ieps))
            importes.push_back({"COMBUSTIBLE " + Combustibles()[combustible], precio + ieps});
    }
    return importes;
}

namespace {

double Numero(const std::string& texto) {
    // Thousands separators are removed first: "1,234.5" is read as 1234.5.
    return StrToFloat(StringReplaceAll(texto, ",", ""));
}

double NumeroOCero(const std::string& texto) {
    const std::string limpio = StringReplaceAll(texto, ",", "");
    return Trim(limpio).empty() ? 0 : StrToFloat(limpio);
}

} // namespace

TGasolina CalculaIEPS(const std::string& litros, const std::string& precioPemex,
                      const std::string& iepsPorLitro, double tasaIva) {
    const double l = Numero(litros);
    const double p = Numero(precioPemex);
    const double i = Numero(iepsPorLitro);
    TGasolina r;
    r.ieps = i * l;
    r.subtotal = l * p + r.ieps;
    // VAT is charged on the Pemex price only, with tasaIva as a fraction: 10 litres at 7.36 with
    // IEPS 0.36 and 0.16 give IEPS 3.6, subtotal 77.2, VAT 11.776 and total 88.976.
    r.iva = l * (p * tasaIva);
    r.total = r.iva + r.subtotal;
    return r;
}

TTabacoAlcohol CalculaIEPSTabacoAlcohol(const std::string& cantidad, const std::string& precio,
                                        std::string& tasa) {
    if (tasa.find('%') == std::string::npos)
        tasa += "%";
    const double q = NumeroOCero(cantidad);
    const double u = NumeroOCero(precio);
    // The rate is the text before its first "%": 2 units at 50 with "160%" give base 100, IEPS
    // 160, subtotal 260, VAT 41.6 and total 301.6.
    const double rate = NumeroOCero(tasa.substr(0, tasa.find('%')));
    TTabacoAlcohol r;
    const double base = q * u;
    r.ieps = base * rate / 100;
    r.subtotal = base + r.ieps;
    r.iva = r.subtotal * 0.16;
    r.total = r.subtotal + r.iva;
    return r;
}

} // namespace CalculoIEPS
