/*
 * Thin wrappers over the utf8 and bstr helpers; Utf8OrCp1252 passes valid UTF-8 through unchanged
 * and converts anything else from Windows-1252.
 */
#include "LegacyText.h"

#include "Cp1252.h"
#include "Utf8.h"

namespace IniText {

bool IsValidUtf8(const std::string& bytes) {
    return utf8::IsValid(bytes);
}

std::string Cp1252ToUtf8(const std::string& bytes) {
    return bstr::Cp1252ToUtf8(bytes);
}

std::string Utf8OrCp1252(const std::string& bytes) {
    return IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
}

} // namespace IniText
