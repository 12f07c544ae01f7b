#pragma once
// Text of settings and data files made on Windows, which hold Windows-1252 bytes instead of UTF-8.

#include <string>

namespace IniText {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

// Windows-1252 to UTF-8; the five bytes the code page leaves unassigned keep their own value
// as code points, so no byte is lost.
std::string Cp1252ToUtf8(const std::string& bytes);

// The text of a file that may come from Windows or from Linux: the bytes as they are when they
// are valid UTF-8 (the Linux default), read as Windows-1252 otherwise.
std::string Utf8OrCp1252(const std::string& bytes);

} // namespace IniText
