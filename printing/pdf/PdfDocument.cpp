// The file structure of the PDF writer: objects numbered in the order they are written, pages'
// content streams with indirect lengths, fonts, page tree, shared resources, cross-reference table.
//
// Objects of a document of P pages and I pictures: 1 Info; 2k the content of page k and 2k + 1 its
// length; 2P + 2 outlines; 2P + 3 .. 2P + 16 the fonts; T = 2P + 17 the page tree; R = T + 1 the
// resources; R + 1 .. R + I the pictures; R + I + 1 .. R + I + P the pages; then the catalog.

#include "DateTime.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "Format.h"
#include "ZlibDeflate.h"
#include "tnpdf.h"

#include <cerrno>
#include <cstring>

namespace {

// The 14 standard fonts every document declares, in this order: the k-th becomes /Fk, so a font's
// Index 0 selects Helvetica and Index 13 selects ZapfDingbats.
constexpr const char* kBaseFonts[14] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

// "stream", "endstream" and "endobj", each with its line end: what a content object holds besides
// its dictionary and its data.
constexpr size_t kStreamFraming = 27;

// An indirect reference, always with generation 0: Ref(19) is "19 0 R".
std::string Ref(int object) {
    return std::to_string(object) + " 0 R";
}

} // namespace

TPrintPDF::TPrintPDF(TComponent* owner) : TComponent(owner) {}

TPrintPDF::~TPrintPDF() = default;

void TPrintPDF::WriteLine(std::string& buffer, std::string_view text) {
    buffer.append(text);
    buffer.append("\r\n");
}

// It is called after each piece of the file with that piece's size and pushes the running end,
// which is where the next object starts. After the header that is where object 1 begins, and after
// the catalog it is where the xref table begins.
void TPrintPDF::AddXrefOffset(size_t size) {
    m_offset += int64_t(size);
    m_offsets.push_back(m_offset);
}

// Cross-reference offsets are ten digits wide, so "1234" becomes "0000001234".
std::string TPrintPDF::PadOffset(const std::string& number) {
    return number.size() >= 10 ? number : std::string(10 - number.size(), '0') + number;
}

// It starts the next object in the cleared object buffer and returns its number; EndObject must
// finish it before another begins, since both share that buffer.
int TPrintPDF::BeginObject() {
    ++m_objectCount;
    m_object.clear();
    WriteLine(m_object, std::to_string(m_objectCount) + " 0 obj");
    return m_objectCount;
}

void TPrintPDF::EndObject() {
    WriteLine(m_object, "endobj");
    AddXrefOffset(m_object.size());
    m_file += m_object;
}

// Every member is reset, so one writer can make several documents. The first page counts as open
// at once because OpenPageStream starts its content object here.
void TPrintPDF::BeginDoc() {
    m_pageNumber = 1;
    m_imageCount = 0;
    m_images.clear();
    m_imageObjects.clear();
    m_objectCount = 0;
    m_offset = 0;
    m_nextPage = 0;
    m_fontCount = 0;
    m_offsets.clear();
    m_contents.clear();
    m_fonts.clear();
    m_file.clear();
    m_object.clear();
    WriteHeader();
    WriteInfo();
    OpenPageStream();
}

void TPrintPDF::WriteHeader() {
    m_objectCount = 0;
    WriteLine(m_file, "%PDF-1.4");
    AddXrefOffset(m_file.size());
}

void TPrintPDF::WriteInfo() {
    BeginObject();
    WriteLine(m_object, "<<");
    WriteLine(m_object, "/Producer (" + Ansi(Producer) + ")");
    WriteLine(m_object, "/Author (" + Ansi(Author) + ")");
    WriteLine(m_object, "/CreationDate (D:" + FormatDateTime("yyyymmddhhnnss", Now()) + ")");
    WriteLine(m_object, "/Creator (" + Ansi(Creator) + ")");
    WriteLine(m_object, "/Keywords (" + Ansi(Keywords) + ")");
    WriteLine(m_object, "/Subject (" + Ansi(Subject) + ")");
    WriteLine(m_object, "/Title (" + Ansi(TITLE) + ")");
    WriteLine(m_object, "/ModDate ()");
    WriteLine(m_object, ">>");
    EndObject();
}

// The content object stays open in the object buffer until ClosePageStream.
void TPrintPDF::OpenPageStream() {
    // The length is a reference to n + 1, the object ClosePageStream writes right after this one,
    // because the data's size is known only when the stream closes.
    const int n = BeginObject();
    WriteLine(m_object, "<< /Length " + Ref(n + 1));
    if (Compress)
        WriteLine(m_object, "/Filter [/FlateDecode]");
    WriteLine(m_object, " >>");
    // This marks everything up to the dictionary's end; ClosePageStream subtracts it and the
    // framing to leave the data size.
    m_headerLength = m_object.size();
    WriteLine(m_object, "stream");
    m_page.clear();
}

void TPrintPDF::ClosePageStream() {
    // When Compress is set the data goes in deflated, so the length counts the deflated bytes.
    m_object += Compress ? ZlibDeflate(m_page) : m_page;
    m_page.clear();
    // "endstream" follows the data directly, so the length counts the data bytes only.
    WriteLine(m_object, "endstream");
    EndObject();
    // For example, a 40-byte head, "stream\r\n" (8), 500 bytes of data, "endstream\r\n" (11) and
    // "endobj\r\n" (8) make 567, and 567 − 40 − 27 = 500.
    const size_t length = m_object.size() - m_headerLength - kStreamFraming;
    BeginObject();
    WriteLine(m_object, std::to_string(length));
    EndObject();
}

// The page number grows before the current stream closes, and the next stream opens at once, so
// each page's content and length objects stay an adjacent pair.
void TPrintPDF::NewPage() {
    ++m_pageNumber;
    ClosePageStream();
    OpenPageStream();
}

void TPrintPDF::WriteOutlines() {
    BeginObject();
    WriteLine(m_object, "<< /Type /Outlines");
    WriteLine(m_object, "/Count 0");
    WriteLine(m_object, ">>");
    EndObject();
}

void TPrintPDF::WriteFontObject(const std::string& subtype, const std::string& baseFont,
                                const std::string& encoding) {
    const int k = ++m_fontCount;
    m_fonts.push_back(BeginObject());
    WriteLine(m_object, "<< /Type /Font");
    WriteLine(m_object, "/Subtype /" + subtype);
    WriteLine(m_object, "/Name /F" + std::to_string(k));
    WriteLine(m_object, "/BaseFont /" + baseFont);
    WriteLine(m_object, "/Encoding /" + encoding);
    WriteLine(m_object, ">>");
    EndObject();
}

void TPrintPDF::WriteFonts() {
    for (const char* baseFont : kBaseFonts)
        WriteFontObject("Type1", baseFont, "WinAnsiEncoding");
}

void TPrintPDF::WritePages() {
    const int tree = BeginObject();
    WriteLine(m_object, "<< /Type /Pages");
    WriteLine(m_object, "/Kids [");
    for (int i = 0; i < m_pageNumber; ++i) {
        WriteLine(m_object, Ref(tree + m_imageCount + 2 + i));
        // Content objects sit at even numbers after Info, with page i (from 0) at 2i + 2.
        // WritePage reads this list, so WritePages must run first.
        m_contents.push_back(2 * i + 2);
    }
    WriteLine(m_object, "]");
    WriteLine(m_object, "/Count " + std::to_string(m_pageNumber));
    WriteLine(m_object, ">>");
    EndObject();
}

void TPrintPDF::WriteResources() {
    const int resources = BeginObject();
    WriteLine(m_object, "<< /ProcSet [ /PDF /Text /ImageC]");
    WriteLine(m_object, "/XObject << ");
    // Pictures follow the resources directly, so /Imj is object resources + j, in the order
    // StoreImage numbered them.
    for (int j = 1; j <= m_imageCount; ++j)
        WriteLine(m_object, "/Im" + std::to_string(j) + " " + Ref(resources + j));
    WriteLine(m_object, ">>");
    WriteLine(m_object, "/Font << ");
    for (int k = 1; k <= m_fontCount; ++k)
        WriteLine(m_object, "/F" + std::to_string(k) + " " + Ref(m_fonts[size_t(k - 1)]) + " ");
    WriteLine(m_object, ">>");
    WriteLine(m_object, ">>");
    EndObject();
}

void TPrintPDF::WriteImageObject(int n) {
    BeginObject();
    m_object += m_imageObjects[size_t(n - 1)];
    // The stored image text ends with its data, and this line closes the stream begun there.
    WriteLine(m_object, "\r\nendstream");
    EndObject();
}

void TPrintPDF::WritePage() {
    // The tree's number follows from the page count alone: with 1 page it is 19 and the resources
    // are 20.
    const int tree = 2 * m_pageNumber + 17;
    BeginObject();
    WriteLine(m_object, "<< /Type /Page");
    WriteLine(m_object, "/Parent " + Ref(tree));
    WriteLine(m_object,
              "/MediaBox [ 0 0 " + std::to_string(PageWidth) + " " + std::to_string(PageHeight) + "]");
    WriteLine(m_object, "/Contents " + Ref(m_contents[size_t(m_nextPage++)]));
    WriteLine(m_object, "/Resources " + Ref(tree + 1));
    WriteLine(m_object, ">>");
    EndObject();
}

void TPrintPDF::WriteCatalog() {
    BeginObject();
    WriteLine(m_object, "<< /Type /Catalog");
    WriteLine(m_object, "/Pages " + Ref(2 * m_pageNumber + 17));
    WriteLine(m_object, "/Outlines " + Ref(2 * m_pageNumber + 2));
    WriteLine(m_object, ">>");
    EndObject();
}

void TPrintPDF::WriteXref() {
    // The count includes the free entry 0, so it is one more than the objects.
    const int size = m_objectCount + 1;
    WriteLine(m_file, "xref");
    WriteLine(m_file, "0 " + std::to_string(size));
    WriteLine(m_file, "0000000000 65535 f");
    // m_offsets[k] is where object k + 1 begins, and its last entry, past the catalog, is where
    // this table begins; startxref uses that entry.
    for (int k = 0; k < m_objectCount; ++k)
        WriteLine(m_file, PadOffset(std::to_string(m_offsets[size_t(k)])) + " 00000 n");
    WriteLine(m_file, "trailer");
    WriteLine(m_file, "<< /Size " + std::to_string(size));
    // The catalog is written last, so its number equals the object count.
    WriteLine(m_file, "/Root " + Ref(m_objectCount));
    WriteLine(m_file, "/Info 1 0 R");
    WriteLine(m_file, ">>");
    WriteLine(m_file, "startxref");
    WriteLine(m_file, std::to_string(m_offsets.back()));
}

// This order of writes is what gives each object the number the fixed formulas refer to; changing
// the order breaks every cross-reference.
void TPrintPDF::EndDoc() {
    ClosePageStream();
    WriteOutlines();
    WriteFonts();
    WritePages();
    WriteResources();
    for (int j = 1; j <= m_imageCount; ++j)
        WriteImageObject(j);
    for (int i = 0; i < m_pageNumber; ++i)
        WritePage();
    WriteCatalog();
    WriteXref();
    WriteLine(m_file, "%%EOF");
    // Through a new file renamed into place: a failed save leaves an earlier file whole.
    if (!ReplaceFileContents(FileName, m_file))
        throw Exception("No se puede escribir el archivo " + FileName + ": " + SystemErrorCause(errno));
}
