/*
 * Reads UTF-8 one character at a time and builds validation, counting and conversion on that
 * reader. Decode is the strict reader; IsValid, Length and CodePoints each walk the text by
 * calling it at successive positions and advancing by what it reports. DecodeUnchecked is a
 * separate, lenient reader that checks only the lead byte and the remaining length. Append goes
 * the other way, encoding one code point as one to four bytes.
 */
#include "Utf8.h"

namespace utf8 {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

Char Decode(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1, true};
    // Bytes 80..C1 and F5..FF cannot start a well-formed sequence and fall through to this
    // one-byte result.
    const Char illFormed{lead, 1, false};
    // The length a lead byte announces, its payload bits, and the range its second byte must lie in
    // (narrower than 80..BF where that keeps out overlong forms, surrogates and values past U+10FFFF).
    size_t length;
    char32_t codePoint;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F;
        // E0 needs a second byte from A0 so nothing below U+0800 gets in; ED stops at 9F to keep
        // out the surrogates D800..DFFF.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07;
        // F0 needs a second byte from 90 to reject forms below U+10000; F4 stops at 8F so the
        // result stays within U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return illFormed;
    }
    for (size_t k = 1; k < length; ++k) {
        // A sequence cut off by the end reports only the k bytes read so far, so a reader replaces
        // that start as one unit.
        if (pos + k >= text.size())
            return {lead, k, false};
        const auto b = static_cast<unsigned char>(text[pos + k]);
        const bool inRange = k == 1 ? b >= low && b <= high : IsContinuation(b);
        if (!inRange)
            return {lead, k, false};
        // For C3 A9 the lead leaves 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    return {codePoint, length, true};
}

Char DecodeUnchecked(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1, true};
    size_t ones = 0;
    // Counts the lead's leading one bits: 110xxxxx gives 2, 1110xxxx gives 3, a continuation byte
    // 1, and 0xFF 8.
    while (ones < 8 && (lead & (0x80 >> ones)))
        ++ones;
    // Only two- and three-byte forms with enough bytes left are decoded, and their following bytes
    // are not checked as continuations.
    if ((ones == 2 || ones == 3) && text.size() - pos >= ones) {
        char32_t codePoint = lead & (0x7F >> ones);
        for (size_t k = 1; k < ones; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
        return {codePoint, ones, true};
    }
    return {lead, ones == 8 ? 1 : ones, false};
}

bool IsValid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Char c = Decode(text, i);
        if (!c.valid)
            return false;
        i += c.length;
    }
    return true;
}

size_t Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) {
        const Char c = Decode(text, i);
        // An ill-formed sequence advances one byte at a time here, so each of its bytes counts as
        // one character, while CodePoints skips its whole span.
        i += c.valid ? c.length : 1;
    }
    return n;
}

std::u32string CodePoints(std::string_view text, char32_t replacement) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Char c = Decode(text, i);
        out.push_back(c.valid ? c.codePoint : replacement);
        i += c.length;
    }
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace utf8
