/*
 * Draws the QR code of a zero-terminated byte string into a 24-bit BMP file. FullQRCode checks
 * every argument against its range, has libqrencode encode the bytes in 8-bit mode, and picks the
 * pixels per module. It then lays the code out centred in a bitmap built wholly in memory and
 * writes the file in one replacement. Argument and encoding failures return before the file is
 * touched.
 */
#include "QRCodeLib.h"

#include "Cp1252.h"
#include "FileContents.h"
#include "Utf8.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Far beyond any printed code; keeps a stray argument from asking for gigabytes.
constexpr int kMaxPixels = 20000;
// These caps bound each module's pixel size and the quiet zone. They are checked with the other
// arguments before anything is encoded.
constexpr int kMaxModulePixels = 1000;
constexpr int kMaxQuietZone = 100;

// True when the bytes are valid UTF-8 and hold at least one multi-byte sequence.
bool IsNonAsciiUtf8(const std::string& s) {
    return utf8::IsValid(s) && utf8::Length(s) < s.size();
}

// A path that already is UTF-8 with non-ASCII characters passes unchanged. Any other path, pure
// ASCII included, is converted from Windows-1252.
std::string FileSystemPath(const std::string& path) {
    if (IsNonAsciiUtf8(path))
        return path;
    return bstr::Cp1252ToUtf8(path);
}

// Little-endian, the byte order of every BMP header field.
void PutLe16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = x & 0xFF;
    v[at + 1] = (x >> 8) & 0xFF;
}

void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int k = 0; k < 4; ++k)
        v[at + k] = (x >> (8 * k)) & 0xFF;
}

struct QrCodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

extern "C" int FullQRCode(int autoFit, int version, int backColor, int foreColor, const char* text,
                          int ecLevel, int quietZone, int moduleWidth, int moduleHeight, int height,
                          int width, const char* path) {
    if (!text || !*text || !path || !*path || (autoFit != 0 && autoFit != 1) || version < 0 || version > 40 ||
        ecLevel < 0 || ecLevel > 3 || quietZone < 0 || quietZone > kMaxQuietZone || moduleWidth < 1 ||
        moduleWidth > kMaxModulePixels || moduleHeight < 1 || moduleHeight > kMaxModulePixels || height < 1 ||
        height > kMaxPixels || width < 1 || width > kMaxPixels)
        return QRCODELIB_BAD_ARGUMENT;

    // QR_MODE_8 encodes the bytes exactly as given, and the final 1 keeps letter case. Version 0
    // lets the library take the smallest version that holds the text, and a null code means the
    // text does not fit.
    std::unique_ptr<QRcode, QrCodeDeleter> code(
        QRcode_encodeString(text, version, static_cast<QRecLevel>(ecLevel), QR_MODE_8, 1));
    if (!code)
        return QRCODELIB_CANNOT_ENCODE;

    // Modules across, quiet zone on both sides included. For example, a 25-module code with quiet
    // zone 4 gives 33.
    const int modules = code->width + 2 * quietZone;
    int modW = moduleWidth;
    int modH = moduleHeight;
    if (autoFit == 1) {
        // At width 200, 200 / 33 = 6, and the smaller of 6 and 16 is 6 pixels. At width 20, 20 /
        // 33 = 0, so max raises it to 1 and the bitmap grows below.
        modW = std::max(1, std::min(moduleWidth, width / modules));
        modH = std::max(1, std::min(moduleHeight, height / modules));
    }
    // The bitmap grows when the code does not fit: 33 modules at 16 pixels with autoFit 0 need
    // 528, more than a width of 200.
    const int bmpW = std::max(width, modules * modW);
    const int bmpH = std::max(height, modules * modH);
    if (bmpW > kMaxPixels || bmpH > kMaxPixels)
        return QRCODELIB_CANNOT_ENCODE;
    // Centres the whole code and then steps over the quiet zone. With width 200 and 6 pixels: (200
    // - 198) / 2 + 4 * 6 = 25.
    const int left = (bmpW - modules * modW) / 2 + quietZone * modW;
    const int top = (bmpH - modules * modH) / 2 + quietZone * modH;

    // COLORREF is 0x00BBGGRR; a BMP pixel is stored blue, green, red.
    const uint8_t back[3] = {uint8_t(backColor >> 16), uint8_t(backColor >> 8), uint8_t(backColor)};
    const uint8_t fore[3] = {uint8_t(foreColor >> 16), uint8_t(foreColor >> 8), uint8_t(foreColor)};

    // Each row is padded to a multiple of 4 bytes. For example, 25 pixels take 75 bytes, stored as
    // 76.
    const size_t stride = (static_cast<size_t>(bmpW) * 3 + 3) & ~size_t(3);
    // The 14-byte file header followed by the 40-byte info header.
    const size_t headers = 14 + 40;
    std::vector<uint8_t> bmp(headers + stride * bmpH, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLe32(bmp, 2, static_cast<uint32_t>(bmp.size()));
    PutLe32(bmp, 10, headers);
    PutLe32(bmp, 14, 40);
    PutLe32(bmp, 18, bmpW);
    PutLe32(bmp, 22, bmpH); // positive height: rows stored bottom-up
    PutLe16(bmp, 26, 1);
    PutLe16(bmp, 28, 24);
    PutLe32(bmp, 34, static_cast<uint32_t>(stride * bmpH));
    PutLe32(bmp, 38, 3780); // 96 dpi
    PutLe32(bmp, 42, 3780);

    for (int y = 0; y < bmpH; ++y) {
        // Bottom-up storage: picture row 0 goes to the last row of pixel data.
        uint8_t* row = bmp.data() + headers + stride * (bmpH - 1 - y);
        // Pixels before top or left get -1 and stay light; integer division maps each pixel to its
        // module.
        const int my = y >= top ? (y - top) / modH : -1;
        for (int x = 0; x < bmpW; ++x) {
            const int mx = x >= left ? (x - left) / modW : -1;
            const bool dark = my >= 0 && my < code->width && mx >= 0 && mx < code->width &&
                              (code->data[my * code->width + mx] & 1);
            std::memcpy(row + 3 * x, dark ? fore : back, 3);
        }
    }

    // Replaced whole, so a reader never sees half a bitmap and a failed write leaves the old one.
    const std::string_view bytes(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    // Only a failed replacement gives QRCODELIB_CANNOT_WRITE; all other outcomes were decided
    // earlier.
    return ReplaceFileContents(FileSystemPath(path), bytes, 0644) ? QRCODELIB_OK : QRCODELIB_CANNOT_WRITE;
}
