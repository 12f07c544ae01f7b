/*
 * Tests the XML layer: the document tree, the forward-only stream reader, XSLT stylesheets and XML
 * Schema checks. TXMLDocument loads text or files, and its tree is reached through TXMLNode and
 * TXMLNodeList views that follow later edits. StreamXmlFile reports the same nodes as callbacks,
 * and Recorder and Walk turn both readers into identical lines so they can be compared. RefusalOf
 * sorts each failed load into a doctype refusal or another EXMLDocError, so the hostile documents
 * can be checked the same way through LoadFromXML, LoadFromFile, SetActive, the stream and
 * stylesheets. XmlSchema returns faults as data instead of throwing.
 */
#include "HostileDocuments.h"
#include "TempFolder.h"
#include "XMLDocument.h"
#include "XmlSchema.h"
#include "XmlStream.h"
#include "XsltStylesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// Shared sample: it holds an escaped ampersand in an attribute, a comment between elements, and an
// Addenda with one child under another prefix and one with no prefix, so name and namespace
// lookups each have a case to tell apart.
const char* Invoice = R"X(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:implocal="http://www.sat.gob.mx/implocal" version="3.2" total="116.00">
  <cfdi:Emisor rfc="AAA010101AAA" nombre="Peñas &amp; Cía">
    <cfdi:DomicilioFiscal calle="Reforma"/>
  </cfdi:Emisor>
  <!-- a comment -->
  <cfdi:Conceptos>
    <cfdi:Concepto cantidad="1"/>
    <cfdi:Concepto cantidad="2"/>
  </cfdi:Conceptos>
  <cfdi:Addenda><x:nota xmlns:x="urn:Other">hola</x:nota><leyenda>texto</leyenda></cfdi:Addenda>
</cfdi:Comprobante>)X";

// The URI bound to the cfdi prefix in Invoice, used to look elements up by namespace.
const char* CfdiNs = "http://www.sat.gob.mx/cfd/3";

// The three outcomes RefusalOf tells apart; None means the load returned without throwing.
enum class Refusal { None, Doctype, Other };

// How a load is refused, the error's text, and that nothing was expanded on the way.
Refusal RefusalOf(const std::function<void()>& load, std::string& text) {
    // Starts at None so that a load that succeeds reports None and leaves text as it was.
    Refusal refusal = Refusal::None;
    // RefusedUnexpanded's verdict is only an expectation, so the helper still returns the refusal
    // kind when that check fails.
    EXPECT_TRUE(RefusedUnexpanded([&] {
        try {
            load();
        } catch (const EXMLDoctypeError& e) {
            refusal = Refusal::Doctype;
            // Text is written only when something is caught, so a caller reusing one string sees
            // the previous message after a load that did not throw.
            text = e.what();
        } catch (const EXMLDocError& e) {
            refusal = Refusal::Other;
            text = e.what();
        }
    }));
    return refusal;
}

} // namespace

TEST(XmlDocument, ReadsNamesAttributesAndChildren) {
    TXMLDocument doc;
    doc.LoadFromXML(Invoice);
    TXMLNode root = doc.DocumentElement();
    EXPECT_EQ(root.NodeName(), "cfdi:Comprobante");
    EXPECT_EQ(root.LocalName(), "Comprobante");
    EXPECT_EQ(root.Prefix(), "cfdi");
    EXPECT_EQ(root.NamespaceURI(), CfdiNs);

    // An absent attribute reads as an empty string, so only HasAttribute tells it apart; namespace
    // declarations such as xmlns:implocal read like any other attribute.
    struct Case {
        std::string name, value;
        bool present;
    } attributes[] = {{"version", "3.2", true},
                      {"total", "116.00", true},
                      {"xmlns:implocal", "http://www.sat.gob.mx/implocal", true},
                      {"xmlns:tfd", "", false},
                      {"subTotal", "", false}};
    for (const auto& c : attributes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(root.Attribute(c.name), c.value);
        EXPECT_EQ(root.HasAttribute(c.name), c.present);
    }

    // Blank text between elements is not a child; the comment is.
    EXPECT_EQ(root.ChildNodes().Count(), 4);
    // The four children are Emisor, the comment, Conceptos and Addenda, so the comment sits at
    // index 1.
    EXPECT_EQ(root.ChildNodes()[1].NodeType(), TNodeType::Comment);
    // Both ends of the range are checked: Count (4) and -1 throw EListError rather than returning
    // an empty node.
    EXPECT_THROW(root.ChildNodes()[4], EListError);
    EXPECT_THROW(root.ChildNodes()[-1], EListError);

    TXMLNode emisor = root.FindNode("Emisor");
    ASSERT_TRUE(emisor);
    EXPECT_EQ(emisor, root.FindNode("cfdi:Emisor"));
    EXPECT_FALSE(root.FindNode("x:Emisor"));
    // The &amp; in the source comes back decoded as a single ampersand.
    EXPECT_EQ(emisor.Attribute("nombre"), "Peñas & Cía");
    EXPECT_EQ(emisor.FindNode("DomicilioFiscal").Attribute("calle"), "Reforma");
    EXPECT_EQ(root.FindNode("Conceptos").ChildNodes().Count(), 2);
    EXPECT_EQ(root.FindNode("Conceptos").ChildNodes()[1].Attribute("cantidad"), "2");

    // By namespace: the URI compares without regard to case; an empty URI matches any.
    TXMLNode addenda = root.FindNode("Addenda", "HTTP://WWW.SAT.GOB.MX/CFD/3");
    ASSERT_TRUE(addenda);
    // nota is declared in urn:Other, so asking for it in the cfdi namespace finds nothing even
    // though its parent is in that namespace.
    EXPECT_FALSE(addenda.FindNode("nota", CfdiNs));
    EXPECT_EQ(addenda.FindNode("nota", "urn:Other").Text(), "hola");
    EXPECT_EQ(addenda.FindNode("nota", "").Text(), "hola");
    // leyenda has no prefix and no default namespace is declared, so only the empty URI, which
    // matches any namespace, can reach it.
    EXPECT_EQ(addenda.FindNode("leyenda", "").Text(), "texto");

    // An element with no children counts as a text element with empty text; Emisor has an element
    // child, so it is not one and asking for its text throws.
    EXPECT_TRUE(emisor.FindNode("DomicilioFiscal").IsTextElement());
    EXPECT_EQ(emisor.FindNode("DomicilioFiscal").Text(), "");
    EXPECT_FALSE(emisor.IsTextElement());
    EXPECT_THROW(emisor.Text(), EXMLDocError);
}

TEST(XmlDocument, EditsAndSavesThroughATemporaryFile) {
    TempFolder tmp;
    TXMLDocument doc;
    doc.LoadFromXML(Invoice);
    TXMLNode root = doc.DocumentElement();
    root.SetAttribute("sello", "ABC");
    root.FindNode("Emisor").SetAttribute("nombre", "A < B");
    TXMLNode added = root.AddChild("Complemento", CfdiNs);
    EXPECT_EQ(added.NodeName(), "cfdi:Complemento");
    TXMLNode timbre = added.AddChild("tfd:TimbreFiscalDigital", "http://www.sat.gob.mx/TimbreFiscalDigital");
    timbre.SetAttribute("UUID", "X-1");
    TXMLNode note = root.AddChild("cfdi:Nota");
    note.SetText("1 & 2");
    EXPECT_THROW(root.AddChild("zz:Nada"), EXMLDocError);

    std::string path = tmp.File("out.xml");
    doc.SaveToFile(path);
    TXMLDocument again;
    again.LoadFromFile(path);
    TXMLNode r = again.DocumentElement();
    EXPECT_EQ(r.Attribute("sello"), "ABC");
    EXPECT_EQ(r.FindNode("Emisor").Attribute("nombre"), "A < B");
    EXPECT_EQ(r.FindNode("Nota").Text(), "1 & 2");
    EXPECT_EQ(r.FindNode("Complemento")
                  .FindNode("TimbreFiscalDigital", "http://www.sat.gob.mx/TimbreFiscalDigital")
                  .Attribute("UUID"),
              "X-1");
    // The save goes through path plus ".tmp", and that file must be gone once SaveToFile returns.
    EXPECT_FALSE(FileExists(path + ".tmp"));

    // A folder that does not exist surfaces as EXMLDocError, not as another exception type.
    EXPECT_THROW(doc.SaveToFile(tmp.File("no-folder/out.xml")), EXMLDocError);
}

TEST(XmlDocument, ActiveSwitchAndFailures) {
    TempFolder tmp;
    TXMLDocument doc;
    // A fresh document is inactive and has no root element, so DocumentElement throws.
    EXPECT_FALSE(doc.Active());
    EXPECT_THROW(doc.DocumentElement(), EXMLDocError);
    std::string path = tmp.File("a.xml");
    WriteTextFile(path, "<a x='1'/>");
    // The file is only read when SetActive(true) is called after SetFileName.
    doc.SetFileName(path);
    doc.SetActive(true);
    EXPECT_EQ(doc.DocumentElement().Attribute("x"), "1");
    // Pointing the document at another file deactivates it, and activating it on a missing file
    // throws and leaves it inactive.
    doc.SetFileName(tmp.File("missing.xml"));
    EXPECT_FALSE(doc.Active());
    EXPECT_THROW(doc.SetActive(true), EXMLDocError);
    EXPECT_FALSE(doc.Active());

    // Empty text, an unclosed element, a mismatched end tag, text with no element and a repeated
    // attribute all throw EXMLDocError from LoadFromXML.
    for (std::string bad : {"", "<a>", "<a></b>", "text", "<a x='1' x='2'/>"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(doc.LoadFromXML(bad), EXMLDocError);
    }
}

TEST(XmlDocument, ExternalEntitiesAreNotRead) {
    TempFolder tmp;
    WriteTextFile(tmp.File("secret.txt"), "TOP SECRET");
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://" +
                      tmp.File("secret.txt") + "\">]><a>[&x;]</a>";
    TXMLDocument doc;
    try {
        doc.LoadFromXML(xml);
        // If the load is accepted, the file's content must appear neither in the element's text
        // nor in the serialized document.
        EXPECT_EQ(doc.DocumentElement().Text().find("TOP SECRET"), std::string::npos);
        EXPECT_EQ(doc.XML().find("TOP SECRET"), std::string::npos);
    } catch (const EXMLDocError&) {
        SUCCEED(); // refusing the document is also safe
    }
}

TEST(XmlDocument, EntityBombIsRefused) {
    // The base entity is 30 characters, and each of the nine levels refers ten times to the one
    // below, so expanding the last one would give 30 × 10^9 characters.
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE z [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    std::string previous = "a";
    for (int level = 1; level <= 9; ++level) {
        std::string name = std::string("a").append(std::to_string(level));
        xml += "<!ENTITY " + name + " \"";
        for (int i = 0; i < 10; ++i)
            xml += "&" + previous + ";";
        xml += "\">";
        previous = name;
    }
    xml += "]><z>&" + previous + ";</z>";
    TXMLDocument doc;
    EXPECT_THROW(doc.LoadFromXML(xml), EXMLDocError);
}

TEST(XmlDocument, HostileDocumentsAreRefusedUnexpandedWithTheirError) {
    TempFolder tmp;
    WriteTextFile(tmp.File("secret.txt"), "TOP SECRET");
    // Each hostile document is tried through three routes: text, a file read as UTF-8, and
    // SetActive on that file; each route must give the same kind of refusal.
    for (const HostileDocument& d : HostileCfdiDocuments(tmp.File("secret.txt"))) {
        SCOPED_TRACE(d.name);
        WriteTextFile(tmp.File("hostile.xml"), d.text);
        const Refusal expected = d.doctype ? Refusal::Doctype : Refusal::Other;
        TXMLDocument doc;
        std::string text;
        EXPECT_EQ(RefusalOf([&] { doc.LoadFromXML(d.text); }, text), expected);
        // The message is checked only after the first route; later calls overwrite text, and only
        // their refusal kind is compared.
        EXPECT_NE(text.find(d.doctype ? "DOCTYPE" : "depth"), std::string::npos) << text;
        EXPECT_EQ(RefusalOf([&] { doc.LoadFromFile(tmp.File("hostile.xml"), TXmlEncoding::Utf8); }, text),
                  expected);
        doc.SetFileName(tmp.File("hostile.xml"));
        EXPECT_EQ(RefusalOf([&] { doc.SetActive(true); }, text), expected);
        // A refused activation must leave the document inactive.
        EXPECT_FALSE(doc.Active());
    }
    // Without a document type declaration the same entity names are plain errors, not expansions.
    TXMLDocument doc;
    std::string text;
    // With no declaration, &lol; names an undefined entity, so the load fails as Other rather than
    // as a doctype refusal.
    EXPECT_EQ(RefusalOf([&] { doc.LoadFromXML("<a>&lol;</a>"); }, text), Refusal::Other);
}

TEST(XmlDocument, LongChildListsStayLiveThroughEveryChange) {
    TXMLDocument doc;
    std::string xml = "<r>";
    // A space follows each child; since blank text is not a child, the list holds exactly the 40
    // elements.
    for (int i = 0; i < 40; ++i)
        xml += "<c n=\"" + std::to_string(i) + "\"/> ";
    doc.LoadFromXML(xml + "</r>");
    TXMLNode root = doc.DocumentElement();
    // The list is taken once here and read after each edit below to show it follows the tree.
    const TXMLNodeList list = root.ChildNodes();
    ASSERT_EQ(list.Count(), 40);
    EXPECT_EQ(list[39].Attribute("n"), "39");
    EXPECT_THROW(list[40], EListError);
    // Every change through the layer shows in a list taken before it and in a new one.
    root.AddChild("d");
    EXPECT_EQ(list.Count(), 41);
    EXPECT_EQ(root.ChildNodes()[40].NodeName(), "d");
    // Removing the first child shifts every index down by one: list[0] now holds n=1, and list[39]
    // is the added d, which IndexOf finds at 39.
    root.RemoveChild(list[0]);
    EXPECT_EQ(list.Count(), 40);
    EXPECT_EQ(list[0].Attribute("n"), "1");
    EXPECT_EQ(list.IndexOf(list[39]), 39);
    // Setting text replaces all 40 children with a single text node, which the old list shows.
    root.SetText("solo texto");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].NodeType(), TNodeType::Text);
    // A document loaded again in the same place is walked again.
    doc.LoadFromXML("<r>" + std::string(20, ' ') + "<a/><b/></r>");
    EXPECT_EQ(doc.DocumentElement().ChildNodes().Count(), 2);
}

namespace {

// What a stream reports, and what the tree of the same text holds, as one line per node.
struct Recorder : TXMLStreamHandler {
    std::vector<std::string> lines;
    void StartElement(const TXMLStartTag& tag) override {
        // Depth, qualified name, local name in parentheses, then the attributes in the order the
        // stream reports them.
        std::string line = std::to_string(tag.depth) + " " + tag.name + " (" + tag.localName + ")";
        for (const auto& [name, value] : tag.attributes)
            line += " " + name + "=" + value;
        lines.push_back(line);
    }
    void EndElement(int depth) override { lines.push_back(std::to_string(depth) + " end"); }
    void OtherNode(int depth, TNodeType type) override {
        lines.push_back(std::to_string(depth) + " other " + std::to_string(int(type)));
    }
};

// Renders the tree recursively: an element gives a start line, its children one level deeper, then
// an end line; any other node gives one "other" line carrying its type number and no end.
void Walk(const TXMLNode& node, int depth, std::vector<std::string>& lines) {
    if (node.NodeType() != TNodeType::Element) {
        lines.push_back(std::to_string(depth) + " other " + std::to_string(int(node.NodeType())));
        return;
    }
    std::string line = std::to_string(depth) + " " + node.NodeName() + " (" + node.LocalName() + ")";
    for (const auto& [name, value] : node.AttributeList())
        line += " " + name + "=" + value;
    lines.push_back(line);
    const TXMLNodeList children = node.ChildNodes();
    for (int i = 0; i < children.Count(); ++i)
        Walk(children[i], depth + 1, lines);
    lines.push_back(std::to_string(depth) + " end");
}

} // namespace

TEST(XmlStream, ReportsTheNodesTheTreeHolds) {
    TempFolder tmp;
    // Two copies of Invoice are built; the insertion point comes from one and is used in the
    // other, which is valid because they are equal. The text adds an entity, a CDATA section and a
    // processing instruction before Conceptos.
    const std::string text = std::string(Invoice).insert(
        std::string(Invoice).find("<cfdi:Conceptos>"), "<texto>a &amp; b<![CDATA[ <c> ]]>d</texto><?pi x?>");
    WriteTextFile(tmp.File("doc.xml"), text);
    Recorder streamed;
    StreamXmlFile(tmp.File("doc.xml"), streamed);
    TXMLDocument doc;
    doc.LoadFromFile(tmp.File("doc.xml"));
    std::vector<std::string> tree;
    Walk(doc.DocumentElement(), 0, tree);
    // Equal lines mean the stream reports the same nodes, depths and attributes as the tree,
    // including how text, the entity and CDATA are grouped into nodes.
    EXPECT_EQ(streamed.lines, tree);
    EXPECT_NE(
        std::find(tree.begin(), tree.end(), "1 cfdi:Emisor (Emisor) rfc=AAA010101AAA nombre=Peñas & Cía"),
        tree.end());
}

TEST(XmlStream, RefusesWhatTheDocumentRefuses) {
    TempFolder tmp;
    WriteTextFile(tmp.File("secret.txt"), "TOP SECRET");
    // One recorder is reused for every load; the lines it gathers are never checked here, only the
    // refusals.
    Recorder recorder;
    for (const HostileDocument& d : HostileCfdiDocuments(tmp.File("secret.txt"))) {
        SCOPED_TRACE(d.name);
        WriteTextFile(tmp.File("hostile.xml"), d.text);
        std::string text;
        EXPECT_EQ(RefusalOf([&] { StreamXmlFile(tmp.File("hostile.xml"), recorder); }, text),
                  d.doctype ? Refusal::Doctype : Refusal::Other);
    }
    std::string text;
    // An undefined entity, a mismatched end tag and an empty file each fail as Other.
    for (const char* bad : {"<a>&lol;</a>", "<a><b></a>", ""}) {
        WriteTextFile(tmp.File("bad.xml"), bad);
        EXPECT_EQ(RefusalOf([&] { StreamXmlFile(tmp.File("bad.xml"), recorder); }, text), Refusal::Other)
            << bad;
    }
    // A missing file also fails as an EXMLDocError of the Other kind rather than another
    // exception.
    EXPECT_EQ(RefusalOf([&] { StreamXmlFile(tmp.File("missing.xml"), recorder); }, text), Refusal::Other);
}

TEST(XmlDocument, Utf8EncodingOverridesTheDeclaration) {
    // The sealer reads its text as UTF-8 whatever the declaration says.
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"\xC3\x91\"/>";
    TXMLDocument doc;
    doc.LoadFromXML(xml, TXmlEncoding::Utf8);
    EXPECT_EQ(doc.DocumentElement().Attribute("n"), "\xC3\x91");
    doc.LoadFromXML(xml, TXmlEncoding::Declared);
    // Read as declared, each of the two bytes becomes one Latin-1 character, stored as two UTF-8
    // bytes: 0xC3 becomes C3 83 and 0x91 becomes C2 91, so two bytes grow to four.
    EXPECT_EQ(doc.DocumentElement().Attribute("n"), "\xC3\x83\xC2\x91");
}

namespace {

// The "/" template adds the brackets; the r template writes the separator and v for each i, then
// the count. For two items a and Ñ this gives "[|a|Ñ2]".
const char* ListSheet = R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:variable name="sep" select="'|'"/>
  <xsl:template match="/">[<xsl:apply-templates select="*"/>]</xsl:template>
  <xsl:template match="r"><xsl:for-each select="i"><xsl:value-of select="$sep"/><xsl:value-of select="@v"/></xsl:for-each><xsl:value-of select="count(/r/i)"/></xsl:template>
</xsl:stylesheet>)X";

} // namespace

TEST(Xslt, StartsAtTheDocumentOrAtTheRootElement) {
    TempFolder tmp;
    std::string sheet = tmp.File("lista & uno.xsl"); // a name that needs escaping as an address
    WriteTextFile(sheet, ListSheet);
    TXMLDocument doc;
    doc.LoadFromXML("<r><i v='a'/><i v='Ñ'/></r>");
    EXPECT_EQ(XsltStylesheet::FromFile(sheet).Transform(doc), "[|a|Ñ2]");
    // Starting at the root element skips the "/" template, so the brackets are gone and only the r
    // template's output remains.
    EXPECT_EQ(XsltStylesheet::FromFile(sheet, XsltStart::RootElement).Transform(doc), "|a|Ñ2");

    // One compiled sheet serves many documents.
    XsltStylesheet style = XsltStylesheet::FromFile(sheet, XsltStart::RootElement);
    TXMLDocument other;
    other.LoadFromXML("<r><i v='z'/></r>");
    EXPECT_EQ(style.Transform(other), "|z1");
    // Reusing the sheet after another document gives the same result as before, so a transform
    // carries no state into the next one.
    EXPECT_EQ(style.Transform(doc), "|a|Ñ2");
}

TEST(Xslt, BadSheetsAndForbiddenWritesFail) {
    TempFolder tmp;
    for (XsltStart start : {XsltStart::Document, XsltStart::RootElement}) {
        SCOPED_TRACE(int(start));
        // A missing sheet, text that is not XML, and XML that is not a stylesheet must all fail at
        // FromFile with EXMLDocError, whichever start is chosen.
        EXPECT_THROW(XsltStylesheet::FromFile(tmp.File("missing.xsl"), start), EXMLDocError);
        std::string notXml = tmp.File("bad.xsl");
        WriteTextFile(notXml, "<xsl:stylesheet");
        EXPECT_THROW(XsltStylesheet::FromFile(notXml, start), EXMLDocError);
        std::string notXslt = tmp.File("plain.xsl");
        WriteTextFile(notXslt, "<a/>");
        EXPECT_THROW(XsltStylesheet::FromFile(notXslt, start), EXMLDocError);
    }

    std::string target = tmp.File("written.txt");
    std::string writer = tmp.File("writer.xsl");
    // exsl:document asks the transform to write target; the transform must throw and the file must
    // not exist afterwards.
    WriteTextFile(writer, R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
        xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
      <xsl:template match="/"><exsl:document href=")X" +
                              target + R"X(" method="text">x</exsl:document>ok</xsl:template>
    </xsl:stylesheet>)X");
    TXMLDocument doc;
    doc.LoadFromXML("<r/>");
    EXPECT_THROW(XsltStylesheet::FromFile(writer).Transform(doc), EXMLDocError);
    EXPECT_FALSE(FileExists(target));

    TXMLDocument inactive;
    // Transforming a document that was never loaded throws rather than producing empty output.
    EXPECT_THROW(XsltStylesheet::FromFile(writer).Transform(inactive), EXMLDocError);
}

TEST(Xslt, StylesheetsAndTheFilesTheyReadRefuseADoctype) {
    TempFolder tmp;
    const std::string header =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">";
    // Only the first hostile document is used, written beside the sheets so that document() can
    // read it by a relative name.
    const std::string laughs = HostileCfdiDocuments(tmp.File("secret.txt"))[0].text;
    WriteTextFile(tmp.File("laughs.xml"), laughs);
    WriteTextFile(tmp.File("doctype.xsl"),
                  "<!DOCTYPE xsl:stylesheet [<!ENTITY x \"y\">]>" + header +
                      "<xsl:template match=\"/\">&x;</xsl:template></xsl:stylesheet>");
    // The doctype sits in an included sheet, so the refusal must reach sheets read through
    // xsl:include too.
    WriteTextFile(tmp.File("includes.xsl"), header + "<xsl:include href=\"doctype.xsl\"/></xsl:stylesheet>");
    for (XsltStart start : {XsltStart::Document, XsltStart::RootElement}) {
        for (const char* sheet : {"doctype.xsl", "includes.xsl"}) {
            SCOPED_TRACE(sheet);
            std::string text;
            // Either refusal kind is accepted here, but the message must name the DOCTYPE.
            EXPECT_NE(RefusalOf([&] { XsltStylesheet::FromFile(tmp.File(sheet), start); }, text),
                      Refusal::None);
            EXPECT_NE(text.find("DOCTYPE"), std::string::npos) << text;
        }
    }

    // A document read through document() is parsed as every document is: never expanded.
    WriteTextFile(tmp.File("reads.xsl"), header + "<xsl:output method=\"text\"/><xsl:template match=\"/\">["
                                                  "<xsl:value-of select=\"document('laughs.xml')\"/>]"
                                                  "</xsl:template></xsl:stylesheet>");
    TXMLDocument doc;
    doc.LoadFromXML("<r/>");
    std::string output, text;
    // Whether the transform throws or returns is not checked; if it throws, output stays empty,
    // and either way it must not contain the expanded text.
    RefusalOf([&] { output = XsltStylesheet::FromFile(tmp.File("reads.xsl")).Transform(doc); }, text);
    EXPECT_EQ(output.find("lol"), std::string::npos) << output.substr(0, 80);
}

TEST(Xslt, PublishedCadenaOriginalOfASample) {
    std::string dir = QUENTHORA_CFDI_DIR;
    std::string sheet = dir + "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt";
    std::string sample = dir + "/samples/SATexample_via_python-satcfdi__cfdv32-ejemplo.xml";
    // The test is skipped, not failed, when the reference sheet or the sample is missing.
    if (!std::filesystem::exists(sheet) || !std::filesystem::exists(sample))
        GTEST_SKIP() << "reference data absent";
    TXMLDocument doc;
    doc.LoadFromFile(sample);
    std::string whole = XsltStylesheet::FromFile(sheet).Transform(doc);
    std::string fromRoot = XsltStylesheet::FromFile(sheet, XsltStart::RootElement).Transform(doc);
    // rfind with a start position of 0 only matches at the start, so this checks that the output
    // begins with "||3.2|".
    EXPECT_EQ(whole.rfind("||3.2|", 0), 0u) << whole;
    EXPECT_EQ(whole.substr(whole.size() - 2), "||");
    // Started at the root element the "/" template is skipped: the same values without the wrapping.
    EXPECT_EQ("|" + fromRoot + "||", whole);
}

namespace {

// A schema of its own in a temporary folder, importing a second one from beside it.
struct SchemaFiles {
    TempFolder tmp;
    // main.xsd imports child.xsd by a relative schemaLocation, so the import resolves only because
    // both files are in the same folder.
    SchemaFiles() {
        WriteTextFile(
            tmp.File("child.xsd"),
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:c\" "
            "elementFormDefault=\"qualified\"><xs:element name=\"Extra\"><xs:complexType>"
            "<xs:attribute name=\"n\" type=\"xs:int\" use=\"required\"/></xs:complexType></xs:element>"
            "</xs:schema>");
        // A Doc needs one or more Item elements, each with a required date in when and an optional
        // non-empty name, followed by one Extra from the child schema with a required integer n.
        WriteTextFile(tmp.File("main.xsd"),
                      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:c=\"urn:c\" "
                      "targetNamespace=\"urn:m\" xmlns:m=\"urn:m\" elementFormDefault=\"qualified\">"
                      "<xs:import namespace=\"urn:c\" schemaLocation=\"child.xsd\"/>"
                      "<xs:element name=\"Doc\"><xs:complexType><xs:sequence>"
                      "<xs:element name=\"Item\" maxOccurs=\"unbounded\"><xs:complexType>"
                      "<xs:attribute name=\"when\" type=\"xs:date\" use=\"required\"/>"
                      "<xs:attribute name=\"name\"><xs:simpleType><xs:restriction base=\"xs:string\">"
                      "<xs:minLength value=\"1\"/></xs:restriction></xs:simpleType></xs:attribute>"
                      "</xs:complexType></xs:element><xs:element ref=\"c:Extra\"/>"
                      "</xs:sequence></xs:complexType></xs:element></xs:schema>");
    }
};

} // namespace

TEST(XmlSchemaTest, FaultsNameTheElementItsPlaceTheAttributeAndItsValue) {
    SchemaFiles files;
    const XmlSchema schema = XmlSchema::FromFile(files.tmp.File("main.xsd"));
    const std::string good = "<m:Doc xmlns:m=\"urn:m\" xmlns:c=\"urn:c\"><m:Item when=\"2026-12-13\"/>"
                             "<c:Extra n=\"1\"/></m:Doc>";
    EXPECT_TRUE(schema.Check(good).empty());
    // Checked any number of times, from the text or from a parsed document.
    TXMLDocument doc;
    doc.LoadFromXML(good);
    EXPECT_TRUE(schema.Check(doc).empty());

    const std::vector<TSchemaFault> faults =
        schema.Check("<m:Doc xmlns:m=\"urn:m\" xmlns:c=\"urn:c\"><m:Item when=\"2026-12-13\"/>\n"
                     "<m:Item when=\"2026-02-30\" name=\"\"/><m:Item/></m:Doc>");
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0].element, "Item");
    EXPECT_EQ(faults[0].parent, "Doc");
    // position counts the element among its siblings from 1, and line counts from the start of the
    // text.
    EXPECT_EQ(faults[0].position, 2);
    EXPECT_EQ(faults[0].line, 2);
    EXPECT_EQ(faults[0].attribute, "when");
    EXPECT_EQ(faults[0].value, "2026-02-30");
    EXPECT_TRUE(faults[0].present);
    EXPECT_EQ(faults[1].attribute, "name"); // one fault, though libxml2 reports the facet and the type
    EXPECT_EQ(faults[1].value, "");
    EXPECT_EQ(faults[2].position, 3);
    EXPECT_EQ(faults[2].attribute, "when");
    EXPECT_FALSE(faults[2].present);
    EXPECT_EQ(faults[3].element, "Doc");
    // A missing child is reported on its parent, with no attribute.
    EXPECT_EQ(faults[3].missingChild, "Extra");
    EXPECT_EQ(faults[3].attribute, "");
}

TEST(XmlSchemaTest, TextNotWellFormedAndSchemasThatDoNotLoad) {
    SchemaFiles files;
    const XmlSchema schema = XmlSchema::FromFile(files.tmp.File("main.xsd"));
    // The attribute holds an entity reference that is not defined, so the text is not well formed;
    // this comes back as a single fault with its message, not as an exception.
    const std::vector<TSchemaFault> broken = schema.Check("<m:Doc xmlns:m=\"urn:m\" a=\"P&G; CAJA\"/>");
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(broken[0].notWellFormed);
    EXPECT_FALSE(broken[0].text.empty());
    // A document with a doctype is also reported as a not-well-formed fault rather than thrown.
    EXPECT_TRUE(schema.Check("<!DOCTYPE a [<!ENTITY x \"y\">]><a/>").front().notWellFormed);
    EXPECT_THROW(XmlSchema::FromFile(files.tmp.File("missing.xsd")), EXMLDocError);
    WriteTextFile(files.tmp.File("bad.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                             "<xs:element name=\"a\" type=\"nothing\"/></xs:schema>");
    // A schema that names an undefined type fails when it is loaded, not when a document is
    // checked.
    EXPECT_THROW(XmlSchema::FromFile(files.tmp.File("bad.xsd")), EXMLDocError);
}
