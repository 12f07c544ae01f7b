// The SAE bridge's CFDI writers and its sale arithmetic, on golden UTF-8 strings.

#include "SaeCfdiWriter.h"
#include "SaeSaleRules.h"

#include "EditorRules.h"
#include "Exceptions.h"
#include "Format.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Factura_BQNT;

namespace {

// The fixed XML head that every comprobante begins with; each head test appends the expected
// attributes after it.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3"
    " http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd\"";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SaeWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ForceProgramFormats(); }
};

} // namespace

// Accented capitals lose their accent (Á to A) while Ñ, lower-case accents, ü and ° are kept; &,
// <, >, quotes and apostrophes become entities, an existing entity is escaped again, and empty
// stays empty.
TEST_F(SaeWriterTest, EscapeFoldsAccentedCapitalsAndKeepsEveryOtherLetterAsItself) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AÑO & <MÁS>", "AÑO &amp; &lt;MAS&gt;"},
        {"Canción", "Canción"},
        {"José", "José"},
        {"ÁÉÍÓÚ áéíóú", "AEIOU áéíóú"},
        {"Pingüino 5° \"O'Neil\"", "Pingüino 5° &quot;O&apos;Neil&quot;"},
        {"a &amp; b", "a &amp;amp; b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(EscapeCfdiText(c.in), c.out);
    }
    // Only the exact upper-case "N/A" is dropped; the comparison is case-sensitive.
    EXPECT_EQ(ReglasFactura::StripNA("N/A"), "");
    EXPECT_EQ(ReglasFactura::StripNA("n/a"), "n/a");
    EXPECT_EQ(ReglasFactura::StripNA("CENTRO"), "CENTRO");
}

TEST_F(SaeWriterTest, PaymentLegendNamesPayeeAndEscapesTheCityOnce) {
    // An empty due date gives no legend at all, whatever the other arguments are.
    EXPECT_EQ(BuildPaymentLegend("", "EMPRESA", "PUEBLA", true, "2.5"), "");
    const std::string single = BuildPaymentLegend("15/08/2012", "ACME & HIJOS", "PUEBLA", false, "0.0");
    EXPECT_EQ(single.rfind("15/08/2012:Esta factura debera ser pagada en una sola exhibicion", 0), 0u);
    EXPECT_TRUE(Contains(single, "cajero o bien,comprobante de pago"));
    // The single-payment legend names the payee twice, each time with its ampersand escaped.
    size_t payees = 0;
    for (size_t at = single.find("ACME &amp; HIJOS"); at != std::string::npos;
         at = single.find("ACME &amp; HIJOS", at + 1))
        ++payees;
    EXPECT_EQ(payees, 2u);
    EXPECT_TRUE(Contains(single, "por concepto de Cheques Devueltos."));

    // The pagaré legend carries the city escaped once and the monthly interest rate as given.
    const std::string pagare = BuildPaymentLegend("15/08/2012", "ACME", "SAN JUAN & SAN PEDRO", true, "2.5");
    EXPECT_EQ(pagare.rfind("15/08/2012:Debo(emos) y pagare(mos) incondicionalmente", 0), 0u);
    EXPECT_TRUE(
        Contains(pagare, "en la ciudad de SAN JUAN &amp; SAN PEDRO, si no fuere pagado satisfactoriamente"));
    EXPECT_FALSE(Contains(pagare, "&amp;amp;"));
    EXPECT_TRUE(Contains(pagare, "a razon del 2.5% mensual sin que por esto considere prorrogado"));
    EXPECT_TRUE(Contains(pagare, "DARA COMO ACEPTADO ESTE PAGARE"));
}

// With no slots, certificado and sello are still written empty and LugarExpedicion is the two
// empty place slots joined by ", ".
TEST_F(SaeWriterTest, HeadWithoutOptionalSlots) {
    EXPECT_EQ(WriteComprobanteAttributes({}, {}),
              kHead + " certificado=\"\" sello=\"\" LugarExpedicion=\", \" version=\"3.2\">");
}

// Slots are filled out of order, yet the attributes come out in one fixed order; slot 23's "date
// time" is written with a T.
TEST_F(SaeWriterTest, HeadWritesEachAttributeUnderItsCondition) {
    TSaeSlots s{};
    s[1] = "20001000000300022815";
    s[2] = "1234";
    s[4] = "2026-12-13T12:00:00";
    s[5] = "100.00";
    s[6] = "116.00";
    s[7] = "A";
    s[8] = "7";
    s[9] = "01";
    s[11] = "PRONTO PAGO";
    s[12] = "5.00";
    s[13] = "ingreso";
    s[15] = "PAGO EN UNA SOLA EXHIBICION";
    s[18] = "PUEBLA";
    s[3] = "MEXICO";
    s[19] = "MXN";
    s[20] = "1.00";
    s[21] = "0A1B";
    s[22] = "500.00";
    s[23] = "2012-01-01 12:00:00";
    EXPECT_EQ(
        WriteComprobanteAttributes(s, {}),
        kHead + " fecha=\"2026-12-13T12:00:00\" noCertificado=\"20001000000300022815\" metodoDePago=\"01\""
                " NumCtaPago=\"1234\" descuento=\"5.00\" motivoDescuento=\"PRONTO PAGO\""
                " formaDePago=\"PAGO EN UNA SOLA EXHIBICION\" Moneda=\"MXN\" certificado=\"\" sello=\"\""
                " subTotal=\"100.00\" total=\"116.00\" serie=\"A\" folio=\"7\" tipoDeComprobante=\"ingreso\""
                " FolioFiscalOrig=\"0A1B\" MontoFolioFiscalOrig=\"500.00\""
                " FechaFolioFiscalOrig=\"2012-01-01T12:00:00\" LugarExpedicion=\"PUEBLA, MEXICO\""
                " version=\"3.2\">");

    // Moneda is written whenever non-empty; TipoCambio only for a currency other than MXN or MN
    // with a rate given, so USD with 13.250000 is the one case that writes it.
    const struct {
        const char* moneda;
        const char* cambio;
        bool moneda_written;
        bool cambio_written;
    } currencies[] = {{"MXN", "1.00", true, false},
                      {"MN", "1.00", true, false},
                      {"USD", "13.250000", true, true},
                      {"", "13.250000", false, false},
                      {"USD", "", true, false}};
    for (const auto& c : currencies) {
        SCOPED_TRACE(std::string(c.moneda) + "/" + c.cambio);
        TSaeSlots m{};
        m[19] = c.moneda;
        m[20] = c.cambio;
        const std::string head = WriteComprobanteAttributes(m, {});
        EXPECT_EQ(Contains(head, " Moneda="), c.moneda_written);
        EXPECT_EQ(Contains(head, " TipoCambio=\"13.250000\""), c.cambio_written);
    }

    // Account number and discount reason alone are not written; in the full case above they appear
    // only alongside slots 9 and 12.
    TSaeSlots lone{};
    lone[2] = "1234";
    lone[11] = "PRONTO PAGO";
    const std::string head = WriteComprobanteAttributes(lone, {});
    EXPECT_FALSE(Contains(head, "NumCtaPago"));
    EXPECT_FALSE(Contains(head, "motivoDescuento"));
}

// Without a due date in slot 10 no condicionesDePago is written; with one, the third argument's
// first flag picks the pagaré legend over the single-payment one.
TEST_F(SaeWriterTest, HeadLegendFollowsTheDueDateAndThePagareBox) {
    TSaeSlots s{};
    s[14] = "EMPRESA";
    s[18] = "PUEBLA";
    EXPECT_FALSE(Contains(WriteComprobanteAttributes(s, {true, "1.0", "PUEBLA"}), "condicionesDePago"));
    s[10] = "15/08/2012";
    EXPECT_TRUE(
        Contains(WriteComprobanteAttributes(s, {false, "0.0", "PUEBLA"}),
                 " condicionesDePago=\"15/08/2012:Esta factura debera ser pagada en una sola exhibicion"));
    EXPECT_TRUE(Contains(WriteComprobanteAttributes(s, {true, "3.0", "PUEBLA"}),
                         " condicionesDePago=\"15/08/2012:Debo(emos) y pagare(mos)"));
}

// The three children are written even when every slot is empty.
TEST_F(SaeWriterTest, EmisorWritesItsThreeChildrenAlways) {
    EXPECT_EQ(WriteEmisor({}),
              "<cfdi:Emisor><cfdi:DomicilioFiscal/><cfdi:ExpedidoEn/><cfdi:RegimenFiscal/></cfdi:Emisor>");
    TSaeSlots s{};
    for (int k = 1; k <= 21; ++k)
        s[k] = "v" + std::to_string(k);
    // Slots 1 and 2 are rfc and nombre, 3 to 11 the fiscal address, 12 to 20 the issuing address
    // in a different order (pais first, then localidad, municipio, estado, then calle onward) and
    // 21 the regime.
    EXPECT_EQ(
        WriteEmisor(s),
        "<cfdi:Emisor rfc=\"v1\" nombre=\"v2\"><cfdi:DomicilioFiscal calle=\"v3\" noExterior=\"v4\""
        " noInterior=\"v5\" colonia=\"v6\" codigoPostal=\"v7\" localidad=\"v8\" municipio=\"v9\""
        " estado=\"v10\" pais=\"v11\"/><cfdi:ExpedidoEn calle=\"v16\" noExterior=\"v17\" noInterior=\"v18\""
        " colonia=\"v19\" codigoPostal=\"v20\" localidad=\"v13\" municipio=\"v14\" estado=\"v15\""
        " pais=\"v12\"/><cfdi:RegimenFiscal Regimen=\"v21\"/></cfdi:Emisor>");
}

// "N/A" and all-blank values are left out, the rest trimmed; rfc is written even when empty, and
// pais comes before codigoPostal.
TEST_F(SaeWriterTest, ReceptorLeavesOutBlankAndNotApplicableValues) {
    TSaeSlots s{};
    s[2] = "JOSÉ ÑÚÑEZ";
    s[3] = "  REFORMA ";
    s[4] = "10";
    s[5] = "N/A";
    s[6] = "   ";
    s[7] = "72000";
    s[11] = "MEXICO";
    EXPECT_EQ(WriteReceptor(s),
              "<cfdi:Receptor rfc=\"\" nombre=\"JOSÉ ÑÚÑEZ\" ><cfdi:Domicilio calle=\"REFORMA\""
              " noExterior=\"10\" pais=\"MEXICO\" codigoPostal=\"72000\" /></cfdi:Receptor>");
    s[1] = "XAXX010101000";
    s[2] = "PUBLICO EN GENERAL";
    // The generic customer's address carries only the country.
    EXPECT_EQ(WriteGenericReceptor(s),
              "<cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"PUBLICO EN GENERAL\" >\r\n"
              "<cfdi:Domicilio pais=\"MEXICO\"/>\r\n</cfdi:Receptor>\r\n");
}

// Quantities are written to two decimals, the unit value as given or at two decimals, the amount
// to four (2.46912 gives 2.4691); an empty description becomes the fixed warning text.
TEST_F(SaeWriterTest, ConceptosFormatQuantitiesAndEscapeTheLines) {
    const std::vector<TSaeRow> lines = {
        {{"ID", "P&1"},
         {"UNIDAD", "PZA"},
         {"DESCRIP", "CAFé & Té"},
         {"CANTIDAD", "2"},
         {"PRECIO", "1.23456"},
         {"IMPORTE", "2.46912"},
         {"IVA", "T"},
         {"TIVA", "16"}},
        {{"ID", ""}, {"DESCRIP", ""}, {"CANTIDAD", ""}, {"PRECIO", "5"}, {"IMPORTE", "0"}, {"IVA", "T"}},
        {{"DESCRIP", "AZUCAR"}, {"IVA", "16"}, {"CANTIDAD", "1"}, {"PRECIO", "1"}, {"IMPORTE", "1"}},
    };
    EXPECT_EQ(WriteConceptos(lines),
              "<cfdi:Conceptos>"
              "<cfdi:Concepto  noIdentificacion=\"P&amp;1\"  unidad=\"PZA\"  descripcion=\"CAFé &amp; Té \" "
              " cantidad=\"2.00\"  valorUnitario=\"1.23456\"  importe=\"2.4691\" />"
              "<cfdi:Concepto   descripcion=\"No hay Concepto Verificar consulta campo obligatorio\" "
              "cantidad=\"0.00\"  valorUnitario=\"5.00\"  importe=\"0.00\" />"
              "<cfdi:Concepto    descripcion=\"AZUCAR 16\"  cantidad=\"1.00\"  valorUnitario=\"1.00\" "
              " importe=\"1.00\" />"
              "</cfdi:Conceptos>");
    // A quantity that is no number throws instead of being written.
    EXPECT_THROW(WriteConceptos({{{"DESCRIP", "X"}, {"CANTIDAD", "dos"}}}), EConvertError);
}

// Without a transferred total in slot 1 the element is empty, even when slot 3 holds Traslado
// lines.
TEST_F(SaeWriterTest, ImpuestosPieceByItsSlots) {
    TSaeSlots s{};
    s[3] = "<cfdi:Traslado importe=\"1.00\" tasa=\"16\" impuesto=\"IVA\"/>\r\n";
    EXPECT_EQ(WriteImpuestos(s), "<cfdi:Impuestos/>\r\n");
    s[1] = "22.40";
    EXPECT_EQ(WriteImpuestos(s),
              "<cfdi:Impuestos   totalImpuestosTrasladados=\"22.40\" >\r\n<cfdi:Traslados>\r\n"
              "<cfdi:Traslado importe=\"1.00\" tasa=\"16\" impuesto=\"IVA\"/>\r\n"
              "</cfdi:Traslados>\r\n</cfdi:Impuestos>\r\n");
    // Slot 5 holds the retained total and slot 4 the IVA retention.
    TSaeSlots r{};
    r[5] = "10.00";
    r[4] = "10.00";
    EXPECT_EQ(WriteImpuestos(r),
              "<cfdi:Impuestos totalImpuestosRetenidos=\"10.00\"   >\r\n<cfdi:Retenciones>"
              "<cfdi:Retencion importe=\"10.00\" impuesto=\"IVA\"/>\r\n</cfdi:Retenciones>\r\n"
              "</cfdi:Impuestos>\r\n");
}

// IVA is charged on the price after discount plus its IEPS: (100 - 10) x 16 % + 50 x 16 % = 22.4;
// IEPS rates are listed first, then IVA rates, each in order of first appearance.
TEST_F(SaeWriterTest, TaxesSummedByRateInOrderOfFirstAppearance) {
    using SaeSaleRules::TSaeTax;
    const std::vector<TSaeRow> example = {
        {{"PRECIO", "100"}, {"DESCUENTO", "10"}, {"IEPS", "0"}, {"IVA", "16"}},
        {{"PRECIO", "50"}, {"DESCUENTO", "0"}, {"IEPS", "0"}, {"IVA", "16"}},
    };
    EXPECT_EQ(SaeSaleRules::TaxesByRate(example),
              (std::vector<TSaeTax>{{"IEPS", "0", "0"}, {"IVA", "16", "22.4"}}));

    const std::vector<TSaeRow> rates = {
        {{"PRECIO", "100"}, {"DESCUENTO", "0"}, {"IEPS", "8"}, {"IVA", "16"}},
        {{"PRECIO", "200"}, {"DESCUENTO", "0"}, {"IEPS", "0"}, {"IVA", "0"}},
        {{"PRECIO", "10"}, {"DESCUENTO", "50"}, {"IEPS", "8"}, {"IVA", "16"}},
    };
    // IEPS 8 is 100 x 8 % + (10 less 50 %) x 8 % = 8 + 0.4 = 8.4, and IVA 16 is (100 + 8) x 16 % +
    // (5 + 0.4) x 16 % = 17.28 + 0.864 = 18.144.
    EXPECT_EQ(SaeSaleRules::TaxesByRate(rates),
              (std::vector<TSaeTax>{
                  {"IEPS", "8", "8.4"}, {"IEPS", "0", "0"}, {"IVA", "16", "18.144"}, {"IVA", "0", "0"}}));
    EXPECT_EQ(SaeSaleRules::TaxesByRate({}), std::vector<TSaeTax>{});
    // A price that is no number throws instead of counting as zero.
    EXPECT_THROW(
        SaeSaleRules::TaxesByRate({{{"PRECIO", "x"}, {"DESCUENTO", "0"}, {"IEPS", "0"}, {"IVA", "16"}}}),
        EConvertError);
}

TEST_F(SaeWriterTest, ABlankNumberOfTheTaxRowsIsTheZeroDBaseMeansByIt) {
    using SaeSaleRules::TSaeTax;
    // DESC1 and IMPU1 never typed, and a line whose IVA rate is blank: the engine gives nothing.
    const std::vector<TSaeRow> rows = {
        {{"PRECIO", "100"}, {"DESCUENTO", ""}, {"IEPS", ""}, {"IVA", "16"}},
        {{"PRECIO", "50"}, {"DESCUENTO", " "}, {"IEPS", "8"}, {"IVA", ""}},
    };
    // Blank or blank-only discount and IEPS count as zero: row one gives IVA 100 x 16 % = 16; row
    // two gives IEPS 50 x 8 % = 4 and, with its IVA rate blank, IVA at rate 0 with amount 0.
    EXPECT_EQ(SaeSaleRules::TaxesByRate(rows),
              (std::vector<TSaeTax>{
                  {"IEPS", "0", "0"}, {"IEPS", "8", "4"}, {"IVA", "16", "16"}, {"IVA", "0", "0"}}));
    EXPECT_EQ(SaeSaleRules::LinesDiscount(rows), 0.0);
}

// Each case gives the expected amount, or none for a value that is no number, and the text
// written, empty when the discount rounds to less than a cent.
TEST_F(SaeWriterTest, TheLinesDiscountIsEachAmountTimesItsPercentWrittenToTheCent) {
    const struct {
        const char* name;
        std::vector<TSaeRow> rows;
        std::optional<double> discount;
        std::string written;
    } cases[] = {
        {"two lines, one without discount",
         {{{"PRECIO", "60"}, {"DESCUENTO", "10"}}, {{"PRECIO", "40"}, {"DESCUENTO", ""}}},
         6.0,
         "6.00"},
        {"six decimals", {{{"PRECIO", "100"}, {"DESCUENTO", "10.123456"}}}, 10.123456, "10.12"},
        {"less than half a cent", {{{"PRECIO", "0.30"}, {"DESCUENTO", "1"}}}, 0.003, ""},
        {"no lines", {}, 0.0, ""},
        {"a value that is no number", {{{"PRECIO", "100"}, {"DESCUENTO", "diez"}}}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> discount = SaeSaleRules::LinesDiscount(c.rows);
        ASSERT_EQ(discount.has_value(), c.discount.has_value());
        if (discount) {
            EXPECT_NEAR(*discount, *c.discount, 1e-9);
        }
        EXPECT_EQ(SaeSaleRules::DiscountText(c.rows), c.written);
    }
}

TEST_F(SaeWriterTest, TrasladoLinesCarryWhatTheLinesGiveAtEachRate) {
    using SaeSaleRules::TSaeTax;
    // An IEPS rate with a zero amount is left out, and tipoIva is the rate of the IVA line
    // written.
    const SaeSaleRules::TTraslados one =
        SaeSaleRules::TrasladoLines({{"IEPS", "0", "0"}, {"IVA", "16", "22.4"}});
    EXPECT_EQ(one.lines, "<cfdi:Traslado importe=\"22.40\" tasa=\"16\" impuesto=\"IVA\"/>\r\n");
    EXPECT_EQ(one.tipoIva, "16");
    EXPECT_EQ(one.transferred.Text(), "22.40");

    // Each rate's own amount, rounded on its own; a negative one is left out.
    const SaeSaleRules::TTraslados two =
        SaeSaleRules::TrasladoLines({{"IVA", "16", "16.125"}, {"IVA", "0", "0"}, {"IVA", "11", "-1"}});
    EXPECT_EQ(two.lines, "<cfdi:Traslado importe=\"16.13\" tasa=\"16\" impuesto=\"IVA\"/>\r\n"
                         "<cfdi:Traslado importe=\"0.00\" tasa=\"0\" impuesto=\"IVA\"/>\r\n");
    EXPECT_EQ(two.tipoIva, "0");
    EXPECT_EQ(two.iva.Text(), "16.13");

    // Amounts of more decimals than the cent: the lines carry them rounded and the totals are the
    // sums of what the lines carry.
    const SaeSaleRules::TTraslados ieps =
        SaeSaleRules::TrasladoLines({{"IEPS", "8", "8.004"}, {"IEPS", "0", "0"}, {"IVA", "16", "17.28064"}});
    EXPECT_EQ(ieps.lines, "<cfdi:Traslado importe=\"8.00\" tasa=\"8\" impuesto=\"IEPS\"/>\r\n"
                          "<cfdi:Traslado importe=\"17.28\" tasa=\"16\" impuesto=\"IVA\"/>\r\n");
    EXPECT_EQ(ieps.transferred.Text(), "25.28");
    EXPECT_EQ(SaeSaleRules::TrasladoLines({}).tipoIva, "");

    // A rate is written as the amount was computed with it, up to the six decimals a rate admits.
    EXPECT_EQ(
        SaeSaleRules::TrasladoLines({{"IEPS", "3.3333", "3.3333"}, {"IVA", "16.00", "16.533328"}}).lines,
        "<cfdi:Traslado importe=\"3.33\" tasa=\"3.3333\" impuesto=\"IEPS\"/>\r\n"
        "<cfdi:Traslado importe=\"16.53\" tasa=\"16\" impuesto=\"IVA\"/>\r\n");
    EXPECT_EQ(SaeSaleRules::RateText(26.5), "26.5");
    EXPECT_EQ(SaeSaleRules::RateText(0.123456), "0.123456");
    EXPECT_TRUE(SaeSaleRules::WritableRate(3.3333));
    EXPECT_FALSE(SaeSaleRules::WritableRate(3.3333333));
}

TEST_F(SaeWriterTest, PaymentMethodCodesFollowTheBoxItems) {
    // Codes follow the given order, and a name with no code, such as "Bitcoin", is skipped.
    EXPECT_EQ(ReglasFactura::CodigosMetodosPago({}), "");
    EXPECT_EQ(ReglasFactura::CodigosMetodosPago(ReglasFactura::MetodosPago()),
              "01,02,03,04,05,06,08,28,29,99,NA");
    EXPECT_EQ(ReglasFactura::CodigosMetodosPago({"Tarjeta de Débito", "Bitcoin", "Efectivo"}), "28,01");
}

TEST_F(SaeWriterTest, HeaderSumsDatesAndCreditNoteQuery) {
    // Names match without regard to case, the first row's values win over the second's (descuento
    // stays 10, not 3), and only the second row supplies OLD.
    const SaeSaleRules::TSaeHeader h = SaeSaleRules::ReadHeader({{{"cve_doc", "F1"},
                                                                  {"subtotal", "150"},
                                                                  {"descuento", "10"},
                                                                  {"total", "162.4"},
                                                                  {"TIEPS", "0"},
                                                                  {"TIVA", "22.4"},
                                                                  {"FECHA_DOC", "15/8/2012"},
                                                                  {"FECHA_VEN", "15/9/2012"},
                                                                  {"TIP_DOC", "F"}}},
                                                                {{"descuento", "3"}, {"OLD", "A&B"}});
    EXPECT_DOUBLE_EQ(h.subtotal, 150);
    EXPECT_DOUBLE_EQ(h.total, 162.4);
    EXPECT_DOUBLE_EQ(h.iva, 22.4);
    EXPECT_DOUBLE_EQ(h.descuento, 10);
    // The sale is on credit because its due date is later than its date; equal dates give no
    // credit.
    EXPECT_TRUE(h.credit());
    EXPECT_EQ(h.tipDoc, "F");
    EXPECT_EQ(RowValue(h.values, "DESCUENTO"), "10");
    EXPECT_EQ(RowValue(h.values, "old"), "A&B");
    EXPECT_FALSE(
        SaeSaleRules::ReadHeader({{{"FECHA_DOC", "1/1/2012"}, {"FECHA_VEN", "1/1/2012"}}}, {}).credit());

    // A quoted 'F' or 'f' right after "=" becomes 'D'; one with a blank after "=" is left as it
    // is.
    EXPECT_EQ(SaeSaleRules::CreditNoteQuery("select * from FACT01 where tip_doc='F' and x='f' and y= 'F'"),
              "select * from FACT01 where tip_doc='D' and x='D' and y= 'F'");
}
