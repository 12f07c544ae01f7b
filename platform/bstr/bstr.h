#pragma once
// UTF-16 system strings shared by the program and its libraries.
//
// The layout is the one every side of a call expects: one malloc block holding a 32-bit byte
// count, the characters and a terminating zero. The string is the pointer to the first character,
// so any side may free what another allocated, and a null pointer is the empty string.

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
typedef char16_t* BSTR;

BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, uint32_t length);
uint32_t SysStringLen(const char16_t* text);
void SysFreeString(BSTR text);
}

namespace bstr {

// UTF-8 <-> UTF-16. Malformed UTF-8 becomes U+FFFD; a lone surrogate becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// A new system string holding the UTF-8 text.
BSTR Alloc(std::string_view utf8);
// The text of a system string (null gives "").
std::string Text(const char16_t* s);

// Owns one system string; frees it on destruction. `Out()` is the char16_t** that a callee fills.
class Owned {
public:
    Owned() = default;
    explicit Owned(std::string_view utf8) : m_s(Alloc(utf8)) {}
    ~Owned() { SysFreeString(m_s); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& o) noexcept : m_s(o.m_s) { o.m_s = nullptr; }
    Owned& operator=(Owned&& o) noexcept;

    BSTR Get() const { return m_s; }
    // Frees the current string and hands out the slot for a callee's result.
    BSTR* Out();
    BSTR Release();
    std::string Text() const { return bstr::Text(m_s); }

private:
    BSTR m_s = nullptr;
};

} // namespace bstr
