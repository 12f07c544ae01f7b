// Files of the writer as other PDF software reads them: poppler's pdfinfo, pdffonts, pdfimages and
// pdftotext, and zlib for the compressed streams.

#include "Cp1252.h"
#include "Graphics.h"
#include "PdfFixture.h"
#include "StringList.h"

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace {

// Rows of RGB triples, top row first, exactly width × height × 3 bytes with no padding. Red is x ×
// 255 / width and green is y × 255 / height, both in integer division, so for width 96 the last
// column's red is 95 × 255 / 96 = 252. Blue is x + y kept to its low byte.
std::string Gradient(int width, int height) {
    std::string rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows += {char(x * 255 / width), char(y * 255 / height), char((x + y) & 0xFF)};
    return rows;
}

class Tools : public PdfTest {
protected:
    // Two pages with two pictures, with every kind of operator.
    std::string TwoPages(const std::string& name, bool compress) {
        // Rows are 96 × 3 = 288 and 7 × 3 = 21 bytes, so only the small picture's BMP rows need
        // padding.
        const TPicture wide = Picture(96, 40, Gradient(96, 40));
        const TPicture small = Picture(7, 9, Gradient(7, 9));
        TStringList memo;
        memo.SetText("uno\ndos\ntres");
        return Write(
            name,
            [&](TPrintPDF& w) {
                w.DrawLine(10, 10, 200, 10);
                w.FillRect(10, 20, 100, 30, 10, 20, 30);
                w.TextOutRGB(10, 80, "Señor (cliente)", 0, 0, 0);
                w.DrawPicture(300, 100, wide);
                // Page 1 gets the line, the rectangle, the text and the wide picture; page 2 gets
                // the aligned text, the memo and the small picture, and pdfimages is checked
                // against that split below.
                w.NewPage();
                w.TextOutAligned(500, 80, "Total", "R", "0,0,255");
                w.MemoOut(10, 120, memo, "14");
                w.DrawPicture(50, 300, small);
            },
            compress);
    }
};

TEST_F(Tools, InformationFontsAndPicturesAsPopplerReadsThem) {
    // The same writer runs twice, and Write begins a new document each time, overwriting two.pdf;
    // the title is set again on each pass.
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "uncompressed");
        pdf.TITLE = "Reporte Contable Mensual";
        TwoPages("two.pdf", compress);
        // Single quotes keep the folder path as one word for the shell.
        const std::string path = "'" + tmp.File("two.pdf") + "'";

        const std::string info = ToolOutput("pdfinfo " + path);
        EXPECT_NE(info.find("Title:           Reporte Contable Mensual\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Producer:        Quenthora\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)\n"), std::string::npos) << info;
        EXPECT_NE(ToolOutput("pdfinfo -isodates " + path).find("CreationDate:    2026-12-13T10:15:30"),
                  std::string::npos);

        // name, type, encoding, embedded, subset, unicode, object, generation
        const std::string fonts = ToolOutput("pdffonts " + path);
        // These are the 14 standard Type 1 fonts, unembedded and in WinAnsi encoding. With two
        // pages, font k is object 2 × 2 + 3 + k, so Helvetica is object 7 and ZapfDingbats object
        // 20.
        const char* names[] = {"Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                               "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                               "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                               "Symbol",      "ZapfDingbats"};
        int listed = 0;
        for (int k = 0; k < 14; ++k) {
            const std::regex row(std::string("\n") + names[k] + " +Type 1 +WinAnsi +no +no +no +" +
                                 std::to_string(2 * 2 + 3 + k) + " +0\n");
            EXPECT_TRUE(std::regex_search(fonts, row)) << names[k] << "\n" << fonts;
            ++listed;
        }
        // pdffonts prints two heading lines and then one line per font, so this count shows that
        // no font besides the 14 is listed.
        EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 2 + listed) << fonts;

        // page, num, type, width, height, color, comp, bpc
        const std::string images = ToolOutput("pdfimages -list " + path);
        // pdfimages numbers images from 0 across the whole file: the wide picture is image 0 on
        // page 1 and the small one is image 1 on page 2, both 8-bit RGB.
        EXPECT_TRUE(std::regex_search(images, std::regex("\n +1 +0 image +96 +40 +rgb +3 +8 "))) << images;
        EXPECT_TRUE(std::regex_search(images, std::regex("\n +2 +1 image +7 +9 +rgb +3 +8 "))) << images;
    }
}

TEST_F(Tools, CompressedStreamsInflateToTheUncompressedOnes) {
    const std::string plain = TwoPages("plain.pdf", false);
    const std::string packed = TwoPages("packed.pdf", true);
    // Two pages: contents 2 and 4; pictures 23 and 24 after the resources, 2 × 2 + 18.
    for (int object : {2, 4, 23, 24}) {
        SCOPED_TRACE(object);
        const std::string data = StreamData(plain, object);
        // A non-empty stream keeps the equality below from passing on two empty results.
        EXPECT_FALSE(data.empty());
        EXPECT_EQ(Inflate(StreamData(packed, object)), data);
    }
    // The image stream holds exactly the 96 × 40 × 3 = 11520 bytes handed to Picture, top row
    // first.
    EXPECT_EQ(StreamData(plain, 23), Gradient(96, 40));
    EXPECT_EQ(plain.find("/Filter"), std::string::npos);
    size_t filters = 0;
    for (size_t at = packed.find("/Filter [/FlateDecode]\r\n"); at != std::string::npos;
         at = packed.find("/Filter [/FlateDecode]\r\n", at + 1))
        ++filters;
    // The compressed file has exactly four filtered streams: the two page contents and the two
    // pictures compared above.
    EXPECT_EQ(filters, 4u);
}

// The words pdftotext finds: text and horizontal extent, with the line (of `lineStep` points) each
// word's top lies in.
struct Word {
    std::string text;
    double xMin;
    double xMax;
    int line;
};

// Parses pdftotext's bounding-box HTML. Each word element gives xMin, yMin, xMax and its text,
// while yMax is skipped. The text keeps the markup's escapes, such as &amp;, and words stay in the
// order pdftotext lists them.
std::vector<Word> Words(const std::string& path, int lineStep) {
    const std::string html = ToolOutput("pdftotext -bbox '" + path + "' -");
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({m[4], std::stod(m[1]), std::stod(m[3]), int(std::stod(m[2]) / lineStep)});
    }
    return words;
}

TEST_F(Tools, TextWidthsAreThoseOfPdftotext) {
    // Each printable code alone on a line at size 100, in Helvetica-Bold, whose metrics the table
    // holds.
    std::vector<int> codes;
    // Skips 127, the five codes Windows-1252 leaves unassigned (129, 141, 143, 144, 157) and 160,
    // the no-break space, which leaves 216 of the codes 33 to 255.
    for (int c = 33; c < 256; ++c) {
        if (c != 127 && c != 129 && c != 141 && c != 143 && c != 144 && c != 157 && c != 160)
            codes.push_back(c);
    }
    // Baselines are 130 points apart at size 100, so each word's top stays within its own step;
    // the page is 130 × 217 = 28210 points tall to hold all 216 lines.
    constexpr int kStep = 130;
    pdf.PageWidth = 400;
    pdf.PageHeight = kStep * (int(codes.size()) + 1);
    Write("widths.pdf", [&](TPrintPDF& w) {
        w.Font.Index = 1;
        w.Font.Size = 100;
        // TextOutRGB takes UTF-8 and writes Windows-1252, so each code goes in as its UTF-8 form
        // and is written as the single byte.
        for (size_t i = 0; i < codes.size(); ++i)
            w.TextOutRGB(100, kStep * (int(i) + 1), bstr::Cp1252ToUtf8(std::string(1, char(codes[i]))), 0, 0,
                         0);
    });
    std::map<int, const Word*> byLine;
    const std::vector<Word> words = Words(tmp.File("widths.pdf"), kStep);
    EXPECT_EQ(words.size(), codes.size());
    // A second word on the same line would replace the first one here; the size check above
    // catches that case.
    for (const Word& word : words)
        byLine[word.line] = &word;
    for (size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE("code " + std::to_string(codes[i]));
        const auto found = byLine.find(int(i));
        ASSERT_NE(found, byLine.end());
        EXPECT_NEAR(found->second->xMin, 100, 0.001);
        // At size 100, a width of w thousandths is w × 100 / 1000 = w / 10 points, compared
        // without rounding.
        EXPECT_NEAR(found->second->xMax - found->second->xMin, tnpdf::CharWidths[size_t(codes[i])] / 10.0,
                    0.001)
            << found->second->text;
    }
}

TEST_F(Tools, AlignedTextLandsWherePdftotextFindsIt) {
    const struct {
        const char* text;
        const char* align;
        int x;
        int size;
        int left; // where the rule puts it
    } cases[] = {
        // Importe measures 3667 thousandths, Centrado 4389: widths truncated to whole points.
        {"Importe", "R", 500, 10, 500 - 36},
        {"Importe", "R", 500, 23, 500 - 84},
        {"Centrado", "C", 612, 10, (612 - 43) / 2},
        {"Centrado", "C", 612, 7, (612 - 30) / 2},
        {"Izquierda", "L", 72, 10, 72},
    };
    // Baselines are 40 points apart, more than any size used, so the top of case i's word falls in
    // line i.
    constexpr int kStep = 40;
    Write("aligned.pdf", [&](TPrintPDF& w) {
        w.Font.Index = 1;
        for (size_t i = 0; i < std::size(cases); ++i) {
            w.Font.Size = cases[i].size;
            w.TextOutAligned(cases[i].x, kStep * (int(i) + 1), cases[i].text, cases[i].align, "");
        }
    });
    const std::vector<Word> words = Words(tmp.File("aligned.pdf"), kStep);
    ASSERT_EQ(words.size(), std::size(cases));
    for (size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(words[i].text, cases[i].text);
        EXPECT_EQ(words[i].line, int(i));
        // C centres within 0 to x, not around x: Centrado at size 10 measures 43.89, truncated to
        // 43, so it starts at (612 − 43) / 2 = 284.
        EXPECT_NEAR(words[i].xMin, cases[i].left, 0.001);
    }
}

} // namespace
