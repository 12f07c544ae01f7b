// The document pass: reader, writer and layout; the header of page 1; then the invoice layout
// (body items, concept rows over as many pages as they need, the additional description, the
// footer and the chain sheet) or the receipt layout; the file is saved whole at the end.

#include "CFDReader.h"
#include "Format.h"
#include "Graphics.h"
#include "HiddenMemo.h"
#include "Rendering.h"
#include "XMLDocument.h"
#include "tnpdf.h"

#include <filesystem>

namespace render {

TDocumentColor DocumentColor;
bool CartaPorteMode = false;
// Run writes this only when a description is active, as the number of 26-line pages it needs;
// otherwise the value from an earlier run stays.
int ExtraDescriptionPages = 0;

// programFolder ends in its separator, so the file names are appended directly; every other option
// keeps what a default-constructed Variant holds.
Variant Variant::Default(const std::string& programFolder) {
    Variant v;
    v.templateFile = programFolder + "templates.xml";
    v.formatFile = programFolder + "invoiceFormat.xml";
    return v;
}

Variant Variant::FromTemplate(const std::string& templateFile, const std::string& formatFile) {
    Variant v;
    v.templateFile = templateFile;
    v.formatFile = formatFile;
    v.rewritePaymentMethod = false;
    v.pageBreakMargin = 2;
    v.customsOnOwnLine = false;
    v.laterDescriptionSize = 6;
    v.chainSheetPageNumber = false;
    v.receiptStampChain = false;
    v.receiptWithholdingRules = false;
    v.receiptDiscountAsCurrency = false;
    v.swallowReceiptBackground = false;
    v.cartaPorteTitle = true;
    v.footerWordsPicture = "########0.00";
    v.subtotalUnderReceiverCondition = true;
    v.servicesExact = true;
    v.roundLocalTaxes = true;
    v.roundWithholdings = true;
    return v;
}

// Turns each two-character payment code in the text into its code and words, and copies everything
// else: "01,99" becomes " 01 Efectivo, 99 Otros".
std::string PaymentMethodWords(const std::string& codes) {
    static const std::pair<const char*, const char*> kTexts[] = {
        {"01", " 01 Efectivo"},
        {"02", " 02 Cheque nominativo"},
        {"03", " 03 Trasferencia electrónica de fondos"},
        {"04", " 04 Tarjeta de Crédito"},
        {"05", " 05 Monedero Electrónico"},
        {"06", " 06 Dinero electrónico"},
        {"08", " 08 Vales de despensa"},
        {"28", " 28 Tarjeta de débito"},
        {"29", " 29 Tarjeta de Servicio"},
        {"99", " 99 Otros"},
        {"NA", " NA"},
    };
    // One pass: what a replacement inserts is not looked at again.
    std::string out;
    // Codes are tried at every position, not only after a separator: "101" gives "1 01 Efectivo".
    // At the end, substr yields a single character, which no code matches, so it is copied.
    for (size_t i = 0; i < codes.size();) {
        const std::string two = UpperCase(codes.substr(i, 2));
        const char* text = nullptr;
        for (const auto& [code, words] : kTexts)
            if (two == code)
                text = words;
        if (text) {
            out += text;
            i += 2;
        } else {
            out += codes[i++];
        }
    }
    return out;
}

// Works on path components rather than on the text, so a folder such as "myxmlexped" is left
// alone: "/d/xmlexped/2014/F1.xml" becomes "/d/pdfexped/2014/F1.pdf".
std::string PdfPathForXml(const std::string& xmlPath) {
    namespace fs = std::filesystem;
    const fs::path xml(xmlPath);
    fs::path folder;
    // Only the folder xmlexped nearest the file changes; the program folder's own name never does.
    const fs::path parent = xml.parent_path();
    std::vector<fs::path> parts(parent.begin(), parent.end());
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (*it == "xmlexped") {
            *it = "pdfexped";
            break;
        }
    for (const fs::path& part : parts)
        folder /= part;
    fs::path file = xml.filename();
    // The extension check is case-sensitive, so "F1.XML" keeps its name, and the path throws below
    // unless an xmlexped folder was changed.
    if (file.extension() == ".xml")
        file.replace_extension(".pdf");
    const std::string pdf = (folder / file).string();
    if (pdf == xmlPath)
        throw Exception("La ruta del PDF sería la del XML: " + xmlPath);
    return pdf;
}

TRendering::TRendering(const RenderContext& context, Variant variant)
    : context(context), variant(std::move(variant)) {}

TRendering::~TRendering() = default;

// Estimates the page count before anything is drawn. Each concept takes its wrapped description
// lines plus one spacer row. With totalRow 30, 35 one-line concepts give 70 / 30 + 1 = 3 pages,
// and 4 with the chain sheet. A sum of exactly 30 already counts 2 pages.
int TRendering::CountPages(const LayoutConfig& config) {
    int sum = 0;
    for (int i = 1; i <= reader->ConceptCount(); ++i) {
        THiddenMemo memo(config.descripWidth, config.fontSize);
        memo.Add(reader->ConceptAttribute(i, "descripcion"));
        sum += memo.Count() + 1;
    }
    const int pages = sum / config.totalRow + 1;
    return pages > 1 ? pages + 1 : pages; // and the chain sheet
}

// Rewrites the attribute only in the loaded document, before any section reads it.
void TRendering::RewritePaymentMethod() {
    TXMLNode root = reader->Document->DocumentElement();
    if (root.HasAttribute("metodoDePago"))
        root.SetAttribute("metodoDePago", PaymentMethodWords(root.Attribute("metodoDePago")));
}

// The callback runs only when the caller activated a description; clearing the member makes any
// later description drawing in this run do nothing.
void TRendering::ConsumeDescription() {
    if (!context.descriptionActive)
        return;
    descriptionActive = false;
    if (context.descriptionConsumed)
        context.descriptionConsumed();
}

void TRendering::Run(const std::string& pdfPath) {
    // This is checked here too, because the overloads that take pdfPath use the caller's path
    // without going through PdfPathForXml.
    if (pdfPath == context.xmlPath)
        throw Exception("La ruta del PDF sería la del XML: " + pdfPath);
    descriptionActive = context.descriptionActive;
    // Pages of 26 description lines, rounded up: 27 lines give (27 + 25) / 26 = 2.
    if (descriptionActive)
        ExtraDescriptionPages = int((context.descriptionLines.size() + 25) / 26);

    // The in-memory changes (payment words) are dropped with the document, whatever happens.
    struct Deactivate {
        TXMLDocument* document;
        // This runs on every exit from Run, a throw included, because the guard is built before
        // the reader and every step that can fail.
        ~Deactivate() {
            if (document)
                document->SetActive(false);
        }
    } deactivate{context.document};
    reader = std::make_unique<TCFDReader>(context.xmlPath, *context.document);

    // A new writer for each run; the chain sheet's centring relies on the 612-point page width set
    // here.
    pdf = std::make_unique<TPrintPDF>(nullptr);
    pdf->TITLE = "Comprobante Fiscal Digital - CFDViewer 2.0";
    pdf->Compress = true;
    pdf->PageWidth = 612;
    pdf->PageHeight = 792;
    pdf->FileName = pdfPath;
    // BeginDoc only builds the file in memory, so a failure in the layout or the document below
    // leaves no file; EndDoc at the end is the only save.
    pdf->BeginDoc();

    layout = std::make_unique<TLayoutFile>(variant.formatFile);
    config = layout->Config();
    // Needs the layout's config, so it must follow the layout load; DrawBody and DrawChainSheet
    // read the result.
    pageCount = CountPages(config);
    if (variant.rewritePaymentMethod)
        RewritePaymentMethod();
    // One concept with exactly two withholdings selects the receipt layout.
    receipt = reader->ConceptCount() == 1 && reader->RetencionCount() == 2;

    DrawHeader();
    if (receipt) {
        DrawReceipt();
    } else {
        DrawBody();
    }
    // The last page's pageEnd must run before EndDoc, which ends that page and saves.
    if (context.pageEnd)
        context.pageEnd(*pdf, true);
    pdf->EndDoc();
}

// pageEnd sees the finished page before NewPage ends it; every page break in this file goes
// through here.
void TRendering::NextPage() {
    if (context.pageEnd)
        context.pageEnd(*pdf, false);
    pdf->NewPage();
}

void TRendering::DrawBody() {
    const SectionResult items = DrawSection(*this, BodyRules(), pageCount == 1, "########0.00");
    DrawConceptRows(items.concepts);
    DrawDescription();
    ConsumeDescription();
    DrawFooter();
    // Matches CountPages, which adds the chain sheet to any count above one.
    if (pageCount > 1)
        DrawChainSheet();
}

void TRendering::DrawConceptRows(const ConceptTable& table) {
    // The rows a page offers to concepts, kept at 1 or more so that the chunks below always
    // advance: totalRow 30 with margin 2 gives 28.
    const int room = std::max(1, config.totalRow - variant.pageBreakMargin);
    int rows = 0;
    for (int i = 1; i <= reader->ConceptCount(); ++i) {
        const std::string description = reader->ConceptAttribute(i, "descripcion");
        std::string customs;
        if (!reader->ConceptCustomsAttribute(i, "aduana").empty())
            customs = "Aduana:" + reader->ConceptCustomsAttribute(i, "aduana") +
                      " Pedimento:" + reader->ConceptCustomsAttribute(i, "numero") +
                      " Fecha:" + reader->ConceptCustomsAttribute(i, "fecha");
        THiddenMemo measure(config.descripWidth, config.fontSize);
        if (customs.empty())
            measure.Add(description);
        else
            measure.Add(variant.customsOnOwnLine ? description + "\r\n" + customs
                                                 : description + " " + customs);
        const int lines = measure.Count();
        // A concept moves to a fresh page only when the current page already holds rows; an empty
        // page takes it and splits it below.
        if (rows > 0 && rows + lines > room) {
            NextPage();
            DrawHeader();
            rows = 0;
        }
        const std::string text = customs.empty() ? description : description + "\r\n" + customs;
        // A concept taller than a page goes on over the pages it needs, each after the header.
        int first = 0;
        while (true) {
            // With room 28 and a 60-line concept on an empty page, the chunks are 28, 28 and 4.
            // The last is drawn with -1, meaning to the end, and leaves rows at 5.
            const int chunk = std::min(lines - first, room);
            const bool last = first + chunk >= lines;
            // Only the first chunk gets the other columns; later chunks print the description
            // alone.
            DrawConceptChunk(table, i, text, first, last ? -1 : chunk, table.baseY + rows * table.rowStep,
                             first == 0);
            if (last) {
                // The extra row is the spacer between concepts that CountPages also counts.
                rows += chunk + 1;
                break;
            }
            first += chunk;
            NextPage();
            DrawHeader();
            rows = 0;
        }
    }
}

// Draws one concept row at y. The description column wraps label plus text again and prints from
// firstLine on, lineCount lines or all of them when negative. The other columns print only when
// withColumns is set.
void TRendering::DrawConceptChunk(const ConceptTable& table, int index, const std::string& descriptionText,
                                  int firstLine, int lineCount, int y, bool withColumns) {
    for (const ConceptColumn& column : table.columns) {
        // Set for each column because MemoOut and TextOutAligned draw in the writer's current
        // font.
        pdf->Font.Size = config.fontSize;
        if (column.type == "descripcion") {
            THiddenMemo memo(config.descripWidth, config.fontSize);
            memo.Add(column.label + descriptionText);
            TStringList part;
            // The cap keeps end inside the memo when its wrapping yields fewer lines than asked
            // for.
            const int end = lineCount < 0 ? memo.Count() : std::min(memo.Count(), firstLine + lineCount);
            for (int k = firstLine; k < end; ++k)
                part.Add(memo.Lines()[k]);
            pdf->MemoOut(column.posx, y, part, IntToStr(column.espace));
        } else if (!withColumns || column.type.empty()) {
            continue;
        } else if (!column.mask.empty()) {
            pdf->TextOutAligned(column.posx, y,
                                column.label + FormatFloat(column.mask, StrToFloat(reader->ConceptAttribute(
                                                                            index, column.type))),
                                column.aling, column.color);
        } else if (column.type == "LABEL") {
            pdf->TextOutAligned(column.posx, y, column.label, column.aling, column.color);
        } else {
            pdf->TextOutAligned(column.posx, y, column.label + reader->ConceptAttribute(index, column.type),
                                column.aling, column.color);
        }
    }
}

void TRendering::DrawDescription() {
    if (!descriptionActive)
        return;
    pdf->Font.Index = 1;
    pdf->Font.Size = 8;
    int y = 300;
    const auto& lines = context.descriptionLines;
    for (size_t k = 1; k <= lines.size(); ++k) {
        if (k > 26 && (k - 27) % 26 == 0) {
            NextPage();
            DrawHeader();
            pdf->Font.Index = 1;
            // Set again after the header, so the later lines do not depend on the font the header
            // leaves; their size comes from the variant.
            pdf->Font.Size = variant.laterDescriptionSize;
            y = 245;
        } else {
            y += 9;
        }
        pdf->TextOutRGB(140, y, AnsiUpperCase(lines[k - 1]), 0, 0, 0);
    }
}

// Always starts its own page, without the header.
void TRendering::DrawChainSheet() {
    NextPage();
    pdf->Font.Index = 1;
    pdf->Font.Size = 6;
    TCFDReader& r = *reader;
    std::string line = "RFC Emisor: " + r.AttributeByPath("Emisor|rfc") +
                       " Folio: " + r.AttributeByPath("serie") + r.AttributeByPath("folio") +
                       " No. Certificado: " + r.AttributeByPath("noCertificado") +
                       " UUID: " + r.AttributeByNsPath("cfdi:Complemento|tfd:TimbreFiscalDigital|UUID") +
                       " Fecha: " + r.AttributeByPath("fecha");
    // The chain sheet is the last page CountPages counted, so it reads as page n of n.
    if (variant.chainSheetPageNumber)
        line += std::string(21, ' ') + "Página " + IntToStr(pageCount) + " de " + IntToStr(pageCount);
    pdf->TextOutRGB(10, 12, line, 0, 0, 0);
    pdf->TextOutRGB(
        10, 18,
        "Esta hoja muestra la cadena original que pertenece a la factura con los datos mostrados en "
        "la parte superior",
        0, 0, 0);
    // Falls back to the context colour when the last header found no document colour.
    const TRgb band = DocumentColor.present ? DocumentColor.rgb : context.defaultColor;
    pdf->FillRect(10, 20, 590, 25, band.r, band.g, band.b);
    pdf->Font.Size = 16;
    // Size 16 is set first because TextWidth measures at the current size; 612 is the page width
    // set in Run.
    pdf->TextOutRGB((612 - pdf->TextWidth("Cadena Original")) / 2, 37, "Cadena Original", 255, 255, 255);
    pdf->Font.Size = 4;
    THiddenMemo memo(1430, 8);
    memo.Add(r.CadenaOriginal);
    pdf->MemoOut(15, 55, memo.Lines(), "4");
}

// The receipt path calls neither DrawFooter nor DrawChainSheet, and draws tax lines only when the
// section found taxes.
void TRendering::DrawReceipt() {
    const SectionResult items = DrawSection(*this, ReceiptRules(), pageCount == 1, "########0.00");
    if (items.taxes.present)
        DrawTaxLines(*this, items.taxes, true);
    DrawReceiptDescription();
    ConsumeDescription();
}

// The description always opens a new page, so the receipt page itself gets only the optional stamp
// chain.
void TRendering::DrawReceiptDescription() {
    if (!descriptionActive)
        return;
    TCFDReader& r = *reader;
    if (variant.receiptStampChain) {
        pdf->Font.Index = 1;
        pdf->Font.Size = 4;
        pdf->TextOutRGB(130, 675, "Cadena Original del complemento de certificación digital del SAT: ", 0, 0,
                        0);
        THiddenMemo memo(620, config.fontSize);
        memo.Add(context.stampChain);
        pdf->MemoOut(130, 681, memo.Lines(), "4");
    }
    const std::string title =
        "Descripción adicional - Folio: " + r.AttributeByPath("serie") + r.AttributeByPath("folio");
    // Each description page gets only the title at size 10, and its lines are printed at size 8.
    const auto newPage = [&] {
        NextPage(); // the description pages carry no header
        pdf->Font.Size = 10;
        pdf->TextOutRGB(225, 40, title, 0, 0, 0);
        pdf->Font.Size = 8;
    };
    newPage();
    int y = 40;
    const auto& lines = context.descriptionLines;
    for (size_t k = 1; k <= lines.size(); ++k) {
        y += 14;
        pdf->TextOutRGB(30, y, lines[k - 1], 0, 0, 0);
        if (k == 51 || (k > 51 && (k - 51) % 50 == 0)) {
            newPage();
            y = 40;
        }
    }
}

// PdfPathForXml throws before any rendering starts when the derived path would be the XML's own.
void GeneratePdf(const RenderContext& context) {
    GeneratePdf(context, PdfPathForXml(context.xmlPath));
}

void GeneratePdf(const RenderContext& context, const std::string& pdfPath) {
    // A fresh TRendering for each call, so reader, writer and layout never carry over; only the
    // run-wide globals do.
    TRendering(context, Variant::Default(context.programFolder)).Run(pdfPath);
}

void GeneratePdfFromTemplate(const RenderContext& context, const std::string& pdfPath,
                             const std::string& templateFile, const std::string& formatFile) {
    TRendering(context, Variant::FromTemplate(templateFile, formatFile)).Run(pdfPath);
}

} // namespace render
