// Whole files byte for byte, uncompressed with the clock fixed: an empty document, two pages with a
// picture, and one page that uses every drawing operator. A mismatch leaves the file written in the
// temporary folder as <name>.actual for review.

#include "Graphics.h"
#include "PdfFixture.h"
#include "StringList.h"

#include <filesystem>

namespace {

// Three pixels wide, so that the BMP's rows carry padding that the image data must not.
const std::string kPixels{'\xFF', 0, 0, 0, '\xFF', 0, 0, 0, '\xFF', 1, 2, 3, 4, 5, 6, 7, 8, 9};

class Golden : public PdfTest {
protected:
    void ExpectGolden(const std::string& name, const std::string& written) {
        const std::string path = std::string(QUENTHORA_SOURCE_DIR) + "/tests/printing/pdf/golden/" + name;
        if (!FileExists(path) || written != ReadTextFile(path)) {
            const auto actual = std::filesystem::temp_directory_path() / (name + ".actual");
            WriteTextFile(actual.string(), written);
            ADD_FAILURE() << name << " differs from the golden file; written to " << actual;
        }
    }
};

TEST_F(Golden, EmptyDocument) {
    pdf.TITLE = "Documento vacio";
    const std::string written = Write("empty.pdf", [](TPrintPDF&) {});
    ExpectGolden("empty.pdf", written);
    // Object 1 right after the header line; 22 objects and the free entry.
    EXPECT_EQ(written.compare(10, 9, "1 0 obj\r\n"), 0);
    EXPECT_NE(written.find("\r\nxref\r\n0 23\r\n"), std::string::npos);
    EXPECT_EQ(StreamData(written, 2), "");
}

TEST_F(Golden, TwoPagesWithOnePicture) {
    pdf.TITLE = "Dos paginas";
    const TPicture picture = Picture(3, 2, kPixels);
    const std::string written = Write("two-pages.pdf", [&](TPrintPDF& w) {
        w.TextOutRGB(72, 72, "Primera", 0, 0, 0);
        w.NewPage();
        w.DrawPicture(100, 120, picture);
        EXPECT_EQ(w.PageNumber(), 2);
    });
    ExpectGolden("two-pages.pdf", written);
    EXPECT_EQ(pdf.PageNumber(), 2);
    EXPECT_EQ(StreamData(written, 23), kPixels);
    EXPECT_NE(written.find("/Kids [\r\n24 0 R\r\n25 0 R\r\n]"), std::string::npos);
    EXPECT_NE(written.find("/Size 27\r\n/Root 26 0 R"), std::string::npos);
}

TEST_F(Golden, EveryOperatorOnOnePage) {
    pdf.TITLE = "Operadores";
    const TPicture picture = Picture(3, 2, kPixels);
    TStringList memo;
    memo.SetText("uno\ndos (2)\ntres");
    const std::string written = Write("operators.pdf", [&](TPrintPDF& w) {
        w.DrawLine(50, 60, 300, 60);
        w.LineWidth = 2;
        w.FillRect(50, 80, 200, 30, 255, 128, 0);
        w.Font.Index = 1;
        w.Font.Size = 10;
        w.TextOutRGB(60, 100, "a(b)\\c", 0, 0, 255);
        w.TextOutAligned(72, 150, "Señor", "L", "255,0,0");
        w.TextOutAligned(540, 170, "Derecha", "R", "0,128,0");
        w.TextOutAligned(612, 190, "Centro", "C", "a,b,c");
        w.TextOutAligned(300, 210, "Otra", "centro", "300,0,0");
        w.Font.Index = 8;
        w.MemoOut(72, 240, memo, "12");
        w.DrawPicture(400, 300, picture);
    });
    ExpectGolden("operators.pdf", written);
    EXPECT_NE(written.find("\r\n(a\\(b\\)\\\\c) Tj\r\n"), std::string::npos);
}

} // namespace
