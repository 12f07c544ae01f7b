/*
 * Hashes and checks login passwords with PBKDF2-HMAC-SHA256 stored as one four-field text.
 * HashPassword draws a random salt, derives the hash and joins scheme, iterations, salt and hash
 * with "$". VerifyPassword parses that text, derives again with the stored salt, count and hash
 * length, and compares the results in constant time. IsPasswordHash runs the same parsing alone.
 */
#include "PasswordHash.h"

#include "CryptoBase64.h"
#include "CryptoError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace {

const std::string Scheme = "pbkdf2-sha256";
constexpr size_t SaltSize = 16;
constexpr size_t HashSize = 32;
// Bounds the iteration count accepted both when hashing and when parsing a stored text.
constexpr int MaxIterations = 10000000;

std::string Derive(const std::string& password, const std::string& salt, int iterations, size_t size) {
    std::string out(size, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), iterations,
                          EVP_sha256(), int(size), reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw ECryptoError("Password hashing failed");
    return out;
}

struct Parsed {
    int iterations = 0;
    std::string salt;
    std::string hash;
};

bool Parse(const std::string& text, Parsed& parsed) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('$', start);
        // Empty pieces are kept: "a$$b" splits into "a", "" and "b", so a missing field still
        // fails the count check below.
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // Allowing at most 8 digits keeps the accumulated value within int before the range check.
    if (parts.size() != 4 || parts[0] != Scheme || parts[1].empty() || parts[1].size() > 8)
        return false;
    int iterations = 0;
    for (char c : parts[1]) {
        if (c < '0' || c > '9')
            return false;
        iterations = iterations * 10 + (c - '0');
    }
    if (iterations < 1 || iterations > MaxIterations)
        return false;
    try {
        parsed.salt = CryptoBase64Decode(parts[2]);
        parsed.hash = CryptoBase64Decode(parts[3]);
    } catch (const ECryptoError&) {
        return false;
    }
    // An empty salt or hash is refused even when its Base64 decodes.
    if (parsed.salt.empty() || parsed.hash.empty())
        return false;
    parsed.iterations = iterations;
    return true;
}

} // namespace

std::string HashPassword(const std::string& password, int iterations) {
    if (iterations < 1 || iterations > MaxIterations)
        throw ECryptoError("Bad iteration count");
    std::string salt(SaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(SaltSize)) != 1)
        throw ECryptoError("No random bytes for a salt");
    return Scheme + "$" + std::to_string(iterations) + "$" + CryptoBase64Encode(salt) + "$" +
           CryptoBase64Encode(Derive(password, salt, iterations, HashSize));
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
    Parsed parsed;
    if (!Parse(stored, parsed))
        return false;
    // The derived length follows the stored hash, so both buffers have the same size for the
    // comparison.
    std::string derived = Derive(password, parsed.salt, parsed.iterations, parsed.hash.size());
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(derived.data(), parsed.hash.data(), derived.size()) == 0;
}

bool IsPasswordHash(const std::string& text) {
    Parsed parsed;
    return Parse(text, parsed);
}
