/*
 * Keeps one 32-byte key per installation in a file and seals and opens secrets with it using
 * AES-256-GCM. The constructor reads that file, or makes a random key and publishes it through a
 * temporary file and a link, so callers starting at the same time all settle on the first key
 * placed. Seal draws a fresh 12-byte nonce, binds the context as authenticated data and returns
 * the prefix followed by the Base64 of nonce, ciphertext and tag. Open splits that layout back
 * apart, and the tag check rejects any changed byte, other key or other context. Key bytes are
 * wiped with OPENSSL_cleanse whenever they are discarded and on destruction.
 */
#include "SecretStore.h"

#include "CryptoBase64.h"
#include "CryptoError.h"
#include "FileAccess.h"
#include "OpenSslPtr.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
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

// The secrets' messages reach the user inside the program's Spanish ones, naming the file.
std::string KeyFileText(const std::string& keyPath) {
    return "el archivo de llave de la instalación " + keyPath;
}

std::string ReadKey(int fd, const std::string& keyPath) {
    // One byte more than the key is asked for, so a longer file reads 33 bytes and is refused
    // instead of being cut; a file of 31 bytes is refused too.
    std::string key(KeySize + 1, '\0');
    size_t got = 0;
    while (got < key.size()) {
        ssize_t n = read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of zero bytes is end of file and ends the loop; any error other than EINTR ends
        // it as well, and the length check below reports it.
        if (n <= 0)
            break;
        got += size_t(n);
    }
    if (got != KeySize)
        throw ECryptoError("No se puede usar " + KeyFileText(keyPath) + ": no contiene una llave");
    key.resize(KeySize);
    return key;
}

// The key of an existing key file; nullopt when there is none yet. Throws ECryptoError when the
// file cannot be opened or does not hold a key.
std::optional<std::string> ReadKeyFile(const std::string& keyPath) {
    const int fd = open(keyPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file means there is no key yet. Any other failure, such as a denied
        // permission, throws, so a new key is never made in place of one that cannot be read.
        if (errno == ENOENT)
            return std::nullopt;
        throw ECryptoError("No se puede abrir " + KeyFileText(keyPath) + ": " + SystemErrorCause(errno));
    }
    try {
        std::string key = ReadKey(fd, keyPath);
        close(fd);
        return key;
    } catch (...) {
        // The descriptor is closed on both paths, and the exception goes on unchanged.
        close(fd);
        throw;
    }
}

void WriteAll(int fd, const std::string& bytes, const std::string& keyPath) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw ECryptoError("No se puede escribir " + KeyFileText(keyPath) + ": " +
                               SystemErrorCause(errno));
        done += size_t(n);
    }
}

// Writes the key complete under a temporary name beside `keyPath`, then links it into place, so
// the key file is never seen half written. False when a key file is already there (another
// caller's key won); throws ECryptoError when the file cannot be made.
bool PublishKey(const std::string& keyPath, const std::string& key) {
    // mkostemp fills in the six X's in place. The temporary file sits beside keyPath so that the
    // link below stays on the same file system.
    std::string temporary = keyPath + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        throw ECryptoError("No se puede crear " + KeyFileText(keyPath) + ": " + SystemErrorCause(errno));
    try {
        WriteAll(fd, key, keyPath);
        // The bytes are flushed to disk before the name appears, so the key file is not left empty
        // after a crash.
        if (fsync(fd) != 0)
            throw ECryptoError("No se puede escribir " + KeyFileText(keyPath) + ": " +
                               SystemErrorCause(errno));
    } catch (...) {
        close(fd);
        unlink(temporary.c_str());
        throw;
    }
    close(fd);
    // Unlike rename, link fails with EEXIST instead of replacing an existing file, and that
    // failure is how a caller that lost the race finds out. errno is saved before unlink can
    // change it.
    const bool placed = link(temporary.c_str(), keyPath.c_str()) == 0;
    const int linkError = errno;
    // The temporary name is removed on every path; after a successful link the key stays under
    // keyPath.
    unlink(temporary.c_str());
    if (placed || linkError == EEXIST)
        return placed;
    throw ECryptoError("No se puede crear " + KeyFileText(keyPath) + ": " + SystemErrorCause(linkError));
}

} // namespace

SecretStore::SecretStore(const std::string& keyPath) {
    if (std::optional<std::string> existing = ReadKeyFile(keyPath)) {
        m_key = std::move(*existing);
        return;
    }
    std::string key(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(KeySize)) != 1)
        throw ECryptoError("No se pudo generar la llave de la instalación: no hay bytes aleatorios");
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
    // The winner's file is read again. If it was removed between the link and this read, no key is
    // left to agree on, and the constructor throws.
    if (std::optional<std::string> winner = ReadKeyFile(keyPath)) {
        m_key = std::move(*winner);
        return;
    }
    throw ECryptoError("No se puede abrir " + KeyFileText(keyPath) + ": se borró mientras se creaba");
}

SecretStore::~SecretStore() {
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool SecretStore::IsSealed(const std::string& text) {
    // Compares the first three characters. Text shorter than the prefix compares unequal, so ""
    // and "v1" are not sealed.
    return text.compare(0, Prefix.size(), Prefix) == 0;
}

std::string SecretStore::Seal(const std::string& secret, const std::string& context) const {
    std::string nonce(NonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), int(NonceSize)) != 1)
        throw ECryptoError("No se pudo cifrar el secreto: no hay bytes aleatorios");
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The 16 spare bytes cover anything the cipher could emit, although GCM writes exactly
    // secret.size() bytes.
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
        throw ECryptoError("No se pudo cifrar el secreto");
    out.resize(size_t(total));
    // A 5-byte secret gives 12 + 5 + 16 = 33 raw bytes, which are 44 Base64 characters, or 47 with
    // the prefix.
    return Prefix + CryptoBase64Encode(nonce + out + tag);
}

std::string SecretStore::Open(const std::string& sealed, const std::string& context) const {
    if (!IsSealed(sealed))
        throw ECryptoError("El valor guardado no es un secreto cifrado");
    std::string raw;
    try {
        raw = CryptoBase64Decode(sealed.substr(Prefix.size()));
    } catch (const ECryptoError&) {
        throw ECryptoError("El valor guardado no es un secreto cifrado");
    }
    // A sealed empty secret is 28 bytes, the fewest a sealed value can have, so anything shorter
    // cannot hold both a nonce and a tag.
    if (raw.size() < NonceSize + TagSize)
        throw ECryptoError("El valor guardado no es un secreto cifrado");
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
    // The expected tag must be set before DecryptFinal, because that is where GCM compares it. A
    // changed byte, another key or another context all fail there.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(TagSize), tag.data()) == 1;
    ok =
        ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    if (!ok) {
        // The plaintext already produced did not pass authentication, so it is wiped before
        // throwing.
        OPENSSL_cleanse(out.data(), out.size());
        throw ECryptoError("El valor guardado no se abre con la llave de esta instalación: se cifró con otra "
                           "llave, o se cambió");
    }
    total += len;
    out.resize(size_t(total));
    return out;
}
