#pragma once
#include <string>

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves unassigned map to the code
// point of the same value, so a conversion there and back returns the same bytes.
std::string AnsiToUtf8Cp1252(const std::string& ansi);
// UTF-8 to Windows-1252; whatever has no byte in the code page becomes `replacement`. The bytes
// after a two- or three-byte lead byte are taken without a test (utf8::DecodeUnchecked).
std::string Utf8ToAnsiCp1252(const std::string& text, char replacement);
