#pragma once
// The cfdi:Impuestos element of every document kind that writes it through the fragment library
// (the ODBC sales, the invoice, waybill and receipt editors, and the TXT files through the invoice
// editor). The standard takes Retenciones and Traslados each with one row at least and leaves
// either out when it has none: a list without rows is not written, while the totals stay as the
// figures give them (an exempt sale keeps totalImpuestosTrasladados="0.00" with no Traslados).
//
// Values are handed over as the fragment library takes them (it escapes them itself).

#include <string>
#include <vector>

struct TTaxRow {
    std::string impuesto;
    std::string tasa; // transfers only
    std::string importe;
};

struct TImpuestosRows {
    std::string transferredTotal; // totalImpuestosTrasladados; empty leaves it out
    std::string retainedTotal;    // totalImpuestosRetenidos; empty leaves it out
    std::vector<TTaxRow> retained;
    std::vector<TTaxRow> transferred;
};

std::string ImpuestosElement(const TImpuestosRows& taxes);
