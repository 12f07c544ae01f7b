#pragma once
// The IEPS calculator's arithmetic and its fuel price file, without the window.
//
// IEPSG.ini of the program folder holds nine lines NAME=value whose order alone carries the
// meaning: for MAGNA, PREMIUM and DIESEL in turn the public price, the Pemex price and the IEPS
// per litre. The names are never read back.

#include "FigureCheck.h"

#include <string>
#include <vector>

namespace CalculoIEPS {

constexpr const char* kArchivo = "IEPSG.ini";

// The nine lines a missing file is made with (the names as they have always been written).
const std::vector<std::string>& LineasIniciales();
// <program folder>/IEPSG.ini
std::string RutaArchivo();
// The file's lines; a missing file is written with the initial lines first. A file that cannot be
// read whole (over the bound of short settings files, unreadable) throws EIniFileException.
std::vector<std::string> LeeOCrea(const std::string& ruta);
void Escribe(const std::string& ruta, const std::vector<std::string>& lineas);
// The text after the first "=" of a line.
std::string Valor(const std::string& linea);

// The fuels of the calculator after "---": index 1 MAGNA, 2 PREMIUM, 3 DIESEL.
const std::vector<std::string>& Combustibles();
// The three lines of fuel `combustible` (1 to 3) rewritten with the three prices; index 0 changes
// nothing.
void FijaPrecios(std::vector<std::string>& lineas, int combustible, const std::string& publico,
                 const std::string& pemex, const std::string& ieps);

// What a calculator's fuel concept amounts to per litre, by the price file's lines: the Pemex
// price plus the IEPS ("COMBUSTIBLE 32012 PEMEX PREMIUM", 9.1308 + 0.493). A fuel whose lines are
// missing or hold no number is left out.
std::vector<IssueValidation::TFuelAmount> ImportesPorLitro(const std::vector<std::string>& lineas);

struct TGasolina {
    double ieps = 0;     // IEPS per litre times the litres
    double subtotal = 0; // litres times the Pemex price, plus the IEPS
    double iva = 0;      // litres times the Pemex price times the VAT rate
    double total = 0;
};
// Every text is read as a number after its "," are removed; a text that is no number raises the
// conversion error.
TGasolina CalculaIEPS(const std::string& litros, const std::string& precioPemex,
                      const std::string& iepsPorLitro, double tasaIva);

struct TTabacoAlcohol {
    double subtotal = 0;
    double ieps = 0;
    double iva = 0; // at 16 %, whatever the editor's rate
    double total = 0;
};
// Quantity and price (empty counts 0, "," removed) and the rate box's text "160%"; a rate typed
// without "%" gets it appended in `tasa`.
TTabacoAlcohol CalculaIEPSTabacoAlcohol(const std::string& cantidad, const std::string& precio,
                                        std::string& tasa);

} // namespace CalculoIEPS
