#pragma once
// Test helpers for QR bitmaps: read a 24-bit BMP back and decode it with zbarimg.

#include "ShellCommand.h"
#include "Utf8.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qrtest {

struct Bmp {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, top row first

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = (v << 8) | b[at + k];
    return v;
}

// Reads an uncompressed 24-bit BMP; nullopt for anything else.
inline std::optional<Bmp> ReadBmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le(b, 2, 4) != b.size())
        return std::nullopt;
    Bmp bmp;
    bmp.width = static_cast<int32_t>(Le(b, 18, 4));
    const auto rawHeight = static_cast<int32_t>(Le(b, 22, 4));
    bmp.height = rawHeight < 0 ? -rawHeight : rawHeight;
    bmp.bitsPerPixel = static_cast<int>(Le(b, 28, 2));
    if (bmp.bitsPerPixel != 24 || Le(b, 30, 4) != 0 || bmp.width <= 0)
        return std::nullopt;
    const size_t offset = Le(b, 10, 4);
    const size_t stride = (static_cast<size_t>(bmp.width) * 3 + 3) & ~size_t(3);
    if (offset + stride * bmp.height > b.size())
        return std::nullopt;
    bmp.pixels.resize(static_cast<size_t>(bmp.width) * bmp.height);
    for (int y = 0; y < bmp.height; ++y) {
        const size_t row = offset + stride * (rawHeight > 0 ? bmp.height - 1 - y : y);
        for (int x = 0; x < bmp.width; ++x) {
            const uint8_t* p = &b[row + 3 * x];
            bmp.pixels[static_cast<size_t>(y) * bmp.width + x] = (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return bmp;
}

inline bool HaveZbar() {
    return std::system("command -v zbarimg >/dev/null 2>&1") == 0;
}

// The decoded bytes of the code (one code expected), without the final line break; nullopt when
// nothing was found. Binary mode keeps zbarimg from guessing a character set (it reads a lone
// byte D1 as Shift-JIS otherwise).
inline std::optional<std::string> DecodeWithZbar(const std::string& path) {
    ShellCommandResult result = RunShellCommand("zbarimg --raw -q -Sbinary '" + path + "' 2>/dev/null");
    if (!result.Succeeded() || result.output.empty())
        return std::nullopt;
    if (result.output.back() == '\n')
        result.output.pop_back();
    return result.output;
}

// A decoder that turns the text into UTF-8 would print D1 as C3 91; bring that back to the bytes
// of the code (Windows-1252 = Latin-1 for these letters). Raw bytes pass unchanged.
inline std::string Latin1FromDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const utf8::Char c = utf8::Decode(s, i);
        if (c.valid && c.codePoint >= 0x80 && c.codePoint <= 0xFF) {
            out += static_cast<char>(c.codePoint);
            i += c.length;
        } else {
            out += s[i++];
        }
    }
    return out;
}

} // namespace qrtest
