/*
 * Exercises TCFDReader on CFDI 3.2 documents: '|'-separated path lookups with and without
 * namespace prefixes, the indexed accessors for concepts, taxes and local taxes, the cadena
 * original, and the errors the reader raises. Before each test the fixture installs ostring.xsl in
 * a temporary folder and makes that folder current, and it skips the test when no stylesheet is
 * available. Open writes a document to a file and builds a reader on the fixture's shared
 * TXMLDocument. Each Read pairs a call with its expected text, so a list of reads runs through
 * Check, with a trace naming each call.
 */
#include "CFDReader.h"
#include "TempFolder.h"
#include "XMLError.h"
#include "cadena_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

// A stamped invoice as the program files it: the stamp's prefix declared on the root, local
// taxes, a concept with predial account and customs data, and the program's own addenda whose
// prefix the root does not declare.
const char* Stamped = R"X(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" xmlns:implocal="http://www.sat.gob.mx/implocal" version="3.2" serie="B" folio="7" fecha="2026-12-13T09:00:00" sello="AAAA" formaDePago="Pago en una sola exhibición" noCertificado="20001000000300022815" certificado="BBBB" subTotal="200.00" total="232.00" tipoDeComprobante="ingreso" metodoDePago="01" LugarExpedicion="Querétaro" Moneda="USD" TipoCambio="17.50">
  <cfdi:Emisor rfc="ÑAÑ010101AB1" nombre="Peña &amp; Hijos">
    <cfdi:DomicilioFiscal calle="Juárez" noExterior="5" municipio="Querétaro" estado="Querétaro" pais="México" codigoPostal="76000"/>
    <cfdi:RegimenFiscal Regimen="General"/>
  </cfdi:Emisor>
  <cfdi:Receptor rfc="XAXX010101000" nombre="Público"/>
  <cfdi:Conceptos>
    <cfdi:Concepto cantidad="1" unidad="PZA" descripcion="Uno" valorUnitario="100.00" importe="100.00">
      <cfdi:CuentaPredial numero="P-77"/>
    </cfdi:Concepto>
    <cfdi:Concepto cantidad="2" unidad="KG" descripcion="Dos" valorUnitario="50.00" importe="100.00">
      <cfdi:InformacionAduanera numero="A-1" fecha="2026-01-02" aduana="Veracruz"/>
    </cfdi:Concepto>
  </cfdi:Conceptos>
  <cfdi:Impuestos totalImpuestosTrasladados="32.00">
    <cfdi:Retenciones><cfdi:Retencion impuesto="ISR" importe="10.00"/></cfdi:Retenciones>
    <cfdi:Traslados>
      <cfdi:Traslado impuesto="IVA" tasa="16.00" importe="32.00"/>
      <cfdi:Traslado impuesto="IEPS" tasa="8.00" importe="0.00"/>
    </cfdi:Traslados>
  </cfdi:Impuestos>
  <cfdi:Complemento>
    <implocal:ImpuestosLocales version="1.0" TotaldeRetenciones="0.00" TotaldeTraslados="2.00">
      <implocal:RetencionesLocales ImpLocRetenido="ISN" TasadeRetencion="0.00" Importe="0.00"/>
      <implocal:TrasladosLocales ImpLocTrasladado="ISH" TasadeTraslado="1.00" Importe="2.00"/>
    </implocal:ImpuestosLocales>
    <tfd:TimbreFiscalDigital version="1.0" UUID="6F1D2B3A-0000-4000-8000-000000000001" FechaTimbrado="2026-12-13T09:01:00" selloCFD="AAAA" noCertificadoSAT="20001000000100003992" selloSAT="CCCC"/>
  </cfdi:Complemento>
  <cfdi:Addenda>
    <q:InfoAddons xmlns:q="http://www.quenthora.mx/addenda">
      <q:facturaQnt>
        <q:viewCoins>TRUE</q:viewCoins>
        <q:moneda>USD</q:moneda>
        <q:colorDocument red="12" green="34" blue="56"/>
        <q:services monto="99.50"/>
      </q:facturaQnt>
    </q:InfoAddons>
  </cfdi:Addenda>
</cfdi:Comprobante>
)X";

// The smallest document: no concepts, taxes, complements or addenda.
const char* Bare = R"X(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" fecha="2026-12-13T09:00:00" sello="" noCertificado="1" certificado="" subTotal="0" total="0" tipoDeComprobante="ingreso" formaDePago="x" metodoDePago="x" LugarExpedicion="x">
  <cfdi:Emisor rfc="AAA010101AAA"/>
  <cfdi:Receptor rfc="XAXX010101000"/>
</cfdi:Comprobante>
)X";

// m_tmp is declared before m_here, so the current-folder object is destroyed before the temporary
// folder it points at.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reader takes its stylesheet from the current folder, so the file must be in place
        // before the folder becomes current and before any reader is built.
        if (!InstallOstring(m_tmp.Path()))
            GTEST_SKIP() << "no cadena stylesheet available";
        // Held for the whole test, so every reader it builds finds ostring.xsl in the current
        // folder.
        m_here = std::make_unique<CurrentFolder>(m_tmp.Path());
    }

    // A reader on `xml` written to a file of the temporary folder.
    std::unique_ptr<TCFDReader> Open(const std::string& xml, const std::string& name = "doc.xml") {
        // Remembers the file, so tests can compare the document's file name and the file's text
        // after reading.
        m_path = m_tmp.File(name);
        WriteTextFile(m_path, xml);
        // Every reader loads into the same m_document, so a second Open in one test reuses it.
        return std::make_unique<TCFDReader>(m_path, m_document);
    }

    TempFolder m_tmp;
    std::unique_ptr<CurrentFolder> m_here;
    TXMLDocument m_document;
    std::string m_path;
};

// A check in the form of data: `what` labels the trace, `call` runs against the reader and returns
// text, and `expected` is compared with that text.
struct Read {
    std::string what; // the call, for the trace
    std::function<std::string(TCFDReader&)> call;
    std::string expected;
};

// The lambda captures the path by value, because it runs in Check after the factory has returned.
Read Attr(const std::string& path, const std::string& expected) {
    return {"AttributeByPath " + path, [path](TCFDReader& r) { return r.AttributeByPath(path); }, expected};
}
Read NsAttr(const std::string& path, const std::string& expected) {
    return {"AttributeByNsPath " + path, [path](TCFDReader& r) { return r.AttributeByNsPath(path); },
            expected};
}
Read NsText(const std::string& path, const std::string& expected) {
    return {"NodeTextByNsPath " + path, [path](TCFDReader& r) { return r.NodeTextByNsPath(path); }, expected};
}
// Turns a count into text so that counts and string reads fit in one list; the expected number is
// turned into text the same way.
Read Count(const std::string& what, std::function<int(TCFDReader&)> call, int expected) {
    return {what, [call](TCFDReader& r) { return std::to_string(call(r)); }, std::to_string(expected)};
}

void Check(TCFDReader& reader, const std::vector<Read>& reads) {
    for (const auto& read : reads) {
        SCOPED_TRACE(read.what);
        // EXPECT, so one wrong read does not hide the rest.
        EXPECT_EQ(read.call(reader), read.expected);
    }
}

// Replaces only the first occurrence and returns the text unchanged when `from` is absent.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Reaches the children of facturaQnt with the prefix qnt2010, which the document does not use (it
// writes q), so these reads show that a prefix the root does not declare matches by local name
// alone. The trailing "qnt2010:" is completed by the child's name.
const std::string Addenda = "cfdi:Addenda|qnt2010:InfoAddons|qnt2010:facturaQnt|qnt2010:";

} // namespace

// Plain paths find elements with or without the cfdi prefix, and an absent element or attribute
// reads as "". Indexes start at 1. The two local taxes are counted together in document order, the
// retention first and the transfer second; asking the retention accessor for the transfer's index,
// or the other way round, gives "".
TEST_F(ReaderTest, AccessorsOnAStampedInvoice) {
    auto reader = Open(Stamped);
    Check(
        *reader,
        {
            Attr("serie", "B"),
            Attr("Emisor|rfc", "ÑAÑ010101AB1"),
            Attr("Emisor|nombre", "Peña & Hijos"),
            Attr("cfdi:Emisor|rfc", "ÑAÑ010101AB1"),
            Attr("Emisor|DomicilioFiscal|calle", "Juárez"),
            Attr("Emisor|DomicilioFiscal|colonia", ""),
            Attr("Receptor|Domicilio|calle", ""),
            Attr("Impuestos|Traslados|Traslado|tasa", "16.00"), // the first transferred tax only
            Attr("Impuestos|Traslados|Traslado|impuesto", "IVA"),
            Attr("", ""),
            Attr("Nada|Mas|rfc", ""),
            NsAttr("Complemento|tfd:TimbreFiscalDigital|UUID", "6F1D2B3A-0000-4000-8000-000000000001"),
            NsAttr("Complemento|tfd:TimbreFiscalDigital|FechaTimbrado", "2026-12-13T09:01:00"),
            NsAttr("Complemento|tfd:TimbreFiscalDigital|noCertificadoSAT", "20001000000100003992"),
            NsAttr("Complemento|tfd:TimbreFiscalDigital|selloSAT", "CCCC"),
            NsAttr("cfdi:Complemento|tfd:TimbreFiscalDigital|version", "1.0"),
            NsAttr("Complemento|tfd:TimbreFiscalDigital", ""), // two tokens: nothing is looked up
            NsAttr("Complemento|tfd:Otro|UUID", ""),
            // The addenda's prefix is not declared on the root: any namespace matches by local name.
            NsText(Addenda + "viewCoins", "TRUE"),
            NsText(Addenda + "moneda", "USD"),
            NsText(Addenda + "tCambio", ""),
            NsAttr(Addenda + "colorDocument|red", "12"),
            NsAttr(Addenda + "colorDocument|green", "34"),
            NsAttr(Addenda + "colorDocument|blue", "56"),
            NsAttr(Addenda + "services|monto", "99.50"),
            NsText("cfdi:Addenda", ""), // one token
            Count(
                "ConceptCount", [](TCFDReader& r) { return r.ConceptCount(); }, 2),
            {"ConceptAttribute 2 descripcion",
             [](TCFDReader& r) { return r.ConceptAttribute(2, "descripcion"); }, "Dos"},
            {"ConceptPredialAttribute 1",
             [](TCFDReader& r) { return r.ConceptPredialAttribute(1, "numero"); }, "P-77"},
            {"ConceptPredialAttribute 2",
             [](TCFDReader& r) { return r.ConceptPredialAttribute(2, "numero"); }, ""},
            {"ConceptCustomsAttribute 2",
             [](TCFDReader& r) { return r.ConceptCustomsAttribute(2, "aduana"); }, "Veracruz"},
            {"ConceptCustomsAttribute 1",
             [](TCFDReader& r) { return r.ConceptCustomsAttribute(1, "aduana"); }, ""},
            Count(
                "TrasladoCount", [](TCFDReader& r) { return r.TrasladoCount(); }, 2),
            {"TrasladoAttribute 2", [](TCFDReader& r) { return r.TrasladoAttribute(2, "impuesto"); }, "IEPS"},
            Count(
                "RetencionCount", [](TCFDReader& r) { return r.RetencionCount(); }, 1),
            {"RetencionAttribute 1", [](TCFDReader& r) { return r.RetencionAttribute(1, "importe"); },
             "10.00"},
            Count(
                "LocalTaxCount", [](TCFDReader& r) { return r.LocalTaxCount(); }, 2),
            {"LocalRetencionAttribute 1",
             [](TCFDReader& r) { return r.LocalRetencionAttribute(1, "ImpLocRetenido"); }, "ISN"},
            {"LocalTrasladoAttribute 1 (a retention)",
             [](TCFDReader& r) { return r.LocalTrasladoAttribute(1, "ImpLocRetenido"); }, ""},
            {"LocalTrasladoAttribute 2",
             [](TCFDReader& r) { return r.LocalTrasladoAttribute(2, "ImpLocTrasladado"); }, "ISH"},
            {"LocalRetencionAttribute 2 (a transfer)",
             [](TCFDReader& r) { return r.LocalRetencionAttribute(2, "Importe"); }, ""},
        });
    // The reader's cadena must equal the published chain; it keeps a pointer to the caller's
    // document, which is left loaded with the file's name.
    EXPECT_TRUE(IsPublishedCadena(reader->CadenaOriginal, Stamped));
    EXPECT_EQ(reader->Document, &m_document);
    EXPECT_TRUE(m_document.Active());
    EXPECT_EQ(m_document.FileName(), m_path);
}

// Every absent part reads as "" or a count of 0. Reading adds the missing Conceptos, Impuestos,
// Complemento and Addenda elements to the document in memory only, and a second reading reuses
// them, so the root has 6 children and the file on disk keeps its text.
TEST_F(ReaderTest, MissingPartsReadEmptyAndNeverTouchTheFile) {
    auto reader = Open(Bare);
    Check(*reader, {
                       Count(
                           "ConceptCount", [](TCFDReader& r) { return r.ConceptCount(); }, 0),
                       Count(
                           "TrasladoCount", [](TCFDReader& r) { return r.TrasladoCount(); }, 0),
                       Count(
                           "RetencionCount", [](TCFDReader& r) { return r.RetencionCount(); }, 0),
                       Count(
                           "LocalTaxCount", [](TCFDReader& r) { return r.LocalTaxCount(); }, 0),
                       {"LocalTrasladoAttribute",
                        [](TCFDReader& r) { return r.LocalTrasladoAttribute(1, "Importe"); }, ""},
                       {"LocalRetencionAttribute",
                        [](TCFDReader& r) { return r.LocalRetencionAttribute(1, "Importe"); }, ""},
                       NsAttr("Complemento|tfd:TimbreFiscalDigital|UUID", ""),
                       NsText(Addenda + "viewCoins", ""),
                       Attr("Emisor|DomicilioFiscal|calle", ""),
                       Attr("Impuestos|Traslados|Traslado|tasa", ""),
                       Attr("Moneda", ""),
                   });
    // Reading twice finds the elements the first reading added in memory, not new copies.
    reader->ConceptCount();
    // Emisor and Receptor, then Conceptos, Impuestos, Complemento and Addenda added in memory.
    EXPECT_EQ(m_document.DocumentElement().ChildNodes().Count(), 6);
    EXPECT_EQ(ReadTextFile(m_path), Bare);
}

// A path with an empty token, or with a token made only of digits, raises CFDReaderException from
// each of the three path methods. An empty token counts as all digits (IsAllDigits("") is true),
// which is why "Emisor||rfc" and "Emisor|" raise as well.
TEST_F(ReaderTest, DigitOrEmptyTokensRaise) {
    auto reader = Open(Stamped);
    for (std::string path :
         {"Emisor||rfc", "Emisor|2|rfc", "2", "|rfc", "Emisor|", "Impuestos|Traslados|007|tasa"}) {
        SCOPED_TRACE(path);
        for (auto call :
             {&TCFDReader::AttributeByPath, &TCFDReader::AttributeByNsPath, &TCFDReader::NodeTextByNsPath}) {
            // Calls the member function through the pointer, so the same paths run against each
            // method.
            try {
                ((*reader).*call)(path);
                ADD_FAILURE() << "no exception";
            } catch (const CFDReaderException& e) {
                EXPECT_EQ(
                    e.Message(),
                    "Error: Los numeros no pueden ser o representar un nombre de un atributo o un nodo");
            }
        }
    }
}

// The namespace the root declares for a prefix decides the match. With tfd bound at the root to
// another address, the stamp is not found, even though the element itself declares the proper one.
// With the proper address in capitals at the root, the stamp is found.
TEST_F(ReaderTest, NamespaceOfTheRootDecidesTheMatch) {
    // The root declares tfd for another address: the stamp is not found there.
    const std::string declared = "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\"";
    std::string other = Replaced(Stamped, declared, "xmlns:tfd=\"http://example.com/otro\"");
    // The stamp element is given the proper declaration of its own, so only the root's binding
    // differs from the original document.
    other = Replaced(other, "<tfd:TimbreFiscalDigital ", "<tfd:TimbreFiscalDigital " + declared + " ");
    auto reader = Open(other);
    EXPECT_EQ(reader->AttributeByNsPath("Complemento|tfd:TimbreFiscalDigital|UUID"), "");
    // Matching of the declared address does not depend on case.
    std::string upper =
        Replaced(Stamped, declared, "xmlns:tfd=\"HTTP://WWW.SAT.GOB.MX/TIMBREFISCALDIGITAL\"");
    upper = Replaced(upper, "<tfd:TimbreFiscalDigital ", "<tfd:TimbreFiscalDigital " + declared + " ");
    auto second = Open(upper, "upper.xml");
    EXPECT_EQ(second->AttributeByNsPath("Complemento|tfd:TimbreFiscalDigital|UUID"),
              "6F1D2B3A-0000-4000-8000-000000000001");
}

// An index outside 1..count raises EListError. Asking for the text of an element that holds
// elements raises EXMLDocError. Paths with more tokens than any element chain read as "".
TEST_F(ReaderTest, BadIndexesAndNonTextElements) {
    auto reader = Open(Stamped);
    EXPECT_THROW(reader->ConceptAttribute(0, "importe"), EListError);
    EXPECT_THROW(reader->ConceptAttribute(3, "importe"), EListError);
    EXPECT_THROW(reader->TrasladoAttribute(3, "tasa"), EListError);
    EXPECT_THROW(reader->LocalTrasladoAttribute(3, "Importe"), EListError);
    EXPECT_THROW(reader->NodeTextByNsPath("cfdi:Addenda|qnt2010:InfoAddons|qnt2010:facturaQnt"),
                 EXMLDocError);
    // Paths longer than the documented limits are read the same way, not refused unsafely.
    EXPECT_EQ(reader->AttributeByPath("a|b|c|d|e|f|g|h"), "");
    EXPECT_EQ(reader->AttributeByNsPath(Addenda + "colorDocument|x|y|z|red"), "");
}

// A missing file raises Exception and malformed XML raises EXMLDocError. With ostring.xsl removed
// from the current folder, even a well-formed document fails with EXMLDocError, and the shared
// document is left inactive.
TEST_F(ReaderTest, ConstructorFailures) {
    EXPECT_THROW(TCFDReader(m_tmp.File("missing.xml"), m_document), Exception);
    WriteTextFile(m_tmp.File("broken.xml"), "<cfdi:Comprobante");
    EXPECT_THROW(TCFDReader(m_tmp.File("broken.xml"), m_document), EXMLDocError);
    WriteTextFile(m_tmp.File("good.xml"), Bare);
    fs::remove(m_tmp.File("ostring.xsl"));
    EXPECT_THROW(TCFDReader(m_tmp.File("good.xml"), m_document), EXMLDocError);
    EXPECT_FALSE(m_document.Active());
}

// TokenCount is the number of '|' plus one, except 0 for the empty string, so "||" gives 3.
// NthToken counts from 1 and gives "" for an empty or absent token.
TEST(PathTokens, SplitAndDigitTest) {
    EXPECT_EQ(TokenCount(""), 0);
    EXPECT_EQ(TokenCount("a"), 1);
    EXPECT_EQ(TokenCount("a|"), 2);
    EXPECT_EQ(TokenCount("||"), 3);
    EXPECT_EQ(NthToken("a|bb|c", 2), "bb");
    EXPECT_EQ(NthToken("a|bb|c", 3), "c");
    EXPECT_EQ(NthToken("a|bb|c", 4), "");
    EXPECT_EQ(NthToken("a||c", 2), "");
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
}

// Runs only when the reference samples are present. For each sample the reader's cadena must equal
// the chain computed from the file's text, the listed reads must hold, and the file must be
// unchanged afterwards.
TEST_F(ReaderTest, PublishedSamples) {
    std::string dir = std::string(QUENTHORA_CFDI_DIR) + "/samples/";
    if (!fs::exists(dir))
        GTEST_SKIP() << "reference data absent";
    struct Sample {
        std::string file;
        std::vector<Read> reads;
    } samples[] = {
        {"buzoncfdi-cfdireader__v32-valid.xml",
         {Attr("Emisor|rfc", "AAA010101AAA"),
          Attr("Receptor|rfc", "E&Ñ831019M53"),
          Attr("Receptor|Domicilio|localidad", "Ejido La Siembra"),
          Attr("total", "40600.00"),
          Attr("Impuestos|Traslados|Traslado|tasa", "16.00"),
          NsAttr("Complemento|tfd:TimbreFiscalDigital|UUID", "e403f396-6a57-4625-adb4-bb436b00789f"),
          NsAttr("Complemento|tfd:TimbreFiscalDigital|noCertificadoSAT", "20001000000100005761"),
          Count(
              "ConceptCount", [](TCFDReader& r) { return r.ConceptCount(); }, 1),
          Count(
              "RetencionCount", [](TCFDReader& r) { return r.RetencionCount(); }, 2),
          {"RetencionAttribute 2", [](TCFDReader& r) { return r.RetencionAttribute(2, "impuesto"); }, "IVA"},
          Count(
              "LocalTaxCount", [](TCFDReader& r) { return r.LocalTaxCount(); }, 0)}},
        {"buzoncfdi-cfdireader__v32-impuestos-locales-trasladados.xml",
         {Count(
              "LocalTaxCount", [](TCFDReader& r) { return r.LocalTaxCount(); }, 4),
          {"LocalRetencionAttribute 2",
           [](TCFDReader& r) { return r.LocalRetencionAttribute(2, "ImpLocRetenido"); }, "FOO2"},
          {"LocalTrasladoAttribute 2 (a retention)",
           [](TCFDReader& r) { return r.LocalTrasladoAttribute(2, "Importe"); }, ""},
          {"LocalTrasladoAttribute 4",
           [](TCFDReader& r) { return r.LocalTrasladoAttribute(4, "ImpLocTrasladado"); }, "BAR2"},
          {"LocalTrasladoAttribute 3",
           [](TCFDReader& r) { return r.LocalTrasladoAttribute(3, "TasadeTraslado"); }, "1.00"}}},
        {"SATexample_via_python-satcfdi__cfdv32-ejemplo.xml",
         {Attr("Emisor|nombre", "Empresa de Pruebas SA"),
          Attr("Emisor|DomicilioFiscal|estado", "Nuevo León"),
          Attr("LugarExpedicion", "Monterrey, Nuevo León"),
          NsAttr("Complemento|tfd:TimbreFiscalDigital|FechaTimbrado", "2015-02-17T11:49:20"),
          {"ConceptAttribute 1", [](TCFDReader& r) { return r.ConceptAttribute(1, "descripcion"); },
           "Módulo de embarque serie A-6743-Ñ"}}},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        // The text is read before the reader opens the file, so the final comparison is made
        // against what the file held before reading.
        std::string before = ReadTextFile(dir + sample.file);
        // Each sample gets its own document, not the fixture's, so nothing from one sample stays
        // in memory for the next.
        TXMLDocument document;
        TCFDReader reader(dir + sample.file, document);
        EXPECT_EQ(reader.CadenaOriginal, PublishedCadena(before));
        Check(reader, sample.reads);
        EXPECT_EQ(ReadTextFile(dir + sample.file), before);
    }
}
