// The program's own cadena original stylesheet against the tax authority's published one: the
// sealer writes "|" + output + "||", and that must be the published cadena for every document.
// Each document is checked twice: with our stylesheet applied to the document by libxslt, and
// through the program's own cadena routine, which starts at the root element.

#include "CadenaOriginal.h"
#include "TempFolder.h"
#include "XMLDocument.h"
#include "cadena_fixture.h"
#include "complement_documents.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cfdi_documents;

// Paths come from compile-time macros, joined to the string literals that follow them.
const std::string kOwnStylesheet = QUENTHORA_SOURCE_DIR "/resources/ostring.xsl";
const std::string kPublishedStylesheet =
    QUENTHORA_CFDI_DIR "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt";
const std::string kSamplesDir = QUENTHORA_CFDI_DIR "/samples";

// Deleters that let Doc and Sheet free their objects with the libraries' own functions.
struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
struct SheetFree {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;
using Sheet = std::unique_ptr<xsltStylesheet, SheetFree>;

// NONET forbids fetching anything over the network while parsing; NOERROR and NOWARNING keep
// libxml quiet, so a failed parse shows only as a null document.
const int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// A no-op with the variadic signature of libxml's generic error handler.
void Quiet(void*, const char*, ...) {}

// The published stylesheet declares version 2.0; libxslt runs it in forwards-compatible mode
// and complains once per included file, which is noise here.
Sheet LoadStylesheet(const std::string& path) {
    // Silences libxslt only while loading; the default handler is restored at the end so later
    // transformations still report their errors.
    xsltSetGenericErrorFunc(nullptr, Quiet);
    Doc doc(xmlReadFile(path.c_str(), nullptr, kParseOptions));
    Sheet sheet;
    if (doc) {
        // When parsing fails, doc keeps the document and frees it on return; only on success does
        // ownership pass to the stylesheet.
        sheet.reset(xsltParseStylesheetDoc(doc.get()));
        if (sheet)
            doc.release(); // owned by the stylesheet now
    }
    xsltSetGenericErrorFunc(nullptr, nullptr);
    return sheet;
}

Doc ParseText(const std::string& xml) {
    // The size is cast because xmlReadMemory takes an int; "doc.xml" only names the document as
    // its base URL.
    return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "doc.xml", nullptr, kParseOptions));
}

// Output of the stylesheet as UTF-8 text; a failed transformation fails the test.
std::string Apply(xsltStylesheetPtr sheet, xmlDocPtr doc) {
    // The stylesheets are applied without parameters.
    Doc result(xsltApplyStylesheet(sheet, doc, nullptr));
    EXPECT_TRUE(result) << "transformation failed";
    if (!result)
        return "<failed>";
    xmlChar* text = nullptr;
    int length = 0;
    // The result is serialised with the stylesheet's own output settings, so a text output gives
    // the bare cadena.
    EXPECT_EQ(xsltSaveResultToString(&text, &length, result.get(), sheet), 0);
    // Built from the returned length rather than up to a terminator; a null buffer gives an empty
    // string.
    std::string out(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(length));
    xmlFree(text);
    return out;
}

class OriginalString : public ::testing::Test {
protected:
    // Loaded once per suite; release() moves each stylesheet out of its Sheet into a raw static
    // pointer that lives until TearDownTestSuite.
    static void SetUpTestSuite() {
        own_ = LoadStylesheet(kOwnStylesheet).release();
        // Only the published stylesheet may be absent; SetUp then skips each test.
        if (fs::exists(kPublishedStylesheet))
            published_ = LoadStylesheet(kPublishedStylesheet).release();
    }
    static void TearDownTestSuite() {
        xsltFreeStylesheet(own_);
        xsltFreeStylesheet(published_);
        // Reset to null so a later SetUpTestSuite starts from nothing.
        own_ = published_ = nullptr;
    }
    void SetUp() override {
        // Our stylesheet is in the source tree, so failing to load it is a failure, while a
        // missing published one only skips.
        ASSERT_NE(own_, nullptr) << "cannot load " << kOwnStylesheet;
        if (!published_)
            GTEST_SKIP() << "published stylesheets not present: " << kPublishedStylesheet;
        // Program() needs "ostring.xsl" in the temporary folder.
        ASSERT_TRUE(InstallOstring(m_tmp.Path()));
    }

    // The program's cadena of a document text, made with "ostring.xsl" of the current folder.
    std::string Program(const std::string& xml) {
        // Current only for this call, long enough for MakeCadenaOriginal to find the installed
        // stylesheet.
        CurrentFolder here(m_tmp.Path());
        TXMLDocument document;
        // Loaded as UTF-8, since the cases hold accented characters.
        document.LoadFromXML(xml, TXmlEncoding::Utf8);
        return MakeCadenaOriginal(document);
    }

    // Both ways of making our cadena give `expected`.
    void ExpectOurs(const std::string& xml, const std::string& expected) {
        Doc doc = ParseText(xml);
        // ASSERT in a void helper returns at once, so a document that is not well formed skips
        // both comparisons.
        ASSERT_TRUE(doc) << xml;
        // First way: our stylesheet applied by libxslt and wrapped as the sealer does it; second
        // way: the program's own routine.
        EXPECT_EQ(Wrapped(doc.get()), expected);
        EXPECT_EQ(Program(xml), expected);
    }
    std::string Published(const std::string& xml) {
        Doc doc = ParseText(xml);
        // EXPECT instead of ASSERT because this helper returns a value; the marker string then
        // makes every later comparison fail visibly.
        EXPECT_TRUE(doc) << xml;
        return doc ? Published(doc.get()) : "<not well-formed>";
    }

    // What the sealer makes of our output.
    static std::string Wrapped(xmlDocPtr doc) {
        // For a root that is not a Comprobante our stylesheet gives nothing, so this yields "|" +
        // "" + "||" = "|||", which is what the published chain gives for such a root.
        std::string cadena = "|";
        cadena += Apply(own_, doc);
        cadena += "||";
        return cadena;
    }
    // The overload for parsed documents; the one above parses text first.
    static std::string Published(xmlDocPtr doc) { return Apply(published_, doc); }

    TempFolder m_tmp;
    // Static so that each stylesheet is compiled once for all the tests of the suite.
    static xsltStylesheetPtr own_;
    static xsltStylesheetPtr published_;
};

xsltStylesheetPtr OriginalString::own_ = nullptr;
xsltStylesheetPtr OriginalString::published_ = nullptr;

// The runs of blanks around and inside "  HOSPEDAJE   ESTATAL " must collapse to "HOSPEDAJE
// ESTATAL" in the cadena.
const std::string kLocalTaxes =
    R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" )"
    R"(TotaldeRetenciones="20.00" TotaldeTraslados="30.00">)"
    R"(<implocal:RetencionesLocales ImpLocRetenido="CEDULAR" TasadeRetencion="2.00" Importe="20.00"/>)"
    R"(<implocal:TrasladosLocales ImpLocTrasladado="ISH" TasadeTraslado="2.00" Importe="20.00"/>)"
    R"(<implocal:TrasladosLocales ImpLocTrasladado="  HOSPEDAJE   ESTATAL " TasadeTraslado="1.00" )"
    R"(Importe="10.00"/></implocal:ImpuestosLocales>)";

// The character reference and the run of blanks in the second legend must both become single
// spaces: "Segunda leyenda en dos líneas". That legend has no other attributes, so it adds only
// its text.
const std::string kLegends =
    R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales" )"
    R"(version="1.0"><leyendasFisc:Leyenda disposicionFiscal="RESDERAUTH" norma="Artículo 1-A" )"
    R"(textoLeyenda="Impuesto retenido de conformidad con la Ley del Impuesto al Valor Agregado"/>)"
    R"(<leyendasFisc:Leyenda textoLeyenda="Segunda   leyenda&#10;en dos líneas"/>)"
    R"(</leyendasFisc:LeyendasFiscales>)";

// The blanks around "  OC-4711 " must be trimmed. The expected cadena below lists both
// specialServicesType values before both Amount values, so the chain gathers them by kind across
// the two TotalAllowanceCharge elements rather than element by element.
const std::string kRetail =
    R"(<detallista:detallista xmlns:detallista="http://www.sat.gob.mx/detallista" type="SimpleInvoiceType" )"
    R"(contentVersion="1.3.1" documentStructureVersion="AMC8.1" documentStatus="ORIGINAL">)"
    R"(<detallista:requestForPaymentIdentification><detallista:entityType>INVOICE</detallista:entityType>)"
    R"(</detallista:requestForPaymentIdentification>)"
    R"(<detallista:orderIdentification>)"
    R"(<detallista:referenceIdentification type="ON">  OC-4711 </detallista:referenceIdentification>)"
    R"(<detallista:referenceIdentification type="ON">OC-4712</detallista:referenceIdentification>)"
    R"(<detallista:ReferenceDate>2026-12-01</detallista:ReferenceDate>)"
    R"(</detallista:orderIdentification>)"
    R"(<detallista:buyer><detallista:gln>0000000000001</detallista:gln></detallista:buyer>)"
    R"(<detallista:seller><detallista:gln>0000000000002</detallista:gln>)"
    R"(<detallista:alternatePartyIdentification type="SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY">)"
    R"(PROV 77</detallista:alternatePartyIdentification></detallista:seller>)"
    R"(<detallista:totalAmount><detallista:Amount>1160.00</detallista:Amount></detallista:totalAmount>)"
    R"(<detallista:TotalAllowanceCharge allowanceOrChargeType="ALLOWANCE">)"
    R"(<detallista:specialServicesType>AJ</detallista:specialServicesType>)"
    R"(<detallista:Amount>10.00</detallista:Amount></detallista:TotalAllowanceCharge>)"
    R"(<detallista:TotalAllowanceCharge allowanceOrChargeType="CHARGE">)"
    R"(<detallista:specialServicesType>ABZ</detallista:specialServicesType>)"
    R"(<detallista:Amount>5.00</detallista:Amount></detallista:TotalAllowanceCharge>)"
    R"(</detallista:detallista>)";

// A long legend with accented characters; the expected piece checks only its beginning.
const std::string kDonee =
    R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.1" noAutorizacion="325-SAT-09-IV-E-12" )"
    R"(fechaAutorizacion="2026-01-15" leyenda="Este comprobante ampara un donativo, el cual será destinado )"
    R"(por la donataria a los fines propios de su objeto social. En el caso de que los bienes donados hayan )"
    R"(sido deducidos previamente para los efectos del impuesto sobre la renta, este donativo no es deducible. )"
    R"(La reproducción no autorizada de este comprobante constituye un delito en los términos de las )"
    R"(disposiciones fiscales." />)";

// One built document; name is shown by SCOPED_TRACE on failure.
struct Case {
    const char* name;
    std::string xml;
    // A piece the published cadena must hold, so that each case shows what it is about.
    std::string expected;
};

// Build({}) gives the default document, and each Pieces field that is set replaces that part of
// it.
std::vector<Case> BuiltCases() {
    std::vector<Case> cases;
    cases.push_back({"plain invoice", Build({}),
                     "||3.2|2026-12-10T09:15:00|ingreso|PAGO EN UNA SOLA EXHIBICION|1000.00|1160.00|01|"
                     "Monterrey, Nuevo León|ESI920427886|"});

    {
        Pieces p;
        p.comprobante =
            R"(version="3.2" fecha="2026-12-10T09:15:00" tipoDeComprobante="egreso" formaDePago="EN PARCIALIDADES" )"
            R"(condicionesDePago="CONTADO" subTotal="1000.00" descuento="10.00" TipoCambio="1.00" Moneda="MXN" )"
            R"(total="1148.40" metodoDePago="02,03" LugarExpedicion="San Pedro" NumCtaPago="1234" )"
            R"(FolioFiscalOrig="ABCD-0001" SerieFolioFiscalOrig="B77" FechaFolioFiscalOrig="2026-11-01T10:00:00" )"
            R"(MontoFolioFiscalOrig="5000.00")";
        p.emisor =
            R"(<cfdi:Emisor rfc="ESI920427886" nombre="EMPRESA">)"
            R"(<cfdi:DomicilioFiscal calle="JUAREZ" noExterior="100" noInterior="B" colonia="CENTRO" )"
            R"(localidad="MONTERREY" referencia="ESQUINA" municipio="MONTERREY" estado="NUEVO LEON" )"
            R"(pais="MEXICO" codigoPostal="64000"/>)"
            R"(<cfdi:ExpedidoEn calle="HIDALGO" noExterior="5" noInterior="2" colonia="OBISPADO" )"
            R"(localidad="SAN PEDRO" referencia="FRENTE AL PARQUE" municipio="SAN PEDRO" estado="NUEVO LEON" )"
            R"(pais="MEXICO" codigoPostal="66220"/>)"
            R"(<cfdi:RegimenFiscal Regimen="GENERAL"/><cfdi:RegimenFiscal Regimen="ARRENDAMIENTO"/>)"
            R"(</cfdi:Emisor>)";
        p.receptor =
            R"(<cfdi:Receptor rfc="AAA010101AAA" nombre="CLIENTE"><cfdi:Domicilio calle="REFORMA" )"
            R"(noExterior="1" noInterior="3" colonia="JUAREZ" localidad="CDMX" referencia="TORRE" )"
            R"(municipio="CUAUHTEMOC" estado="CDMX" pais="MEXICO" codigoPostal="06600"/></cfdi:Receptor>)";
        // The expected piece fixes the order: every Comprobante attribute, then the issuer, its
        // fiscal address, where the document was issued, each regime, then the receiver and its
        // address.
        cases.push_back({"every optional attribute present", Build(p),
                         "|EN PARCIALIDADES|CONTADO|1000.00|10.00|1.00|MXN|1148.40|02,03|San Pedro|1234|"
                         "ABCD-0001|B77|2026-11-01T10:00:00|5000.00|ESI920427886|EMPRESA|JUAREZ|100|B|"
                         "CENTRO|MONTERREY|ESQUINA|MONTERREY|NUEVO LEON|MEXICO|64000|HIDALGO|5|2|OBISPADO|"
                         "SAN PEDRO|FRENTE AL PARQUE|SAN PEDRO|NUEVO LEON|MEXICO|66220|GENERAL|ARRENDAMIENTO|"
                         "AAA010101AAA|CLIENTE|REFORMA|1|3|JUAREZ|CDMX|TORRE|CUAUHTEMOC|CDMX|MEXICO|06600|"});
    }
    {
        Pieces p;
        p.emisor = R"(<cfdi:Emisor rfc="ESI920427886"><cfdi:DomicilioFiscal calle="JUAREZ" )"
                   R"(municipio="MONTERREY" estado="NUEVO LEON" pais="MEXICO" codigoPostal="64000"/>)"
                   R"(<cfdi:ExpedidoEn pais="MEXICO"/><cfdi:RegimenFiscal Regimen="GENERAL"/></cfdi:Emisor>)";
        p.receptor = R"(<cfdi:Receptor rfc="XAXX010101000"/>)";
        p.impuestos = "<cfdi:Impuestos/>";
        // The receiver with only an rfc adds just "XAXX010101000", and ExpedidoEn with only pais
        // adds just one "MEXICO".
        cases.push_back(
            {"every optional attribute absent", Build(p),
             "|ESI920427886|JUAREZ|MONTERREY|NUEVO LEON|MEXICO|64000|MEXICO|GENERAL|XAXX010101000|1|"});
    }
    {
        // Present but empty optional values keep their "|"; missing required ones give an empty value.
        Pieces p;
        // The trace runs "|ingreso|" then an empty value for the missing formaDePago, an empty
        // value for condicionesDePago="", "1000.00", an empty value for descuento="", then
        // "1160.00", giving "|ingreso|||1000.00||1160.00|".
        p.comprobante = R"(version="3.2" fecha="2026-12-10T09:15:00" tipoDeComprobante="ingreso" )"
                        R"(condicionesDePago="" subTotal="1000.00" descuento="" total="1160.00" )"
                        R"(metodoDePago="01" LugarExpedicion="X")";
        // The receiver has no rfc, while its name and street are present but empty.
        p.receptor = R"(<cfdi:Receptor nombre=""><cfdi:Domicilio calle=""/></cfdi:Receptor>)";
        cases.push_back({"empty optional and missing required values", Build(p),
                         "||3.2|2026-12-10T09:15:00|ingreso|||1000.00||1160.00|01|X|"});
    }
    {
        Pieces p;
        // The parser turns "&amp;" into "&", and the cadena is plain text, so it shows
        // "E&Ñ831019M53" with no escaping.
        p.emisor =
            R"(<cfdi:Emisor rfc="E&amp;Ñ831019M53" nombre="PEÑA &amp; MUÑOZ, S.A. DE C.V."><cfdi:DomicilioFiscal )"
            R"(calle="AV. ÁLAMOS" municipio="SAN NICOLÁS" estado="NUEVO LEÓN" pais="MÉXICO" )"
            R"(codigoPostal="66400"/></cfdi:Emisor>)";
        // Newline, tab and runs of blanks collapse to single spaces and the ends are trimmed,
        // while the entities come out as the literal characters <">.
        p.receptor =
            R"(<cfdi:Receptor rfc="XAXX010101000" nombre="  José   Ñúñez&#10;&#9;Güemes  &lt;&quot;&gt; "/>)";
        cases.push_back({"accents, ampersand, enye and runs of blanks", Build(p),
                         "|E&Ñ831019M53|PEÑA & MUÑOZ, S.A. DE C.V.|AV. ÁLAMOS|SAN NICOLÁS|NUEVO LEÓN|MÉXICO|"
                         "66400|XAXX010101000|José Ñúñez Güemes <\">|"});
    }
    {
        Pieces p;
        // The parser turns the literal newline inside descripcion into a space, but keeps the
        // characters from "&#13;&#10;"; the chain then collapses all of them, so the expected text
        // is "Tornillo de acero inoxidable".
        p.conceptos =
            "<cfdi:Conceptos>\n"
            R"(<cfdi:Concepto cantidad="2" unidad="PIEZA" noIdentificacion="SKU-1" descripcion="Tornillo de )"
            "\n"
            R"(  acero&#13;&#10;inoxidable" valorUnitario="5.00" importe="10.00">)"
            R"(<cfdi:InformacionAduanera numero="10 47 3807 8003832" fecha="2026-10-01" aduana="NUEVO LAREDO"/>)"
            R"(<cfdi:InformacionAduanera numero="10 47 3807 8003833" fecha="2026-10-02"/>)"
            "</cfdi:Concepto>\n"
            R"(<cfdi:Concepto cantidad="1" unidad="NO APLICA" descripcion="Renta" valorUnitario="990.00" importe="990.00">)"
            R"(<cfdi:CuentaPredial numero="CP-001"/></cfdi:Concepto>)"
            R"(<cfdi:Concepto cantidad="1" unidad="JUEGO" descripcion="Kit" valorUnitario="0.00" importe="0.00">)"
            R"(<cfdi:Parte cantidad="3" unidad="PZ" noIdentificacion="P1" descripcion="Parte uno" valorUnitario="1" importe="3">)"
            R"(<cfdi:InformacionAduanera numero="PARTE-ADU" fecha="2026-09-09" aduana="MANZANILLO"/></cfdi:Parte>)"
            R"(<cfdi:Parte cantidad="1" unidad="PZ" descripcion="Parte dos"/></cfdi:Concepto>)"
            R"(<cfdi:Concepto cantidad="1" unidad="SERVICIO" descripcion="Con complemento" valorUnitario="1" importe="1">)"
            R"(<cfdi:ComplementoConcepto><ext:Dato xmlns:ext="urn:example:sin-cadena" valor="9"/></cfdi:ComplementoConcepto>)"
            "</cfdi:Concepto>\n</cfdi:Conceptos>";
        // The second customs entry has no aduana, so its fecha is followed directly by the next
        // concept's values.
        cases.push_back(
            {"concepts with customs data, property account, parts and concept complement", Build(p),
             "|2|PIEZA|SKU-1|Tornillo de acero inoxidable|5.00|10.00|10 47 3807 8003832|2026-10-01|"
             "NUEVO LAREDO|10 47 3807 8003833|2026-10-02|1|NO APLICA|Renta|990.00|990.00|CP-001|"
             "1|JUEGO|Kit|0.00|0.00|PARTE-ADU|2026-09-09|MANZANILLO|1|SERVICIO|"});
    }
    {
        Pieces p;
        p.impuestos =
            R"(<cfdi:Impuestos totalImpuestosRetenidos="206.67" totalImpuestosTrasladados="190.00">)"
            R"(<cfdi:Retenciones><cfdi:Retencion impuesto="ISR" importe="100.00"/>)"
            R"(<cfdi:Retencion impuesto="IVA" importe="106.67"/></cfdi:Retenciones>)"
            R"(<cfdi:Traslados><cfdi:Traslado impuesto="IVA" tasa="16.00" importe="160.00"/>)"
            R"(<cfdi:Traslado impuesto="IEPS" tasa="3.00" importe="30.00"/></cfdi:Traslados></cfdi:Impuestos>)";
        // Each retention, then the retained total, then each transfer, then the transferred total,
        // and the closing "||".
        cases.push_back({"retained and transferred taxes", Build(p),
                         "|ISR|100.00|IVA|106.67|206.67|IVA|16.00|160.00|IEPS|3.00|30.00|190.00||"});
    }
    {
        Pieces p;
        // The stamp's values stay out of the cadena, which ends right after the transferred total.
        p.complemento = Complement(kStamp);
        cases.push_back({"stamp adds nothing", Build(p), "|IVA|16.00|160.00|160.00||"});
    }
    {
        Pieces p;
        p.complemento = Complement(kLocalTaxes + kStamp);
        // The local-tax values follow the document's tax total: version "1.0", both totals, then
        // each retention and each transfer.
        cases.push_back(
            {"local taxes", Build(p),
             "|160.00|1.0|20.00|30.00|CEDULAR|2.00|20.00|ISH|2.00|20.00|HOSPEDAJE ESTATAL|1.00|10.00||"});
    }
    {
        Pieces p;
        p.complemento = Complement(kLegends);
        cases.push_back(
            {"fiscal legends", Build(p),
             "|160.00|1.0|RESDERAUTH|Artículo 1-A|Impuesto retenido de conformidad con la Ley del "
             "Impuesto al Valor Agregado|Segunda leyenda en dos líneas||"});
    }
    {
        Pieces p;
        p.complemento = Complement(kRetail);
        cases.push_back(
            {"retail complement", Build(p),
             "|160.00|AMC8.1|OC-4711|OC-4712|2026-12-01|0000000000001|0000000000002|PROV 77|1160.00|"
             "AJ|ABZ|10.00|5.00||"});
    }
    {
        // Only the elements the chain names; missing ones give empty required values.
        Pieces p;
        p.complemento = Complement(
            R"(<detallista:detallista xmlns:detallista="http://www.sat.gob.mx/detallista" documentStructureVersion="AMC8.1">)"
            R"(<detallista:orderIdentification><detallista:referenceIdentification>OC-1</detallista:referenceIdentification>)"
            R"(</detallista:orderIdentification><detallista:TotalAllowanceCharge allowanceOrChargeType="ALLOWANCE"/>)"
            R"(</detallista:detallista>)");
        // Each element the chain requires but the document lacks yields an empty value between
        // bars.
        cases.push_back(
            {"retail complement with its optional parts absent", Build(p), "|160.00|AMC8.1|OC-1||||||"});
    }
    {
        Pieces p;
        p.complemento = Complement(kDonee);
        cases.push_back(
            {"donee", Build(p),
             "|160.00|1.1|325-SAT-09-IV-E-12|2026-01-15|Este comprobante ampara un donativo, el cual "
             "será destinado por la donataria"});
    }
    {
        // The order in which the invoice editor writes them, then the stamp.
        Pieces p;
        p.complemento = Complement(kRetail + kLocalTaxes + kDonee + kLegends + kStamp);
        // The retail complement's last amount, "5.00", is followed directly by the local taxes'
        // version, so complements are chained in document order.
        cases.push_back({"every complement together", Build(p), "|5.00|1.0|20.00|30.00|CEDULAR|"});
    }
    {
        Pieces p;
        p.complemento = "<cfdi:Complemento/>";
        // An empty Complemento adds nothing after the transfer's importe and the total.
        cases.push_back({"empty complement", Build(p), "|160.00|160.00||"});
    }
    // Only the delimiters are left when the root is not a Comprobante.
    cases.push_back({"root that is not a Comprobante",
                     R"(<cfdi:Otro xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2">texto</cfdi:Otro>)",
                     "|||"});
    // A Comprobante in another namespace also gives only the delimiters, so the namespace decides
    // the match, not the local name.
    cases.push_back(
        {"Comprobante of another namespace",
         R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/4" version="4.0"><Emisor Rfc="X"/></Comprobante>)",
         "|||"});
    return cases;
}

TEST_F(OriginalString, BuiltDocumentsGiveThePublishedCadena) {
    for (const auto& c : BuiltCases()) {
        SCOPED_TRACE(c.name);
        // The published cadena must hold the case's piece, which shows that the case tests what it
        // names; both of our ways must then equal the whole published cadena.
        const std::string published = Published(c.xml);
        EXPECT_NE(published.find(c.expected), std::string::npos) << published;
        ExpectOurs(c.xml, published);
    }
}

TEST_F(OriginalString, PublishedSamplesGiveThePublishedCadena) {
    // The samples are optional, so their absence only skips.
    if (!fs::is_directory(kSamplesDir))
        GTEST_SKIP() << "no samples folder: " << kSamplesDir;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSamplesDir))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    // Sorted because directory_iterator gives no fixed order, so failures are reported in the same
    // order on every run.
    std::sort(files.begin(), files.end());
    // A samples folder that exists but holds no ".xml" files fails.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string xml = ReadTextFile(file.string());
        const std::string published = Published(xml);
        // rfind with position 0 is a starts-with test: every sample must give a version 3.2
        // cadena.
        ASSERT_EQ(published.rfind("||3.2|", 0), 0u) << published;
        ExpectOurs(xml, published);
    }
}

TEST_F(OriginalString, EveryComplementOfThePublishedChainGivesItsCadena) {
    // The default document without a complement gives the length that each complement must exceed.
    const std::string withoutComplement = Published(Build({}));
    for (const auto& c : ComplementCases()) {
        // Each complement case is checked in each of the three variants.
        for (Variant variant : {Variant::Rotated0, Variant::Rotated1, Variant::Bare}) {
            SCOPED_TRACE(std::string(c.name) + ", " + VariantName(variant));
            const std::string xml = DocumentWith(c, variant);
            const std::string published = Published(xml);
            // The complement is in the chain (a payroll of an unknown version adds nothing).
            if (c.readsValues) {
                EXPECT_GT(published.size(), withoutComplement.size()) << published;
            }
            ExpectOurs(xml, published);
        }
    }
}

// Documents of the earlier versions, whose seals the program still checks, each give the cadena of
// their own published chain: with every value, with none, without the receiver's address (which a
// CFD writes as an empty country) and with each complement of the 3.2 chain (one the earlier chain
// does not know adds nothing).
TEST_F(OriginalString, EarlierVersionsGiveTheCadenaOfTheirOwnChain) {
    for (const EarlierVersion& version : EarlierVersions()) {
        SCOPED_TRACE(version.name);
        // Each earlier version has its own published stylesheet; it is loaded once per version and
        // freed when that loop iteration ends.
        Sheet published = LoadStylesheet(std::string(QUENTHORA_CFDI_DIR) + "/" + version.stylesheet);
        ASSERT_TRUE(published) << version.stylesheet;
        const std::string name = version.name;
        // A version named "CFD 2.0" gives "||2.0|". A name shorter than three characters would
        // make substr throw std::out_of_range.
        const std::string prefix = "||" + name.substr(name.size() - 3) + "|"; // "||2.0|"
        for (Variant variant : {Variant::Rotated0, Variant::Rotated1, Variant::Bare}) {
            SCOPED_TRACE(VariantName(variant));
            // The earlier version's pieces, filled in for this variant.
            const Pieces p = Filled(version.pieces, variant);
            std::vector<std::pair<std::string, std::string>> documents = {{"plain", Build(p)}};
            Pieces withoutAddress = p;
            withoutAddress.receptor = R"(<cfdi:Receptor rfc="XAXX010101000"/>)";
            documents.push_back({"receiver without an address", Build(withoutAddress)});
            for (const auto& c : ComplementCases())
                documents.push_back({c.name, DocumentWith(c, variant, p)});
            for (const auto& [name, xml] : documents) {
                SCOPED_TRACE(name);
                Doc doc = ParseText(xml);
                ASSERT_TRUE(doc) << xml;
                // That version's own chain sets the expectation, so our single stylesheet and the
                // program must both give it for every version.
                const std::string expected = Apply(published.get(), doc.get());
                // Shows that the document really was read by that version's chain.
                ASSERT_EQ(expected.rfind(prefix, 0), 0u) << expected;
                ExpectOurs(xml, expected);
            }
        }
    }
}

// Text that the chain has no place for never reaches it: an element without a value of the chain
// (an unknown complement, a stamp written with content, an addenda), whitespace between and
// inside elements, comments and processing instructions. Each document must give the cadena of
// its clean twin.
TEST_F(OriginalString, TextOutsideTheChainNeverLeaks) {
    // The clean twin: the local taxes and the stamp, with nothing outside the chain.
    Pieces clean;
    clean.complemento = Complement(kLocalTaxes + kStamp);
    struct Case {
        const char* name;
        std::string xml;
    } cases[] = {
        {"unknown complement with text",
         [] {
             Pieces p;
             p.complemento =
                 Complement(kLocalTaxes +
                            R"(<otro:Extra xmlns:otro="urn:ejemplo:otro" a="1">texto <otro:b>más</otro:b>)"
                            R"(</otro:Extra>)" +
                            kStamp);
             return Build(p);
         }()},
        {"stamp written with content",
         [&] {
             Pieces p = clean;
             std::string stamp = kStamp;
             // The stamp's last two characters become a comment, whitespace and an explicit
             // closing tag, giving the stamp content.
             stamp.replace(stamp.size() - 2, 2, ">\n    <!-- timbrado -->\n  </tfd:TimbreFiscalDigital>");
             p.complemento = Complement(kLocalTaxes + stamp);
             return Build(p);
         }()},
        {"unknown concept complement and customs text",
         [&] {
             Pieces p = clean;
             p.conceptos =
                 R"(<cfdi:Conceptos><cfdi:Concepto cantidad="1" unidad="PIEZA" descripcion="SERVICIO" )"
                 R"(valorUnitario="1000.00" importe="1000.00"><cfdi:ComplementoConcepto>)"
                 R"(<x:Dato xmlns:x="urn:ejemplo:x">valor suelto</x:Dato>)"
                 R"(</cfdi:ComplementoConcepto></cfdi:Concepto></cfdi:Conceptos>)";
             return Build(p);
         }()},
        {"whitespace, comments and instructions everywhere",
         [&] {
             std::string xml = Build(clean);
             for (const std::string& tag : {std::string("<cfdi:Emisor"), std::string("<cfdi:Traslado "),
                                            std::string("<implocal:Traslados"), std::string("<tfd:")})
                 xml.replace(xml.find(tag), 0, "\n\t  <!-- nota -->\n <?proceso dato?>\r\n  ");
             // The addenda goes just before the closing root tag, as the root's last child.
             xml.replace(xml.find("</cfdi:Comprobante>"), 0,
                         "<cfdi:Addenda>texto\n<a>más</a></cfdi:Addenda>");
             return xml;
         }()},
        {"text directly in the document's elements",
         [&] {
             std::string xml = Build(clean);
             // Puts loose text between the child elements of the root, the issuer and the local
             // taxes.
             xml.replace(xml.find("<cfdi:Emisor"), 0, "texto suelto");
             xml.replace(xml.find("<cfdi:DomicilioFiscal"), 0, "en el emisor");
             xml.replace(xml.find("<implocal:Retenciones"), 0, "en los impuestos locales");
             return xml;
         }()},
    };
    // Every case must give the published cadena of the clean document.
    const std::string expected = Published(Build(clean));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOurs(c.xml, expected);
    }
    // A root that is not a Comprobante gives no values, whatever text it holds.
    ExpectOurs(
        R"(<cfdi:Otro xmlns:cfdi="http://www.sat.gob.mx/cfd/3">texto<cfdi:Emisor rfc="X"/></cfdi:Otro>)",
        "|||");
}

} // namespace
