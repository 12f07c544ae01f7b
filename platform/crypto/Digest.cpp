/*
 * Maps each DigestAlgorithm to its OpenSSL digest and computes one-shot digests of whole strings,
 * with ToHex turning raw bytes into lower-case hexadecimal.
 */
#include "Digest.h"

#include "CryptoError.h"
#include "DigestMd.h"

#include <openssl/evp.h>

const EVP_MD* DigestMd(DigestAlgorithm algorithm) {
    switch (algorithm) {
    case DigestAlgorithm::Md5:
        return EVP_md5();
    case DigestAlgorithm::Sha1:
        return EVP_sha1();
    case DigestAlgorithm::Sha256:
        return EVP_sha256();
    }
    // Reached only for a value outside the enum's three named cases.
    throw ECryptoError("Unknown digest");
}

std::string Digest(DigestAlgorithm algorithm, const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), md, &len, DigestMd(algorithm), nullptr) != 1)
        throw ECryptoError("Digest failed");
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Each byte gives two digits, high nibble first: 0xA5 becomes "a5".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string DigestHex(DigestAlgorithm algorithm, const std::string& data) {
    return ToHex(Digest(algorithm, data));
}
