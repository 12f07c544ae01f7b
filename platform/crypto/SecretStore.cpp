#include "SecretStore.h"

#include "CryptoBase64.h"
#include "CryptoError.h"
#include "OpenSslPtr.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t KeySize = 32;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
const std::string Prefix = "v1:";

std::string ReadKey(int fd) {
    std::string key(KeySize + 1, '\0');
    size_t got = 0;
    while (got < key.size()) {
        ssize_t n = read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    if (got != KeySize)
        throw ECryptoError("The installation key file does not hold a key");
    key.resize(KeySize);
    return key;
}

// The key of an existing key file; nullopt when there is none yet. Throws ECryptoError when the
// file cannot be opened or does not hold a key.
std::optional<std::string> ReadKeyFile(const std::string& keyPath) {
    const int fd = open(keyPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw ECryptoError("Cannot open the installation key file " + keyPath + ": " + std::strerror(errno));
    }
    try {
        std::string key = ReadKey(fd);
        close(fd);
        return key;
    } catch (...) {
        close(fd);
        throw;
    }
}

void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw ECryptoError(std::string("Cannot write the installation key file: ") +
                               std::strerror(errno));
        done += size_t(n);
    }
}

// Writes the key complete under a temporary name beside `keyPath`, then links it into place, so
// the key file is never seen half written. False when a key file is already there (another
// caller's key won); throws ECryptoError when the file cannot be made.
bool PublishKey(const std::string& keyPath, const std::string& key) {
    std::string temporary = keyPath + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        throw ECryptoError("Cannot create the installation key file " + keyPath + ": " +
                           std::strerror(errno));
    try {
        WriteAll(fd, key);
        if (fsync(fd) != 0)
            throw ECryptoError(std::string("Cannot write the installation key file: ") +
                               std::strerror(errno));
    } catch (...) {
        close(fd);
        unlink(temporary.c_str());
        throw;
    }
    close(fd);
    const bool placed = link(temporary.c_str(), keyPath.c_str()) == 0;
    const int linkError = errno;
    unlink(temporary.c_str());
    if (placed || linkError == EEXIST)
        return placed;
    throw ECryptoError("Cannot create the installation key file " + keyPath + ": " +
                       std::strerror(linkError));
}

} // namespace

SecretStore::SecretStore(const std::string& keyPath) {
    if (std::optional<std::string> existing = ReadKeyFile(keyPath)) {
        m_key = std::move(*existing);
        return;
    }
    std::string key(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(KeySize)) != 1)
        throw ECryptoError("No random bytes for the installation key");
    bool placed = false;
    try {
        placed = PublishKey(keyPath, key);
    } catch (...) {
        OPENSSL_cleanse(key.data(), key.size());
        throw;
    }
    if (placed) {
        m_key = std::move(key);
        return;
    }
    // Another caller placed its key first: use that one, so every caller seals alike.
    OPENSSL_cleanse(key.data(), key.size());
    if (std::optional<std::string> winner = ReadKeyFile(keyPath)) {
        m_key = std::move(*winner);
        return;
    }
    throw ECryptoError("The installation key file " + keyPath + " disappeared while it was being created");
}

SecretStore::~SecretStore() {
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool SecretStore::IsSealed(const std::string& text) {
    return text.compare(0, Prefix.size(), Prefix) == 0;
}

std::string SecretStore::Seal(const std::string& secret, const std::string& context) const {
    std::string nonce(NonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), int(NonceSize)) != 1)
        throw ECryptoError("No random bytes for a nonce");
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    std::string out(secret.size() + 16, '\0');
    std::string tag(TagSize, '\0');
    auto* key = reinterpret_cast<const unsigned char*>(m_key.data());
    auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
    bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                          int(context.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(secret.data()), int(secret.size())) == 1;
    int total = len;
    ok =
        ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(TagSize), tag.data()) == 1;
    if (!ok)
        throw ECryptoError("The secret cannot be sealed");
    out.resize(size_t(total));
    return Prefix + CryptoBase64Encode(nonce + out + tag);
}

std::string SecretStore::Open(const std::string& sealed, const std::string& context) const {
    if (!IsSealed(sealed))
        throw ECryptoError("Not a sealed secret");
    std::string raw;
    try {
        raw = CryptoBase64Decode(sealed.substr(Prefix.size()));
    } catch (const ECryptoError&) {
        throw ECryptoError("Not a sealed secret");
    }
    if (raw.size() < NonceSize + TagSize)
        throw ECryptoError("Not a sealed secret");
    std::string nonce = raw.substr(0, NonceSize);
    std::string tag = raw.substr(raw.size() - TagSize);
    std::string body = raw.substr(NonceSize, raw.size() - NonceSize - TagSize);
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    std::string out(body.size() + 16, '\0');
    int len = 0;
    auto* key = reinterpret_cast<const unsigned char*>(m_key.data());
    auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                          int(context.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(body.data()), int(body.size())) == 1;
    int total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(TagSize), tag.data()) == 1;
    ok =
        ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        throw ECryptoError("The secret does not open with this installation's key");
    }
    total += len;
    out.resize(size_t(total));
    return out;
}
