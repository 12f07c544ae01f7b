/*
 * Converts Windows-1252 bytes to UTF-8 by mapping each byte through Cp1252Char and appending its
 * encoding.
 */
#include "Cp1252.h"

#include "Utf8.h"

#include "bstr.h"

namespace bstr {

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes)
        utf8::Append(out, Cp1252Char(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace bstr
