/*
 * Creates the stamping service's RSA key and self-signed certificate on first use, loads and
 * caches them, and signs texts with the key. When either file is missing, Open makes the pair
 * under an exclusive file lock, writing the key before the certificate. While both files keep
 * their device and inode, Open returns the cached identity. Otherwise it reads the certificate and
 * the PEM key, checks that they belong together and caches the result. SealSha1Base64 signs with
 * the key so loaded.
 */
#include "ServiceIdentity.h"

#include "CryptoBase64.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "FileIdentity.h"
#include "X509Certificate.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stamping {

namespace {

// Deleters that let unique_ptr and shared_ptr free OpenSSL objects.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct BnFree {
    void operator()(BIGNUM* p) const { BN_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};

// Each failure here throws one Exception type with the same Spanish prefix naming the service's
// seal.
[[noreturn]] void Fail(const std::string& what) {
    throw Exception("Sello del servicio de timbrado: " + what);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string ReadAll(const std::string& path) {
    std::optional<std::string> text = ReadFileContents(path);
    // The cause is taken from errno as ReadFileContents left it.
    if (!text)
        Fail("no se puede leer " + path + ": " + SystemErrorCause(errno));
    return *text;
}

void WriteNew(const std::string& path, const std::string& bytes, mode_t mode) {
    // A full disk, say, is named: the service's seal is made on the first stamp of a folder.
    if (!ReplaceFileContents(path, bytes, mode))
        Fail("no se puede escribir " + path + ": " + SystemErrorCause(errno));
}

// A 20-digit number starting with the tax authority's "2000" prefix of test certificates.
std::string NewCertificateNumber() {
    unsigned char random[16];
    if (RAND_bytes(random, sizeof random) != 1)
        Fail("no se obtuvieron bytes aleatorios");
    // Ten fixed digits plus ten random ones: the loop stops once the number is 20 characters long,
    // so only 10 of the 16 random bytes are used.
    std::string number = "2000100000";
    for (const unsigned char r : random) {
        if (number.size() == 20)
            break;
        number += static_cast<char>('0' + r % 10);
    }
    return number;
}

void MakeIdentity(const std::string& certPath, const std::string& keyPath) {
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_RSA_gen(2048));
    if (!key)
        Fail("no se puede crear la llave");

    const std::string number = NewCertificateNumber();
    std::unique_ptr<X509, X509Free> cert(X509_new());
    std::unique_ptr<BIGNUM, BnFree> serial(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(number.data()), int(number.size()), nullptr));
    // Version value 2 is X.509 v3.
    if (!cert || !serial || X509_set_version(cert.get(), 2) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600) ||
        X509_set_pubkey(cert.get(), key.get()) != 1)
        Fail("no se puede crear el certificado");
    X509_NAME* name = X509_get_subject_name(cert.get());
    auto add = [&](const char* field, const char* value) {
        if (X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value), -1, -1, 0) != 1)
            Fail("no se puede nombrar el certificado");
    };
    add("CN", "SERVICIO DE TIMBRADO DE PRUEBA");
    add("O", "SERVICIO DE TIMBRADO DE PRUEBA");
    add("C", "MX");
    // The issuer name is the subject name and the key signs its own certificate, so the
    // certificate is self-signed.
    if (X509_set_issuer_name(cert.get(), name) != 1 || X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        Fail("no se puede firmar el certificado");

    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the DER buffer itself; it is copied into a string
    // and then freed.
    const int derLen = i2d_X509(cert.get(), &der);
    if (derLen <= 0)
        Fail("no se puede codificar el certificado");
    const std::string certBytes(reinterpret_cast<char*>(der), size_t(derLen));
    OPENSSL_free(der);

    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        Fail("no se puede codificar la llave");
    char* pem = nullptr;
    // The PEM text stays owned by the memory BIO, so it is copied before the BIO is freed.
    const long pemLen = BIO_get_mem_data(bio.get(), &pem);
    const std::string keyBytes(pem, size_t(pemLen));

    // The key first: a certificate without its key must never be found.
    WriteNew(keyPath, keyBytes, 0600);
    // The certificate is public and readable by all; only the key is kept private.
    WriteNew(certPath, certBytes, 0644);
}

// The identity last loaded, with the identities of the two files it came from.
struct Loaded {
    // A later Open reuses the identity only for the same folder and the same device and inode of
    // both files.
    std::string folder;
    FileIdentity certificate, key;
    ServiceIdentity identity;
};
// Guards g_loaded, which every thread calling Open shares.
std::mutex g_loadedMutex;
std::optional<Loaded> g_loaded;

} // namespace

ServiceIdentity ServiceIdentity::Open(const std::string& folder) {
    const std::string certPath = folder + "/" + kServiceCertificateFileName;
    const std::string keyPath = folder + "/" + kServiceKeyFileName;

    if (!Exists(certPath) || !Exists(keyPath)) {
        // Two programs starting together must make one identity, not two halves.
        const std::string lockPath = folder + "/TimbradoZLQ-sat.lock";
        // The lock file is created when absent and is left in the folder afterwards.
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0)
            Fail("no se puede bloquear " + lockPath + ": " + SystemErrorCause(errno));
        // Waits until no other process holds the lock.
        flock(lock, LOCK_EX);
        try {
            // Checked again under the lock: a process that waited finds the pair the first one
            // made and makes none.
            if (!Exists(certPath) || !Exists(keyPath))
                MakeIdentity(certPath, keyPath);
        } catch (...) {
            // On failure the descriptor is closed too, which releases the lock, before the
            // exception goes on.
            close(lock);
            throw;
        }
        close(lock);
    }

    // The loaded pair is kept between calls while neither file changes: reading the PEM key and the
    // certificate again for every stamp costs more than the rest of the stamp's own work.
    const std::optional<FileIdentity> certIdentity = IdentityOf(certPath);
    const std::optional<FileIdentity> keyIdentity = IdentityOf(keyPath);
    if (!certIdentity || !keyIdentity)
        Fail("no se pueden leer " + certPath + " y " + keyPath);
    {
        std::lock_guard<std::mutex> lock(g_loadedMutex);
        // A hit returns a copy that shares the same key object.
        if (g_loaded && g_loaded->folder == folder && g_loaded->certificate == *certIdentity &&
            g_loaded->key == *keyIdentity)
            return g_loaded->identity;
    }

    const X509Certificate cert = X509Certificate::FromFile(certPath);
    const std::optional<std::string> number = cert.DigitsNumber();
    if (!number)
        Fail("el número de serie del certificado no es el ASCII de su número");

    const std::string pem = ReadAll(keyPath);
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key)
        Fail("no se puede leer la llave " + keyPath);
    // From here the shared pointer owns the key, so a later Fail still frees it.
    std::shared_ptr<EVP_PKEY> shared(key, PkeyFree());
    // EVP_PKEY_eq compares the public parts, so a key from another pair stops the load.
    if (EVP_PKEY_eq(shared.get(), cert.PublicKey().Handle()) != 1)
        Fail("la llave no corresponde al certificado");
    ServiceIdentity identity(std::move(shared), *number);
    std::lock_guard<std::mutex> lock(g_loadedMutex);
    // Replaces any earlier cached pair: only one folder's identity is kept at a time.
    g_loaded = Loaded{folder, *certIdentity, *keyIdentity, identity};
    return identity;
}

std::string ServiceIdentity::SealSha1Base64(const std::string& text) const {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, m_key.get()) != 1 ||
        EVP_DigestSignUpdate(ctx.get(), text.data(), text.size()) != 1 ||
        EVP_DigestSignFinal(ctx.get(), nullptr, &length) != 1)
        Fail("no se puede sellar");
    std::string signature(length, '\0');
    if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length) != 1)
        Fail("no se puede sellar");
    // The second call writes the signature and may give a shorter length, so the string is trimmed
    // to it.
    signature.resize(length);
    // Base64 of the raw signature bytes.
    return CryptoBase64Encode(signature);
}

} // namespace stamping
