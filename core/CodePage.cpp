#include "CodePage.h"

#include "Cp1252.h"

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

int LeadingOnes(unsigned char b) {
    int n = 0;
    while (n < 8 && (b & (0x80 >> n)))
        ++n;
    return n;
}

} // namespace

std::string AnsiToUtf8Cp1252(const std::string& ansi) {
    return bstr::Cp1252ToUtf8(ansi);
}

std::string Utf8ToAnsiCp1252(const std::string& utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out.push_back(char(b0));
            ++i;
            continue;
        }
        uint32_t cp;
        // The following bytes are taken as continuation bytes without a test: a lead byte decides
        // how many bytes one character takes, whatever they hold.
        if ((b0 & 0xE0) == 0xC0 && i + 1 < n) {
            cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            i += 2;
        } else if ((b0 & 0xF0) == 0xE0 && i + 2 < n) {
            cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            i += 3;
        } else {
            out.push_back(replacement);
            // Skip as many bytes as the lead byte announces; 0xFF announces nothing sensible.
            i += b0 == 0xFF ? 1 : size_t(LeadingOnes(b0));
            continue;
        }
        char mapped = replacement;
        for (int b = 0; b < 256; ++b) {
            if (kTable[b] == cp) {
                mapped = char(b);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}
