#pragma once
// Inside the renderer: one rendering's values and the passes that draw it. The two entry points
// differ only by the Variant they pass; the four layout sections differ only by their
// SectionRules. Nothing here is for callers outside printing/render.

#include "CFDRender.h"
#include "LayoutFile.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TCFDReader;
class TPicture;
class TPrintPDF;
struct TPdfPicture;

namespace render {

// Where GeneratePdf and GeneratePdfFromTemplate part ways.
struct Variant {
    std::string templateFile;
    std::string formatFile;
    bool rewritePaymentMethod = true;    // metodoDePago codes become words
    int pageBreakMargin = 5;             // a page offers totalRow − this many concept rows
    bool customsOnOwnLine = true;        // the customs line measured on a line of its own
    int laterDescriptionSize = 8;        // additional description after a page break
    bool chainSheetPageNumber = true;    // "Página n de n" on the chain sheet
    bool receiptStampChain = true;       // the stamp chain above the receipt's description pages
    bool receiptWithholdingRules = true; // totalImpuestosRetenidos "0.00" and masked zero rules
    bool receiptDiscountAsCurrency = true;
    bool swallowReceiptBackground = true; // a receipt's background that fails to load is left out
    bool cartaPorteTitle = false;         // "CARTA PORTE" for optional fields while CartaPorteMode
    std::string footerWordsPicture = "########0.00####";
    bool subtotalUnderReceiverCondition = false;
    bool servicesExact = false;     // masked services amount from its exact four-decimal value
    bool roundLocalTaxes = false;   // local tax amounts rounded to four decimals
    bool roundWithholdings = false; // unmasked withholdings rounded to four decimals

    static Variant Default(const std::string& programFolder);
    static Variant FromTemplate(const std::string& templateFile, const std::string& formatFile);
};

// The attribute set a pass keeps while it reads a section: each attribute an item carries
// overwrites its entry; per-item resets are the caller's.
struct ItemAttributes {
    std::string font, label, value, aling, mask, color, conditional, alingmemo, justify, type, alinglabel;
    int size = 0, posx = 0, posy = 0, height = 0, width = 0, espace = 0, maxlines = 0, maxrow = 0;
    int posxlabel = 0, sizelbl = 0;
};

inline constexpr int kMaxConceptColumns = 11;
inline constexpr int kMaxTaxEntries = 21;
inline constexpr int kImageHolderWidth = 105; // a right-aligned picture's left edge is x − 105

struct ConceptColumn {
    std::string type, label, font, aling, color, mask;
    int posx = 0, size = 0, espace = 0;
};

struct TaxLineEntry {
    std::string type, label, aling, color, mask, alinglabel, font;
    int posx = 0, size = 0, posxlabel = 0, sizelbl = 0, posy = 0, espace = 0;
};

struct ConceptTable {
    int baseY = 0, rowStep = 0;
    std::vector<ConceptColumn> columns; // at most 11; a non-fieldconcept child leaves an empty one
};

struct TaxTable {
    bool present = false;
    int baseY = 0, lineStep = 0;
    std::vector<TaxLineEntry> entries; // at most 21
};

// What differs between the four sections, as data.
struct SectionRules {
    const char* element;
    std::vector<std::string> keywords;     // xmlField keywords the section knows
    std::vector<std::string> memoKeywords; // keywords of a fieldmemo's children
    bool nodeNs;                           // xmlNodeNS gives a value
    bool centre;                           // "CE" centres on posx
    bool sealLabels;                       // seal titles kept on documents of several pages
    std::vector<std::string> kinds;        // item kinds the section draws
};

const SectionRules& HeaderRules();
const SectionRules& BodyRules();
const SectionRules& ReceiptRules();
const SectionRules& FooterRules();

class TRendering {
public:
    TRendering(const RenderContext& context, Variant variant);
    ~TRendering();

    // The whole pass, saved into pdfPath.
    void Run(const std::string& pdfPath);

    // Parts of the pass, reachable by the tests through the entry points only.
    int CountPages(const LayoutConfig& config);
    // The format file, read once: every pass of one rendering reads the same file.
    const TLayoutFile& Layout() const { return *layout; }
    // The value of a known keyword (upper-cased); ORIGINAL_STRING gives the chain only when
    // `chain` is true.
    std::string KeywordValue(const std::string& keyword, bool chain, const std::string& wordsPicture);
    void DrawHeader();
    void DrawFooter();
    // Ends the page (the caller's page end runs first) and opens the next one.
    void NextPage();

    const RenderContext& context;
    Variant variant;
    std::unique_ptr<TCFDReader> reader;
    std::unique_ptr<TPrintPDF> pdf;
    std::unique_ptr<TLayoutFile> layout;
    LayoutConfig config;
    bool receipt = false;           // one concept and two withholdings
    bool descriptionActive = false; // until the description is printed
    int pageCount = 1;              // CountPages of the format file: the same for every pass

private:
    friend class TSectionPass;
    void DrawBody();
    void DrawConceptRows(const ConceptTable& table);
    void DrawConceptChunk(const ConceptTable& table, int index, const std::string& descriptionText,
                          int firstLine, int lineCount, int y, bool withColumns);
    void DrawDescription();
    void DrawChainSheet();
    void DrawReceipt();
    void DrawReceiptDescription();
    void RewritePaymentMethod();
    // The template's picture, tinted and blurred, made on the first page and drawn again on the
    // next ones while the tint colour stays the same; kept in the picture cache by the template
    // file's identity, the tint and the blur, so that later documents neither decode nor deflate it.
    std::shared_ptr<const TPdfPicture> Background(bool tint, bool blur, TRgb colour);
    void ConsumeDescription();

    std::shared_ptr<const TPdfPicture> m_background;
    TRgb m_backgroundColour;
};

// The items of one section, in document order, through the section's rules: fills the tables of
// fieldconcepts and fieldtaxes and draws the kinds the section knows.
struct SectionResult {
    ConceptTable concepts;
    TaxTable taxes;
};
SectionResult DrawSection(TRendering& rendering, const SectionRules& rules, bool fitsOnePage,
                          const std::string& wordsPicture);

// The column of totals (footer and receipt layout).
void DrawTaxLines(TRendering& rendering, const TaxTable& table, bool receiptLayout);

// The logo of a bitmap file, through the picture cache: the file keeps its picture while its
// identity stays the same. Nothing when the file does not exist.
std::shared_ptr<const TPdfPicture> FilePicture(const std::string& file);
// The QR picture, drawn into a new file for every document: kept by the file's bytes, so that the
// same code is deflated once. Nothing when the file does not exist.
std::shared_ptr<const TPdfPicture> BitsPicture(const std::string& file);

// Pictures of the background.
uint8_t TintChannel(uint8_t p, uint8_t c);
void TintPicture(class TBitmap& picture, TRgb colour);
void BlurImage(class TBitmap& picture, int k);
// One channel n of a neighbour that differs from its centre c: it keeps 50 / (k + 50) of the gap.
uint8_t BlurChannel(uint8_t n, uint8_t c, int k);
// The blur's steps on 24-bit rows (red, green, blue).
void BlurRows(std::string& rows, int width, int height, int k);

// The payment-method codes of one metodoDePago text in words.
std::string PaymentMethodWords(const std::string& codes);

} // namespace render
