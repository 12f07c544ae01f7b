/*
 * Test helpers for rendering invoices to PDF. StampedCfdi builds a CFDI invoice XML from a
 * StampedDocument, seals it, sends it through the stamping fixture and saves the stamped reply
 * under xmlexped. RenderDefault and the FixtureLayoutTest methods pass such an XML to
 * render::GeneratePdf or render::GeneratePdfFromTemplate, using a RenderContext built by Context.
 * The resulting PDFs are read back with poppler's pdfinfo and pdftotext and with qpdf, for the
 * page count, positioned words, lines, a structure check and the page content streams. KeepCopy
 * copies each rendered PDF out when QUENTHORA_KEEP_PDFS names a folder.
 */
#include "RenderFixture.h"

#include "RsaPrivateKey.h"
#include "ShellCommand.h"
#include "TempFolder.h"
#include "X509Certificate.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

using namespace stamptest;

// The test itself is the StampingFixture that the stamp goes through.
std::string RenderTest::StampedFile(const StampedDocument& doc, const std::string& name) {
    return StampedCfdi(*this, doc, name);
}

std::string StampedCfdi(const StampingFixture& stamping, const StampedDocument& doc,
                        const std::string& name) {
    const IssuerIdentity& issuer = StampingFixture::Issuer();
    const std::string cert = X509Certificate::FromFile(issuer.certificateFile).Base64();
    std::string concepts, traslados, retenciones;
    // valorUnitario repeats importe, while the quantity is written as given.
    for (const TestConcept& c : doc.concepts)
        concepts += "<cfdi:Concepto cantidad=\"" + c.cantidad + "\" unidad=\"SERVICIO\" descripcion=\"" +
                    c.descripcion + "\" valorUnitario=\"" + c.importe + "\" importe=\"" + c.importe + "\"/>";
    // Tax totals are summed from the items' importe texts with stod.
    double trasladado = 0, retenido = 0;
    for (const TestTax& t : doc.traslados) {
        traslados += "<cfdi:Traslado impuesto=\"" + t.impuesto + "\" tasa=\"" + t.tasa + "\" importe=\"" +
                     t.importe + "\"/>";
        trasladado += std::stod(t.importe);
    }
    for (const TestTax& t : doc.retenciones) {
        retenciones += "<cfdi:Retencion impuesto=\"" + t.impuesto + "\" importe=\"" + t.importe + "\"/>";
        retenido += std::stod(t.importe);
    }
    char sums[128];
    // The formatted text carries the closing quote and the retained total's attribute, so it fills
    // totalImpuestosTrasladados and adds totalImpuestosRetenidos. Traslados of 16.00 and 0.50 with
    // no retenciones give 16.50" totalImpuestosRetenidos="0.00.
    std::snprintf(sums, sizeof sums, "%.2f\" totalImpuestosRetenidos=\"%.2f", trasladado, retenido);
    // The head takes the current time, unlike the PDF writer tests with their fixed clock.
    const std::string head = CfdiHeadUpToSeal(std::time(nullptr));
    // tail opens with a quote that closes the attribute head leaves open. Condiciones, Retenciones
    // (placed before Traslados), Traslados and Addenda appear only when non-empty. The issuer
    // RFC's character at index 3 is written as the entity &amp;.
    const std::string tail =
        "\" formaDePago=\"PAGO EN UNA SOLA EXHIBICION\" noCertificado=\"" + issuer.certificateNumber +
        "\" certificado=\"" + cert + "\" subTotal=\"" + doc.subTotal + "\" TipoCambio=\"" + doc.tipoCambio +
        "\" Moneda=\"" + doc.moneda + "\" total=\"" + doc.total + "\" tipoDeComprobante=\"" + doc.tipo +
        "\" metodoDePago=\"" + doc.metodo +
        (doc.condiciones.empty() ? "" : "\" condicionesDePago=\"" + doc.condiciones) +
        "\" LugarExpedicion=\"CUAUHTÉMOC, CIUDAD DE MÉXICO\">"
        "<cfdi:Emisor rfc=\"" +
        kIssuerRfc.substr(0, 3) + "&amp;" + kIssuerRfc.substr(4) +
        "\" nombre=\"COMPAÑÍA DE PRUEBA SA DE CV\">"
        "<cfdi:DomicilioFiscal calle=\"AV. REFORMA\" noExterior=\"222\" colonia=\"JUÁREZ\" "
        "municipio=\"CUAUHTÉMOC\" "
        "estado=\"CIUDAD DE MÉXICO\" pais=\"MÉXICO\" codigoPostal=\"06600\"/>"
        "<cfdi:RegimenFiscal Regimen=\"REGIMEN GENERAL DE LEY PERSONAS MORALES\"/></cfdi:Emisor>"
        "<cfdi:Receptor rfc=\"" +
        doc.receptorRfc +
        "\" nombre=\"CLIENTE DE PRUEBA SA\"><cfdi:Domicilio calle=\"INSURGENTES\" noExterior=\"10\" "
        "municipio=\"BENITO JUÁREZ\" estado=\"CIUDAD DE MÉXICO\" pais=\"MÉXICO\" "
        "codigoPostal=\"03100\"/></cfdi:Receptor>"
        "<cfdi:Conceptos>" +
        concepts + "</cfdi:Conceptos><cfdi:Impuestos totalImpuestosTrasladados=\"" + sums + "\">" +
        (retenciones.empty() ? "" : "<cfdi:Retenciones>" + retenciones + "</cfdi:Retenciones>") +
        (traslados.empty() ? "" : "<cfdi:Traslados>" + traslados + "</cfdi:Traslados>") +
        "</cfdi:Impuestos>" +
        (doc.addenda.empty() ? "" : "<cfdi:Addenda>" + doc.addenda + "</cfdi:Addenda>") +
        "</cfdi:Comprobante>\n";
    // unsealed.xml in the fixture folder is the scratch file given to SealCfdi.
    const std::string sealed = SealCfdi(head, tail, issuer, stamping.Folder().File("unsealed.xml"));
    const std::string reply = stamping.Stamp(CallerRequest(sealed));
    // A reply counts as stamped only when it starts with 101; any other reply is thrown with its
    // text.
    if (reply.substr(0, 3) != "101")
        throw std::runtime_error("not stamped: " + reply);
    // Both folders under AAA010101AAA are created, and the XML goes in the xmlexped one.
    const std::string folder = stamping.Folder().MakeFolder("xmlexped/AAA010101AAA");
    stamping.Folder().MakeFolder("pdfexped/AAA010101AAA");
    const std::string path = folder + "/" + name + ".xml";
    // The stamped XML is everything after the reply's first six characters.
    std::string stamped = reply.substr(6);
    if (!doc.complemento.empty()) {
        const size_t at = stamped.find("<cfdi:Complemento>");
        if (at == std::string::npos)
            throw std::runtime_error("no Complemento in the stamped document");
        // Inserted right after the opening tag, skipping its 18 characters; a document without
        // that tag is an error.
        stamped.insert(at + 18, doc.complemento);
    }
    WriteTextFile(path, stamped);
    return path;
}

render::RenderContext RenderTest::Context(const std::string& xmlPath) {
    render::RenderContext context;
    context.xmlPath = xmlPath;
    // document points at the test's own member, so the context holds only while the test object
    // lives.
    context.document = &document;
    context.programFolder = std::string(QUENTHORA_BIN_DIR) + "/";
    return context;
}

std::string RenderTest::RenderDefault(const std::string& xmlPath, bool globalSale) {
    render::RenderContext context = Context(xmlPath);
    context.globalSale = globalSale;
    render::GeneratePdf(context);
    const std::string pdf = render::PdfPathForXml(xmlPath);
    // The PDF is found through PdfPathForXml and kept under the test's name, with "-global" added
    // for the global-sale rendering so that both renderings of one test get separate copies.
    KeepCopy(pdf, globalSale ? "-global" : "");
    return pdf;
}

void KeepCopy(const std::string& pdf, const std::string& suffix) {
    // Does nothing unless QUENTHORA_KEEP_PDFS is set. It must run inside a test, because the copy
    // is named after the current test, and it overwrites an earlier copy.
    if (const char* keep = std::getenv("QUENTHORA_KEEP_PDFS")) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::copy_file(pdf, std::string(keep) + "/" + name + suffix + ".pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

int PageCount(const std::string& pdf) {
    const ShellCommandResult r = RunShellCommand("pdfinfo '" + pdf + "' 2>/dev/null");
    std::smatch m;
    const std::regex pages("Pages:\\s+(\\d+)");
    // Returns −1 when pdfinfo prints no page count, as when the file cannot be read; its errors
    // are discarded.
    return std::regex_search(r.output, m, pages) ? std::stoi(m[1]) : -1;
}

std::vector<PdfWord> Words(const std::string& pdf) {
    const ShellCommandResult r = RunShellCommand("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    std::vector<PdfWord> words;
    // pdftotext's bounding-box HTML puts each word on its own line. A line holding "<page " starts
    // the next page, so words on the first page get page 1.
    int page = 0;
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    size_t at = 0;
    const std::string& text = r.output;
    while (at < text.size()) {
        const size_t next = text.find('\n', at);
        const std::string line = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next == std::string::npos ? text.size() : next + 1;
        if (line.find("<page ") != std::string::npos)
            ++page;
        std::smatch m;
        // Only the first word element on a line is taken.
        if (std::regex_search(line, m, word))
            words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    // &amp;, &lt; and &gt; are decoded in that order.
    for (PdfWord& w : words) // the markup's escapes
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}})
            for (size_t p = w.text.find(from); p != std::string::npos; p = w.text.find(from, p + 1))
                w.text.replace(p, from.size(), to);
    return words;
}

std::vector<std::string> Lines(const std::string& pdf, int page) {
    std::vector<PdfWord> words;
    for (const PdfWord& w : Words(pdf))
        if (w.page == page)
            words.push_back(w);
    // Orders the page's words top to bottom by their bottom edge, and left to right where bottoms
    // lie within 2 points of each other.
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return std::abs(a.yMax - b.yMax) > 2 ? a.yMax < b.yMax : a.xMin < b.xMin;
    });
    std::vector<std::string> lines;
    // Far above any word, so the first word always opens a line.
    double y = -100;
    for (const PdfWord& w : words) {
        // A word joins the current line when its bottom lies within 2 points of the line's first
        // word: bottoms of 100.0 and 101.5 share a line, and 103.0 opens another.
        if (std::abs(w.yMax - y) > 2) {
            lines.emplace_back();
            y = w.yMax;
        } else {
            lines.back() += " ";
        }
        lines.back() += w.text;
    }
    return lines;
}

// page 0 means any page. The first match is returned, or a default-constructed PdfWord when
// nothing matches.
PdfWord Find(const std::vector<PdfWord>& words, const std::string& text, int page) {
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return w;
    return {};
}

bool SoundPdf(const std::string& pdf) {
    // Only qpdf's exit status counts; its output is discarded.
    return RunShellCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").Succeeded();
}

std::vector<std::string> PageContents(const std::string& pdf) {
    const std::string plain = pdf + ".qdf";
    // qpdf writes a QDF copy next to the file, uncompressed and with object streams off, and in
    // that form it marks each page's content stream with a "%% Contents for page" comment.
    RunShellCommand("qpdf --qdf --object-streams=disable '" + pdf + "' '" + plain + "'");
    const std::string text = ReadTextFile(plain);
    std::vector<std::string> pages;
    for (size_t at = text.find("%% Contents for page"); at != std::string::npos;
         at = text.find("%% Contents for page", at + 1)) {
        // The 7 skips "stream\n", and the data runs to the next endstream.
        const size_t start = text.find("stream\n", at) + 7;
        pages.push_back(text.substr(start, text.find("endstream", start) - start));
    }
    return pages;
}

std::string FixtureLayoutTest::Layout(const std::string& cnfg, const std::string& sections,
                                      const std::string& root) {
    const std::string path = Folder().File("layout.xml");
    // Overwrites layout.xml on each call; root goes into the opening tag as attribute text.
    WriteTextFile(path, "<f " + root + ">" + cnfg + sections + "</f>");
    return path;
}

std::string FixtureLayoutTest::Render(const std::string& xml, const std::string& layout) {
    const std::string pdf = Folder().File("out.pdf");
    // Removed first, so a render that writes nothing cannot leave the previous out.pdf to be read
    // as its result.
    std::filesystem::remove(pdf);
    render::GeneratePdfFromTemplate(Context(xml), pdf, std::string(QUENTHORA_BIN_DIR) + "/templates.xml",
                                    layout);
    return pdf;
}

std::string FixtureLayoutTest::ProgramFolderWith(const std::string& layout) {
    const std::string folder = Folder().MakeFolder("programa") + "/";
    // The copies overwrite, so the same folder can take another layout within one test.
    std::filesystem::copy_file(layout, folder + "invoiceFormat.xml",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::string(QUENTHORA_BIN_DIR) + "/templates.xml", folder + "templates.xml",
                               std::filesystem::copy_options::overwrite_existing);
    return folder;
}

std::string FixtureLayoutTest::RenderAsProgramLayout(const std::string& xml, const std::string& layout) {
    render::RenderContext context = Context(xml);
    // Same rendering as RenderDefault, except that the layout reaches GeneratePdf as the program
    // folder's invoiceFormat.xml.
    context.programFolder = ProgramFolderWith(layout);
    render::GeneratePdf(context);
    return render::PdfPathForXml(xml);
}
