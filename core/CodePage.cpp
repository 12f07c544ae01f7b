#include "CodePage.h"

#include <array>
#include <cstdint>

namespace {

// Windows-1252 as published, with the five unassigned bytes mapped to the code point of the same
// value so that every byte survives a round trip.
constexpr std::array<uint16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<uint16_t>(i);
    for (int i = 0; i < 32; ++i)
        t[0x80 + i] = kHighControls[i];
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
    std::string out;
    out.reserve(ansi.size() * 3);
    for (unsigned char b : ansi) {
        const uint16_t cp = kTable[b];
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    out.shrink_to_fit();
    return out;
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
        // The following bytes are taken as continuation bytes without a test, as the original did.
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
