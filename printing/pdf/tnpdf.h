#pragma once
// The program's PDF writer: PDF 1.4 files made of the 14 standard Type 1 fonts, straight lines,
// filled rectangles, text lines, lines of memo text and pictures. Callers place everything in
// integer points with the origin at the top-left corner of the page, y downwards (a text's y is its
// baseline); the writer turns y into PageHeight - y.
//
// The whole file is built in memory and saved by EndDoc in one piece. Each page's operators go to a
// page buffer, deflated (zlib, level 9) when Compress is on. A picture's image object waits in memory
// until EndDoc (no file of a folder that another writer, of this process or another, may share);
// the same pixels drawn again refer to the same image object.
//
// Texts come in as the program's UTF-8 and are written as Windows-1252 bytes in WinAnsiEncoding;
// a character outside that code page becomes "?".

#include "Classes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TBitmap;
class TImage;
class TPicture;
class TStringList;
struct TPdfPicture;

// The current font of a writer; callers set both fields at any time.
class TPDFFont : public TObject {
public:
    // 0..13 in the order of the standard fonts (0 Helvetica, 1 Helvetica-Bold, 4 Courier, ...);
    // written to the page as "/F" followed by Index + 1.
    uint8_t Index = 4;
    int32_t Size = 12; // points
};

namespace tnpdf {

// Widths in thousandths of the font size by Windows-1252 code: the Helvetica-Bold metrics, with
// 278 for the control codes and 350 for the unassigned codes. The one table serves every font.
extern const std::array<int32_t, 256> CharWidths;

// 0 for an empty text, else 1 + the number of separators.
int CountDelimitedFields(const std::string& text, char separator);
// Field n (from 1) of the text; a number beyond the last field gives the last one.
std::string NthDelimitedField(const std::string& text, char separator, int n);

} // namespace tnpdf

class TPrintPDF : public TComponent {
public:
    explicit TPrintPDF(TComponent* owner);
    ~TPrintPDF() override;

    std::string FileName; // the PDF that EndDoc writes
    std::string TITLE;    // Info /Title, written at BeginDoc
    int PageWidth = 612;  // points
    int PageHeight = 792; // points; also the origin of the y flip
    int LineWidth = 1;    // points, for lines and rectangle borders
    TPDFFont Font;
    std::string Author = "Quenthora";
    std::string Creator = "Quenthora";
    std::string Keywords = "CFD";
    std::string Subject = "Comprobante Fiscal Digital V2.0";
    std::string Producer = "Quenthora";
    bool Compress = true; // deflate page content and image data
    // The resolution at which picture pixels are scaled to points: 8 inches of pixels span the page
    // width and 10.625 inches its height. Fixed, so that a PDF never depends on the screen.
    int PixelsPerInchX = 96;
    int PixelsPerInchY = 96;

    // 1 after BeginDoc, + 1 per NewPage; at EndDoc the page count.
    int PageNumber() const { return m_pageNumber; }

    // Starts a document with page 1 open; everything of an earlier document is discarded.
    void BeginDoc();
    // Ends the current page and opens the next one.
    void NewPage();
    // Ends the last page and saves the file to FileName (an existing file is replaced whole, or
    // kept whole when the save fails; the failure reaches the caller).
    void EndDoc();

    void DrawLine(int x1, int y1, int x2, int y2);
    // A rectangle running right and down from (x, y), filled and outlined in one colour; the
    // drawing colours are black again afterwards.
    void FillRect(int x, int y, int width, int height, uint8_t r, uint8_t g, uint8_t b);
    // One line of text in the current font, in a colour.
    void TextOutRGB(int x, int y, const std::string& text, uint8_t r, uint8_t g, uint8_t b);
    // One line of text placed by `align`: "L" starts at x, "R" ends at x, "C" is centred between 0
    // and x, any other text starts at 0. `colour` is "r,g,b" in integers; anything else is black.
    void TextOutAligned(int x, int y, const std::string& text, const std::string& align,
                        const std::string& colour);
    // Every line of `lines`, one below the other, moving down `lineStep` (a decimal number text,
    // written as given) after each.
    void MemoOut(int x, int y, const TStringList& lines, const std::string& lineStep);
    // The picture of an image control, through DrawPicture.
    void DrawImage(int x, int y, TImage& image);
    // A picture with its top-left corner at (x, y), scaled from PixelsPerInchX and PixelsPerInchY.
    void DrawPicture(int x, int y, const TPicture& picture);
    // The same for a picture made ready beforehand (PdfPicture.h): its deflated bytes are used as
    // they are.
    void DrawPicture(int x, int y, const std::shared_ptr<const TPdfPicture>& picture);
    // Width of a text in points at the current font size, truncated.
    int TextWidth(const std::string& text) const;

private:
    // The program's UTF-8 as the page's 8-bit text.
    static std::string Ansi(const std::string& utf8);
    // r/255, g/255 and b/255, "0.000" each; values outside 0..255 are not clamped.
    static std::string Colour(int r, int g, int b);
    static void WriteLine(std::string& buffer, std::string_view text);
    void AddXrefOffset(size_t size);
    static std::string PadOffset(const std::string& number);
    // Appends the object buffer to the file and records its offset.
    void EndObject();
    // Empties the object buffer and starts the next object; returns its number.
    int BeginObject();
    void WriteFontObject(const std::string& subtype, const std::string& baseFont,
                         const std::string& encoding);
    // The image object of the picture's pixels, written on first use; returns its number.
    int StoreImage(const std::shared_ptr<const TPdfPicture>& picture);
    // The operators that draw image n, width × height pixels, with its top-left corner at (x, y).
    void PlaceImage(int x, int y, int width, int height, int n);
    void WriteHeader();
    void WriteInfo();
    void OpenPageStream();
    void ClosePageStream();
    void WriteOutlines();
    void WriteFonts();
    void WritePages();
    void WriteResources();
    void WriteImageObject(int n);
    void WritePage();
    void WriteCatalog();
    void WriteXref();
    // The five text lines of TextOutRGB and TextOutAligned.
    void WriteTextLines(int x, int y, const std::string& ansiText, const std::string& colour);

    int m_pageNumber = 0;
    int m_objectCount = 0;
    int64_t m_offset = 0;
    std::vector<int64_t> m_offsets; // offset of object k + 1 at index k; last: "xref"
    std::vector<int> m_contents;    // content stream object of each page
    std::vector<int> m_fonts;       // object of each font, in font order
    int m_fontCount = 0;
    int m_imageCount = 0;
    int m_nextPage = 0;        // index of the next page object to write
    std::string m_file;        // the whole PDF
    std::string m_object;      // the object being built
    std::string m_page;        // operators of the current page
    size_t m_headerLength = 0; // object buffer size before "stream" of the open page
    std::vector<std::shared_ptr<const TPdfPicture>> m_images; // picture n at index n - 1
    std::vector<std::string> m_imageObjects; // image object n without its number, at index n - 1
};
