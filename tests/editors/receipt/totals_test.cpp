// The receipt's totals without a window: the rounding points of each amount, the labels with and
// without six decimals, the "2/3" caption and a box that holds no number.

#include "Exceptions.h"
#include "ReceiptTotals.h"
#include "Unit13State.h"

#include <gtest/gtest.h>

namespace {

// Builds an input from text, as it would be typed in the window, so the text-to-number conversion
// is tested too. IVA is always 16 here, and ISR defaults to 10 unless a value is passed.
TEntradaRecibo Entrada(const char* monto, const char* desc, RetencionIva ret, const char* isr = "10",
                       const char* lt = "0", const char* lr = "0", bool seis = false) {
    TEntradaRecibo e;
    e.monto = monto;
    e.descuento = desc;
    e.iva = "16";
    e.isr = isr;
    e.localTrasladado = lt;
    e.localRetenido = lr;
    e.retencion = ret;
    e.seisDecimales = seis;
    return e;
}

// Returns a copy of the input with another IVA rate, so each table entry stays a single
// expression.
TEntradaRecibo ConIva(TEntradaRecibo e, const char* iva) {
    e.iva = iva;
    return e;
}

} // namespace

TEST(TotalesRecibo, RoundingPointsOfEachAmount) {
    // The expected totals are amount, discount, subtotal, IVA, local transferred, IVA retained,
    // ISR retained, local retained and total, in the order the loop compares them. The labels
    // follow the same order without the amount. For example, local taxes on 900 give 900 × 3 % =
    // 27 and 900 × 2 % = 18, so 900 + 144 + 27 − 18 = 1053. With no radio chosen, 900 + 144 − 90 =
    // 954.
    const struct {
        const char* nombre;
        TEntradaRecibo entrada;
        TTotalesRecibo esperado;
        TEtiquetasRecibo etiquetas;
    } casos[] = {
        // 900 x 10.6667 / 100 = 96.0003: the two thirds are held to four decimals.
        {"two thirds",
         Entrada("1000", "10", RetencionIva::DosTercios),
         {1000, 100, 900, 144, 0, 96, 90, 0, 858},
         {"$  100.00", "$  900.00", "$  144.00", "$  0.00", "$  96.00", "$  90.00", "$  0.00", "$  858.00"}},
        // The two thirds are of the rate the receipt charges, not of the company's: at rate 0
        // ("IVA Tasa 0%") nothing is retained, at 8 % two thirds of 8 (5.3333 %).
        {"two thirds at rate 0",
         ConIva(Entrada("2500", "0", RetencionIva::DosTercios), "0"),
         {2500, 0, 2500, 0, 0, 0, 250, 0, 2250},
         {"$  0.00", "$  2500.00", "$  0.00", "$  0.00", "$  0.00", "$  250.00", "$  0.00", "$  2250.00"}},
        {"two thirds at rate 8",
         ConIva(Entrada("2500", "0", RetencionIva::DosTercios), "8"),
         {2500, 0, 2500, 200, 0, 133.33, 250, 0, 2316.67},
         {"$  0.00", "$  2500.00", "$  200.00", "$  0.00", "$  133.33", "$  250.00", "$  0.00",
          "$  2316.67"}},
        {"all of the IVA at rate 8",
         ConIva(Entrada("2500", "0", RetencionIva::Toda), "8"),
         {2500, 0, 2500, 200, 0, 200, 250, 0, 2250},
         {"$  0.00", "$  2500.00", "$  200.00", "$  0.00", "$  200.00", "$  250.00", "$  0.00",
          "$  2250.00"}},
        {"all of the IVA",
         Entrada("1000", "10", RetencionIva::Toda),
         {1000, 100, 900, 144, 0, 144, 90, 0, 810},
         {"$  100.00", "$  900.00", "$  144.00", "$  0.00", "$  144.00", "$  90.00", "$  0.00", "$  810.00"}},
        // The IVA stays unrounded (0.008) and is only shown rounded; so is the total 0.058.
        {"five cents",
         Entrada("0.05", "0", RetencionIva::Ninguna, "0"),
         {0.05, 0, 0.05, 0.008, 0, 0, 0, 0, 0.058},
         {"$  0.00", "$  0.05", "$  0.01", "$  0.00", "$  0.00", "$  0.00", "$  0.00", "$  0.06"}},
        {"local taxes on 900",
         Entrada("1000", "10", RetencionIva::Ninguna, "0", "3", "2"),
         {1000, 100, 900, 144, 27, 0, 0, 18, 1053},
         {"$  100.00", "$  900.00", "$  144.00", "$  27.00", "$  0.00", "$  0.00", "$  18.00", "$  1053.00"}},
        {"no radio chosen",
         Entrada("1000", "10", RetencionIva::Ninguna),
         {1000, 100, 900, 144, 0, 0, 90, 0, 954},
         {"$  100.00", "$  900.00", "$  144.00", "$  0.00", "$  0.00", "$  90.00", "$  0.00", "$  954.00"}},
        {"six decimals",
         Entrada("1000", "10", RetencionIva::DosTercios, "10", "0", "0", true),
         {1000, 100, 900, 144, 0, 96, 90, 0, 858},
         {"$  100.000000", "$  900.000000", "$  144.000000", "$  0.00", "$  96.00", "$  90.00", "$  0.00",
          "$  858.000000"}},
        {"empty ISR counts 0",
         Entrada("100", "0", RetencionIva::Ninguna, ""),
         {100, 0, 100, 16, 0, 0, 0, 0, 116},
         {"$  0.00", "$  100.00", "$  16.00", "$  0.00", "$  0.00", "$  0.00", "$  0.00", "$  116.00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Calcula and Etiquetas are checked separately, so each label is compared against the
        // unrounded amount it comes from. With six decimals, only the discount, subtotal, IVA and
        // total labels take six places.
        const TTotalesRecibo t = TotalesRecibo::Calcula(c.entrada);
        const TTotalesRecibo& e = c.esperado;
        EXPECT_DOUBLE_EQ(t.amount, e.amount);
        EXPECT_DOUBLE_EQ(t.discount, e.discount);
        EXPECT_DOUBLE_EQ(t.subtotal, e.subtotal);
        // The IVA, the IVA retained and the total are products of rates such as 0.16, which a
        // double holds inexactly, so they are compared within 1e-9. For example, 0.05 × 0.16 =
        // 0.008.
        EXPECT_NEAR(t.iva, e.iva, 1e-9);
        EXPECT_DOUBLE_EQ(t.localTransferred, e.localTransferred);
        EXPECT_NEAR(t.ivaRetained, e.ivaRetained, 1e-9);
        EXPECT_DOUBLE_EQ(t.isrRetained, e.isrRetained);
        EXPECT_DOUBLE_EQ(t.localRetained, e.localRetained);
        EXPECT_NEAR(t.total, e.total, 1e-9);
        const TEtiquetasRecibo l = TotalesRecibo::Etiquetas(t, c.entrada.seisDecimales);
        const TEtiquetasRecibo& x = c.etiquetas;
        EXPECT_EQ(l.descuento, x.descuento);
        EXPECT_EQ(l.subtotal, x.subtotal);
        EXPECT_EQ(l.iva, x.iva);
        EXPECT_EQ(l.localTrasladado, x.localTrasladado);
        EXPECT_EQ(l.ivaRetenido, x.ivaRetenido);
        EXPECT_EQ(l.isrRetenido, x.isrRetenido);
        EXPECT_EQ(l.localRetenido, x.localRetenido);
        EXPECT_EQ(l.total, x.total);
    }
}

TEST(TotalesRecibo, ResetLabelsCarryNoSignAndTheCaptionOfTwoThirds) {
    // Reset labels have no "$  " prefix. With six decimals, the total and ISR retained take six
    // places, but the local retained label keeps two.
    const TEtiquetasRecibo dos = TotalesRecibo::EtiquetasEnCero(false);
    EXPECT_EQ(dos.subtotal, "0.00");
    EXPECT_EQ(dos.ivaRetenido, "0.00");
    EXPECT_EQ(dos.localTrasladado, "0.00");
    const TEtiquetasRecibo seis = TotalesRecibo::EtiquetasEnCero(true);
    EXPECT_EQ(seis.total, "0.000000");
    EXPECT_EQ(seis.isrRetenido, "0.000000");
    EXPECT_EQ(seis.localRetenido, "0.00");
    // Two thirds of 16 (or of 16.00) is 10.6667 with four decimals. Two thirds of 15 is exactly 10
    // and is written without decimals.
    EXPECT_EQ(TotalesRecibo::LeyendaDosTercios("16"), "10.6667%");
    EXPECT_EQ(TotalesRecibo::LeyendaDosTercios("16.00"), "10.6667%");
    EXPECT_EQ(TotalesRecibo::LeyendaDosTercios("15"), "10%");
}

TEST(TotalesRecibo, ABoxThatIsNoNumberRaises) {
    // A thousands comma, letters or an empty box raise EConvertError, both in the amount and in
    // the local transferred rate. An empty ISR, by contrast, counts as 0 in the table above.
    for (const char* malo : {"1,000", "abc", ""}) {
        SCOPED_TRACE(malo);
        EXPECT_THROW(TotalesRecibo::Calcula(Entrada(malo, "0", RetencionIva::Ninguna)), EConvertError);
        TEntradaRecibo e = Entrada("100", "0", RetencionIva::Ninguna);
        e.localTrasladado = malo;
        EXPECT_THROW(TotalesRecibo::Calcula(e), EConvertError);
    }
}

TEST(Unit13Text, StripNaAndEscapingAreTheInvoiceEditors) {
    // StripNA empties only the exact uppercase "N/A". EscapeCfdiText escapes &, <, >, " and ',
    // including the & of an existing &amp;, and leaves Ñ unchanged.
    EXPECT_EQ(Unit13::StripNA("N/A"), "");
    EXPECT_EQ(Unit13::StripNA("n/a"), "n/a");
    EXPECT_EQ(Unit13::StripNA(""), "");
    EXPECT_EQ(Unit13::EscapeCfdiText("A&B<C> \"O'HARA\" Ñ"), "A&amp;B&lt;C&gt; &quot;O&apos;HARA&quot; Ñ");
    EXPECT_EQ(Unit13::EscapeCfdiText("&amp;"), "&amp;amp;");
}
