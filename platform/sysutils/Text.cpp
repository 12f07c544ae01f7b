/*
 * Trims, maps case, compares and replaces on UTF-8 text. The Ansi routines decode each character
 * with DecodeAt, map it through the case pairs of ToUpper or ToLower and write it back with
 * Encode, so bytes that are not valid UTF-8 pass through unchanged. AnsiCompareText turns each
 * character into a Weight and compares primary weights first, lengths next and accent weights
 * last.
 */
#include "Format.h"

#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Every byte up to 32, NUL included, is blank; UTF-8 lead and continuation bytes are 0x80 or more
// and are never trimmed.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Decodes one UTF-8 character at pos; a byte that does not start a valid sequence stands for
// itself (returned as a negative number so that it is written back unchanged).
long DecodeAt(const std::string& s, size_t& pos) {
    const utf8::Char c = utf8::Decode(s, pos);
    if (!c.valid) {
        ++pos;
        return -long(c.codePoint);
    }
    pos += c.length;
    return long(c.codePoint);
}

void Encode(std::string& out, long cp) {
    if (cp < 0)
        out += char(-cp);
    else
        utf8::Append(out, char32_t(cp));
}

// Case pairs of the letters of the Windows-1252 code page, the letters the program's text holds.
long ToUpper(long cp) {
    if (cp >= 'a' && cp <= 'z')
        return cp - 32;
    // Code points 0xE0 to 0xFE, except 0xF7, map to the capital 0x20 below: é (0xE9) becomes É
    // (0xC9).
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        return cp - 0x20;
    switch (cp) {
    // The letters above 0xFF are paired one by one; negative stray bytes fall to default and come
    // back unchanged.
    case 0xFF:
        return 0x178;
    case 0x161:
        return 0x160;
    case 0x153:
        return 0x152;
    case 0x17E:
        return 0x17D;
    default:
        return cp;
    }
}

long ToLower(long cp) {
    if (cp >= 'A' && cp <= 'Z')
        return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    switch (cp) {
    case 0x178:
        return 0xFF;
    case 0x160:
        return 0x161;
    case 0x152:
        return 0x153;
    case 0x17D:
        return 0x17E;
    default:
        return cp;
    }
}

template <typename Map> std::string MapCharacters(const std::string& s, Map map) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size())
        Encode(out, map(DecodeAt(s, pos)));
    return out;
}

// Sort weights of a letter: the base letter first (accents and case do not separate words), the
// accent second, the case last; "ñ" is a letter of its own after "n".
struct Weight {
    long Primary;
    long Secondary;
};

Weight WeightOf(long cp) {
    long upper = ToUpper(cp);
    static const struct {
        long From;
        char Base;
    } kAccented[] = {
        {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'},  {0xC3, 'A'},  {0xC4, 'A'},  {0xC5, 'A'},
        {0xC7, 'C'}, {0xC8, 'E'}, {0xC9, 'E'},  {0xCA, 'E'},  {0xCB, 'E'},  {0xCC, 'I'},
        {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'},  {0xD2, 'O'},  {0xD3, 'O'},  {0xD4, 'O'},
        {0xD5, 'O'}, {0xD6, 'O'}, {0xD8, 'O'},  {0xD9, 'U'},  {0xDA, 'U'},  {0xDB, 'U'},
        {0xDC, 'U'}, {0xDD, 'Y'}, {0x178, 'Y'}, {0x160, 'S'}, {0x17D, 'Z'},
    };
    // ñ and Ñ weigh 'N'*2+1 = 157, between N (156) and O (158), so "cañon" sorts after "canon" and
    // before "capa".
    if (upper == 0xD1)
        return {long('N') * 2 + 1, 0};
    // An accented capital weighs as its base letter, with the capital's code point as secondary: é
    // gives 'E'*2 = 138 and 0xC9.
    for (const auto& a : kAccented) {
        if (a.From == upper)
            return {long(a.Base) * 2, upper};
    }
    // Other ASCII weighs twice its capital with no secondary, so a and A weigh the same and
    // compare equal.
    if (upper >= 0 && upper < 0x80)
        return {upper * 2, 0};
    // Other characters weigh 0x1000 above twice their code point; a stray byte, held negative,
    // weighs 0x100000 minus that value.
    return {upper < 0 ? 0x100000 - upper : upper * 2 + 0x1000, 0};
}

} // namespace

std::string Trim(const std::string& s) {
    size_t first = 0;
    while (first < s.size() && IsBlank(s[first]))
        ++first;
    size_t last = s.size();
    while (last > first && IsBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

std::string TrimLeft(const std::string& s) {
    size_t first = 0;
    while (first < s.size() && IsBlank(s[first]))
        ++first;
    return s.substr(first);
}

std::string TrimRight(const std::string& s) {
    size_t last = s.size();
    while (last > 0 && IsBlank(s[last - 1]))
        --last;
    return s.substr(0, last);
}

// Only ASCII letters change; bytes of 0x80 and above, and so every multi-byte UTF-8 character,
// stay as they are.
std::string UpperCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return out;
}

std::string LowerCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return out;
}

std::string AnsiUpperCase(const std::string& s) {
    return MapCharacters(s, ToUpper);
}

char32_t AnsiUpperCase(char32_t c) {
    return char32_t(ToUpper(long(c)));
}

std::string AnsiLowerCase(const std::string& s) {
    return MapCharacters(s, ToLower);
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

bool AnsiSameText(const std::string& a, const std::string& b) {
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

int AnsiCompareText(const std::string& a, const std::string& b) {
    std::vector<Weight> wa, wb;
    for (size_t pos = 0; pos < a.size();)
        wa.push_back(WeightOf(DecodeAt(a, pos)));
    for (size_t pos = 0; pos < b.size();)
        wb.push_back(WeightOf(DecodeAt(b, pos)));
    size_t n = std::min(wa.size(), wb.size());
    for (size_t i = 0; i < n; ++i) {
        if (wa[i].Primary != wb[i].Primary)
            return wa[i].Primary < wb[i].Primary ? -1 : 1;
    }
    // A length difference decides before any accent is weighed: "é" comes before "ea" because it
    // is shorter.
    if (wa.size() != wb.size())
        return wa.size() < wb.size() ? -1 : 1;
    // "e" and "é" differ only here, 0 against 0xC9, so "e" comes first.
    for (size_t i = 0; i < n; ++i) {
        if (wa[i].Secondary != wb[i].Secondary)
            return wa[i].Secondary < wb[i].Secondary ? -1 : 1;
    }
    return 0;
}

std::string StringReplaceAll(const std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern would match everywhere, so the text comes back unchanged.
    if (from.empty())
        return s;
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += to;
        // The search resumes after the replaced match, so matches never overlap and inserted text
        // is never searched: "aaa" with "aa" to "b" gives "ba".
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

size_t Utf8Length(const std::string& s) {
    return utf8::Length(s);
}
