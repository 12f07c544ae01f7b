/*
 * Builds a test issuer's key and certificate files with the OpenSSL library. One RSA key is
 * generated and written twice, as encrypted DER PKCS#8 and as plain PEM. The same key is the
 * subject key and the signer of a self-signed certificate, also written as DER and PEM. Every
 * OpenSSL failure goes through Fail, which throws with the library's error text, and the OpenSSL
 * objects held in unique_ptrs are freed when it throws.
 */
#include "IssuerIdentity.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Takes the oldest queued OpenSSL error for the message and clears the rest of the queue, so a
// later failure does not report a stale error.
[[noreturn]] void Fail(const std::string& what) {
    char buffer[256] = {0};
    ERR_error_string_n(ERR_get_error(), buffer, sizeof buffer);
    ERR_clear_error();
    throw std::runtime_error(what + ": " + buffer);
}

// Lets unique_ptr release an OpenSSL object through the matching free function given as a template
// argument.
template <typename T, void (*F)(T*)> struct Deleter {
    void operator()(T* p) const { F(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using P8Info = std::unique_ptr<PKCS8_PRIV_KEY_INFO, Deleter<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>>;
using P8Sig = std::unique_ptr<X509_SIG, Deleter<X509_SIG, X509_SIG_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Truncates any earlier file at the path; a failed open or write leaves the stream bad and throws.
void WriteBytes(const std::string& path, const unsigned char* data, int len) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), len);
    if (!out)
        throw std::runtime_error("Cannot write " + path);
}

// BIO_get_mem_data only points into the memory BIO, so the text is copied out before the BIO is
// freed.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    return std::string(data, size_t(len));
}

// A length of -1 makes OpenSSL read the value up to its terminating null; location -1 with set 0
// appends the entry as a new RDN at the end.
void AddName(X509_NAME* name, const char* field, const std::string& value) {
    if (!X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0))
        Fail(std::string("Cannot set the subject's ") + field);
}

} // namespace

IssuerIdentity MakeIssuerIdentity(const std::string& folder, const IssuerOptions& options) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    // Checked before the slow key generation, so a 19-digit number or one with a letter fails at
    // once.
    if (options.certificateNumber.size() != 20 ||
        options.certificateNumber.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("The certificate number must have 20 digits");

    Pkey key(EVP_RSA_gen(static_cast<unsigned>(options.bits)));
    if (!key)
        Fail("Cannot generate the RSA key");

    // Encrypted PKCS#8 as the tax authority issues keys: PBES2, PBKDF2 with HMAC-SHA1, 3DES.
    P8Info info(EVP_PKEY2PKCS8(key.get()));
    if (!info)
        Fail("Cannot make PKCS#8");
    // Uses 2048 PBKDF2 iterations; a null salt and a null IV make OpenSSL choose random ones.
    X509_ALGOR* pbe = PKCS5_pbe2_set_iv(EVP_des_ede3_cbc(), 2048, nullptr, 0, nullptr, NID_hmacWithSHA1);
    if (pbe == nullptr)
        Fail("Cannot set PBES2");
    // On success the encrypted structure owns pbe, so it is freed by hand only on failure.
    P8Sig sig(PKCS8_set0_pbe(options.password.c_str(), int(options.password.size()), info.get(), pbe));
    if (!sig) {
        X509_ALGOR_free(pbe);
        Fail("Cannot encrypt the key");
    }
    unsigned char* der = nullptr;
    // i2d allocates der, which is freed once the bytes are on disk.
    int derLen = i2d_X509_SIG(sig.get(), &der);
    if (derLen <= 0)
        Fail("Cannot encode the key");
    IssuerIdentity id;
    id.keyFile = (fs::path(folder) / options.keyName).string();
    WriteBytes(id.keyFile, der, derLen);
    OPENSSL_free(der);

    Bio pem(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        Fail("Cannot write the PEM key");
    id.keyPemFile = (fs::path(folder) / options.keyPemName).string();
    std::string pemText = BioText(pem.get());
    WriteBytes(id.keyPemFile, reinterpret_cast<const unsigned char*>(pemText.data()), int(pemText.size()));

    Cert cert(X509_new());
    if (!cert || !X509_set_version(cert.get(), 2))
        Fail("Cannot make the certificate");
    // The serial's bytes are the ASCII codes of the 20 digits, not their numeric value: '2'
    // becomes byte 0x32, so the certificate number reads back as text from the serial.
    BIGNUM* rawSerial =
        BN_bin2bn(reinterpret_cast<const unsigned char*>(options.certificateNumber.data()), 20, nullptr);
    Bignum serial(rawSerial);
    if (!serial || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        Fail("Cannot set the serial number");
    std::time_t now = std::time(nullptr);
    // With both limits 0, a certificate made at time t is valid from t - 86400 (one day back) to t
    // + 31536000 (365 days on).
    std::time_t notBefore = options.notBefore != 0 ? options.notBefore : now - 86400;
    std::time_t notAfter = options.notAfter != 0 ? options.notAfter : now + 365 * 86400;
    if (!ASN1_TIME_set(X509_getm_notBefore(cert.get()), notBefore) ||
        !ASN1_TIME_set(X509_getm_notAfter(cert.get()), notAfter))
        Fail("Cannot set the validity");
    X509_NAME* subject = X509_get_subject_name(cert.get());
    AddName(subject, "CN", options.name);
    AddName(subject, "O", options.name);
    // With no second RFC this gives "AAA010101AAA / ", with the separator kept.
    AddName(subject, "x500UniqueIdentifier", options.rfc + " / " + options.secondRfc);
    if (!options.curp.empty())
        AddName(subject, "serialNumber", " / " + options.curp);
    // Self-signed: the issuer is the subject just built, and the same key signs the certificate
    // below.
    if (!X509_set_issuer_name(cert.get(), subject) || !X509_set_pubkey(cert.get(), key.get()))
        Fail("Cannot set the issuer");
    if (options.keyUsage != IssuerKeyUsage::None) {
        const char* usage = options.keyUsage == IssuerKeyUsage::Seal
                                ? "critical,digitalSignature,nonRepudiation"
                                : "critical,digitalSignature,nonRepudiation,dataEncipherment,keyAgreement";
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, NID_key_usage, usage);
        if (extension == nullptr)
            Fail("Cannot make the key usage");
        // X509_add_ext keeps its own copy, so the extension is freed whether or not the add
        // worked.
        const int added = X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
        if (!added)
            Fail("Cannot set the key usage");
    }
    // X509_sign returns the signature's size, or 0 or less on failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        Fail("Cannot sign the certificate");
    unsigned char* certDer = nullptr;
    int certLen = i2d_X509(cert.get(), &certDer);
    if (certLen <= 0)
        Fail("Cannot encode the certificate");
    id.certificateFile = (fs::path(folder) / options.certificateName).string();
    WriteBytes(id.certificateFile, certDer, certLen);
    OPENSSL_free(certDer);

    Bio certPem(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_X509(certPem.get(), cert.get()))
        Fail("Cannot write the PEM certificate");
    id.certificatePemFile = (fs::path(folder) / options.certificatePemName).string();
    std::string certText = BioText(certPem.get());
    WriteBytes(id.certificatePemFile, reinterpret_cast<const unsigned char*>(certText.data()),
               int(certText.size()));

    id.password = options.password;
    id.certificateNumber = options.certificateNumber;
    id.rfc = options.rfc;
    return id;
}
