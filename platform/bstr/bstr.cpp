#include "bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Header {
    uint32_t bytes;
};

BSTR AllocRaw(uint32_t length) {
    const size_t bytes = size_t(length) * sizeof(char16_t);
    void* block = std::malloc(sizeof(Header) + bytes + sizeof(char16_t));
    if (!block)
        throw std::bad_alloc();
    static_cast<Header*>(block)->bytes = uint32_t(bytes);
    auto* chars = reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(Header));
    chars[length] = 0;
    return chars;
}

Header* HeaderOf(const char16_t* s) {
    return reinterpret_cast<Header*>(const_cast<char*>(reinterpret_cast<const char*>(s)) - sizeof(Header));
}

} // namespace

extern "C" {

BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
    BSTR s = AllocRaw(length);
    if (text)
        std::memcpy(s, text, size_t(length) * sizeof(char16_t));
    else
        std::memset(s, 0, size_t(length) * sizeof(char16_t));
    return s;
}

BSTR SysAllocString(const char16_t* text) {
    if (!text)
        return nullptr;
    uint32_t n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

uint32_t SysStringLen(const char16_t* text) {
    return text ? HeaderOf(text)->bytes / sizeof(char16_t) : 0;
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(HeaderOf(text));
}
}

namespace bstr {

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t cp = 0;
        uint32_t minimum = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1Fu;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0Fu;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07u;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::u16string FromUtf8(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    const size_t n = in.size();
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char b0 = static_cast<unsigned char>(in[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b0 < 0x80) {
            cp = b0;
        } else if (b0 >= 0xC2 && b0 < 0xE0 && cont(i + 1)) {
            cp = ((b0 & 0x1F) << 6) | (in[i + 1] & 0x3F);
            len = 2;
        } else if (b0 >= 0xE0 && b0 < 0xF0 && cont(i + 1) && cont(i + 2)) {
            char32_t c = ((b0 & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF))
                cp = c;
            len = 3;
        } else if (b0 >= 0xF0 && b0 < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            char32_t c = ((b0 & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) | ((in[i + 2] & 0x3F) << 6) |
                         (in[i + 3] & 0x3F);
            if (c >= 0x10000 && c <= 0x10FFFF)
                cp = c;
            len = 4;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

std::string ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size() * 3);
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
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

BSTR Alloc(std::string_view utf8) {
    const std::u16string w = FromUtf8(utf8);
    return SysAllocStringLen(w.data(), uint32_t(w.size()));
}

std::string Text(const char16_t* s) {
    return s ? ToUtf8(std::u16string_view(s, SysStringLen(s))) : std::string();
}

Owned& Owned::operator=(Owned&& o) noexcept {
    if (this != &o) {
        SysFreeString(m_s);
        m_s = o.m_s;
        o.m_s = nullptr;
    }
    return *this;
}

BSTR* Owned::Out() {
    SysFreeString(m_s);
    m_s = nullptr;
    return &m_s;
}

BSTR Owned::Release() {
    BSTR s = m_s;
    m_s = nullptr;
    return s;
}

} // namespace bstr
