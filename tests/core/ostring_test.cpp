// The program's own cadena original stylesheet against the tax authority's published one: the
// sealer writes "|" + output + "||", and that must be the published cadena for every document.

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
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kOwnStylesheet = QUENTHORA_SOURCE_DIR "/resources/ostring.xsl";
const std::string kPublishedStylesheet =
    QUENTHORA_CFDI_DIR "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt";
const std::string kSamplesDir = QUENTHORA_CFDI_DIR "/samples";

struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
struct SheetFree {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;
using Sheet = std::unique_ptr<xsltStylesheet, SheetFree>;

const int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void Quiet(void*, const char*, ...) {}

// The published stylesheet declares version 2.0; libxslt runs it in forwards-compatible mode
// and complains once per included file, which is noise here.
Sheet LoadStylesheet(const std::string& path) {
    xsltSetGenericErrorFunc(nullptr, Quiet);
    Doc doc(xmlReadFile(path.c_str(), nullptr, kParseOptions));
    Sheet sheet;
    if (doc) {
        sheet.reset(xsltParseStylesheetDoc(doc.get()));
        if (sheet)
            doc.release(); // owned by the stylesheet now
    }
    xsltSetGenericErrorFunc(nullptr, nullptr);
    return sheet;
}

Doc ParseText(const std::string& xml) {
    return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "doc.xml", nullptr, kParseOptions));
}

// Output of the stylesheet as UTF-8 text; a failed transformation fails the test.
std::string Apply(xsltStylesheetPtr sheet, xmlDocPtr doc) {
    Doc result(xsltApplyStylesheet(sheet, doc, nullptr));
    EXPECT_TRUE(result) << "transformation failed";
    if (!result)
        return "<failed>";
    xmlChar* text = nullptr;
    int length = 0;
    EXPECT_EQ(xsltSaveResultToString(&text, &length, result.get(), sheet), 0);
    std::string out(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(length));
    xmlFree(text);
    return out;
}

class OriginalString : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        own_ = LoadStylesheet(kOwnStylesheet).release();
        if (fs::exists(kPublishedStylesheet))
            published_ = LoadStylesheet(kPublishedStylesheet).release();
    }
    static void TearDownTestSuite() {
        xsltFreeStylesheet(own_);
        xsltFreeStylesheet(published_);
        own_ = published_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(own_, nullptr) << "cannot load " << kOwnStylesheet;
        if (!published_)
            GTEST_SKIP() << "published stylesheets not present: " << kPublishedStylesheet;
    }

    // What the sealer makes of our output.
    static std::string Wrapped(xmlDocPtr doc) {
        std::string cadena = "|";
        cadena += Apply(own_, doc);
        cadena += "||";
        return cadena;
    }
    static std::string Published(xmlDocPtr doc) { return Apply(published_, doc); }

    static xsltStylesheetPtr own_;
    static xsltStylesheetPtr published_;
};

xsltStylesheetPtr OriginalString::own_ = nullptr;
xsltStylesheetPtr OriginalString::published_ = nullptr;

// A CFDI 3.2 document put together from pieces; each case replaces the pieces it is about.
struct Pieces {
    std::string comprobante =
        R"(version="3.2" serie="A" folio="17" fecha="2026-12-10T09:15:00" sello="" )"
        R"(formaDePago="PAGO EN UNA SOLA EXHIBICION" noCertificado="20001000000200000192" )"
        R"(certificado="" subTotal="1000.00" total="1160.00" tipoDeComprobante="ingreso" )"
        R"(metodoDePago="01" LugarExpedicion="Monterrey, Nuevo León")";
    std::string emisor =
        R"(<cfdi:Emisor rfc="ESI920427886" nombre="EMPRESA DE SERVICIOS">)"
        R"(<cfdi:DomicilioFiscal calle="JUAREZ" noExterior="100" colonia="CENTRO" municipio="MONTERREY" )"
        R"(estado="NUEVO LEON" pais="MEXICO" codigoPostal="64000"/>)"
        R"(<cfdi:RegimenFiscal Regimen="REGIMEN GENERAL DE LEY PERSONAS MORALES"/>)"
        R"(</cfdi:Emisor>)";
    std::string receptor = R"(<cfdi:Receptor rfc="XAXX010101000" nombre="PUBLICO EN GENERAL">)"
                           R"(<cfdi:Domicilio pais="MEXICO"/></cfdi:Receptor>)";
    std::string conceptos =
        R"(<cfdi:Conceptos><cfdi:Concepto cantidad="1" unidad="PIEZA" descripcion="SERVICIO" )"
        R"(valorUnitario="1000.00" importe="1000.00"/></cfdi:Conceptos>)";
    std::string impuestos = R"(<cfdi:Impuestos totalImpuestosTrasladados="160.00"><cfdi:Traslados>)"
                            R"(<cfdi:Traslado impuesto="IVA" tasa="16.00" importe="160.00"/>)"
                            R"(</cfdi:Traslados></cfdi:Impuestos>)";
    std::string complemento;
};

std::string Build(const Pieces& p) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") +
           R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" )"
           R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )" +
           p.comprobante + ">\n  " + p.emisor + "\n  " + p.receptor + "\n  " + p.conceptos + "\n  " +
           p.impuestos + "\n  " + p.complemento + "\n</cfdi:Comprobante>\n";
}

const std::string kStamp =
    R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" version="1.0" )"
    R"(UUID="6F1B2C3D-1111-2222-3333-444455556666" FechaTimbrado="2026-12-10T09:16:00" )"
    R"(selloCFD="QUJD" noCertificadoSAT="20001000000100005761" selloSAT="REVG"/>)";

const std::string kLocalTaxes =
    R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" )"
    R"(TotaldeRetenciones="20.00" TotaldeTraslados="30.00">)"
    R"(<implocal:RetencionesLocales ImpLocRetenido="CEDULAR" TasadeRetencion="2.00" Importe="20.00"/>)"
    R"(<implocal:TrasladosLocales ImpLocTrasladado="ISH" TasadeTraslado="2.00" Importe="20.00"/>)"
    R"(<implocal:TrasladosLocales ImpLocTrasladado="  HOSPEDAJE   ESTATAL " TasadeTraslado="1.00" )"
    R"(Importe="10.00"/></implocal:ImpuestosLocales>)";

const std::string kLegends =
    R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales" )"
    R"(version="1.0"><leyendasFisc:Leyenda disposicionFiscal="RESDERAUTH" norma="Artículo 1-A" )"
    R"(textoLeyenda="Impuesto retenido de conformidad con la Ley del Impuesto al Valor Agregado"/>)"
    R"(<leyendasFisc:Leyenda textoLeyenda="Segunda   leyenda&#10;en dos líneas"/>)"
    R"(</leyendasFisc:LeyendasFiscales>)";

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

const std::string kDonee =
    R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.1" noAutorizacion="325-SAT-09-IV-E-12" )"
    R"(fechaAutorizacion="2026-01-15" leyenda="Este comprobante ampara un donativo, el cual será destinado )"
    R"(por la donataria a los fines propios de su objeto social. En el caso de que los bienes donados hayan )"
    R"(sido deducidos previamente para los efectos del impuesto sobre la renta, este donativo no es deducible. )"
    R"(La reproducción no autorizada de este comprobante constituye un delito en los términos de las )"
    R"(disposiciones fiscales." />)";

std::string Complement(const std::string& inner) {
    return "<cfdi:Complemento>" + inner + "</cfdi:Complemento>";
}

struct Case {
    const char* name;
    std::string xml;
    // A piece the published cadena must hold, so that each case shows what it is about.
    std::string expected;
};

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
        cases.push_back(
            {"every optional attribute absent", Build(p),
             "|ESI920427886|JUAREZ|MONTERREY|NUEVO LEON|MEXICO|64000|MEXICO|GENERAL|XAXX010101000|1|"});
    }
    {
        // Present but empty optional values keep their "|"; missing required ones give an empty value.
        Pieces p;
        p.comprobante = R"(version="3.2" fecha="2026-12-10T09:15:00" tipoDeComprobante="ingreso" )"
                        R"(condicionesDePago="" subTotal="1000.00" descuento="" total="1160.00" )"
                        R"(metodoDePago="01" LugarExpedicion="X")";
        p.receptor = R"(<cfdi:Receptor nombre=""><cfdi:Domicilio calle=""/></cfdi:Receptor>)";
        cases.push_back({"empty optional and missing required values", Build(p),
                         "||3.2|2026-12-10T09:15:00|ingreso|||1000.00||1160.00|01|X|"});
    }
    {
        Pieces p;
        p.emisor =
            R"(<cfdi:Emisor rfc="E&amp;Ñ831019M53" nombre="PEÑA &amp; MUÑOZ, S.A. DE C.V."><cfdi:DomicilioFiscal )"
            R"(calle="AV. ÁLAMOS" municipio="SAN NICOLÁS" estado="NUEVO LEÓN" pais="MÉXICO" )"
            R"(codigoPostal="66400"/></cfdi:Emisor>)";
        p.receptor =
            R"(<cfdi:Receptor rfc="XAXX010101000" nombre="  José   Ñúñez&#10;&#9;Güemes  &lt;&quot;&gt; "/>)";
        cases.push_back({"accents, ampersand, enye and runs of blanks", Build(p),
                         "|E&Ñ831019M53|PEÑA & MUÑOZ, S.A. DE C.V.|AV. ÁLAMOS|SAN NICOLÁS|NUEVO LEÓN|MÉXICO|"
                         "66400|XAXX010101000|José Ñúñez Güemes <\">|"});
    }
    {
        Pieces p;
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
        cases.push_back({"retained and transferred taxes", Build(p),
                         "|ISR|100.00|IVA|106.67|206.67|IVA|16.00|160.00|IEPS|3.00|30.00|190.00||"});
    }
    {
        Pieces p;
        p.complemento = Complement(kStamp);
        cases.push_back({"stamp adds nothing", Build(p), "|IVA|16.00|160.00|160.00||"});
    }
    {
        Pieces p;
        p.complemento = Complement(kLocalTaxes + kStamp);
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
        cases.push_back({"every complement together", Build(p), "|5.00|1.0|20.00|30.00|CEDULAR|"});
    }
    {
        Pieces p;
        p.complemento = "<cfdi:Complemento/>";
        cases.push_back({"empty complement", Build(p), "|160.00|160.00||"});
    }
    cases.push_back({"root that is not a Comprobante",
                     R"(<cfdi:Otro xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2">texto</cfdi:Otro>)",
                     "|||"});
    cases.push_back(
        {"Comprobante of another namespace",
         R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" version="2.2"><Emisor rfc="X"/></Comprobante>)",
         "|||"});
    return cases;
}

TEST_F(OriginalString, BuiltDocumentsGiveThePublishedCadena) {
    for (const auto& c : BuiltCases()) {
        SCOPED_TRACE(c.name);
        Doc doc = ParseText(c.xml);
        ASSERT_TRUE(doc) << c.xml;
        const std::string published = Published(doc.get());
        EXPECT_NE(published.find(c.expected), std::string::npos) << published;
        EXPECT_EQ(Wrapped(doc.get()), published);
    }
}

// Complements that the program writes, and the stamp; the chain of any other one is not ours.
bool WrittenByTheProgram(xmlNodePtr element) {
    static const std::set<std::string> kKnown = {
        "http://www.sat.gob.mx/implocal", "http://www.sat.gob.mx/leyendasFiscales",
        "http://www.sat.gob.mx/detallista", "http://www.sat.gob.mx/donat",
        "http://www.sat.gob.mx/TimbreFiscalDigital"};
    return element->ns && kKnown.count(reinterpret_cast<const char*>(element->ns->href));
}

// Removes from Complemento and ComplementoConcepto the complements the program never writes;
// returns how many were removed.
int RemoveForeignComplements(xmlNodePtr node) {
    int removed = 0;
    for (xmlNodePtr child = node->children; child;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            const std::string name = reinterpret_cast<const char*>(child->name);
            if ((name == "Complemento" || name == "ComplementoConcepto")) {
                for (xmlNodePtr c = child->children; c;) {
                    xmlNodePtr n = c->next;
                    if (c->type == XML_ELEMENT_NODE && !WrittenByTheProgram(c)) {
                        xmlUnlinkNode(c);
                        xmlFreeNode(c);
                        ++removed;
                    }
                    c = n;
                }
            } else {
                removed += RemoveForeignComplements(child);
            }
        }
        child = next;
    }
    return removed;
}

TEST_F(OriginalString, PublishedSamplesGiveThePublishedCadena) {
    if (!fs::is_directory(kSamplesDir))
        GTEST_SKIP() << "no samples folder: " << kSamplesDir;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSamplesDir))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        Doc doc(xmlReadFile(file.c_str(), nullptr, kParseOptions));
        ASSERT_TRUE(doc);
        // Samples with a complement this program never writes (payroll, schools) are compared
        // without it: the rest of their chain must still agree.
        const int removed = RemoveForeignComplements(xmlDocGetRootElement(doc.get()));
        if (removed)
            std::cout << "  " << file.filename().string() << ": compared without " << removed
                      << " foreign complement(s)\n";
        const std::string published = Published(doc.get());
        ASSERT_EQ(published.rfind("||3.2|", 0), 0u) << published;
        EXPECT_EQ(Wrapped(doc.get()), published);
    }
}

} // namespace
