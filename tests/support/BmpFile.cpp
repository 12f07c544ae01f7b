/*
 * Builds a 24-bit BMP in memory: a 14-byte file header and a 40-byte info header written
 * little-endian, then the pixel rows.
 */
#include "BmpFile.h"

#include <cstdint>

namespace {

// Writes the low `bytes` bytes of value, least significant first.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string Bmp24(int width, int height, const std::string& rgbRows) {
    // Each row rounds up to a multiple of 4 bytes: width 3 needs 9 bytes and is stored as 12.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) / 4 * 4;
    const uint32_t dataBytes = rowBytes * uint32_t(height);
    std::string out = "BM";
    Put(out, 54 + dataBytes, 4);
    Put(out, 0, 4);
    Put(out, 54, 4); // where the pixels start
    Put(out, 40, 4); // size of the info header
    Put(out, uint32_t(width), 4);
    Put(out, uint32_t(height), 4);
    Put(out, 1, 2);  // planes
    Put(out, 24, 2); // bits per pixel
    Put(out, 0, 4);  // no compression
    Put(out, dataBytes, 4);
    Put(out, 3780, 4); // 96 pixels per inch
    Put(out, 3780, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    // Rows are written bottom-up and each pixel goes from R G B to B G R. rgbRows must hold width
    // × height × 3 bytes.
    for (int y = height - 1; y >= 0; --y) {
        const size_t row = size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const size_t p = row + size_t(x) * 3;
            out += {rgbRows[p + 2], rgbRows[p + 1], rgbRows[p]};
        }
        out.append(rowBytes - size_t(width) * 3, '\0');
    }
    return out;
}
