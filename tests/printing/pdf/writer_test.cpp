// The writer's rules: measuring and placing text, colour texts, picture scale, Windows-1252 text,
// pages, pictures kept apart per writer and a failed save.

#include "Exceptions.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "PdfFixture.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

class Writer : public PdfTest {
protected:
    // Ends the document begun by the test and returns page 1's operators.
    std::string Drawn() {
        // Needs a document begun with BeginDoc. Object 2 is page 1's content stream, read back
        // from the saved file.
        pdf.EndDoc();
        ExpectSoundPdf(pdf.FileName);
        return StreamData(ReadTextFile(pdf.FileName), 2);
    }
    // What the writers left in the current folder, besides the test's own pictures.
    std::set<std::string> Written() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(tmp.Path()))
            if (entry.path().extension() != ".bmp")
                names.insert(entry.path().filename().string());
        return names;
    }
    std::string Width(const std::string& text, int size) {
        // Leaves the size set on pdf; the case loop sets it back to 12 before each case.
        pdf.Font.Size = size;
        return std::to_string(pdf.TextWidth(text));
    }
};

TEST_F(Writer, MeasuresPlacesAndColoursAsItsRulesSay) {
    // 96 × 96 pixels of one grey, 27648 bytes.
    const TPicture square = Picture(96, 96, std::string(96 * 96 * 3, '\x40'));
    const struct {
        const char* what;
        std::function<std::string()> run; // a width, or the page's operators
        const char* expected;             // the width, or one line of the operators
    } cases[] = {
        {"W at 12", [&] { return Width("W", 12); }, "11"},
        {"AB at 10", [&] { return Width("AB", 10); }, "14"},
        {"empty text", [&] { return Width("", 12); }, "0"},
        {"ñ is one character", [&] { return Width("ñ", 1000); }, "611"},
        {"C at 300, 100 wide",
         [&] {
             pdf.Font.Size = 18; // ten "0" of 556 measure 100
             // C centres within 0 to x: (300 − 100) / 2 = 100. The y of 50, counted from the top,
             // becomes 792 − 50 = 742.
             pdf.TextOutAligned(300, 50, "0000000000", "C", "");
             return Drawn();
         },
         "100 742 Td"},
        {"R at 300, 100 wide",
         [&] {
             pdf.Font.Size = 18;
             // R ends the text at x: 300 − 100 = 200.
             pdf.TextOutAligned(300, 50, "0000000000", "R", "");
             return Drawn();
         },
         "200 742 Td"},
        {"L at 300",
         [&] {
             pdf.TextOutAligned(300, 50, "0000000000", "L", "");
             return Drawn();
         },
         "300 742 Td"},
        {"lower-case c",
         [&] {
             // Alignment is case-sensitive: "c" is none of L, C or R, and the text starts at 0.
             pdf.TextOutAligned(300, 50, "0000000000", "c", "");
             return Drawn();
         },
         "0 742 Td"},
        {"C beyond the text: truncated toward zero",
         [&] {
             pdf.Font.Size = 18;
             // (95 − 100) / 2 = −2.5, which integer division truncates to −2.
             pdf.TextOutAligned(95, 50, "0000000000", "C", "");
             return Drawn();
         },
         "-2 742 Td"},
        {"colour 255,0,0",
         [&] {
             // Each of the three fields is divided by 255 and written with three decimals.
             pdf.TextOutAligned(0, 0, "x", "L", "255,0,0");
             return Drawn();
         },
         "q 1.000 0.000 0.000 rg BT"},
        {"colour 255,0",
         [&] {
             // Fewer than three fields give black.
             pdf.TextOutAligned(0, 0, "x", "L", "255,0");
             return Drawn();
         },
         "q 0.000 0.000 0.000 rg BT"},
        {"colour a,b,c",
         [&] {
             pdf.TextOutAligned(0, 0, "x", "L", "a,b,c");
             return Drawn();
         },
         "q 0.000 0.000 0.000 rg BT"},
        {"colour 300,0,0 is not clamped",
         [&] {
             // 300 / 255 = 1.176 is written as is, outside the 0 to 1 range.
             pdf.TextOutAligned(0, 0, "x", "L", "300,0,0");
             return Drawn();
         },
         "q 1.176 0.000 0.000 rg BT"},
        {"96-pixel picture",
         [&] {
             // The picture's top edge is at y 20 from the top, so its bottom in PDF coordinates is
             // 792 − 20 − 74 = 698.
             pdf.DrawPicture(10, 20, square);
             return Drawn();
         },
         "76 0 0 74 10 698 cm"},
        {"96-pixel picture at 72 pixels per inch",
         [&] {
             pdf.PixelsPerInchX = 72;
             pdf.PixelsPerInchY = 72;
             // At the lower resolution the same pixels are drawn larger, 102 by 99 instead of 76
             // by 74, with the bottom at 792 − 20 − 99 = 673.
             pdf.DrawPicture(10, 20, square);
             // Restored before the next case, because the loop resets only the file name,
             // compression and font size.
             pdf.PixelsPerInchX = 96;
             pdf.PixelsPerInchY = 96;
             return Drawn();
         },
         "102 0 0 99 10 673 cm"},
        {"line",
         [&] {
             pdf.LineWidth = 3;
             // Both points have y flipped: 792 − 20 = 772 and 792 − 40 = 752.
             pdf.DrawLine(10, 20, 30, 40);
             // Reset for the same reason. The width is written after the path, before S strokes
             // it.
             pdf.LineWidth = 1;
             return Drawn();
         },
         "10 772 m\r\n30 752 l\r\n3 w\r\nS"},
        {"rectangle downwards, black again after it",
         [&] {
             // The height is written negative so the rectangle extends down from its top edge, and
             // 51 / 255 = 0.200. B fills and strokes in that colour, and then black is set again
             // for whatever follows.
             pdf.FillRect(10, 20, 100, 50, 0, 51, 255);
             return Drawn();
         },
         "10 772 100 -50 re\r\n1 w\r\n0.000 0.200 1.000 RG\r\n0.000 0.200 1.000 rg\r\nB \r\n"
         "0.000 0.000 0.000 RG\r\n0.000 0.000 0.000 rg"},
    };
    // Each case opens a new document in case.pdf, written over the previous one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pdf.FileName = tmp.File("case.pdf");
        pdf.Compress = false;
        pdf.Font.Size = 12;
        pdf.BeginDoc();
        const std::string got = c.run();
        // A result with no CR LF is a width and must match whole. Otherwise the expected text must
        // be whole lines of the operators, and the CR LF put in front lets it match the first
        // line.
        if (got.find("\r\n") == std::string::npos)
            EXPECT_EQ(got, c.expected);
        else
            EXPECT_NE(("\r\n" + got).find("\r\n" + std::string(c.expected) + "\r\n"), std::string::npos)
                << got;
    }
}

// Fields are split on the delimiter with empty ones kept, and a trailing delimiter adds one more,
// so "a,,b," has four. The empty text has none, and positions are clamped to the first and last
// field.
TEST(DelimitedFields, CountAndPick) {
    const struct {
        const char* text;
        int count;
        int n;
        const char* field;
    } cases[] = {
        {"", 0, 1, ""},
        {"255", 1, 1, "255"},
        {"255,0,128", 3, 2, "0"},
        {"255,0,128", 3, 3, "128"},
        {"255,0,128", 3, 7, "128"}, // beyond the last field: the last one
        {"255,0,128", 3, 0, "255"},
        {"a,,b,", 4, 2, ""},
        {"a,,b,", 4, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " field " + std::to_string(c.n));
        EXPECT_EQ(tnpdf::CountDelimitedFields(c.text, ','), c.count);
        EXPECT_EQ(tnpdf::NthDelimitedField(c.text, ',', c.n), c.field);
    }
}

TEST_F(Writer, TextIsWrittenInWindows1252) {
    pdf.TITLE = "Factura Núm. 7";
    const std::string written = Write("text.pdf", [](TPrintPDF& w) {
        // ñ and € are in the code page; the em dash too; an emoji and a CJK character are not.
        w.TextOutRGB(10, 10, "Año €5 — 😀 中", 0, 0, 0);
    });
    // The title is written in Windows-1252 too: ú is the byte 0xFA.
    EXPECT_NE(written.find("/Title (Factura N\xFAm. 7)\r\n"), std::string::npos);
    // € is 0x80 and the em dash 0x97, and each character outside the code page becomes one ?. The
    // literal is split after \x80 because otherwise the hex escape would take the 5 into its
    // value.
    EXPECT_NE(StreamData(written, 2)
                  .find("(A\xF1o \x80"
                        "5 \x97 ? ?) Tj\r\n"),
              std::string::npos);
}

TEST_F(Writer, PagesAreCountedAndBeginDocStartsAfresh) {
    const auto threePages = [](TPrintPDF& w) {
        EXPECT_EQ(w.PageNumber(), 1);
        w.TextOutRGB(10, 10, "uno", 0, 0, 0);
        w.NewPage();
        w.NewPage();
        w.TextOutRGB(10, 10, "tres", 0, 0, 0);
        EXPECT_EQ(w.PageNumber(), 3);
    };
    const std::string first = Write("first.pdf", threePages);
    // PageNumber keeps the last page after EndDoc.
    EXPECT_EQ(pdf.PageNumber(), 3);
    EXPECT_NE(ToolOutput("pdfinfo '" + tmp.File("first.pdf") + "'").find("Pages:           3\n"),
              std::string::npos);
    // The same writer gives the same file again, and a fresh writer gives it too.
    EXPECT_EQ(Write("again.pdf", threePages), first);
    // The owner is nullptr, as for the fixture's writer. Compress is set to false to match Write's
    // default, and the fixture's fixed clock makes the dates equal.
    TPrintPDF fresh(nullptr);
    fresh.FileName = tmp.File("fresh.pdf");
    fresh.Compress = false;
    fresh.BeginDoc();
    threePages(fresh);
    fresh.EndDoc();
    EXPECT_EQ(ReadTextFile(fresh.FileName), first);
}

TEST_F(Writer, PicturesWaitInMemoryAndEachWriterKeepsItsOwn) {
    const TPicture picture = Picture(2, 2, std::string(12, '\x7F'));
    pdf.FileName = tmp.File("pictures.pdf");
    pdf.Compress = false;
    // A second writer in the same current folder, drawing other pixels at the same time: once the
    // two shared the picture files there, and each document could carry the other's picture.
    TPrintPDF other(nullptr);
    other.FileName = tmp.File("other.pdf");
    other.Compress = false;
    // Both documents are open at once and their drawing is interleaved.
    pdf.BeginDoc();
    other.BeginDoc();
    pdf.DrawPicture(0, 0, picture);
    other.DrawPicture(0, 0, Picture(2, 2, std::string(12, '\x20')));
    // Other pixels in this document make a second image, Im2.
    pdf.DrawPicture(50, 0, Picture(2, 2, std::string(12, '\x10')));
    // The same pixels again, on this page and the next, are the first image object once more.
    pdf.DrawPicture(100, 0, picture);
    pdf.NewPage();
    // A new TPicture with the same bytes also draws Im1, so images are matched by their pixels;
    // three uses of Im1 and no Im3 are expected below.
    pdf.DrawPicture(0, 0, Picture(2, 2, std::string(12, '\x7F')));
    other.EndDoc();
    // While pdf is still open, the folder holds only the other writer's finished file, so pdf's
    // pictures are not on disk.
    EXPECT_EQ(Written(), std::set<std::string>{"other.pdf"}) << "nothing but the finished PDF";
    pdf.EndDoc();
    ExpectSoundPdf(pdf.FileName);
    ExpectSoundPdf(other.FileName);
    const std::string written = ReadTextFile(pdf.FileName);
    EXPECT_EQ(written.find("/Im3"), std::string::npos);
    size_t uses = 0;
    for (size_t at = written.find("/Im1 Do"); at != std::string::npos; at = written.find("/Im1 Do", at + 1))
        ++uses;
    EXPECT_EQ(uses, 3u);
    const auto pixels = [](char byte) { return "stream\r\n" + std::string(12, byte) + "\r\nendstream"; };
    EXPECT_NE(written.find(pixels('\x7F')), std::string::npos);
    EXPECT_NE(written.find(pixels('\x10')), std::string::npos);
    // Each document holds only its own pixels.
    EXPECT_EQ(written.find(pixels('\x20')), std::string::npos);
    const std::string theOther = ReadTextFile(other.FileName);
    EXPECT_NE(theOther.find(pixels('\x20')), std::string::npos);
    EXPECT_EQ(theOther.find(pixels('\x7F')), std::string::npos);
    EXPECT_EQ(Written(), (std::set<std::string>{"other.pdf", "pictures.pdf"}));
}

TEST_F(Writer, AFailedSaveKeepsTheEarlierFileWhole) {
    const auto manyLines = [](TPrintPDF& w) {
        for (int i = 0; i < 200; ++i)
            w.TextOutRGB(10, 10 + i, "Renglón de un reporte largo", 0, 0, 0);
    };
    const std::string earlier =
        Write("report.pdf", [](TPrintPDF& w) { w.TextOutRGB(10, 10, "Uno", 0, 0, 0); });

    // The file system refuses the write part-way: a file size limit below the document's size.
    pdf.BeginDoc();
    // Reuses report.pdf, the file name Write left on pdf, with compression still off.
    manyLines(pdf);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // A soft limit of 4096 bytes, below the size of the 200-line document. The hard limit stays as
    // it was, so the soft limit can be raised back.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    try {
        pdf.EndDoc();
        ADD_FAILURE() << "the save did not fail";
    } catch (const Exception& e) {
        // The exception's message must name the target file.
        EXPECT_NE(e.Message().find(tmp.File("report.pdf")), std::string::npos) << e.Message();
    }
    // The limit and the handler are restored before anything else is written.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    // The earlier file survives byte for byte, because the failed save did not replace it.
    EXPECT_EQ(ReadTextFile(tmp.File("report.pdf")), earlier);
    // No pictures were drawn here, so only report.pdf may remain.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp.Path()))
        ++files;
    EXPECT_EQ(files, 1) << "a temporary file stayed behind";

    // A folder that does not exist.
    pdf.FileName = tmp.File("missing/report.pdf");
    // BeginDoc succeeds; the missing folder only shows up when EndDoc saves.
    pdf.BeginDoc();
    EXPECT_THROW(pdf.EndDoc(), Exception);
}

TEST_F(Writer, DrawImageDrawsTheImageControlsPicture) {
    TApplication application;
    TForm* form = new TForm(&application);
    TImage* image = new TImage(form);
    const TPicture picture = Picture(5, 4, std::string(60, '\x33'));
    // The control gets the picture that the second file draws directly.
    image->Picture().Assign(picture);
    const std::string byControl = Write("control.pdf", [&](TPrintPDF& w) { w.DrawImage(20, 30, *image); });
    const std::string byPicture = Write("picture.pdf", [&](TPrintPDF& w) { w.DrawPicture(20, 30, picture); });
    EXPECT_EQ(byControl, byPicture);
    // With one page, 2 × 1 + 18 = 20 objects precede the pictures, so the only picture is object
    // 21, with 5 × 4 × 3 = 60 bytes.
    EXPECT_EQ(StreamData(byControl, 21), std::string(60, '\x33'));
}

} // namespace
