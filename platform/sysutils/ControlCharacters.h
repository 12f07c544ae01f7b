#pragma once
// Control characters in text that enters the program (import files, drafts, sale data, pasted
// text): none of them belongs in a box or in a CFDI (XML 1.0 refuses most of them outright), so
// such text is refused where it enters, with a message that names where the character is.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ControlCharacters {

// The byte offset of the first control character in `text`: NUL, a byte below 0x20 other than
// tab, or DEL (0x7F), or one of the two characters XML 1.0 refuses although UTF-8 holds them
// (U+FFFE, U+FFFF); with `lineBreaks` set, carriage return and line feed are taken as text (a
// memo's lines). npos when there is none. One pass over the text.
size_t Find(std::string_view text, bool lineBreaks = false);
// The bytes of the character Find found at `at` (3 for U+FFFE and U+FFFF, else 1).
size_t Length(std::string_view text, size_t at);

// How the message names the character found at `at` ("NUL", "0x01", "DEL"), and its position in
// characters counted from 1.
std::string Name(unsigned char c);
size_t Column(std::string_view text, size_t at);

// "carácter de control 0x01 en la posición 7" ("carácter no válido U+FFFE en la posición 7"), for
// the messages of the places that refuse it.
std::string Describe(std::string_view text, size_t at);

// The first of `lines` (files read line by line) that holds one: "renglón 3: carácter de control
// 0x01 en la posición 7", lines counted from 0 as the import messages count them; empty when none.
std::string FirstInLines(const std::vector<std::string>& lines);

} // namespace ControlCharacters
