#include "Base64.h"

#include "CryptoBase64.h"
#include "Exceptions.h"

namespace {

// Every character outside "A-Za-z0-9+" counts as 63 ("/" among them): the documents' decoder is
// lenient, so nothing is skipped or rejected and only the length is checked.
unsigned char ValueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0' + 52);
    if (c == '+')
        return 62;
    return 63;
}
} // namespace

// The standard alphabet with "=" padding and no line breaks: exactly the crypto layer's encoder.
std::string Base64Encode(const std::string& bytes) {
    return CryptoBase64Encode(bytes);
}

std::string Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0)
        throw Exception("Base64: Incorrect string format");
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const unsigned c0 = ValueOf(text[i]), c1 = ValueOf(text[i + 1]);
        const unsigned c2 = ValueOf(text[i + 2]), c3 = ValueOf(text[i + 3]);
        const bool last = i + 4 == text.size();
        out.push_back(char((c0 << 2) | (c1 >> 4)));
        if (last && text[i + 2] == '=')
            break;
        out.push_back(char(((c1 & 15) << 4) | (c2 >> 2)));
        if (last && text[i + 3] == '=')
            break;
        out.push_back(char(((c2 & 3) << 6) | c3));
    }
    return out;
}
