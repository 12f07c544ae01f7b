// Text of the PDF writer: the width table, the field functions, measuring and the text operators.

#include "CodePage.h"
#include "Format.h"
#include "StringList.h"
#include "tnpdf.h"

namespace tnpdf {

// clang-format off
const std::array<int32_t, 256> CharWidths = {
    278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278,
    278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278,
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 350,
    556, 350, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    350, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 350, 500, 667,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};
// clang-format on

int CountDelimitedFields(const std::string& text, char separator) {
    // Empty text has no fields; otherwise the count is the separators plus one, so "a,,b" has 3
    // and "," has 2.
    if (text.empty())
        return 0;
    int count = 1;
    for (char c : text)
        count += c == separator;
    return count;
}

// Fields count from 1. An n of 1 or less gives the first field, and an n past the end gives the
// last, so field 5 of "1,2,3" is "3".
std::string NthDelimitedField(const std::string& text, char separator, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t next = text.find(separator, start);
        if (next == std::string::npos)
            break;
        start = next + 1;
    }
    const size_t end = text.find(separator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace tnpdf

namespace {

// A PDF string's body: backslashes first, so that the parentheses' escapes stay single.
std::string Escaped(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size() + 8);
    for (char c : ansi) {
        if (c == '\\' || c == '(' || c == ')')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Widths are per 1000 of the font size and are summed in 64 bits before scaling, then truncated:
// widths summing to 1500 at size 12 give 18.
int AnsiWidth(const std::string& ansi, int size) {
    int64_t sum = 0;
    for (unsigned char c : ansi)
        sum += tnpdf::CharWidths[c];
    return int(sum * size / 1000);
}

// "r,g,b" with three integer fields; anything else is black. Values are not clamped.
std::array<int, 3> ColourOfText(const std::string& colour) {
    std::array<int, 3> rgb{0, 0, 0};
    if (tnpdf::CountDelimitedFields(colour, ',') != 3)
        return rgb;
    for (int i = 0; i < 3; ++i) {
        if (!TryStrToInt(tnpdf::NthDelimitedField(colour, ',', i + 1), rgb[size_t(i)]))
            return {0, 0, 0};
    }
    return rgb;
}

std::string FontSelection(const TPDFFont& font) {
    // Index counts from 0 while the fonts are named from /F1, so Index 0 selects /F1.
    return "/F" + std::to_string(font.Index + 1) + " " + std::to_string(font.Size) + " Tf";
}

} // namespace

std::string TPrintPDF::Colour(int r, int g, int b) {
    // Each value from 0 to 255 becomes a fraction with three decimals: 255 gives 1.000 and 128
    // gives 0.502.
    const auto component = [](int value) { return FormatFloat("0.000", value / 255.0); };
    return component(r) + " " + component(g) + " " + component(b);
}

// The only place where a character outside Windows-1252 becomes "?".
std::string TPrintPDF::Ansi(const std::string& utf8) {
    return Utf8ToAnsiCp1252(utf8, '?');
}

// The converted text is measured, so a character that became "?" is measured as "?".
int TPrintPDF::TextWidth(const std::string& text) const {
    return AnsiWidth(Ansi(text), Font.Size);
}

void TPrintPDF::WriteTextLines(int x, int y, const std::string& ansiText, const std::string& colour) {
    // Text is painted with the fill colour, and q and Q keep that colour from reaching later
    // drawing.
    WriteLine(m_page, "q " + colour + " rg BT");
    WriteLine(m_page, FontSelection(Font));
    // Td places the baseline, with y flipped from the top as in the drawing functions.
    WriteLine(m_page, std::to_string(x) + " " + std::to_string(PageHeight - y) + " Td");
    WriteLine(m_page, "(" + Escaped(ansiText) + ") Tj");
    WriteLine(m_page, "ET Q");
}

void TPrintPDF::TextOutRGB(int x, int y, const std::string& text, uint8_t r, uint8_t g, uint8_t b) {
    WriteTextLines(x, y, Ansi(text), Colour(r, g, b));
}

void TPrintPDF::TextOutAligned(int x, int y, const std::string& text, const std::string& align,
                               const std::string& colour) {
    const std::string ansi = Ansi(text);
    int left = 0;
    // An align other than L, R or C leaves the text at 0. R ends the text at x, and with x 600 and
    // a width of 100, C starts it at 250.
    if (align == "L")
        left = x;
    else if (align == "R")
        left = x - AnsiWidth(ansi, Font.Size);
    else if (align == "C")
        left = (x - AnsiWidth(ansi, Font.Size)) / 2; // centred between 0 and x
    const std::array<int, 3> rgb = ColourOfText(colour);
    WriteTextLines(left, y, ansi, Colour(rgb[0], rgb[1], rgb[2]));
}

void TPrintPDF::MemoOut(int x, int y, const TStringList& lines, const std::string& lineStep) {
    // Unlike the single-line functions, this sets no colour and uses no q or Q, so the lines take
    // the current fill colour.
    WriteLine(m_page, "BT");
    WriteLine(m_page, FontSelection(Font));
    WriteLine(m_page, std::to_string(x) + " " + std::to_string(PageHeight - y) + " Td");
    for (const std::string& line : lines.Items()) {
        WriteLine(m_page, " (" + Escaped(Ansi(line)) + ") Tj ");
        // Each line moves the next one lineStep below it. lineStep goes in as text after the minus
        // sign, so "12" gives "0 -12 TD".
        WriteLine(m_page, "0 -" + lineStep + " TD ");
    }
    WriteLine(m_page, "ET");
}
