// The renderer's text and picture helpers, and its small rules, as tables of cases.

#include "Graphics.h"
#include "HiddenMemo.h"
#include "Rendering.h"

#include <gtest/gtest.h>

using namespace render;

TEST(HiddenMemo, WrapsAtBlanksInsideLongWordsAndAtLineBreaks) {
    // At 7 points (ppem 9) a digit advances round(556 × 9 / 1000) = 5 pixels.
    EXPECT_EQ(PixelsPerEm(7), 9);
    EXPECT_EQ(MeasureTextWidth("0000", 7), 20);
    struct Case {
        int width;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {39, "000 000 000", {"000 000", "000"}},    // 33 pixels of room: 15 + a blank of 3 + 15
        {26, "0000000000", {"0000", "0000", "00"}}, // 20 pixels of room: the word breaks inside
        {200, "uno\r\ndos\nTRES", {"uno", "dos", "TRES"}},
        {200, "", {""}},
        {200, "a\r\n\r\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        THiddenMemo memo(c.width, 7);
        memo.Add(c.text);
        std::vector<std::string> lines;
        for (int i = 0; i < memo.Count(); ++i)
            lines.push_back(memo.Lines()[i]);
        EXPECT_EQ(lines, c.lines) << c.text << " at " << c.width;
    }
}

TEST(HiddenMemo, ShortestSpaceRunAndJustification) {
    const std::pair<std::string, int> runs[] = {
        {"a  b c", 5}, {"abc", 0}, {"abc  ", 0}, {"a" + std::string(50, ' ') + "b c", 53}, {" a", 1}};
    for (const auto& [line, position] : runs)
        EXPECT_EQ(FindShortestSpaceRun(line), position) << "[" << line << "]";
    EXPECT_EQ(AbsDifference(3, 10), 7);
    EXPECT_EQ(AbsDifference(10, 3), 7);

    // Every line but the last reaches width ± 10; a single line, an over-wide line and a line at 72
    // points (a blank wider than the margin) end as they are.
    TStringList lines;
    lines.Add("uno dos tres");
    lines.Add("ultima");
    JustifyLines(lines, 7, 120);
    EXPECT_LE(AbsDifference(MeasureTextWidth(lines[0], 7), 120), 10);
    EXPECT_EQ(lines[1], "ultima");
    TStringList single;
    single.Add("a b");
    JustifyLines(single, 7, 300);
    EXPECT_EQ(single[0], "a b");
    TStringList wide;
    wide.Add("WWWWWWWWWWWWWWWWWWWW WWWW");
    wide.Add("x");
    JustifyLines(wide, 7, 40);
    EXPECT_EQ(wide[0], "WWWWWWWWWWWWWWWWWWWW WWWW");
    TStringList big;
    big.Add("a b");
    big.Add("x");
    JustifyLines(big, 72, 200);
    EXPECT_LE(MeasureTextWidth(big[0], 72), 210);
    TStringList tiny; // blanks of 0 pixels at 1 point
    tiny.Add("ab");
    tiny.Add("x");
    JustifyLines(tiny, 1, 500);
    EXPECT_EQ(tiny[0], "ab");
}

TEST(Pictures, TintAndBlurPixels) {
    EXPECT_EQ(TintChannel(0, 10), 9);
    EXPECT_EQ(TintChannel(200, 128), 219);
    EXPECT_EQ(TintChannel(77, 0), 77);
    EXPECT_EQ(TintChannel(255, 255), 255);
    TBitmap picture;
    picture.SetRgbRows(2, 1, std::string({char(0), char(200), char(50), char(255), char(0), char(1)}));
    TintPicture(picture, {10, 128, 0});
    EXPECT_EQ(picture.RgbRows(), std::string({char(9), char(219), char(50), char(255), char(127), char(1)}));

    // Centre 100 pulls a neighbour of 200 to 189, 114 to 112 (112.5 to even), 115 next to 101 to 114.
    EXPECT_EQ(BlurChannel(200, 100, 6), 189);
    EXPECT_EQ(BlurChannel(114, 100, 6), 112);
    EXPECT_EQ(BlurChannel(115, 101, 6), 114);
    EXPECT_EQ(BlurChannel(0, 255, 6), 27);
    // Two pixels in a row: column 1 is the only centre, and column 0 is both its left neighbour and
    // (wrapping) its right one, so it is pulled twice: 200, 189, 179. Column 1 is its own up and
    // down neighbour and stays.
    std::string px = {char(200), char(114), char(115), char(100), char(100), char(101)};
    BlurRows(px, 2, 1, 6);
    EXPECT_EQ(px, std::string({char(179), char(111), char(113), char(100), char(100), char(101)}));
    std::string flat(3 * 4 * 3, char(77));
    BlurRows(flat, 4, 3, 6);
    EXPECT_EQ(flat, std::string(3 * 4 * 3, char(77)));
}

TEST(Rules, PaymentWordsAndPdfPaths) {
    const std::pair<std::string, std::string> methods[] = {
        {"01", " 01 Efectivo"}, {"01,04", " 01 Efectivo, 04 Tarjeta de Crédito"},
        {"NA", " NA"},          {"na", " NA"},
        {"07", "07"},           {"", ""},
    };
    for (const auto& [codes, words] : methods)
        EXPECT_EQ(PaymentMethodWords(codes), words) << codes;

    const std::pair<std::string, std::string> paths[] = {
        {"/q/xmlexped/AAA/A1-u.xml", "/q/pdfexped/AAA/A1-u.pdf"},
        {"/home/xml/xmlexped/AAA/A1.xml", "/home/xml/pdfexped/AAA/A1.pdf"},
        {"/xmlexped/q/xmlexped/a.xml.xml", "/xmlexped/q/pdfexped/a.xml.pdf"},
        {"/tmp/otro.xml", "/tmp/otro.pdf"},
    };
    for (const auto& [xml, pdf] : paths)
        EXPECT_EQ(PdfPathForXml(xml), pdf);
    // A path the rule would not change is refused: the stamped XML is never overwritten.
    EXPECT_THROW(PdfPathForXml("/q/XMLEXPED/A1.XML"), Exception);
}
