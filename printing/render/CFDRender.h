#pragma once
// The renderer of a stamped CFDI 3.2 as a PDF laid out by a layout file: no window, no program
// library; the facade TCFDViewer and the PDF generation library both call it.
//
//   render::RenderContext ctx;
//   ctx.xmlPath = xmlPath;  ctx.document = &document;  ctx.programFolder = ProgramFolder();
//   ctx.qrFile = qrBmp;     ctx.logoFile = logoBmp;
//   render::GeneratePdf(ctx);                                   // invoiceFormat.xml, templates.xml
//   render::GeneratePdfFromTemplate(ctx, pdf, template, format); // a company's own pair
//
// A failure (layout, template, document, an amount that is no number) throws before anything is
// written; the PDF is saved whole at the end.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TPrintPDF;
class TXMLDocument;

namespace render {

struct TRgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const TRgb&) const = default;
};

// The document colour of the addenda, as the page header last found it. Its components outlive
// the document that set them; `present` tells whether the last header found a blue component.
struct TDocumentColor {
    TRgb rgb;
    bool present = false;
};

// State shared by every rendering of the run.
extern TDocumentColor DocumentColor;
extern bool CartaPorteMode;       // the waybill title of DrawHeaderFromTemplate
extern int ExtraDescriptionPages; // pages counted for the additional description

struct RenderContext {
    std::string xmlPath;
    TXMLDocument* document = nullptr; // the caller's; left inactive at the end
    std::string logoFile;             // empty: no logo
    std::string qrFile;               // empty: no QR picture
    bool globalSale = false;          // tax lines also for the generic public RFC
    std::string stampChain;           // the stamp's original string of the last stamped document
    // The additional description: printed once when active, then `descriptionConsumed` runs.
    bool descriptionActive = false;
    std::vector<std::string> descriptionLines;
    std::function<void()> descriptionConsumed;
    std::string programFolder; // with its trailing separator
    TRgb defaultColor;         // the chain sheet's band when the document gives no colour
    // Runs when a page is complete, before the next one opens (lastPage false) or the file is
    // saved (lastPage true): what a caller adds to every page goes here.
    std::function<void(TPrintPDF& pdf, bool lastPage)> pageEnd;
};

// The PDF of a stored XML: the folder xmlexped becomes pdfexped and the extension .xml becomes
// .pdf; nothing else of the path changes. Throws Exception when that leaves the path unchanged,
// so that a stamped XML is never overwritten.
std::string PdfPathForXml(const std::string& xmlPath);

// invoiceFormat.xml and templates.xml of the program folder, into PdfPathForXml(xmlPath).
void GeneratePdf(const RenderContext& context);
// The same layout into pdfPath: a document's PDF whose XML is not yet in its folder.
void GeneratePdf(const RenderContext& context, const std::string& pdfPath);
// The caller's layout pair, into pdfPath (which must not be the XML itself).
void GeneratePdfFromTemplate(const RenderContext& context, const std::string& pdfPath,
                             const std::string& templateFile, const std::string& formatFile);

} // namespace render
