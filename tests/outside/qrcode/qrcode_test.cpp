/*
 * Tests FullQRCode, the program's entry point that writes a QR code as a 24-bit BMP file, by
 * reading each bitmap back with ReadBmp and checking its size, colours and margin. When zbarimg is
 * installed, the tests also decode the image and compare the result with the text that was
 * encoded. A TempFolder holds every output file for one test. Refused calls are checked by their
 * return codes and by the absence of the target file. Paths are checked in both their single-byte
 * and UTF-8 spellings.
 */
#include "QRCodeLib.h"
#include "QrImage.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace qrtest;

namespace {

// The lone non-ASCII byte D1 checks that the code carries the text's bytes unchanged;
// Latin1FromDecoded lets the comparison succeed whether the decoder prints it raw or as UTF-8.
const std::string kQrText =
    "?re=A\xD1&amp;010101AB1&rr=XAXX010101000&tt=0000001160.000000&id=532773BA-76BC-4FB4-8977-EBE82ED184B3";

// The program's call, with the size asked for.
int ProgramCall(const std::string& text, int height, int width, const std::string& path) {
    // Fixed arguments: autoFit 1, version 0, white background, black modules, level 1, quiet zone
    // 4 and module 16x16. The requested height and width go last, before the path.
    return FullQRCode(1, 0, 0xFFFFFF, 0, text.c_str(), 1, 4, 16, 16, height, width, path.c_str());
}

} // namespace

TEST(FullQRCodeTest, ProgramCallGivesABitmapOfTheSizeAskedThatDecodes) {
    if (!HaveZbar())
        GTEST_SKIP() << "zbarimg absent";
    TempFolder tmp;
    // Includes sizes that are not multiples of any likely module size (119, 116) and a non-square
    // request (160x300), so the bitmap must match the request rather than a whole number of
    // modules.
    const struct { int height, width; } sizes[] = {{119, 119}, {116, 116}, {210, 210}, {160, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.height) + "x" + std::to_string(size.width));
        const std::string path = tmp.File("qr" + std::to_string(size.width) + ".bmp");
        ASSERT_EQ(ProgramCall(kQrText, size.height, size.width, path), QRCODELIB_OK);
        const auto bmp = ReadBmp(path);
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->height, size.height);
        EXPECT_EQ(bmp->width, size.width);

        // Black modules on white, and a white margin of at least four modules' width around them.
        std::set<uint32_t> colours(bmp->pixels.begin(), bmp->pixels.end());
        // Exactly two colours means no grey pixels from scaling or smoothing.
        EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0xFFFFFF}));
        // Both bounds start past the last pixel, so any dark pixel lowers them.
        int top = bmp->height, left = bmp->width;
        for (int y = 0; y < bmp->height; ++y)
            for (int x = 0; x < bmp->width; ++x)
                if (bmp->At(x, y) == 0) {
                    top = std::min(top, y);
                    left = std::min(left, x);
                }
        // The finder pattern's top-left corner is the first dark pixel; its 7 modules give the module size.
        int finder = 0;
        // Counts the dark run along the top row from the first dark column; a finder pattern is 7
        // modules wide, so 7/7 of the module size is the run.
        while (left + finder < bmp->width && bmp->At(left + finder, top) == 0)
            ++finder;
        // Integer arithmetic: a 21-pixel finder gives 3-pixel modules, so the margin must be at
        // least 4*21/7 = 12 pixels.
        EXPECT_GE(top, 4 * finder / 7);
        EXPECT_GE(left, 4 * finder / 7);

        const auto decoded = DecodeWithZbar(path);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(Latin1FromDecoded(*decoded), kQrText);
    }
}

// autoFit 0 keeps the 5x5 module, so a 50x50 request cannot hold the code and the bitmap must grow
// past it.
TEST(FullQRCodeTest, FixedModuleSizeGrowsTheBitmapWhenTheCodeDoesNotFit) {
    TempFolder tmp;
    const std::string path = tmp.File("big.bmp");
    ASSERT_EQ(FullQRCode(0, 0, 0xFFFFFF, 0, kQrText.c_str(), 1, 4, 5, 5, 50, 50, path.c_str()), QRCODELIB_OK);
    const auto bmp = ReadBmp(path);
    ASSERT_TRUE(bmp);
    // Whole modules of 5 pixels: a QR size (21 + 4 per version) and two quiet zones of 4.
    EXPECT_EQ(bmp->width, bmp->height);
    EXPECT_EQ(bmp->width % 5, 0);
    // Even version 1 needs 21 + 8 = 29 modules, or 145 pixels at 5 each, so 50 is always exceeded.
    EXPECT_GT(bmp->width, 50);
    // Example: version 3 has 29 modules, plus 8 quiet modules gives a width of 185; 185/5 - 8 - 21
    // = 8, which is divisible by 4.
    EXPECT_EQ((bmp->width / 5 - 8 - 21) % 4, 0);
    if (HaveZbar()) {
        EXPECT_EQ(Latin1FromDecoded(DecodeWithZbar(path).value_or("")), kQrText);
    }
}

TEST(FullQRCodeTest, ColoursAreWindowsColourValues) {
    TempFolder tmp;
    const std::string path = tmp.File("colours.bmp");
    // 0x00BBGGRR: pure red background, pure blue modules.
    ASSERT_EQ(FullQRCode(1, 0, 0x0000FF, 0xFF0000, "abc", 1, 4, 16, 16, 100, 100, path.c_str()),
              QRCODELIB_OK);
    const auto bmp = ReadBmp(path);
    ASSERT_TRUE(bmp);
    std::set<uint32_t> colours(bmp->pixels.begin(), bmp->pixels.end());
    EXPECT_EQ(colours, (std::set<uint32_t>{0xFF0000, 0x0000FF}));
    // The corner pixel lies in the quiet zone, so it shows the background: 0x0000FF in BBGGRR
    // order reads back as 0xFF0000 in RRGGBB.
    EXPECT_EQ(bmp->At(0, 0), 0xFF0000u);
}

// Writing twice to one path and decoding only the second text shows the old file is overwritten,
// not appended to or kept.
TEST(FullQRCodeTest, ExistingBitmapIsReplaced) {
    if (!HaveZbar())
        GTEST_SKIP() << "zbarimg absent";
    TempFolder tmp;
    const std::string path = tmp.File("same.bmp");
    ASSERT_EQ(ProgramCall("primero", 119, 119, path), QRCODELIB_OK);
    ASSERT_EQ(ProgramCall("segundo", 119, 119, path), QRCODELIB_OK);
    EXPECT_EQ(DecodeWithZbar(path).value_or(""), "segundo");
}

TEST(FullQRCodeTest, RefusedCallsWriteNothing) {
    TempFolder tmp;
    const std::string path = tmp.File("none.bmp");
    // 3000 bytes far exceeds what version 1 holds, so the explicit version makes encoding fail
    // rather than the arguments.
    const std::string longText(3000, 'x');
    const struct {
        const char* name;
        int autoFit, version, ecLevel, quiet, module, height, width;
        const char* text;
        const char* path;
        int result;
    } cases[] = {
        {"null text", 1, 0, 1, 4, 16, 119, 119, nullptr, path.c_str(), QRCODELIB_BAD_ARGUMENT},
        {"empty text", 1, 0, 1, 4, 16, 119, 119, "", path.c_str(), QRCODELIB_BAD_ARGUMENT},
        {"null path", 1, 0, 1, 4, 16, 119, 119, "abc", nullptr, QRCODELIB_BAD_ARGUMENT},
        {"version 41", 1, 41, 1, 4, 16, 119, 119, "abc", path.c_str(), QRCODELIB_BAD_ARGUMENT},
        {"level 4", 1, 0, 4, 4, 16, 119, 119, "abc", path.c_str(), QRCODELIB_BAD_ARGUMENT},
        {"no width", 1, 0, 1, 4, 16, 119, 0, "abc", path.c_str(), QRCODELIB_BAD_ARGUMENT},
        {"negative quiet zone", 1, 0, 1, -1, 16, 119, 119, "abc", path.c_str(), QRCODELIB_BAD_ARGUMENT},
        {"text too long for version 1", 1, 1, 1, 4, 16, 119, 119, longText.c_str(), path.c_str(),
         QRCODELIB_CANNOT_ENCODE},
        {"missing folder", 1, 0, 1, 4, 16, 119, 119, "abc", "/nonexistent-folder/x.bmp",
         QRCODELIB_CANNOT_WRITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FullQRCode(c.autoFit, c.version, 0xFFFFFF, 0, c.text, c.ecLevel, c.quiet, c.module,
                             c.module, c.height, c.width, c.path),
                  c.result);
        // The checked path is the same for every case, including the null-path and missing-folder
        // ones, so a refusal must not leave a file at the default location either.
        EXPECT_FALSE(FileExists(path));
    }
}

// The Windows-1252 byte D1 and its UTF-8 form C3 91 must resolve to one file name. The first call
// writes under the UTF-8 name, and after removal the UTF-8 path is accepted directly.
TEST(FullQRCodeTest, PathIsWindows1252OrTheProgramsUtf8) {
    TempFolder tmp;
    const std::string utf8Name = tmp.File("CFDA\xC3\x91"
                                          "A.bmp");
    // The Windows-1252 byte D1 names the same file as the UTF-8 text.
    ASSERT_EQ(ProgramCall("abc", 119, 119,
                          tmp.File("CFDA\xD1"
                                   "A.bmp")),
              QRCODELIB_OK);
    EXPECT_TRUE(FileExists(utf8Name));
    std::remove(utf8Name.c_str());
    ASSERT_EQ(ProgramCall("abc", 119, 119, utf8Name), QRCODELIB_OK);
    EXPECT_TRUE(FileExists(utf8Name));
}
