#pragma once
// The file the TXT bridge's tests and the issuing torture drop: one cash invoice of the main
// office's series A to the road tests' receiver, in the invoice import format, sale id first, in
// Windows-1252 as an outside system writes it (or in UTF-8, as one on Linux does).

#include "CodePage.h"
#include "RoadSupport.h"

#include <string>

namespace txttest {

inline constexpr const char* kDescripcion = "TORNILLO ACERO ÑANDÚ";

inline std::string Venta(const std::string& idVenta, const std::string& descripcion = kDescripcion,
                         bool utf8 = false) {
    const std::string texto =
        idVenta + ";Cliente de Prueba;" + roadtest::kReceptorRfc +
        ";Juarez;10;S/N;Centro;72000;Puebla;Puebla;Puebla;Mexico;;ventas@prueba.mx\r\n"
        "MXN Moneda Nacional (Peso Mexicano);;IVA Normal;PAGO EN UNA SOLA EXHIBICION;Venta "
        "Normal;Efectivo;"
        "N/A;Factura Normal;0;0;OC-7;0;A;MATRIZ;0;16;0;0;0;0;0\r\n"
        ";;;;;;;;;;;\r\n"
        "PZA;" +
        descripcion + ";2;50;0;0;0;0;0;0;;;\r\n";
    return utf8 ? texto : Utf8ToAnsiCp1252(texto, '?');
}

} // namespace txttest
