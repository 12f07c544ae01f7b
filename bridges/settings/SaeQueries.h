#pragma once
// The queries of the SAE 3.0 bridge, generated for the company number of the SAE installation: its
// sale table FACTnn, its line and tax table FA0TYn (FAYTnn from 10 on) and its article table INVEnn.
// The two customer queries read the program's own client table.

#include <string>

struct SaeQueries {
    std::string Venta;
    std::string Imp;
    std::string Detalle;
    std::string Cliente;
    std::string DFiscal;
};

// `company` is 1 to 40.
SaeQueries GenerateSaeQueries(int company);
