// Rules of the invoice editor and its dialogs that need no window.

#include "ConceptTable.h"
#include "EditorRules.h"
#include "IepsCalculation.h"

#include <gtest/gtest.h>

using namespace ReglasFactura;

TEST(Reglas, StripNaAndTheReceptorAddress) {
    EXPECT_EQ(StripNA("N/A"), "");
    // StripNA empties only the exact upper-case "N/A"; other text, including lower-case "n/a",
    // passes through unchanged.
    EXPECT_EQ(StripNA("n/a"), "n/a");
    EXPECT_EQ(StripNA(""), "");
    // Parts are joined by one blank each, empty parts too; only the whole text is trimmed. The
    // invoice and waybill form puts one more blank before the interior number and the postal code.
    const TReceptorCliente calle10{"CALLE", "10",        "N/A",        "CENTRO", "06000",
                                   "N/A",   "MONTERREY", "NUEVO LEON", "MEXICO", "a@b.mx"};
    TReceptorCliente interiorB = calle10;
    interiorB.noi = "B";
    TReceptorCliente soloPais;
    soloPais.pais = "MEXICO";
    TReceptorCliente paisNA = calle10;
    paisNA.pais = "N/A";
    // With an empty postal code, the line still ends in a blank before the line break, and both
    // forms give the same text. A country written "N/A" is printed as it stands.
    const TReceptorCliente puebla{"JUAREZ", "10",     "N/A",    "CENTRO", "",
                                  "N/A",    "PUEBLA", "PUEBLA", "N/A",    "x@y"};
    const struct {
        const char* nombre;
        TReceptorCliente receptor;
        const char* extra;
        const char* sencillo;
    } casos[] = {
        {"CALLE 10 without interior", calle10, "CALLE 10  CENTRO  06000\r\nMONTERREY NUEVO LEON MEXICO",
         "CALLE 10  CENTRO 06000\r\nMONTERREY NUEVO LEON MEXICO"},
        {"CALLE 10 interior B", interiorB, "CALLE 10  B CENTRO  06000\r\nMONTERREY NUEVO LEON MEXICO",
         "CALLE 10 B CENTRO 06000\r\nMONTERREY NUEVO LEON MEXICO"},
        {"country only", soloPais, "MEXICO", "MEXICO"},
        {"N/A country shows", paisNA, "CALLE 10  CENTRO  06000\r\nMONTERREY NUEVO LEON N/A",
         "CALLE 10  CENTRO 06000\r\nMONTERREY NUEVO LEON N/A"},
        {"no postal code", puebla, "JUAREZ 10  CENTRO \r\nPUEBLA PUEBLA N/A",
         "JUAREZ 10  CENTRO \r\nPUEBLA PUEBLA N/A"},
        {"nothing", TReceptorCliente{}, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(DireccionReceptor(c.receptor, BlancoDireccion::Extra), c.extra);
        EXPECT_EQ(DireccionReceptor(c.receptor, BlancoDireccion::Sencillo), c.sencillo);
    }
}

TEST(Reglas, PaymentMethodCodes) {
    // Duplicate codes appear once: "TRUEQUE" and "Otros" both map to 99, so the result is the
    // single "99".
    EXPECT_EQ(CodigosMetodosPago({}), "");
    EXPECT_EQ(CodigosMetodosPago({"Efectivo", "tarjeta de débito", "Vales de despensa", "NA"}),
              "01,28,08,NA");
    EXPECT_EQ(CodigosMetodosPago({"TRUEQUE", "Otros"}), "99");
}

TEST(Reglas, DoneeNodeEscapesTheAuthorisationNumber) {
    // The quote and the ampersand in the number come out as XML entities, and the date is written
    // as year-month-day.
    const std::string nodo = NodoDonatarias("12\"3&4", EncodeDate(2015, 3, 9));
    EXPECT_EQ(
        nodo.rfind("<donat:Donatarias xmlns:donat=\"http://www.sat.gob.mx/donat\" version=\"1.1\" "
                   "noAutorizacion=\"12&quot;3&amp;4\" fechaAutorizacion=\"2015-03-09\" leyenda=\"Este ",
                   0),
        0u);
    EXPECT_NE(nodo.find("disposiciones fiscales.\" />"), std::string::npos);
}

TEST(Reglas, AdditionalDescriptionText) {
    bool tab = false;
    // Letters are upper-cased and lose their accents, though Ñ stays; "&", quotes and "¿" are
    // dropped, so "Ñandú & ÁRBOL" keeps two blanks between its words. The flag stays false because
    // there is no tab or caret.
    EXPECT_EQ(LimpiaDescripcionAdicional("Ñandú & ÁRBOL \"éxito\" ¿sí?", tab), "ÑANDU  ARBOL EXITO SI?");
    EXPECT_FALSE(tab);
    // A tab or a caret becomes a blank and sets the flag.
    EXPECT_EQ(LimpiaDescripcionAdicional("a\tb^c", tab), "A B C");
    EXPECT_TRUE(tab);
    std::string t = "x^y";
    // muestraTABs rewrites the caret in place as "[TAB]" and returns false for this text.
    EXPECT_FALSE(muestraTABs(t));
    EXPECT_EQ(t, "x[TAB]y");
    EXPECT_EQ(TeclaDescripcionAdicional(U'a'), U'A');
    EXPECT_EQ(TeclaDescripcionAdicional(U'ñ'), U'Ñ');
    for (char32_t refused : {U'&', U'é', U'"', U'<', U'*', U'¿'})
        EXPECT_EQ(TeclaDescripcionAdicional(refused), 0u);
}

TEST(Reglas, InstallmentDates) {
    struct Caso {
        const char* fecha;
        bool valida;
    };
    // A valid date needs the "T" separator and seconds, an hour below 24, seconds below 60 and a
    // month up to 12. The years 2011 and 2031 are refused.
    for (const Caso& c : {Caso{"2014-05-06T10:20:30", true}, Caso{"2031-05-06T10:20:30", false},
                          Caso{"2011-05-06T10:20:30", false}, Caso{"2014-13-06T10:20:30", false},
                          Caso{"2014-05-06 10:20:30", false}, Caso{"2014-05-06T24:20:30", false},
                          Caso{"ABCD-05-06T10:20:30", true}, Caso{"2014-05-06T10:20", false},
                          Caso{"2014-05-06T10:20:60", false}})
        EXPECT_EQ(FechaParcialidadValida(c.fecha), c.valida) << c.fecha;
    EXPECT_TRUE(FechaPadreLegible("2014-05-06T10:20:30"));
    // A parent date is refused when it is empty, names a day its month lacks (February 30) or
    // carries a trailing "Z".
    EXPECT_FALSE(FechaPadreLegible(""));
    EXPECT_FALSE(FechaPadreLegible("2014-02-30T10:20:30"));
    EXPECT_FALSE(FechaPadreLegible("2014-05-06T10:20:30Z"));
}

TEST(Reglas, RetainedVatChoiceAndIepsKinds) {
    // The retained rate is two thirds of the VAT rate, rounded to six places: 16 × 2/3 = 10.666667
    // and 11 × 2/3 = 7.333333. Non-numeric text gives the same result as "16".
    EXPECT_DOUBLE_EQ(DosTerciosIva("16"), 10.666667);
    EXPECT_DOUBLE_EQ(DosTerciosIva("11"), 7.333333);
    EXPECT_DOUBLE_EQ(DosTerciosIva("dieciséis"), 10.666667);
    EXPECT_EQ(PorcentajeClase("Puros"), 160);
    EXPECT_EQ(PorcentajeClase("Graduación más de 20°"), 53);
    // An unknown class gives -1.
    EXPECT_EQ(PorcentajeClase("Agua"), -1);
}

TEST(Reglas, IepsRegistryHoldsSixRates) {
    TIepsRegistry reg;
    for (const char* r : {"160", "30", "25", "53", "10", "20"})
        EXPECT_TRUE(reg.Register(r));
    // Registering a rate already held succeeds and adds a use, so "160" reaches two uses. A
    // seventh distinct rate is refused.
    EXPECT_TRUE(reg.Register("160"));
    EXPECT_FALSE(reg.Register("7"));
    EXPECT_EQ(reg.Count(), 6);
    EXPECT_EQ(reg.Uses(0), 2);
    // Release takes one use away: "160" drops to one use and stays first, "30" is removed, and the
    // unknown "99" changes nothing.
    reg.Release("160");
    reg.Release("30");
    reg.Release("99");
    EXPECT_EQ(reg.Count(), 5);
    EXPECT_EQ(reg.Rate(0), "160");
    EXPECT_EQ(reg.Uses(0), 1);
}

TEST(Reglas, FuelCalculation) {
    // Magna, 10 litres at the default prices and 16 %.
    const auto g = CalculoIEPS::CalculaIEPS("10", "7.36", "0.36", 0.16);
    // IEPS is 10 × 0.36 = 3.6; the subtotal is 10 × 7.36 + 3.6 = 77.2; VAT is 77.2 × 0.16 =
    // 11.776; the total is 88.976.
    EXPECT_NEAR(g.ieps, 3.6, 1e-9);
    EXPECT_NEAR(g.subtotal, 77.2, 1e-9);
    EXPECT_NEAR(g.iva, 11.776, 1e-9);
    EXPECT_NEAR(g.total, 88.976, 1e-9);
    // The thousands comma is read away, so 1000 litres × 0.36 = 360. An empty price throws.
    EXPECT_NEAR(CalculoIEPS::CalculaIEPS("1,000", "7.36", "0.36", 0.16).ieps, 360, 1e-9);
    EXPECT_THROW(CalculoIEPS::CalculaIEPS("10", "", "0.36", 0.16), std::exception);

    std::string tasa = "30";
    // The rate text gains a "%" when it lacks one, and an empty price gives a zero total.
    const auto t = CalculoIEPS::CalculaIEPSTabacoAlcohol("2", "", tasa);
    EXPECT_EQ(tasa, "30%");
    EXPECT_DOUBLE_EQ(t.total, 0);
    tasa = "160%";
    const auto p = CalculoIEPS::CalculaIEPSTabacoAlcohol("2", "50", tasa);
    // 2 × 50 = 100 at 160 % gives IEPS 160 and a subtotal of 260; VAT of 16 % on 260 is 41.6, so
    // the total is 301.6.
    EXPECT_DOUBLE_EQ(p.ieps, 160);
    EXPECT_DOUBLE_EQ(p.subtotal, 260);
    EXPECT_DOUBLE_EQ(p.iva, 41.6);
    EXPECT_DOUBLE_EQ(p.total, 301.6);
}
