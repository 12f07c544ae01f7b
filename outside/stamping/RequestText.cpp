#include "RequestText.h"

#include "Cp1252.h"
#include "bstr.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace stamping {

namespace {

// Bytes 80..9F are also taken as the control characters of the same value, for a caller that
// read the bytes as Latin-1.
int Cp1252Byte(char32_t c) {
    if (c <= 0xFF)
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (bstr::kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// Length of the valid UTF-8 sequence starting at `i`, 0 when there is none.
size_t Utf8SequenceAt(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF)
        n = 1, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 2, c = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 3, c = b & 0x07;
    else
        return 0;
    if (i + n >= s.size())
        return 0;
    for (size_t k = 1; k <= n; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    if ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n + 1;
}

} // namespace

std::optional<std::string> DocumentFromRequest(std::u16string_view text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            points.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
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
    if (!allBytes) {
        for (const char32_t c : points)
            bstr::AppendUtf8(out, c);
        return out;
    }
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (const size_t n = Utf8SequenceAt(bytes, i)) {
            out.append(bytes, i, n);
            i += n;
        } else {
            bstr::AppendUtf8(out, bstr::Cp1252Char(b));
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
    return name != "utf-8" && name != "utf8";
}

} // namespace stamping
