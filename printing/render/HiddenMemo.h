#pragma once
// The hidden memo: a word-wrapper with the pixel metrics of a screen memo, but no control. Every
// wrapped block of a printed document (descriptions, seals, chains, legends) is cut into lines
// here, and the lines go to TPrintPDF::MemoOut as they are.
//
// A character's advance is round(CharWidths × ppem / 1000) pixels, with ppem = round(size × 96 / 72)
// for a bold Helvetica of `size` points on a 96-dpi screen; a memo of `width` pixels wraps at
// width − kMemoInset, the margin a memo keeps inside its border.
//
//   THiddenMemo memo(400, 7);         // 400 pixels wide, 7-point text
//   memo.Add("Sello Digital del CFDI");
//   memo.Add(seal);                    // as many lines as it needs
//   pdf.MemoOut(20, 600, memo.Lines(), "8");

#include "StringList.h"

#include <string>

namespace render {

inline constexpr int kMemoInset = 6; // pixels of a memo's width that text never reaches

int PixelsPerEm(int size);
// Pixel width of a UTF-8 text; a character outside Windows-1252 measures as "?".
int MeasureTextWidth(const std::string& text, int size);
// 1-based position of the first blank of the shortest run of blanks followed by a non-blank (runs
// of 50 or more ignored, the first of equal runs wins); 0 when there is none.
int FindShortestSpaceRun(const std::string& line);
int AbsDifference(int a, int b);
// Spreads every line but the last towards `width` pixels: one blank at a time goes into the
// narrowest gap (or the line's start) while the line is narrower than width − 10, never making it
// wider than width + 10. A line already wider stays as it is.
void JustifyLines(TStringList& lines, int size, int width);

class THiddenMemo {
public:
    THiddenMemo(int width, int size) : m_width(width), m_size(size) {}

    // Adds the text as new lines: it breaks at CR LF (or a lone LF or CR), at the last blank that
    // fits, and inside a word longer than the width.
    void Add(const std::string& text);
    void Clear() { m_lines.Clear(); }
    int Count() const { return m_lines.Count(); }
    int Width() const { return m_width; }
    int Size() const { return m_size; }
    const TStringList& Lines() const { return m_lines; }
    TStringList& Lines() { return m_lines; }

private:
    void AddParagraph(const std::string& ansi);

    int m_width;
    int m_size;
    TStringList m_lines;
};

} // namespace render
