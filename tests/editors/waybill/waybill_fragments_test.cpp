// The waybill's CFDI pieces from the fragment library and its own addenda: what each piece holds,
// the addenda byte for byte, and whole documents that parse.

#include "ShellCommand.h"
#include "TempFolder.h"
#include "Unit39Fragmentos.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Each search restarts one character past the last hit, so overlapping matches count: "aa" occurs
// twice in "aaa".
size_t Cuenta(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t at = texto.find(parte); at != std::string::npos; at = texto.find(parte, at + 1))
        ++n;
    return n;
}

// Head, issuer and receptor of a small waybill on one array, as the road fills them.
std::string Cabeza(THeadSlots& s) {
    // The array is reset before each piece so slots of the previous piece do not leak into the
    // next; on return it holds the receptor's slots.
    s = {};
    s[0] = "CP";
    s[1] = "7";
    s[2] = "2026-12-13T12:00:00";
    s[3] = "PAGO EN UNA SOLA EXHIBICION";
    s[4] = "20001000000100005867";
    s[6] = "100.00";
    s[10] = "MXN";
    s[11] = "116.00";
    s[12] = "traslado";
    s[13] = "01";
    s[14] = "PUEBLA, PUEBLA";
    std::string doc = Unit39::BuildHeadFragment(s, false);
    s = {};
    s[0] = "AAA010101AAA";
    // The issuer's name arrives already escaped, which the joined document must keep well-formed.
    s[1] = "EMISOR &amp; CIA";
    s[2] = "REGIMEN GENERAL";
    s[3] = "CALLE";
    s[9] = "PUEBLA";
    s[10] = "PUEBLA";
    s[11] = "MEXICO";
    s[12] = "72000";
    doc += Unit39::BuildEmisorFragment(s);
    s = {};
    s[0] = "XAXX010101000";
    s[1] = "PUBLICO";
    s[10] = "MEXICO";
    doc += Unit39::BuildReceptorFragment(s);
    return doc;
}

// Writes the text into a temporary folder and reports whether xmllint exits with success.
bool Bienformado(const std::string& texto) {
    TempFolder carpeta;
    const std::string ruta = carpeta.File("carta.xml");
    std::ofstream(ruta, std::ios::binary) << texto;
    return RunShellCommand("xmllint --noout '" + ruta + "' 2>&1").Succeeded();
}

// The concept table and count are shared statics, so they are cleared both before and after each
// test.
class Fragmentos : public ::testing::Test {
protected:
    void SetUp() override {
        Unit39::ConceptTable.Clear();
        Unit39::ConceptCount = 0;
    }
    void TearDown() override { SetUp(); }
    // Rows are numbered from 1: the count is raised first and the new count is the row written;
    // quantity is always "1.00" and price equals amount.
    void Fila(const std::string& unidad, const std::string& descripcion, const std::string& importe) {
        const int r = ++Unit39::ConceptCount;
        TConceptTable& t = Unit39::ConceptTable;
        t.At(colUnidad, r) = unidad;
        t.At(colCantidad, r) = "1.00";
        t.At(colDescripcion, r) = descripcion;
        t.At(colPrecio, r) = importe;
        t.At(colImporte, r) = importe;
        t.At(colPedimento, r) = "";
    }
};

} // namespace

TEST_F(Fragmentos, TaxesWithTwoIepsRatesInOrderAndWithoutTotals) {
    THeadSlots s{};
    // The transferred total carries a thousands comma and a trailing blank, as the window may show
    // it.
    s[1] = "1,234.00 ";
    s[2] = "160.00";
    s[3] = "16";
    TStringList ieps;
    // Each IEPS entry is "rate=amount"; the checks require both rates in list order and the amount
    // written without its comma, 1,026.50 as 1026.50.
    ieps.Add("26.50=1,026.50");
    ieps.Add("8.00=47.50");
    const std::string con = Unit39::BuildImpuestosFragment(s, ieps);
    const size_t primera = con.find("impuesto=\"IEPS\"");
    ASSERT_NE(primera, std::string::npos) << con;
    EXPECT_LT(con.find("tasa=\"26.50\""), con.find("tasa=\"8.00\"")) << con;
    EXPECT_NE(con.find("1026.50"), std::string::npos) << con;
    EXPECT_EQ(con.find("1,026.50"), std::string::npos) << con;
    EXPECT_EQ(Cuenta(con, "impuesto=\"IEPS\""), 2u);
    EXPECT_EQ(Cuenta(con, "Retenciones"), 0u);

    // With no totals and no IEPS the element is self-closed and holds no transferred list.
    const std::string sin = Unit39::BuildImpuestosFragment(THeadSlots{}, TStringList());
    ASSERT_GE(sin.size(), 3u);
    EXPECT_EQ(sin.substr(sin.size() - 3), " />") << sin;
    EXPECT_EQ(Cuenta(sin, "Traslad"), 0u) << sin;
}

// Exempt VAT has no rate and no row; a total with no row of its kind writes no empty list.
TEST_F(Fragmentos, ExemptVatAndARetainedTotalWriteOnlyTheListsThatHaveRows) {
    THeadSlots s{};
    s[1] = "0.00"; // a local tax chose the transferred total: the IEPS, here none
    // A transferred total with no rows writes the bare Impuestos element, without an empty
    // Traslados list.
    EXPECT_EQ(Unit39::BuildImpuestosFragment(s, TStringList()),
              "<cfdi:Impuestos totalImpuestosTrasladados=\"0.00\"></cfdi:Impuestos>");
    TStringList ieps;
    ieps.Add("8.00=4.00");
    s[1] = "4.00";
    const std::string soloIeps = Unit39::BuildImpuestosFragment(s, ieps);
    EXPECT_EQ(Cuenta(soloIeps, "<cfdi:Traslado "), 1u) << soloIeps;
    EXPECT_EQ(Cuenta(soloIeps, "impuesto=\"IVA\""), 0u) << soloIeps;
    s[1] = "16.00";
    s[2] = "16.00";
    s[3] = "16";
    // Slots 4 and 5 carry the retained VAT; the expected text puts Retenciones before Traslados
    // and the retained total before the transferred one.
    s[4] = s[5] = "10.67";
    const std::string retenido = Unit39::BuildImpuestosFragment(s, TStringList());
    EXPECT_EQ(retenido,
              "<cfdi:Impuestos totalImpuestosRetenidos=\"10.67\" totalImpuestosTrasladados=\"16.00\">"
              "<cfdi:Retenciones><cfdi:Retencion impuesto=\"IVA\" importe=\"10.67\"/></cfdi:Retenciones>"
              "<cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16\" importe=\"16.00\"/>"
              "</cfdi:Traslados></cfdi:Impuestos>");
}

TEST_F(Fragmentos, ComplementOnlyWhenSomethingCallsForIt) {
    THeadSlots s{};
    // With every slot empty no complement is written, and the two totals the function writes back
    // stay empty.
    EXPECT_EQ(Unit39::BuildComplementoFragment(s), "");
    EXPECT_EQ(s[9], "");
    EXPECT_EQ(s[10], "");

    // Detallista alone.
    s = {};
    // Order number, date and amount in slots 11, 24 and 25 call for the detallista piece alone,
    // with no local taxes.
    s[11] = "PEDIDO-1";
    s[24] = "2026-12-13";
    s[25] = "116.000000";
    std::string c = Unit39::BuildComplementoFragment(s);
    EXPECT_NE(c.find("detallista"), std::string::npos) << c;
    EXPECT_EQ(c.find("ImpuestosLocales"), std::string::npos) << c;

    // ISSH transferred, ISN retained and the free local taxes, rate and amount in place.
    s = {};
    s[1] = s[8] = "3.00";
    s[6] = "ISSH";
    s[7] = "3.00";
    s[2] = s[5] = "2.50";
    s[3] = "ISN";
    s[4] = "2.50";
    s[16] = s[19] = "1.50";
    s[17] = "PREDIAL";
    s[18] = "1.50";
    s[20] = s[23] = "0.75";
    s[21] = "BOMBEROS";
    s[22] = "0.75";
    c = Unit39::BuildComplementoFragment(s);
    // Worked: retained ISN 2.50 plus BOMBEROS 0.75 gives 3.25; transferred ISSH 3.00 plus PREDIAL
    // 1.50 gives 4.50.
    EXPECT_EQ(s[9], "3.25");  // ISN + local retained
    EXPECT_EQ(s[10], "4.50"); // ISSH + local transferred
    EXPECT_NE(c.find("TotaldeRetenciones=\"3.25\""), std::string::npos) << c;
    EXPECT_NE(c.find("TotaldeTraslados=\"4.50\""), std::string::npos) << c;
    EXPECT_NE(c.find("ImpLocTrasladado=\"ISSH\" TasadeTraslado=\"3.00\" Importe=\"3.00\""), std::string::npos)
        << c;
    EXPECT_NE(c.find("ImpLocTrasladado=\"PREDIAL\" TasadeTraslado=\"1.50\" Importe=\"1.50\""),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("ImpLocRetenido=\"BOMBEROS\" TasadeRetencion=\"0.75\" Importe=\"0.75\""),
              std::string::npos)
        << c;

    // RSF is retained and counted.
    s = {};
    // With RSF named in slot 6, the 6.00 is counted among retained taxes and the transferred total
    // stays empty.
    s[1] = s[8] = "6.00";
    s[6] = "RSF";
    s[7] = "3.00";
    c = Unit39::BuildComplementoFragment(s);
    EXPECT_EQ(s[9], "6.00");
    EXPECT_EQ(s[10], "");
    EXPECT_NE(c.find("ImpLocRetenido=\"RSF\""), std::string::npos) << c;

    // The retained-VAT legend alone.
    s = {};
    // Slot 26 set to "1" asks for the fiscal legends piece with nothing else.
    s[26] = "1";
    c = Unit39::BuildComplementoFragment(s);
    EXPECT_NE(c.find("leyendasFisc"), std::string::npos) << c;
}

TEST_F(Fragmentos, AddendaByteForByte) {
    THeadSlots s{};
    // The text in slot 1 is written escaped into the currency element, "1160.5" becomes a total of
    // "1160.50", and slots 3 to 5 become the red, green and blue values.
    s[1] = "OC-15 & CO";
    s[2] = "1160.5";
    s[3] = "0";
    s[4] = "64";
    s[5] = "128";
    s[6] = "ventas@empresa.mx";
    s[7] = "222 123 4567";
    s[8] = "1.000000";
    TAddendaCartaPorte x;
    x.servicesEnabled = true;
    x.servicesAmount = 12.5;
    x.additionalFieldsEnabled = true;
    // Only enabled fields with a label and a value are written, and the OPC number is 7 plus the
    // field's index: Pedido at 0 is OPC7, Nota at 3 OPC10, Ultimo at 5 OPC12; the enabled "Vacio"
    // with no value is left out.
    x.additionalInfo.Labels = {"Pedido", "Vacio", "", "Nota", "", "Ultimo"};
    x.additionalInfo.Enabled = {true, true, false, true, false, true};
    x.additionalInfo.Values = {"P-1", "", "SIN ETIQUETA", "\"A\" < B", "", "Z"};
    // An origin and destination of "PUEBLA, " is still written, as OPC1, after the additional
    // fields.
    x.transport.origenDestino = "PUEBLA, ";
    const std::string esperado =
        "<cfdi:Addenda xmlns:quenthora=\"http://www.quenthora.mx/addenda/recibos/1\" "
        "xsi:schemaLocation=\"http://www.quenthora.mx/addenda/recibos/1 "
        "http://www.quenthora.mx/addenda/recibos/1/quenthora.xsd\">"
        "<quenthora:InfoAddons><quenthora:facturaQnt>"
        "<quenthora:colorDocument red=\"0\"  green=\"64\" blue=\"128\"/>"
        "<quenthora:moneda>OC-15 &amp; CO</quenthora:moneda>"
        "<quenthora:viewCoins>FALSE</quenthora:viewCoins>"
        "<quenthora:tCambio>1.000000</quenthora:tCambio>"
        "<quenthora:pImpCedular>0</quenthora:pImpCedular>"
        "<quenthora:impCedular>0.00</quenthora:impCedular>"
        "<quenthora:contacto mail=\"ventas@empresa.mx\"  telephone=\"222 123 4567\"/>"
        "<quenthora:total>1160.50</quenthora:total>"
        "<quenthora:services monto=\"12.50\" />"
        "<quenthora:OPC7 value=\"Pedido\" field=\"P-1\" />"
        "<quenthora:OPC10 value=\"Nota\" field=\"&quot;A&quot; &lt; B\" />"
        "<quenthora:OPC12 value=\"Ultimo\" field=\"Z\" />"
        "<quenthora:OPC1 value=\"Origen, Destino\" field=\"PUEBLA, \" />"
        "</quenthora:facturaQnt></quenthora:InfoAddons></cfdi:Addenda></cfdi:Comprobante>";
    // The addenda ends by closing the Comprobante element, so it must be the last piece joined.
    EXPECT_EQ(Unit39::BuildAddenda(s, x), esperado);
}

TEST_F(Fragmentos, TransportDetailsInOrderWithAnAmpersandEscaped) {
    THeadSlots s{};
    s[2] = "10";
    TAddendaCartaPorte x;
    // Showing currencies turns viewCoins to TRUE; services stay disabled, so no services element
    // is expected.
    x.showCurrencies = true;
    x.transport.chofer = "JUAN & HIJOS";
    x.transport.origenDestino = "PUEBLA, VERACRUZ";
    x.transport.matriculas = "ABC-123,XYZ-9";
    x.transport.mercanciaPeso = "CAJAS, 300 KG";
    x.transport.fecha = "13/12/2026";
    x.transport.origen = "NO SE ESCRIBE";
    const std::string a = Unit39::BuildAddenda(s, x);
    EXPECT_NE(a.find("<quenthora:viewCoins>TRUE</quenthora:viewCoins>"), std::string::npos);
    EXPECT_NE(a.find("<quenthora:OPC2 value=\"Chofer\" field=\"JUAN &amp; HIJOS\" />"), std::string::npos)
        << a;
    // Each transport detail must appear after the previous one, giving the order OPC1 to OPC5.
    size_t previo = 0;
    for (const char* e :
         {"OPC1 value=\"Origen, Destino\"", "OPC2 value=\"Chofer\"", "OPC3 value=\"Matriculas\"",
          "OPC4 value=\"Mercancias, Peso\"", "OPC5 value=\"Fecha del Transporte\""}) {
        const size_t at = a.find(e);
        ASSERT_NE(at, std::string::npos) << e;
        EXPECT_GT(at, previo) << e;
        previo = at;
    }
    EXPECT_EQ(a.find("OPC6"), std::string::npos);
    // The separate origin field is never written, nor any OPC6 or special data.
    EXPECT_EQ(a.find("NO SE ESCRIBE"), std::string::npos);
    EXPECT_EQ(a.find("specialData"), std::string::npos);
    EXPECT_EQ(a.find("services"), std::string::npos);
}

TEST_F(Fragmentos, JoinedWaybillsParse) {
    // A unit and a description holding characters XML must escape, plus the freight-retention
    // phrase, in the first of two rows.
    Fila("PZA & CO", "CAJAS \"GRANDES\" & <TAPAS> concepto susceptible a causar retención sobre fletes",
         "100.00");
    Fila("KG", "AZUCAR'S", "50.00");
    std::array<TStringList, 3> aduanas;
    // A leftover line in the customs lists; building the concepts must empty all three.
    aduanas[0].Add("RESTO DE UN DOCUMENTO ANTERIOR");
    THeadSlots s;
    std::string doc = Cabeza(s);
    const std::string conceptos = Unit39::BuildConceptosFragment(Unit39::ConceptTable, 2, aduanas);
    EXPECT_EQ(Cuenta(conceptos, "<cfdi:Concepto "), 2u) << conceptos;
    EXPECT_NE(conceptos.find("CAJAS &quot;GRANDES&quot; &amp; &lt;TAPAS&gt;"), std::string::npos)
        << conceptos;
    // No text is escaped twice.
    EXPECT_EQ(conceptos.find("&amp;amp;"), std::string::npos) << conceptos;
    for (const TStringList& l : aduanas)
        EXPECT_EQ(l.Count(), 0);
    doc += conceptos;

    // Taxes with IEPS, a complement with local taxes, the addenda with every transport detail.
    s = {};
    s[1] = "25.00";
    s[2] = "24.00";
    s[3] = "16";
    TStringList ieps;
    ieps.Add("8.00=1.00");
    doc += Unit39::BuildImpuestosFragment(s, ieps);
    s = {};
    // Worked: ISSH of 4.50 transferred with the detallista data and the legend, all in one
    // complement.
    s[1] = s[8] = "4.50";
    s[6] = "ISSH";
    s[7] = "3.00";
    s[11] = "PEDIDO & 1";
    s[24] = "2026-12-13";
    s[25] = "174.500000";
    s[26] = "1";
    doc += Unit39::BuildComplementoFragment(s);
    s = {};
    s[1] = "OC & 1";
    s[2] = "174.5";
    s[6] = "a&b@c.mx";
    TAddendaCartaPorte x;
    x.transport.chofer = "PEREZ & PEREZ <JR>";
    x.transport.origenDestino = "A, B";
    x.transport.matriculas = "X";
    x.transport.mercanciaPeso = "Y, 1";
    x.transport.fecha = "1/12/2026";
    const std::string documento = doc + Unit39::BuildAddenda(s, x);
    // Head, issuer, receptor, concepts, taxes, complement and addenda joined must parse as one XML
    // document.
    EXPECT_TRUE(Bienformado(documento)) << documento;

    // The smallest: one concept, no taxes, no complement.
    Unit39::ConceptCount = 1;
    doc = Cabeza(s);
    doc += Unit39::BuildConceptosFragment(Unit39::ConceptTable, 1, aduanas);
    doc += Unit39::BuildImpuestosFragment(THeadSlots{}, TStringList());
    s = {};
    doc += Unit39::BuildComplementoFragment(s);
    EXPECT_TRUE(Bienformado(doc + Unit39::BuildAddenda(s, TAddendaCartaPorte()))) << doc;
}
