#include "Base64.h"

#include "Exceptions.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every character outside "A-Za-z0-9+" counts as 63, as the original decoder did: nothing is
// skipped or rejected, only the length is checked.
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

std::string Base64Encode(const std::string& bytes) {
    const size_t n = bytes.size();
    std::string out;
    out.reserve(4 * ((n + 2) / 3));
    for (size_t i = 0; i < n; i += 3) {
        const unsigned b0 = static_cast<unsigned char>(bytes[i]);
        const unsigned b1 = i + 1 < n ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned b2 = i + 2 < n ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        out.push_back(kAlphabet[b0 >> 2]);
        out.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        out.push_back(i + 1 < n ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=');
        out.push_back(i + 2 < n ? kAlphabet[b2 & 63] : '=');
    }
    return out;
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
