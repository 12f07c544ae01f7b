/*
 * Measures text in pixels and breaks it into lines the way a screen memo would. Text is first
 * converted from UTF-8 to Windows-1252, with unmappable characters becoming '?', so that each byte
 * can index tnpdf::CharWidths. Advance scales that table width to pixels at the ppem given by
 * PixelsPerEm. THiddenMemo::Add splits text at line ends and hands each paragraph to AddParagraph,
 * which fits characters greedily and stores the lines back in UTF-8. JustifyLines then works on a
 * finished list, widening its gaps one blank at a time.
 */
#include "HiddenMemo.h"

#include "CodePage.h"
#include "tnpdf.h"

#include <cmath>
#include <vector>

namespace render {

namespace {

// Each character is rounded on its own, so a line's width is a sum of rounded advances. For
// example, a table width of 500 at ppem 9 gives round(4.5) = 5 pixels.
int Advance(unsigned char c, int ppem) {
    return int(std::lround(double(tnpdf::CharWidths[c]) * ppem / 1000.0));
}

int AnsiWidth(const std::string& ansi, int ppem) {
    int width = 0;
    for (const char c : ansi)
        width += Advance(static_cast<unsigned char>(c), ppem);
    return width;
}

} // namespace

// Converts points to pixels at 96 dpi and rounds the result: size 7 gives round(9.33) = 9, and
// size 12 gives 16.
int PixelsPerEm(int size) {
    return int(std::lround(size * 96.0 / 72.0));
}

int MeasureTextWidth(const std::string& text, int size) {
    return AnsiWidth(Utf8ToAnsiCp1252(text, '?'), PixelsPerEm(size));
}

// A run that reaches the end of the line never qualifies, so trailing blanks are never widened.
// For example, "a b  c" has a run of 1 at index 1 and a run of 2 at index 3, so the result is 2.
int FindShortestSpaceRun(const std::string& line) {
    int best = 0;
    size_t bestLength = 0;
    for (size_t i = 0; i < line.size();) {
        if (line[i] != ' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] == ' ')
            ++end;
        const size_t length = end - i;
        if (end < line.size() && length < 50 && (best == 0 || length < bestLength)) {
            best = int(i) + 1;
            bestLength = length;
        }
        i = end;
    }
    return best;
}

int AbsDifference(int a, int b) {
    return a > b ? a - b : b - a;
}

void JustifyLines(TStringList& lines, int size, int width) {
    // The loop stops one short of Count, so the last line is left as it is.
    for (int i = 0; i + 1 < lines.Count(); ++i) {
        std::string line = lines[i];
        int current = MeasureTextWidth(line, size);
        while (current < width - 10 && AbsDifference(current, width) > 10) {
            const int at = FindShortestSpaceRun(line);
            std::string wider = line;
            // Position at − 1 is the run's first blank, so that run grows by one and the gaps even
            // out. In "a b  c" the first gap becomes two, both gaps then tie, and the first one
            // wins again. With no gap (0), the blank goes before the first character.
            wider.insert(at == 0 ? 0 : size_t(at - 1), 1, ' ');
            const int next = MeasureTextWidth(wider, size);
            if (next > width + 10 || next <= current)
                break; // past the margin, or a blank too small to measure at this size
            line = std::move(wider);
            current = next;
        }
        lines.SetStrings(i, line);
    }
}

void THiddenMemo::Add(const std::string& text) {
    const std::string ansi = Utf8ToAnsiCp1252(text, '?');
    size_t start = 0;
    // The index runs one past the end so that the text after the last line end also becomes a
    // paragraph. A trailing line end therefore adds an empty line: "a\r\n" gives "a" and "".
    for (size_t i = 0; i <= ansi.size(); ++i) {
        if (i < ansi.size() && ansi[i] != '\r' && ansi[i] != '\n')
            continue;
        AddParagraph(ansi.substr(start, i - start));
        // A CR followed by LF counts as one break. A lone CR or LF breaks once, and LF followed by
        // CR breaks twice.
        if (i + 1 < ansi.size() && ansi[i] == '\r' && ansi[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
}

void THiddenMemo::AddParagraph(const std::string& ansi) {
    const int ppem = PixelsPerEm(m_size);
    // A memo no wider than the inset still gets a room of 1 pixel; the forced character below
    // keeps each line from being empty.
    const int room = std::max(1, m_width - kMemoInset);
    size_t pos = 0;
    const size_t n = ansi.size();
    // An empty paragraph still takes a line, so blank lines in the input are kept.
    if (n == 0) {
        m_lines.Add("");
        return;
    }
    while (pos < n) {
        // The longest run of characters from pos that fits; at least one.
        int used = 0;
        size_t end = pos;
        while (end < n && used + Advance(static_cast<unsigned char>(ansi[end]), ppem) <= room)
            used += Advance(static_cast<unsigned char>(ansi[end++]), ppem);
        if (end == n) {
            m_lines.Add(AnsiToUtf8Cp1252(ansi.substr(pos)));
            return;
        }
        // When no character fits, because a glyph is wider than the room, one character is taken
        // anyway so that pos always advances.
        if (end == pos)
            end = pos + 1;
        // Break at the last blank within reach (the blank that does not fit counts), else inside
        // the word.
        size_t cut = end;
        // The loop stops above pos, so a blank at pos itself never ends a line, which would leave
        // that line empty.
        for (size_t j = end; j > pos; --j)
            if (ansi[j] == ' ') {
                cut = j;
                break;
            }
        size_t lineEnd = cut;
        // Blanks before the cut are trimmed only when the cut lies before end. A break inside a
        // word, or at the blank that overflows, keeps the text up to end as it is.
        while (cut != end && lineEnd > pos && ansi[lineEnd - 1] == ' ')
            --lineEnd;
        m_lines.Add(AnsiToUtf8Cp1252(ansi.substr(pos, lineEnd - pos)));
        pos = cut;
        // Blanks at the start of the next line are skipped, so a run of blanks at a break
        // disappears.
        while (pos < n && ansi[pos] == ' ')
            ++pos;
    }
}

} // namespace render
