// One reader for the items of every layout section. The sections differ only by their rules: the
// keywords they know, whether "CE" centres, which kinds they draw.

#include "CFDReader.h"
#include "Format.h"
#include "Graphics.h"
#include "HiddenMemo.h"
#include "PdfPicture.h"
#include "Rendering.h"
#include "SysUtils.h"
#include "tnpdf.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

namespace render {

namespace {

// The keywords every section knows; With puts each section's own after them, and Read compares
// them with the upper-cased xmlField text.
const std::vector<std::string> kCommonKeywords = {"QNT2010_LEYEND_TIMELIMIT", "SIGN",
                                                  "ORIGINAL_STRING",          "LEYENDS_WORDS",
                                                  "LEYENDS_SPECIAL",          "LEYENDS_PAYINVOICE"};

// A copy of the common keywords with `more` after them, e.g. With({"UUID", "NO_SAT", "FECHATIM"})
// gives nine entries, the three new ones last.
std::vector<std::string> With(std::initializer_list<const char*> more) {
    std::vector<std::string> all = kCommonKeywords;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// A linear, case-sensitive search for an exact match.
bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

using TextField = std::string ItemAttributes::*;
using IntField = int ItemAttributes::*;
// Ties an attribute name to one member of ItemAttributes: Read writes the text member when it is
// set and the int member otherwise, so exactly one of the two is non-null.
struct Slot {
    const char* name;
    TextField text;
    IntField number;
};
// The name looked up for every attribute that is neither xmlField, xmlFieldNS nor xmlNodeNS; an
// attribute reaches this table only when the caller's name list also holds it.
const Slot kSlots[] = {
    {"font", &ItemAttributes::font, nullptr},
    {"size", nullptr, &ItemAttributes::size},
    {"posx", nullptr, &ItemAttributes::posx},
    {"posy", nullptr, &ItemAttributes::posy},
    {"label", &ItemAttributes::label, nullptr},
    {"aling", &ItemAttributes::aling, nullptr},
    {"mask", &ItemAttributes::mask, nullptr},
    {"color", &ItemAttributes::color, nullptr},
    {"conditional", &ItemAttributes::conditional, nullptr},
    {"height", nullptr, &ItemAttributes::height},
    {"width", nullptr, &ItemAttributes::width},
    {"espace", nullptr, &ItemAttributes::espace},
    {"alingmemo", &ItemAttributes::alingmemo, nullptr},
    {"justify", &ItemAttributes::justify, nullptr},
    {"maxlines", nullptr, &ItemAttributes::maxlines},
    {"maxrow", nullptr, &ItemAttributes::maxrow},
    {"type", &ItemAttributes::type, nullptr},
    {"posxlabel", nullptr, &ItemAttributes::posxlabel},
    {"alinglabel", &ItemAttributes::alinglabel, nullptr},
    {"sizelbl", nullptr, &ItemAttributes::sizelbl},
};

// The attribute names each kind of element reads.
const std::vector<std::string> kItemNames = {"font",      "size",        "posx",      "posy",  "label",
                                             "xmlField",  "xmlFieldNS",  "xmlNodeNS", "aling", "mask",
                                             "color",     "conditional", "height",    "width", "espace",
                                             "alingmemo", "justify",     "maxlines",  "maxrow"};
// No value attribute here, so a column never reads the document; it only keeps its layout.
const std::vector<std::string> kColumnNames = {"label", "font",  "size",   "posx", "aling",
                                               "mask",  "color", "espace", "type"};
const std::vector<std::string> kTaxNames = {"type",  "label", "posx",      "size",       "aling",
                                            "color", "mask",  "posxlabel", "alinglabel", "sizelbl",
                                            "posy",  "font",  "espace"};
// No position, size or width: a memo's children share the fieldmemo's own place and size, read at
// item level.
const std::vector<std::string> kMemoChildNames = {"label",     "xmlField", "xmlFieldNS", "xmlNodeNS",
                                                  "alingmemo", "justify",  "maxlines"};

// In sections whose rules keep seal labels, DrawBlock keeps these titles even when the document
// does not fit on one page.
const std::vector<std::string> kSealLabels = {"Sello Digital del CFDI", "Sello del SAT", "Sello",
                                              "Cadena Original del complemento de certificación digital "
                                              "del SAT"};

// Keeps at most the first 255 bytes, e.g. a 300-byte label keeps 255; shorter text is returned as
// is.
std::string Cut(const std::string& text) {
    return text.size() > 255 ? text.substr(0, 255) : text;
}

// One pass per DrawSection call. `set` is shared by every item, so an attribute that is not reset
// or given again keeps the previous item's value; `result` collects the tables.
class TSectionPass {
public:
    // Holds references to the rendering, its layout and the rules, which must outlive the pass;
    // the words picture is copied.
    TSectionPass(TRendering& rendering, const SectionRules& rules, bool fitsOnePage,
                 const std::string& wordsPicture)
        : r(rendering), layout(rendering.Layout()), rules(rules), fitsOnePage(fitsOnePage),
          wordsPicture(wordsPicture) {}

    SectionResult Run() {
        // A missing section gives an empty result, whose tax table is not present.
        const TLayoutNode section = layout.Section(rules.element);
        if (!section)
            return std::move(result);
        for (const TLayoutNode& item : section.ChildNodes()) {
            // Text and other non-element children are skipped here, unlike the children of
            // fieldconcepts and fieldtaxes.
            if (item.NodeType() != TNodeType::Element)
                continue;
            // Only these five are reset per item; font, size, posx, posy, aling, mask, color,
            // conditional, width, height and espace carry over. An item that gives only posy draws
            // at the previous item's posx.
            set.label.clear();
            set.value.clear();
            set.justify.clear();
            set.maxlines = 0;
            set.maxrow = 0;
            // A null mark: at item level ORIGINAL_STRING yields the chain only when the document
            // fits on one page.
            Read(item, kItemNames, rules.keywords, nullptr);
            Draw(item);
        }
        return std::move(result);
    }

private:
    // Stores each attribute of `element` that `names` holds, in the element's order; a value
    // attribute computes the value at once, so the last of them wins.
    void Read(const TLayoutNode& element, const std::vector<std::string>& names,
              const std::vector<std::string>& keywords, bool* keywordMark) {
        for (const auto& [name, text] : element.AttributeList()) {
            if (!Contains(names, name))
                continue;
            // Upper-cased only for the keyword match, so "sign" finds SIGN; an unknown name falls
            // back to a path lookup with the text as written.
            if (name == "xmlField") {
                const std::string keyword = UpperCase(text);
                if (Contains(keywords, keyword)) {
                    if (keywordMark)
                        *keywordMark = true;
                    // The chain flag also tests the pointer itself: every memo child passes one,
                    // so inside a fieldmemo the keywords are always asked with the chain, whether
                    // or not an earlier match set the mark.
                    set.value = r.KeywordValue(keyword, fitsOnePage || keywordMark, wordsPicture);
                } else {
                    set.value = r.reader->AttributeByPath(text);
                }
            } else if (name == "xmlFieldNS") {
                set.value = r.reader->AttributeByNsPath(text);
            } else if (name == "xmlNodeNS") {
                // Sections without nodeNs ignore the attribute and keep whatever value an earlier
                // attribute gave.
                if (rules.nodeNs)
                    set.value = r.reader->NodeTextByNsPath(text);
            } else {
                for (const Slot& slot : kSlots)
                    if (name == slot.name) {
                        // justify is upper-cased so that "true" matches the "TRUE" test in
                        // DrawBlock; numbers are converted by the layout file, which also receives
                        // the element and the name.
                        if (slot.text)
                            set.*slot.text = name == "justify" ? UpperCase(text) : text;
                        else
                            set.*slot.number = layout.Integer(element, name, text);
                    }
            }
        }
    }

    void SetFont() {
        // The font index is always 1; the item's font attribute does not choose it here.
        r.pdf->Font.Index = 1;
        r.pdf->Font.Size = set.size;
    }

    // "CE": left-aligned, half the text's width before posx; the shift stays for the next items.
    void Centre(const std::string& text) {
        // Only the header's rules centre, and only for "CE".
        if (!rules.centre || set.aling != "CE")
            return;
        set.aling = "L";
        // For example posx 300 and a text 120 wide give posx 240, drawn left-aligned.
        set.posx -= r.pdf->TextWidth(text) / 2;
    }

    void Out(const std::string& text) {
        r.pdf->TextOutAligned(set.posx, set.posy, text, set.aling, set.color);
    }

    void Draw(const TLayoutNode& item) {
        const std::string kind = item.NodeName();
        // Every section reads these two tables whatever kinds it draws; they draw nothing, and a
        // later element of the same kind replaces the earlier table.
        if (kind == "fieldconcepts")
            return ReadConcepts(item);
        if (kind == "fieldtaxes")
            return ReadTaxes(item);
        if (!Contains(rules.kinds, kind))
            return;
        // Drawn only when the value equals conditional exactly; conditional is not reset between
        // items, so an item without one compares against the previous item's.
        if (kind == "optionalfield") {
            // The font is set even when the condition then skips the item.
            SetFont();
            if (set.value != set.conditional)
                return;
            std::string label = set.label;
            if (r.receipt && rules.centre && label == "FACTURA")
                label.clear();
            if (rules.centre && r.variant.cartaPorteTitle && CartaPorteMode)
                label = "CARTA PORTE";
            // On receipts the label is not centred, so a "CE" alignment reaches TextOutAligned
            // unchanged.
            if (!r.receipt)
                Centre(label);
            Out(label);
        } else if (kind == "field") {
            SetFont();
            // A labelled field with no value is skipped; an unlabelled one is drawn even when its
            // value is empty.
            if (!set.label.empty() && set.value.empty())
                return;
            Centre(set.label + set.value);
            Out(set.label + set.value);
        } else if (kind == "fieldlbl") {
            SetFont();
            Out(set.label);
        } else if (kind == "fieldspecial") {
            SetFont();
            DrawBlock();
        } else if (kind == "fieldmemo") {
            SetFont();
            DrawMemo(item);
        } else if (kind == "pageno") {
            SetFont();
            DrawPageNumber();
        } else if (kind == "logo") {
            // Nothing is drawn when the file does not exist or the picture does not fit the item's
            // box.
            DrawPicture(FilePicture(r.context.logoFile));
        } else if (kind == "qbx") {
            DrawPicture(BitsPicture(r.context.qrFile));
        }
    }

    void DrawBlock() {
        THiddenMemo memo(set.width, set.size);
        // The label is kept when the document fits on one page; otherwise only in sections with
        // seal labels and only for a title in kSealLabels, e.g. a two-page footer keeps "Sello del
        // SAT" but drops any other label.
        if (!set.label.empty() && (fitsOnePage || (rules.sealLabels && Contains(kSealLabels, set.label))))
            memo.Add(set.label);
        memo.Add(set.value);
        if (set.justify == "TRUE")
            JustifyLines(memo.Lines(), memo.Size(), memo.Width());
        // maxlines 0 means no limit; a block with more lines than maxlines is left out entirely,
        // not cut, e.g. maxlines 3 and four lines draw nothing.
        if (set.maxlines == 0 || memo.Count() <= set.maxlines)
            r.pdf->MemoOut(set.posx, set.posy, memo.Lines(), IntToStr(set.espace));
    }

    void DrawMemo(const TLayoutNode& item) {
        // Built with the fieldmemo's own width and size, which no child can change.
        THiddenMemo memo(set.width, set.size);
        // Pieces are joined into one line until an "enter" child; only lines closed by an enter
        // reach the memo.
        std::string line;
        for (const TLayoutNode& child : item.ChildNodes()) {
            if (child.NodeType() != TNodeType::Element)
                continue;
            // Per-child reset; maxrow and the layout attributes stay as the fieldmemo set them.
            set.label.clear();
            set.value.clear();
            set.justify.clear();
            set.maxlines = 0;
            bool mark = false;
            Read(child, kMemoChildNames, rules.memoKeywords, &mark);
            const std::string name = child.NodeName();
            // A field that matched a memo keyword: an empty or "N/A" value prints label +
            // "Pagado"; otherwise only the text before the first colon, e.g. "ABC:123" adds label
            // + "ABC", and a value without a colon adds the label alone.
            if (name == "field" && mark) {
                if (set.value.empty() || UpperCase(set.value) == "N/A") {
                    line += set.label + "Pagado";
                } else {
                    const size_t colon = set.value.find(':');
                    line +=
                        set.label + (colon == std::string::npos ? std::string() : set.value.substr(0, colon));
                }
            } else if (name == "field") {
                if (set.label.empty() || !set.value.empty())
                    line += set.label + set.value;
            } else if (name == "fieldspecial") {
                // maxlines here is compared with the lines already added, so the piece is appended
                // while the memo has at most maxlines lines so far.
                if (set.maxlines == 0 || memo.Count() <= set.maxlines)
                    line += set.label + set.value;
            } else if (name == "fieldlbl") {
                line += set.label;
            } else if (name == "enter") {
                // Trimmed first, so a line of spaces adds nothing.
                line = Trim(line);
                if (!line.empty())
                    memo.Add(line);
                line.clear();
            }
        }
        // Centres on the first line only (header), shifting posx for every line the memo draws.
        if (memo.Count() > 0)
            Centre(memo.Lines()[0]);
        // Drawn even when no line was added.
        r.pdf->MemoOut(set.posx, set.posy, memo.Lines(), IntToStr(set.espace));
    }

    void DrawPageNumber() {
        int total = r.pageCount;
        // While the description is still to print its extra pages count too, e.g. pageCount 2 and
        // ExtraDescriptionPages 3 give 4.
        if (r.descriptionActive)
            total += ExtraDescriptionPages - 1;
        // "%np" becomes the current page and "%tp" the total, e.g. "Página %np de %tp" gives
        // "Página 1 de 4".
        std::string label = StringReplaceAll(set.label, "%np", IntToStr(r.pdf->PageNumber()));
        label = StringReplaceAll(label, "%tp", IntToStr(total));
        Out(label);
    }

    // The logo or the QR picture, when its file exists and it fits its box.
    void DrawPicture(const std::shared_ptr<const TPdfPicture>& picture) {
        if (!picture)
            return;
        // A picture taller or wider than the box is left out, not scaled; width and height carry
        // over from earlier items when this one does not set them.
        if (picture->height > set.height || picture->width > set.width)
            return;
        // "R" puts the left edge 105 before posx; any other alignment draws at posx.
        r.pdf->DrawPicture(set.aling == "R" ? set.posx - kImageHolderWidth : set.posx, set.posy, picture);
    }

    void ReadConcepts(const TLayoutNode& item) {
        // The first row's y and the step between rows are the fieldconcepts element's own posy and
        // espace.
        ConceptTable table{set.posy, set.espace, {}};
        const std::vector<TLayoutNode> children = item.ChildNodes();
        // Every child takes a column slot, text nodes included: text, fieldconcept, text gives
        // three columns, two of them empty; the loop stops at 11.
        for (size_t i = 0; i < children.size() && int(table.columns.size()) < kMaxConceptColumns; ++i) {
            const TLayoutNode& child = children[i];
            // Font, size, posx, aling, color and espace are not reset, so a column that omits them
            // takes the previous column's, or the fieldconcepts element's for the first.
            set.label.clear();
            set.type.clear();
            set.justify.clear();
            set.mask.clear();
            if (child.NodeType() == TNodeType::Element)
                Read(child, kColumnNames, {}, nullptr);
            ConceptColumn column;
            // Only fieldconcept elements fill their slot; each text is cut to 255 bytes.
            if (child.NodeType() == TNodeType::Element && child.NodeName() == "fieldconcept")
                column = {Cut(set.type), Cut(set.label), Cut(set.font), Cut(set.aling), Cut(set.color),
                          Cut(set.mask), set.posx,       set.size,      set.espace};
            table.columns.push_back(column);
        }
        result.concepts = std::move(table);
    }

    void ReadTaxes(const TLayoutNode& item) {
        // Marked present even with no entries; the base y and line step are the fieldtaxes
        // element's posy and espace.
        TaxTable table{true, set.posy, set.espace, {}};
        const std::vector<TLayoutNode> children = item.ChildNodes();
        // As with concepts, every child node takes an entry, up to 21.
        for (size_t i = 0; i < children.size() && int(table.entries.size()) < kMaxTaxEntries; ++i) {
            const TLayoutNode& child = children[i];
            set.type.clear();
            set.label.clear();
            set.mask.clear();
            set.alinglabel.clear();
            set.posxlabel = 0;
            set.sizelbl = 0;
            // posy is cleared so that an entry has its own y only when it gives one; the cleared
            // posy also stays for the section's later items.
            set.posy = 0;
            if (child.NodeType() == TNodeType::Element)
                Read(child, kTaxNames, {}, nullptr);
            TaxLineEntry entry;
            // Only fieldtax elements fill their entry, each text cut to 255 bytes.
            if (child.NodeType() == TNodeType::Element && child.NodeName() == "fieldtax")
                entry = {Cut(set.type),       Cut(set.label), Cut(set.aling), Cut(set.color), Cut(set.mask),
                         Cut(set.alinglabel), Cut(set.font),  set.posx,       set.size,       set.posxlabel,
                         set.sizelbl,         set.posy,       set.espace};
            table.entries.push_back(entry);
        }
        result.taxes = std::move(table);
    }

    TRendering& r;
    const TLayoutFile& layout;
    const SectionRules& rules;
    bool fitsOnePage;
    std::string wordsPicture;
    // The attribute state shared by every item, column and entry the pass reads.
    ItemAttributes set;
    SectionResult result;
};

} // namespace

const SectionRules& HeaderRules() {
    // Built once, on the first call. The header alone centres "CE"; it reads xmlNodeNS and its
    // memos know three keywords.
    static const SectionRules rules{
        "header",
        With({"UUID", "NO_SAT", "FECHATIM"}),
        {"QNT2010_LEYEND_TIMELIMIT", "SIGN", "ORIGINAL_STRING"},
        true,
        true,
        false,
        {"optionalfield", "field", "logo", "pageno", "fieldlbl", "fieldspecial", "fieldmemo"}};
    return rules;
}

const SectionRules& BodyRules() {
    // No memo keywords, no xmlNodeNS, no centring; the body draws no pictures or memos.
    static const SectionRules rules{"body",
                                    With({"UUID", "NO_SAT", "FECHATIM"}),
                                    {},
                                    false,
                                    false,
                                    false,
                                    {"optionalfield", "field", "fieldlbl", "fieldspecial"}};
    return rules;
}

const SectionRules& ReceiptRules() {
    // The receipt section ("bodyArren") draws only blocks and the QR picture; SERVICES_INVOICE is
    // a keyword here only.
    static const SectionRules rules{
        "bodyArren",
        With({"CFDI_STRING", "CERTI_DIGITAL", "SELLOSAT_STRING", "LEYENDS_COINS", "SERVICES_INVOICE"}),
        {},
        false,
        false,
        false,
        {"fieldspecial", "qbx"}};
    return rules;
}

const SectionRules& FooterRules() {
    // The only rules that keep seal labels on documents of several pages.
    static const SectionRules rules{
        "footer",
        With({"CFDI_STRING", "CERTI_DIGITAL", "SELLOSAT_STRING", "LEYENDS_COINS"}),
        {"QNT2010_LEYEND_TIMELIMIT", "CFDI_STRING", "SELLOSAT_STRING", "SIGN", "ORIGINAL_STRING"},
        true,
        false,
        true,
        {"fieldmemo", "optionalfield", "field", "fieldlbl", "qbx", "fieldspecial"}};
    return rules;
}

SectionResult DrawSection(TRendering& rendering, const SectionRules& rules, bool fitsOnePage,
                          const std::string& wordsPicture) {
    // A new pass for each call, so no attribute state crosses sections.
    return TSectionPass(rendering, rules, fitsOnePage, wordsPicture).Run();
}

} // namespace render
