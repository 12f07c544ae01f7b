/*
 * Draws a print personalisation's elements onto PDF pages, with values read from the document's
 * addenda. TAddendaValues walks the loaded XML once with Collect and keeps each item's attributes
 * by kind and id. TPersonalizationOverlay owns those values and the parsed personalisation;
 * DrawPage is called once per page, saves the writer's font and line settings, draws each element
 * through Draw and puts the settings back. Draw picks each element's value (the addenda's, else
 * the element's default) and hands text to DrawText, which wraps it with Wrap and colours it with
 * ColourOf, and images to DrawImage, which loads, scales and places the picture.
 */
#include "PersonalizationOverlay.h"

#include "Format.h"
#include "Graphics.h"
#include "InformacionAdicional.h"
#include "XMLDocument.h"
#include "tnpdf.h"

#include <algorithm>
#include <vector>

namespace viewer {

namespace {

// The font size used wherever an element's size is 0 or negative, both for drawing and for placing
// the first baseline.
constexpr int kDefaultSize = 9;
// Only elements with these local names are collected; Addenda is not among them, so it only
// switches collection on for what lies below it.
const char* const kKinds[] = {"CampoAdicional", "Etiqueta", "Leyenda", "Firma", "Imagen"};

// Walks the tree depth first; once an Addenda element has been passed, every element below it at
// any depth counts as inside, so nested items are found too.
void Collect(const TXMLNode& node, bool inAddenda,
             std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>& items) {
    const TXMLNodeList children = node.ChildNodes();
    for (int i = 0; i < children.Count(); ++i) {
        const TXMLNode child = children[i];
        if (child.NodeType() != TNodeType::Element)
            continue;
        const std::string name = child.LocalName();
        const bool below = inAddenda || name == "Addenda";
        if (below && child.NamespaceURI() == kBridgeAddendaNamespace &&
            std::find(std::begin(kKinds), std::end(kKinds), name) != std::end(kKinds)) {
            std::map<std::string, std::string> attributes;
            for (const auto& [attribute, value] : child.AttributeList())
                attributes[attribute] = value;
            items[name].emplace(child.Attribute("id"), std::move(attributes)); // the first of an id
        }
        Collect(child, below, items);
    }
}

// The standard font of a family and a style.
uint8_t FontIndex(const std::string& fuente, const std::string& tipoFuente) {
    const std::string family = UpperCase(fuente);
    // Any other family, Helvetica or empty included, has base 0; the style letters add 1 for bold
    // and 2 for italic, so Times with BI gives 8 + 1 + 2 = 11 and Courier with N gives 4.
    const uint8_t base = family == "COURIER" ? 4 : family == "TIMES" ? 8 : 0;
    const std::string style = UpperCase(tipoFuente);
    // The letters are searched anywhere in the upper-cased style, so b, ib and BI all count as
    // bold.
    const bool bold = style.find('B') != std::string::npos;
    const bool italic = style.find('I') != std::string::npos;
    return uint8_t(base + (bold ? 1 : 0) + (italic ? 2 : 0));
}

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Any text that is not exactly three comma-separated integers in 0..255 gives black: 255,0,10
// yields that colour, while 300,0,0 or 255,0 yields 0,0,0.
Rgb ColourOf(const std::string& text) {
    int parts[3] = {0, 0, 0};
    if (tnpdf::CountDelimitedFields(text, ',') != 3)
        return {};
    for (int i = 0; i < 3; ++i)
        if (!TryStrToInt(tnpdf::NthDelimitedField(text, ',', i + 1), parts[i]) || parts[i] < 0 ||
            parts[i] > 255)
            return {};
    return {uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2])};
}

// The words of the text in lines no wider than `width` (a longer word keeps a line of its own).
std::vector<std::string> Wrap(const TPrintPDF& pdf, const std::string& text, int width) {
    // Without a box the whole text is one line, its spaces kept as they are.
    if (width <= 0)
        return {text};
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // The loop runs once more at start == size so that the last word is read; runs of spaces give
    // empty words, which are skipped.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        const std::string candidate = line.empty() ? word : line + " " + word;
        // A word joins the current line while the joined line still fits; the first word of a line
        // is always taken, so a word wider than the box stands alone.
        if (!line.empty() && pdf.TextWidth(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void DrawText(TPrintPDF& pdf, const TElementoTexto& e, const std::string& text, int baseline,
              const std::string& align) {
    pdf.Font.Index = FontIndex(e.fuente, e.tipoFuente);
    pdf.Font.Size = e.size > 0 ? e.size : kDefaultSize;
    const Rgb colour = ColourOf(e.color);
    for (const std::string& line : Wrap(pdf, text, e.width)) {
        int x = e.x;
        // Alignment needs a box; with width 0 every line starts at x. Centring with x = 100, width
        // = 200 and a 50-point line gives 100 + 75 = 175; any alineacion other than R or C is
        // left.
        if (e.width > 0 && align == "R")
            x = e.x + e.width - pdf.TextWidth(line);
        else if (e.width > 0 && align == "C")
            x = e.x + (e.width - pdf.TextWidth(line)) / 2;
        pdf.TextOutRGB(x, baseline, line, colour.r, colour.g, colour.b);
        // Each further line sits the font size plus two points lower.
        baseline += pdf.Font.Size + 2;
    }
}

void DrawImage(TPrintPDF& pdf, const TImagen& e, const std::string& file) {
    TPicture picture;
    try {
        picture.LoadFromFile(file);
    } catch (const std::exception&) {
        return; // a picture that is not there is left out
    }
    if (picture.Empty())
        return;
    // Points into the writer's picture pixels (8 inches of pixels across, 10.625 down).
    const double xPixels = pdf.PixelsPerInchX * 8.0 / pdf.PageWidth;
    const double yPixels = pdf.PixelsPerInchY * 10.625 / pdf.PageHeight;
    // A zero size takes the picture's own pixels on that axis; a set size is converted with the
    // factors above.
    int width = e.width > 0 ? int(e.width * xPixels) : picture.Width();
    int height = e.height > 0 ? int(e.height * yPixels) : picture.Height();
    // Fits the picture inside the box with one factor: a 400 x 100 picture in a 200 x 100 box
    // scales by min(0.5, 1) = 0.5 to 200 x 50; the floor of 1 keeps a tiny factor from giving a
    // zero size.
    if (e.proportional != 0) {
        const double scale = std::min(double(width) / picture.Width(), double(height) / picture.Height());
        width = std::max(1, int(picture.Width() * scale));
        height = std::max(1, int(picture.Height() * scale));
    }
    // The picture is redrawn into a bitmap of the target size only when a dimension changed.
    if (width != picture.Width() || height != picture.Height()) {
        TBitmap scaled;
        scaled.SetSize(width, height);
        scaled.Canvas().StretchDraw(TRect{0, 0, width, height}, picture.Bitmap());
        picture.Assign(scaled);
    }
    pdf.DrawPicture(e.x, e.y, picture);
}

} // namespace

TAddendaValues::TAddendaValues(const std::string& xmlFile) {
    TXMLDocument document;
    document.LoadFromFile(xmlFile);
    // A document without a root element leaves no items, so every Value is empty and every element
    // falls back to its default.
    if (const TXMLNode root = document.DocumentElement())
        Collect(root, false, m_items);
}

std::string TAddendaValues::Value(const std::string& kind, const std::string& id,
                                  const std::string& attribute) const {
    const auto byKind = m_items.find(kind);
    if (byKind == m_items.end())
        return {};
    const auto item = byKind->second.find(id);
    if (item == byKind->second.end())
        return {};
    const auto value = item->second.find(attribute);
    // An attribute that is present but empty comes back empty, which Draw treats the same as a
    // missing one.
    return value == item->second.end() ? std::string() : value->second;
}

TPersonalizationOverlay::TPersonalizationOverlay(Personalizacion::TPersonalizacion personalization,
                                                 TAddendaValues values)
    : m_personalization(std::move(personalization)), m_values(std::move(values)) {}

void TPersonalizationOverlay::DrawPage(TPrintPDF& pdf, bool lastPage) const {
    // The page's own font and line settings come back afterwards.
    const uint8_t fontIndex = pdf.Font.Index;
    const int32_t fontSize = pdf.Font.Size;
    const int lineWidth = pdf.LineWidth;
    // lastPage elements are drawn after the allPages ones, so they paint over them where they
    // overlap.
    for (const auto& element : m_personalization.allPages)
        Draw(pdf, element);
    if (lastPage)
        for (const auto& element : m_personalization.lastPage)
            Draw(pdf, element);
    pdf.Font.Index = fontIndex;
    pdf.Font.Size = fontSize;
    pdf.LineWidth = lineWidth;
}

void TPersonalizationOverlay::Draw(TPrintPDF& pdf, const Personalizacion::TElemento& element) const {
    // An empty addenda value, whether missing or blank, is replaced by the element's default.
    const auto valueOr = [this](const char* kind, const TElementoTexto& e, const std::string& attribute) {
        const std::string value = m_values.Value(kind, e.id, attribute);
        return value.empty() ? e.default_ : value;
    };
    // Images have no default: without a path in the addenda nothing is drawn.
    if (const auto* image = std::get_if<TImagen>(&element)) {
        const std::string file = m_values.Value("Imagen", image->id, "path");
        if (!file.empty())
            DrawImage(pdf, *image, file);
        return;
    }
    if (const auto* firma = std::get_if<TFirma>(&element)) {
        const std::string text = valueOr("Firma", *firma, firma->campo.empty() ? "nombre" : firma->campo);
        // The line is drawn even when the text is empty; the text is centred across width, with
        // its baseline one font size plus two points below the line.
        const int lineY = firma->y + firma->height;
        pdf.LineWidth = 1;
        pdf.DrawLine(firma->x, lineY, firma->x + firma->width, lineY);
        if (!text.empty())
            DrawText(pdf, *firma, text, lineY + (firma->size > 0 ? firma->size : kDefaultSize) + 2, "C");
        return;
    }
    // Any alternative other than the two checked here is looked up as a Leyenda.
    const char* kind = std::holds_alternative<TCampoAdicional>(element) ? "CampoAdicional"
                       : std::holds_alternative<TEtiqueta>(element)     ? "Etiqueta"
                                                                        : "Leyenda";
    // Images and signatures have returned above; the remaining text alternatives derive from
    // TElementoTexto, and the throw covers any alternative that does not.
    const TElementoTexto& text = std::visit(
        [](const auto& e) -> const TElementoTexto& {
            if constexpr (std::is_base_of_v<TElementoTexto, std::decay_t<decltype(e)>>)
                return e;
            else
                throw std::logic_error("no text element");
        },
        element);
    const std::string value = valueOr(kind, text, "valor");
    if (!value.empty())
        DrawText(pdf, text, value, text.y + (text.size > 0 ? text.size : kDefaultSize),
                 UpperCase(text.alineacion));
}

} // namespace viewer
