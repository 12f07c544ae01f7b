// The fragment library through its exports, loaded as the program loads it.

#include "CfdiSchemaCheck.h"
#include "FragmentLibrary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Slots = FragmentLibrary::Slots;

// Loads the library on the first call and keeps it for every later test. If dlopen fails, the
// constructor throws, and the first test that reaches this call fails.
const FragmentLibrary& Lib() {
    static FragmentLibrary lib;
    return lib;
}

// Starts the next search after the inserted text, so a replacement that contains `from` is not
// replaced again. For example, "xsd |c|" with "|c|" to "X |c|" gives "xsd X |c|" and stops.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// dlsym must resolve every listed name. Symbol returns null for a name that is not exported, which
// the last check relies on.
TEST(FragmentExports, EveryBuilderIsExportedByName) {
    const char* names[] = {"getHead",
                           "getEmisor",
                           "getReceptor",
                           "getConceptosOpen",
                           "getConcepto",
                           "getConceptosClose",
                           "getImpuestosTotales",
                           "getImpuestoRetenidoAbrir",
                           "getRetencion",
                           "getImpuestoRetenidoCerrar",
                           "getImpuestoTrasladadoAbrir",
                           "getTraslado",
                           "getImpuestoTrasladadoCerrar",
                           "getImpuestosCerrar",
                           "getComplementoAbrir",
                           "getComplementoCerrar",
                           "getImpuestosLocalesTotales",
                           "getImpuestosLocalesCerrar",
                           "getRetencionLocal",
                           "getTrasladoLocal",
                           "getImpuestosLocales",
                           "getLeyendaFiscalRetencionIVA",
                           "getDetallista",
                           "getDetallistaNameSpace",
                           "getImpLocalNameSpace",
                           "getComprobanteCerrar"};
    for (const char* name : names)
        EXPECT_NE(Lib().Symbol(name), nullptr) << name;
    // Nothing of the library's insides leaks out beside them.
    EXPECT_EQ(Lib().Symbol("SysAllocString"), nullptr);
}

// Passes only slots 2 and 11. The rfind at position 0 tests that the text starts with the XML
// declaration. sello and certificado stay empty for cfdicheck::Seal to fill. The schema location
// ends in the " |c|" marker, which Join later replaces. The last character is '>', so the start
// tag comes back closed.
TEST(FragmentHead, LeavesSealCertificateAndSchemaMarkerForTheCallers) {
    std::string head = Lib().Call("getHead", {{2, "2026-12-12T10:00:00"}, {11, "116.00"}});
    EXPECT_EQ(head.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_TRUE(Contains(head, "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\""));
    EXPECT_TRUE(Contains(head, "sello=\"\""));
    EXPECT_TRUE(Contains(head, "certificado=\"\""));
    EXPECT_TRUE(Contains(head, "/cfd/3/cfdv32.xsd |c|\""));
    EXPECT_TRUE(Contains(head, "version=\"3.2\""));
    // Optional attributes of the standard with an empty slot are left out.
    for (const char* optional :
         {"serie=", "folio=", "condicionesDePago=", "descuento=", "motivoDescuento=", "TipoCambio=",
          "Moneda=", "NumCtaPago=", "FolioFiscalOrig=", "MontoFolioFiscalOrig="})
        EXPECT_FALSE(Contains(head, optional)) << optional;
    EXPECT_EQ(head.back(), '>');
}

// With high 1, Call builds an array of two entries and never copies slot 11. The empty total shows
// that the export uses the count it is given and does not read index 11.
TEST(FragmentHead, ReadsOnlyTheSlotsItIsGiven) {
    // A caller passing a short array: slots past the last index are empty, not read.
    std::string head = Lib().Call("getHead", {{0, "A"}, {1, "7"}, {11, "99.00"}}, 1);
    EXPECT_TRUE(Contains(head, "serie=\"A\" folio=\"7\""));
    EXPECT_TRUE(Contains(head, "total=\"\""));
}

// Each value goes into slot 0 of getReceptor, and the whole output is compared. "&" is escaped
// even before text that looks like an entity. "<", ">" and '"' become entities, while the
// apostrophe and the non-ASCII bytes pass unchanged.
TEST(FragmentEscaping, ValuesAreWrittenAsMeantEscapedExactlyOnce) {
    // Callers hand values over unescaped: every "&" is a character of the value, also where it
    // looks like an entity, so what a reader of the document gets back is what was handed over.
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"A&B0101011A1", "A&amp;B0101011A1"},
        {"A&amp;B0101011A1", "A&amp;amp;B0101011A1"},
        {"PAN &amp;amp; VINO", "PAN &amp;amp;amp; VINO"},
        {"<b>\"CAFE\"</b>", "&lt;b&gt;&quot;CAFE&quot;&lt;/b&gt;"},
        {"&#209;O&#xD1;A &nbsp", "&amp;#209;O&amp;#xD1;A &amp;nbsp"},
        {"& &; &#; &#x;", "&amp; &amp;; &amp;#; &amp;#x;"},
        {"TORNILLO P&G; CAJA", "TORNILLO P&amp;G; CAJA"},
        {"A &lt; B", "A &amp;lt; B"},
        {"O'NEIL \xC3\x91"
         "and\xC3\xBA",
         "O'NEIL \xC3\x91"
         "and\xC3\xBA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string receptor = Lib().Call("getReceptor", {{0, c.value}});
        EXPECT_EQ(receptor, std::string("<cfdi:Receptor rfc=\"") + c.written + "\"/>");
    }
}

// In the first case, slots 2 and 8 are given but dropped, and only country slot 10 is kept. With
// only slot 0, no Domicilio is written and Receptor self-closes. The full case fixes the attribute
// order for slots 2 to 11.
TEST(FragmentReceptor, AddressRules) {
    struct Case {
        const char* name;
        Slots slots;
        const char* expected;
    } cases[] = {
        {"generic RFC keeps only the country",
         {{0, "XAXX010101000"}, {1, "PUBLICO EN GENERAL"}, {2, "JUAREZ"}, {8, "MTY"}, {10, "MEXICO"}},
         "<cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"PUBLICO EN GENERAL\">"
         "<cfdi:Domicilio pais=\"MEXICO\"/></cfdi:Receptor>"},
        {"no address at all", {{0, "BBB010101BB1"}}, "<cfdi:Receptor rfc=\"BBB010101BB1\"/>"},
        {"full address in the standard's order",
         {{0, "BBB010101BB1"},
          {1, "CLIENTE"},
          {2, "JUAREZ"},
          {3, "10"},
          {4, "B"},
          {5, "CENTRO"},
          {6, "MONTERREY"},
          {7, "ESQ"},
          {8, "MONTERREY"},
          {9, "NUEVO LEON"},
          {10, "MEXICO"},
          {11, "64000"}},
         "<cfdi:Receptor rfc=\"BBB010101BB1\" nombre=\"CLIENTE\"><cfdi:Domicilio calle=\"JUAREZ\" "
         "noExterior=\"10\" noInterior=\"B\" colonia=\"CENTRO\" localidad=\"MONTERREY\" "
         "referencia=\"ESQ\" municipio=\"MONTERREY\" estado=\"NUEVO LEON\" pais=\"MEXICO\" "
         "codigoPostal=\"64000\"/></cfdi:Receptor>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib().Call("getReceptor", c.slots), c.expected);
    }
}

// Slot 2 adds noIdentificacion only when given. Slots 6 to 8 add an InformacionAduanera child, and
// slot 9 adds CuentaPredial. With no child, Concepto self-closes.
TEST(FragmentConcepto, CustomsAndPropertyAccountOnlyWhenGiven) {
    struct Case {
        const char* name;
        Slots slots;
        const char* expected;
    } cases[] = {
        {"plain line without identification",
         {{0, "2"}, {1, "PZA"}, {3, "TORNILLO"}, {4, "1.50"}, {5, "3.00"}},
         "<cfdi:Concepto cantidad=\"2\" unidad=\"PZA\" descripcion=\"TORNILLO\" "
         "valorUnitario=\"1.50\" importe=\"3.00\"/>"},
        {"customs data",
         {{0, "1"},
          {1, "PZA"},
          {2, "T-1"},
          {3, "MOTOR"},
          {4, "10"},
          {5, "10"},
          {6, "123"},
          {7, "2026-01-02"},
          {8, "NUEVO LAREDO"}},
         "<cfdi:Concepto cantidad=\"1\" unidad=\"PZA\" noIdentificacion=\"T-1\" "
         "descripcion=\"MOTOR\" valorUnitario=\"10\" importe=\"10\"><cfdi:InformacionAduanera "
         "numero=\"123\" fecha=\"2026-01-02\" aduana=\"NUEVO LAREDO\"/></cfdi:Concepto>"},
        {"property account",
         {{0, "1"}, {1, "MES"}, {3, "RENTA"}, {4, "5000"}, {5, "5000"}, {9, "0101-22"}},
         "<cfdi:Concepto cantidad=\"1\" unidad=\"MES\" descripcion=\"RENTA\" "
         "valorUnitario=\"5000\" importe=\"5000\"><cfdi:CuentaPredial numero=\"0101-22\"/>"
         "</cfdi:Concepto>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib().Call("getConcepto", c.slots), c.expected);
    }
}

// With no totals, the start tag comes back without '>', and the caller closes it, as Join does
// with " />". Slot 0 holds the transferred total and slot 1 the retained one, yet the retained
// attribute is written first.
TEST(FragmentImpuestos, TotalsStartTagIsLeftOpenOnlyWithoutTotals) {
    EXPECT_EQ(Lib().Call("getImpuestosTotales", {}), "<cfdi:Impuestos");
    EXPECT_EQ(Lib().Call("getImpuestosTotales", {{0, "16.00"}}),
              "<cfdi:Impuestos totalImpuestosTrasladados=\"16.00\">");
    EXPECT_EQ(Lib().Call("getImpuestosTotales", {{0, "16.00"}, {1, "10.67"}}),
              "<cfdi:Impuestos totalImpuestosRetenidos=\"10.67\" "
              "totalImpuestosTrasladados=\"16.00\">");
    // An exempt transfer comes without an amount.
    EXPECT_EQ(Lib().Call("getTraslado", {{0, "IVA"}, {1, "0"}}),
              "<cfdi:Traslado impuesto=\"IVA\" tasa=\"0\" importe=\"0.00\"/>");
}

// The editors' slot groups: slots 9 and 10 are the totals. Slots 3 to 5 are ISN, which is
// retained, and slots 6 to 8 hold a tax whose direction follows its name (ISSH is transferred, RSF
// retained). Slots 17 to 19 are a named transfer and slots 21 to 23 a named retention. Retentions
// are written before transfers.
TEST(FragmentImpuestosLocales, SlotGroupsOfTheEditors) {
    struct Case {
        const char* name;
        Slots slots;
        std::vector<std::string> items; // in order
    } cases[] = {
        {"ISSH transferred, ISN and a named tax retained",
         {{9, "30.00"},
          {10, "20.00"},
          {3, "ISN"},
          {4, "2.00"},
          {5, "20.00"},
          {6, "ISSH"},
          {7, "3.00"},
          {8, "20.00"},
          {21, "5 AL MILLAR"},
          {22, "0.50"},
          {23, "10.00"}},
         {"<implocal:RetencionesLocales ImpLocRetenido=\"ISN\" TasadeRetencion=\"2.00\" "
          "Importe=\"20.00\"/>",
          "<implocal:RetencionesLocales ImpLocRetenido=\"5 AL MILLAR\" TasadeRetencion=\"0.50\" "
          "Importe=\"10.00\"/>",
          "<implocal:TrasladosLocales ImpLocTrasladado=\"ISSH\" TasadeTraslado=\"3.00\" "
          "Importe=\"20.00\"/>"}},
        {"RSF is retained, a named transfer",
         {{9, "7.00"},
          {10, "4.00"},
          {6, "RSF"},
          {7, "1.00"},
          {8, "7.00"},
          {17, "CEDULAR"},
          {18, "2.00"},
          {19, "4.00"}},
         {"<implocal:RetencionesLocales ImpLocRetenido=\"RSF\" TasadeRetencion=\"1.00\" "
          "Importe=\"7.00\"/>",
          "<implocal:TrasladosLocales ImpLocTrasladado=\"CEDULAR\" TasadeTraslado=\"2.00\" "
          "Importe=\"4.00\"/>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Lib().Call("getImpuestosLocales", c.slots);
        // The expected start tag takes its totals from slots 9 and 10. at() throws if a case
        // leaves either one out.
        std::string expected = "<implocal:ImpuestosLocales xmlns:implocal=\"http://www.sat.gob.mx/implocal\" "
                               "version=\"1.0\" TotaldeRetenciones=\"" +
                               c.slots.at(9) + "\" TotaldeTraslados=\"" + c.slots.at(10) + "\">";
        for (const std::string& item : c.items)
            expected += item;
        expected += "</implocal:ImpuestosLocales>";
        EXPECT_EQ(text, expected);
    }
    // A missing total is written as zero: the standard requires both.
    EXPECT_TRUE(Contains(Lib().Call("getImpuestosLocalesTotales", {{1, "4.00"}}),
                         "TotaldeRetenciones=\"0.00\" TotaldeTraslados=\"4.00\""));
}

// ---- Whole documents, joined as the callers join them, must pass the published schema. ----

struct DocumentShape {
    const char* name;
    bool genericReceptor;
    // Full writes both retention and transfer blocks. None writes the bare start tag closed by
    // Join. Exempt writes a zero-rate transfer with no amount.
    enum class Taxes { Full, None, Exempt } taxes;
    // Whole writes the local taxes with the single getImpuestosLocales export. Pieces builds them
    // from the totals, item and closing exports.
    enum class Local { None, Whole, Pieces } local;
    bool detallista;
    bool legend;
};

// Joins the fragments in document order, with the same values for every shape, so only the
// receptor, the tax block and the complements vary. It then resolves the schema-location marker
// the way the callers do.
std::string Join(const DocumentShape& shape) {
    const FragmentLibrary& L = Lib();
    std::string doc = L.Call("getHead", {{0, "A"},
                                         {1, "1001"},
                                         {2, "2026-12-12T10:15:00"},
                                         {3, "PAGO EN UNA SOLA EXHIBICION"},
                                         {4, "20001000000300022815"},
                                         {5, "30/12/2026:Esta factura debera ser pagada"},
                                         {6, "1000.00"},
                                         {7, "50.00"},
                                         {8, "DESCUENTO POR PRONTO PAGO"},
                                         {9, "17.250000"},
                                         {10, "USD"},
                                         {11, "1142.00"},
                                         {12, "ingreso"},
                                         {13, "01,04"},
                                         {14, "MONTERREY, NUEVO LE\xC3\x93N"},
                                         {15, "1234"}});
    // The second address group, slots 13 to 22, is filled alongside the first. The name contains
    // "&" and non-ASCII bytes, so escaping is checked against the schema too.
    doc += L.Call("getEmisor", {{0, "AAA010101AAA"},
                                {1, "PANADER\xC3\x8D"
                                    "A LA HOGAZA & CIA SA DE CV"},
                                {2, "REGIMEN GENERAL DE LEY PERSONAS MORALES"},
                                {3, "AV. JU\xC3\x81REZ"},
                                {4, "100"},
                                {6, "CENTRO"},
                                {9, "MONTERREY"},
                                {10, "NUEVO LE\xC3\x93N"},
                                {11, "MEXICO"},
                                {12, "64000"},
                                {13, "CALLE 5"},
                                {14, "20"},
                                {19, "SAN PEDRO"},
                                {20, "NUEVO LE\xC3\x93N"},
                                {21, "MEXICO"},
                                {22, "66220"}});
    // The generic receptor gets only its name and country. The other one has "<", "&" and '"' in
    // its RFC and name.
    if (shape.genericReceptor)
        doc += L.Call("getReceptor", {{0, "XAXX010101000"}, {1, "PUBLICO EN GENERAL"}, {10, "MEXICO"}});
    else
        doc += L.Call("getReceptor", {{0, "A&B0101011A1"},
                                      {1, "COMERCIAL <A&B> \"EL ALBA\""},
                                      {2, "REFORMA"},
                                      {3, "1"},
                                      {5, "CENTRO"},
                                      {8, "CUAUHT\xC3\x89MOC"},
                                      {9, "CDMX"},
                                      {10, "MEXICO"},
                                      {11, "06000"}});
    // Two lines sit between the open and close calls: one with customs data and one with a
    // property account, so both child elements reach the schema check.
    doc += L.Call("getConceptosOpen");
    doc += L.Call("getConcepto", {{0, "2"},
                                  {1, "PZA"},
                                  {2, "MOT-1"},
                                  {3, "MOTOR 1/2 HP"},
                                  {4, "400.00"},
                                  {5, "800.00"},
                                  {6, "10  47  3807  0001234"},
                                  {7, "2026-11-20"},
                                  {8, "NUEVO LAREDO"}});
    doc += L.Call("getConcepto", {{0, "1"},
                                  {1, "MES"},
                                  {3, "RENTA \"BODEGA\" <NORTE>"},
                                  {4, "200.00"},
                                  {5, "200.00"},
                                  {9, "0101-22-333"}});
    doc += L.Call("getConceptosClose");

    switch (shape.taxes) {
    case DocumentShape::Taxes::Full:
        // The transferred total is the sum of the two transfers below: 160.00 + 16.00 = 176.00.
        // The retained total matches the one retention of 106.67.
        doc += L.Call("getImpuestosTotales", {{0, "176.00"}, {1, "106.67"}});
        doc += L.Call("getImpuestoRetenidoAbrir");
        doc += L.Call("getRetencion", {{0, "IVA"}, {1, "106.67"}});
        doc += L.Call("getImpuestoRetenidoCerrar");
        doc += L.Call("getImpuestoTrasladadoAbrir");
        doc += L.Call("getTraslado", {{0, "IVA"}, {1, "16"}, {2, "160.00"}});
        doc += L.Call("getTraslado", {{0, "IEPS"}, {1, "8.00"}, {2, "16.00"}});
        doc += L.Call("getImpuestoTrasladadoCerrar");
        doc += L.Call("getImpuestosCerrar");
        break;
    case DocumentShape::Taxes::None:
        // Appends " />" to the start tag that was left open, giving "<cfdi:Impuestos />". The
        // unclosed-element test later depends on this exact text.
        doc += L.Call("getImpuestosTotales", {}) + " />";
        break;
    case DocumentShape::Taxes::Exempt:
        // Only slot 1, the retained total, is given, as 0.00.
        doc += L.Call("getImpuestosTotales", {{1, "0.00"}});
        doc += L.Call("getImpuestoTrasladadoAbrir");
        doc += L.Call("getTraslado", {{0, "IVA"}, {1, "0"}});
        doc += L.Call("getImpuestoTrasladadoCerrar");
        doc += L.Call("getImpuestosCerrar");
        break;
    }

    // One slot map is passed to both getDetallista and getImpuestosLocales. Each reads its own
    // indices from it.
    Slots complement = {{9, "30.00"},        {10, "20.00"},      {3, "ISN"},         {4, "2.00"},
                        {5, "20.00"},        {6, "ISSH"},        {7, "3.00"},        {8, "20.00"},
                        {11, "PO-7781 & 2"}, {24, "2026-12-12"}, {25, "1142.000000"}};
    // Complemento is opened only when at least one complement will be written inside it.
    bool anyComplement = shape.local != DocumentShape::Local::None || shape.detallista || shape.legend;
    if (anyComplement) {
        doc += L.Call("getComplementoAbrir");
        if (shape.detallista)
            doc += L.Call("getDetallista", complement);
        if (shape.local == DocumentShape::Local::Whole)
            doc += L.Call("getImpuestosLocales", complement);
        if (shape.local == DocumentShape::Local::Pieces) {
            // These calls pass 25 as the last index, so each gets a 26-entry array instead of 31.
            doc += L.Call("getImpuestosLocalesTotales", {{0, "12.50"}, {1, "0"}}, 25);
            doc += L.Call("getRetencionLocal", {{0, "ISN"}, {1, "2.50"}, {2, "12.50"}}, 25);
            doc += L.Call("getTrasladoLocal", {{0, "ISSH"}, {1, "0.00"}, {2, "0.00"}}, 25);
            doc += L.Call("getImpuestosLocalesCerrar");
        }
        if (shape.legend)
            doc += L.Call("getLeyendaFiscalRetencionIVA");
        doc += L.Call("getComplementoCerrar");
    }
    doc += L.Call("getComprobanteCerrar");

    // The callers' marker rule: each pair in place of "|c|" followed again by " |c|".
    auto pair = [&](const std::string& p) { ReplaceAll(doc, "|c|", p + " |c|"); };
    if (shape.detallista)
        pair(L.Call("getDetallistaNameSpace"));
    if (shape.local != DocumentShape::Local::None)
        pair(L.Call("getImpLocalNameSpace"));
    if (shape.legend)
        pair("http://www.sat.gob.mx/leyendasFiscales "
             "http://www.sat.gob.mx/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd");
    // Drops the last marker together with its leading space. The example above becomes "xsd A B".
    ReplaceAll(doc, " |c|", "");
    return doc;
}

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const DocumentShape& shape, std::ostream* os) {
    *os << shape.name;
}

class WholeDocument : public ::testing::TestWithParam<DocumentShape> {};

// Skips when the schema file is absent. Sealing fills the empty sello and certificado, and xmllint
// must then exit with status 0. On failure, its output and the sealed text are printed.
TEST_P(WholeDocument, PassesThePublishedSchemaAfterSealing) {
    if (!cfdicheck::ReferenceDataPresent())
        GTEST_SKIP() << "published reference data not present";
    const DocumentShape& shape = GetParam();
    std::string doc = Join(shape);
    EXPECT_FALSE(Contains(doc, "|c|"));

    cfdicheck::ScratchFolder tmp;
    std::string error;
    std::string sealed = cfdicheck::Seal(doc, tmp.Path(), error);
    ASSERT_FALSE(sealed.empty()) << error;
    ASSERT_FALSE(Contains(sealed, "sello=\"\""));
    const std::string path = tmp.File("sealed.xml");
    cfdicheck::WriteFile(path, sealed);
    cfdicheck::CommandResult r = cfdicheck::ValidateFile(path);
    EXPECT_EQ(r.status, 0) << r.output << "\n" << sealed;
}

// A control test: it confirms that validation can fail, so the shapes above pass on their content
// and not because xmllint accepts everything.
TEST(WholeDocumentCheck, RejectsADocumentWithAnUnclosedElement) {
    if (!cfdicheck::ReferenceDataPresent())
        GTEST_SKIP() << "published reference data not present";
    DocumentShape shape{"broken", false, DocumentShape::Taxes::None, DocumentShape::Local::None,
                        false,    false};
    std::string doc = Join(shape);
    // Removes the " />" that Join appended, leaving the Impuestos start tag unclosed.
    ReplaceAll(doc, "<cfdi:Impuestos />", "<cfdi:Impuestos");
    cfdicheck::ScratchFolder tmp;
    const std::string path = tmp.File("broken.xml");
    cfdicheck::WriteFile(path, doc);
    EXPECT_NE(cfdicheck::ValidateFile(path).status, 0);
}

// The lambda uses each name as the test name suffix, and gtest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WholeDocument,
    ::testing::Values(DocumentShape{"InvoiceWithEveryComplement", false, DocumentShape::Taxes::Full,
                                    DocumentShape::Local::Whole, true, true},
                      DocumentShape{"LocalTaxesInPiecesForTheGenericPublic", true, DocumentShape::Taxes::Full,
                                    DocumentShape::Local::Pieces, false, false},
                      DocumentShape{"NoTaxesNoComplement", false, DocumentShape::Taxes::None,
                                    DocumentShape::Local::None, false, false},
                      DocumentShape{"ExemptReceiptWithLegend", false, DocumentShape::Taxes::Exempt,
                                    DocumentShape::Local::None, false, true}),
    [](const ::testing::TestParamInfo<DocumentShape>& info) { return std::string(info.param.name); });

} // namespace
