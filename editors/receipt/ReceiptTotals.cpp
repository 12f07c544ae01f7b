/*
 * Turns the texts of the receipt's boxes into its nine totals and its eight label captions.
 * Calcula parses every text first, then derives the discount, subtotal, IVA, local taxes and
 * retentions in a fixed order, each tax from the subtotal. Etiquetas formats computed totals,
 * EtiquetasEnCero formats the zeros of an emptied receipt, and both take their patterns from
 * PatronMonto.
 */
#include "ReceiptTotals.h"

#include "Currency.h"
#include "Format.h"
#include "Rounding.h"

namespace {

double R2(double x) {
    // The false argument keeps two decimals whatever the six-decimal setting is.
    return RoundTo2or6(false, x);
}

// The two thirds of an IVA rate, in percent, to four decimals.
double DosTercios(const std::string& tasaIva) {
    // A rate of "16" gives 10.6666…, held by RoundTo4 as 10.6667.
    return RoundTo4(StrToFloat(tasaIva) * 2 / 3);
}

std::string ConSigno(const char* patron, double valor) {
    return "$  " + FormatFloat(patron, valor);
}

} // namespace

namespace TotalesRecibo {

const char* PatronMonto(bool seisDecimales) {
    return seisDecimales ? "########0.000000" : "########0.00";
}

TTotalesRecibo Calcula(const TEntradaRecibo& e) {
    // Every text is read before anything is computed, so a box that is no number leaves nothing
    // half done.
    const double monto = StrToFloat(e.monto);
    const double d = StrToFloat(e.descuento) / 100;
    const double v = StrToFloat(e.iva) / 100;
    const double i = StrToFloat(e.isr.empty() ? "0.0" : e.isr) / 100;
    const double lt = StrToCurr(e.localTrasladado).ToDouble() / 100;
    const double lr = StrToCurr(e.localRetenido).ToDouble() / 100;
    // Computed only for the two-thirds choice; any other choice leaves it 0.
    const double dosTercios = e.retencion == RetencionIva::DosTercios ? DosTercios(e.iva) : 0;

    TTotalesRecibo t;
    t.amount = monto;
    // Worked example: amount 1000 with 10% discount gives discount 100 and subtotal 900; IVA 16
    // gives 144; two thirds give R2(900 × 10.6667 / 100) = 96.00; with no ISR or local taxes the
    // total is 948.
    t.discount = R2(monto * d);
    t.subtotal = monto - t.discount;
    t.iva = t.subtotal * v;
    t.localTransferred = R2(t.subtotal * lt);
    // Retaining all of the IVA copies it unrounded; no retention leaves the default 0.
    if (e.retencion == RetencionIva::Toda)
        t.ivaRetained = t.iva;
    else if (e.retencion == RetencionIva::DosTercios)
        t.ivaRetained = R2(t.subtotal * dosTercios / 100);
    t.isrRetained = R2(t.subtotal * i);
    t.localRetained = R2(t.subtotal * lr);
    t.total = t.subtotal + t.iva + t.localTransferred - t.ivaRetained - t.isrRetained - t.localRetained;
    return t;
}

TEtiquetasRecibo Etiquetas(const TTotalesRecibo& t, bool seisDecimales) {
    const char* ancho = PatronMonto(seisDecimales);
    const char* dos = PatronMonto(false);
    return {ConSigno(ancho, t.discount),       ConSigno(ancho, t.subtotal),  ConSigno(ancho, t.iva),
            ConSigno(dos, t.localTransferred), ConSigno(dos, t.ivaRetained), ConSigno(dos, t.isrRetained),
            ConSigno(dos, t.localRetained),    ConSigno(ancho, t.total)};
}

TEtiquetasRecibo EtiquetasEnCero(bool seisDecimales) {
    const std::string cero = FormatFloat(PatronMonto(seisDecimales), 0);
    // The local taxes stay "0.00" even with six decimals, and no caption gets the "$  " prefix.
    return {cero, cero, cero, "0.00", cero, cero, "0.00", cero};
}

std::string LeyendaDosTercios(const std::string& tasaIva) {
    return FloatToStr(DosTercios(tasaIva)) + "%";
}

} // namespace TotalesRecibo
