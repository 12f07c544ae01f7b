/*
 * Rebuilds the sealed document's UTF-8 bytes from the UTF-16 text callers send, and inspects the
 * encoding named by the XML declaration. DocumentFromRequest first joins surrogate pairs into code
 * points, then maps each point to one Windows-1252 byte. When every point maps, valid UTF-8 runs
 * of those bytes are kept and the stray bytes are decoded as Windows-1252. When any point does not
 * map, the points are encoded straight to UTF-8.
 */
#include "RequestText.h"

#include "Cp1252.h"
#include "Utf8.h"
#include "bstr.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace stamping {

namespace {

// Bytes 80..9F are also taken as the control characters of the same value, for a caller that
// read the bytes as Latin-1.
int Cp1252Byte(char32_t c) {
    // Points up to FF are their own byte; above that, only the 32 characters of the table's 80..9F
    // row map back, by their index in it.
    if (c <= 0xFF)
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (bstr::kCp1252High[i] == c)
            return 0x80 + i;
    // -1 marks a character that has no Windows-1252 byte.
    return -1;
}

} // namespace

std::optional<std::string> DocumentFromRequest(std::u16string_view text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            points.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A high surrogate without a following low one, or a low one alone, has no code point.
            return std::nullopt;
        } else {
            points.push_back(u);
        }
    }

    std::string bytes;
    bytes.reserve(points.size());
    bool allBytes = true;
    for (const char32_t c : points) {
        const int b = Cp1252Byte(c);
        if (b < 0) {
            allBytes = false;
            break;
        }
        bytes += static_cast<char>(b);
    }

    std::string out;
    out.reserve(points.size() + 16);
    // A single point outside Windows-1252 means the text was sent as plain Unicode.
    if (!allBytes) {
        for (const char32_t c : points)
            utf8::Append(out, c);
        return out;
    }
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (const utf8::Char c = utf8::Decode(bytes, i); c.valid) {
            out.append(bytes, i, c.length);
            i += c.length;
        } else {
            // A lone D1 is not valid UTF-8 and is read as Windows-1252 "Ñ", written as C3 91.
            utf8::Append(out, bstr::Cp1252Char(b));
            ++i;
        }
    }
    return out;
}

bool DeclaresOtherEncoding(std::string_view xml) {
    if (xml.starts_with("\xEF\xBB\xBF"))
        xml.remove_prefix(3);
    if (!xml.starts_with("<?xml"))
        return false;
    const size_t end = xml.find("?>");
    if (end == std::string_view::npos)
        return false; // not well-formed; the parser says so
    const std::string_view decl = xml.substr(0, end);
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos)
        return false;
    // 8 is the length of "encoding"; it must be followed by '=' and a quoted name, with optional
    // blanks on either side of the '='.
    size_t i = at + 8;
    while (i < decl.size() && std::isspace(static_cast<unsigned char>(decl[i])))
        ++i;
    if (i >= decl.size() || decl[i] != '=')
        return false;
    ++i;
    while (i < decl.size() && std::isspace(static_cast<unsigned char>(decl[i])))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return false;
    const char quote = decl[i++];
    const size_t close = decl.find(quote, i);
    if (close == std::string_view::npos)
        return false;
    std::string name(decl.substr(i, close - i));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // Compared lower-cased, so "UTF-8" and "Utf8" both count as UTF-8.
    return name != "utf-8" && name != "utf8";
}

} // namespace stamping
