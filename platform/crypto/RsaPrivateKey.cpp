/*
 * Loads an RSA private key from encrypted PKCS#8 DER, given as bytes or read from a file, and
 * signs data with it using PKCS#1 v1.5 padding through OpenSSL's EVP interface. The key is held in
 * a shared pointer, so copies of the object and the public key made from it share one EVP_PKEY.
 * Signing asks EVP_DigestSign twice, first for the length and then for the bytes. Loading and the
 * certificate comparison clear OpenSSL's error queue before returning, so later calls do not find
 * stale errors there.
 */
#include "RsaPrivateKey.h"

#include "CryptoBase64.h"
#include "CryptoError.h"
#include "DigestMd.h"
#include "FileBytes.h"
#include "OpenSslPtr.h"
#include "X509Certificate.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

RsaPrivateKey RsaPrivateKey::FromEncryptedPkcs8Der(const std::string& der, const std::string& password) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    // A failure here means the bytes are not the encrypted wrapper at all, which is reported apart
    // from a wrong password below.
    X509_SIG* sig = d2i_X509_SIG(nullptr, &p, long(der.size()));
    if (sig == nullptr)
        throw ECryptoError("Not an encrypted PKCS#8 key");
    PKCS8_PRIV_KEY_INFO* info = PKCS8_decrypt(sig, password.data(), int(password.size()));
    // The wrapper is freed before the result is checked, so both the failing path and the success
    // path release it.
    X509_SIG_free(sig);
    if (info == nullptr)
        throw ECryptoError("The key does not open with this password");
    PkeyPtr key(EVP_PKCS82PKEY(info));
    PKCS8_PRIV_KEY_INFO_free(info);
    // A key that decrypts but is not RSA is refused here, because Sign sets RSA padding on it.
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA"))
        throw ECryptoError("Not an RSA key");
    ERR_clear_error();
    return RsaPrivateKey(SharePkey(std::move(key)));
}

RsaPrivateKey RsaPrivateKey::FromEncryptedPkcs8File(const std::string& path, const std::string& password) {
    return FromEncryptedPkcs8Der(ReadFileBytes(path), password);
}

std::string RsaPrivateKey::Sign(const std::string& data, DigestAlgorithm algorithm) const {
    MdCtxPtr ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, DigestMd(algorithm), nullptr, m_key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
        throw ECryptoError("Signing cannot start");
    size_t len = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    // With a null buffer this call only reports the largest signature length, which is the key's
    // size in bytes (256 for a 2048-bit key).
    if (EVP_DigestSign(ctx.get(), nullptr, &len, in, data.size()) != 1)
        throw ECryptoError("Signing failed");
    std::string out(len, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, data.size()) != 1)
        throw ECryptoError("Signing failed");
    // Keeps only the bytes the second call actually wrote.
    out.resize(len);
    return out;
}

std::string RsaPrivateKey::SignBase64(const std::string& data, DigestAlgorithm algorithm) const {
    return CryptoBase64Encode(Sign(data, algorithm));
}

int RsaPrivateKey::Bits() const {
    return EVP_PKEY_get_bits(m_key.get());
}

bool RsaPrivateKey::Matches(const X509Certificate& certificate) const {
    EVP_PKEY* pub = X509_get0_pubkey(certificate.Handle());
    bool same = pub != nullptr && EVP_PKEY_eq(pub, m_key.get()) == 1;
    ERR_clear_error();
    return same;
}
