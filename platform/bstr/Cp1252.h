#pragma once
// Windows-1252, the code page of the texts and files the program's Windows side wrote.

#include <string>
#include <string_view>

namespace bstr {

// Code points of the bytes 80..9F; the rest of the upper half is Latin-1. The five bytes the code
// page leaves unassigned keep their own value, so every byte survives a round trip.
inline constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code point of a Windows-1252 byte.
constexpr char16_t Cp1252Char(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char16_t(byte);
}

// Windows-1252 bytes to UTF-8, each byte its own character.
std::string Cp1252ToUtf8(std::string_view bytes);

} // namespace bstr
