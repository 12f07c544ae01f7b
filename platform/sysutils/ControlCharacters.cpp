/*
 * Finds and describes the characters that text entering the program may not hold. Find scans the
 * bytes for C0 controls, DEL and the UTF-8 forms of U+FFFE and U+FFFF. Length, Column and Describe
 * turn a found offset into a message, and FirstInLines applies Find and Describe to each line in
 * turn.
 */
#include "ControlCharacters.h"

#include <cstdio>

namespace ControlCharacters {

namespace {

// U+FFFE and U+FFFF in UTF-8: EF BF BE and EF BF BF.
bool NoCharacterAt(std::string_view text, size_t i) {
    // The first test keeps all three bytes inside the text; masking the last byte with 0xFE
    // matches BE and BF together.
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
           static_cast<unsigned char>(text[i + 1]) == 0xBF &&
           (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
}

} // namespace

size_t Find(std::string_view text, bool lineBreaks) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x7F || (c < 0x20 && c != '\t' && !(lineBreaks && (c == '\r' || c == '\n'))))
            return i;
        // Only a 0xEF lead byte needs the three-byte check, so most bytes cost a single
        // comparison.
        if (c == 0xEF && NoCharacterAt(text, i))
            return i;
    }
    return std::string_view::npos;
}

size_t Length(std::string_view text, size_t at) {
    return NoCharacterAt(text, at) ? 3 : 1;
}

std::string Name(unsigned char c) {
    if (c == 0)
        return "NUL";
    if (c == 0x7F)
        return "DEL";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", unsigned(c));
    return buffer;
}

size_t Column(std::string_view text, size_t at) {
    size_t column = 1;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so in "ñx" with at = 2
    // the x is column 2.
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    return column;
}

std::string Describe(std::string_view text, size_t at) {
    const std::string where = " en la posición " + std::to_string(Column(text, at));
    // at must be an offset Find returned inside the text; text[at] and text[at + 2] are read
    // without a bounds check.
    if (NoCharacterAt(text, at))
        return std::string("carácter no válido ") +
               (static_cast<unsigned char>(text[at + 2]) == 0xBE ? "U+FFFE" : "U+FFFF") + where;
    return "carácter de control " + Name(static_cast<unsigned char>(text[at])) + where;
}

std::string FirstInLines(const std::vector<std::string>& lines) {
    for (size_t r = 0; r < lines.size(); ++r) {
        const size_t at = Find(lines[r]);
        if (at != std::string_view::npos)
            return "renglón " + std::to_string(r) + ": " + Describe(lines[r], at);
    }
    return {};
}

} // namespace ControlCharacters
