/*
 * Implements the system string allocator and the UTF-8/UTF-16 conversions. Each string is one
 * malloc block: a Header with the byte count, then the characters and a zero. Callers hold the
 * pointer to the first character, and HeaderOf steps back from it to reach the length and the
 * block to free. Alloc and Text pair the conversions with allocation, and Owned ties one string's
 * lifetime to a scope.
 */
#include "bstr.h"

#include "Utf8.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Header {
    uint32_t bytes;
};

BSTR AllocRaw(uint32_t length) {
    const size_t bytes = size_t(length) * sizeof(char16_t);
    // The extra char16_t holds the terminating zero, which the stored byte count leaves out.
    void* block = std::malloc(sizeof(Header) + bytes + sizeof(char16_t));
    if (!block)
        throw std::bad_alloc();
    // Stores bytes, not characters: a 3-character string records 6.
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
    // The length comes from scanning to the first zero, so the copy ends there.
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

std::u16string FromUtf8(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const utf8::Char c = utf8::Decode(in, i);
        char32_t cp = c.valid ? c.codePoint : 0xFFFD;
        i += c.length;
        // Code points beyond U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving D83D then DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size() * 3);
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        // A high surrogate followed by a low one joins into one code point; any other surrogate
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        utf8::Append(out, cp);
    }
    return out;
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

// Freeing first means a callee that fills the slot does not leave the previous string unfreed.
BSTR* Owned::Out() {
    SysFreeString(m_s);
    m_s = nullptr;
    return &m_s;
}

// After this the caller must free the returned string; the destructor no longer does.
BSTR Owned::Release() {
    BSTR s = m_s;
    m_s = nullptr;
    return s;
}

} // namespace bstr
