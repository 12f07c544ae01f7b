#pragma once
// The totals of a fiscal receipt without a window: one amount, its discount, the transferred IVA,
// the retained IVA (two thirds of the receipt's rate, or all of the IVA), the retained ISR and one
// local transferred and one local retained tax. The arithmetic is binary floating point rounded at
// fixed points: the discount, the local taxes and the two retentions to two decimals; the subtotal,
// the IVA and the total stay unrounded and are only shown rounded. The retained two thirds follow
// the IVA box, as typed or as the IVA kind set it: a receipt retains part of the IVA it charges,
// never of a rate it does not charge (a receipt at rate 0 retains nothing).

#include <cstdint>
#include <string>

enum class RetencionIva : uint8_t { Ninguna, DosTercios, Toda };

// The texts of the receipt's boxes as the window holds them, and the choices that take part.
struct TEntradaRecibo {
    std::string monto;           // "Monto:"
    std::string descuento;       // discount percentage
    std::string iva;             // IVA percentage; the two thirds retained are of this rate
    std::string isr;             // ISR percentage; empty counts 0
    std::string localTrasladado; // rate of the local transferred tax
    std::string localRetenido;   // rate of the local retained tax
    RetencionIva retencion = RetencionIva::Ninguna;
    bool seisDecimales = false;
};

// The nine totals of a receipt.
struct TTotalesRecibo {
    double amount = 0;
    double discount = 0;
    double subtotal = 0;
    double iva = 0;
    double localTransferred = 0;
    double ivaRetained = 0;
    double isrRetained = 0;
    double localRetained = 0;
    double total = 0;
};

// The eight amounts of the totals group as they are shown.
struct TEtiquetasRecibo {
    std::string descuento;
    std::string subtotal;
    std::string iva;
    std::string localTrasladado;
    std::string ivaRetenido;
    std::string isrRetenido;
    std::string localRetenido;
    std::string total;
};

namespace TotalesRecibo {

// The totals of the boxes' texts. A box that holds no number raises EConvertError.
TTotalesRecibo Calcula(const TEntradaRecibo& entrada);
// "$  " and the value; the discount, subtotal, IVA and total with six decimals when asked, the
// retentions and local taxes always with two.
TEtiquetasRecibo Etiquetas(const TTotalesRecibo& totales, bool seisDecimales);
// The labels of an emptied receipt: the bare zero without "$  ", the local taxes "0.00".
TEtiquetasRecibo EtiquetasEnCero(bool seisDecimales);
// The caption of the "2/3" choice: two thirds of the rate, held to four decimals, in its shortest
// form with "%" ("16" gives "10.6667%"). A rate that is no number raises EConvertError.
std::string LeyendaDosTercios(const std::string& tasaIva);
// The pattern of an amount box: "########0.00", or "########0.000000" with six decimals.
const char* PatronMonto(bool seisDecimales);

} // namespace TotalesRecibo
