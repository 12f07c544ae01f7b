#pragma once
// The one UTF-8 decoder of the program: every routine that reads UTF-8 text character by character
// goes through it, so that all of them agree on what well-formed text is.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// One character read from UTF-8 text.
struct Char {
    // The code point; for an ill-formed sequence, the value of its first byte.
    char32_t codePoint = 0;
    // Bytes taken: the whole sequence, or for an ill-formed one its longest start that could still
    // have become a character (at least 1), so that a reader replaces it with one U+FFFD.
    size_t length = 1;
    // False for a stray or truncated sequence, an overlong form, a surrogate or a value beyond U+10FFFF.
    bool valid = true;
};

// The character that starts at byte `pos` of the text (pos < text.size()).
Char Decode(std::string_view text, size_t pos);

// The character at `pos` read the lenient way of the Windows-1252 conversion: a two- or three-byte
// form decodes whatever its following bytes hold, as long as the text has them. Anything else of
// 0x80 and above (a stray continuation byte, a four-byte or longer form, a form the end of the text
// cuts short) is ill-formed and spans as many bytes as its first byte has leading one bits (one for
// a continuation byte and for 0xFF); that span may pass the end of the text.
Char DecodeUnchecked(std::string_view text, size_t pos);

// True when the whole text is well-formed UTF-8.
bool IsValid(std::string_view text);

// Number of characters; each byte of an ill-formed sequence counts as one.
size_t Length(std::string_view text);

// The code points of the text; each ill-formed sequence becomes `replacement`.
std::u32string CodePoints(std::string_view text, char32_t replacement = U'\uFFFD');

// Appends the UTF-8 bytes of one code point.
void Append(std::string& out, char32_t codePoint);

} // namespace utf8
