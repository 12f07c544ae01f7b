/*
 * Converts between Windows-1252 and UTF-8. The UTF-8 direction uses the library converter
 * directly; the reverse builds, at compile time, a table of each byte's code point and searches it
 * for every non-ASCII character.
 */
#include "CodePage.h"

#include "Cp1252.h"
#include "Utf8.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = bstr::Cp1252Char(static_cast<unsigned char>(i));
    return t;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

} // namespace

std::string AnsiToUtf8Cp1252(const std::string& ansi) {
    return bstr::Cp1252ToUtf8(ansi);
}

std::string Utf8ToAnsiCp1252(const std::string& text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Lenient reading: the bytes after a lead byte are taken without a test.
        const utf8::Char c = utf8::DecodeUnchecked(text, i);
        i += c.length;
        // ASCII code points are copied as they are, with no table search.
        if (c.valid && c.codePoint < 0x80) {
            out.push_back(char(c.codePoint));
            continue;
        }
        char mapped = replacement;
        // A linear search of all 256 entries; an invalid sequence skips it and becomes the
        // replacement.
        for (int b = 0; c.valid && b < 256; ++b) {
            if (kTable[b] == c.codePoint) {
                mapped = char(b);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}
