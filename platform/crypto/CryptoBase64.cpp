/*
 * Wraps OpenSSL's block Base64 routines, sizing each output buffer in advance and trimming it to
 * what was written. Decoding checks length and alphabet itself first, then corrects the byte count
 * for padding.
 */
#include "CryptoBase64.h"

#include "CryptoError.h"

#include <openssl/evp.h>

std::string CryptoBase64Encode(const std::string& bytes) {
    // Every 3 input bytes, or the last 1 or 2, make 4 characters: 5 bytes give 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

std::string CryptoBase64Decode(const std::string& text) {
    if (text.size() % 4 != 0)
        throw ECryptoError("Base64: Incorrect string format");
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
        if (!ok)
            throw ECryptoError("Base64: Incorrect string format");
    }
    std::string out(3 * (text.size() / 4), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        throw ECryptoError("Base64: Incorrect string format");
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t pad = 0;
    // For "QQ==" the block decoder reports 3 bytes; taking off 2 for the padding leaves the single
    // byte "A".
    if (!text.empty() && text.back() == '=')
        pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    out.resize(size_t(n) - pad);
    return out;
}
