#pragma once
// An issuer's RSA private key, loaded from an encrypted PKCS#8 DER file as the tax authority
// issues them (PBES2 with 3DES). Copies share the loaded key.
//
//   RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8File(path, password); // throws ECryptoError
//   std::string sello = key.SignBase64(cadena, DigestAlgorithm::Sha1);          // PKCS#1 v1.5
//   key.Matches(certificate);   // the certificate holds this key's public half

#include "Digest.h"
#include "RsaPublicKey.h"

#include <memory>
#include <string>

class X509Certificate;

class RsaPrivateKey {
public:
    // Throw ECryptoError when the bytes are not an encrypted PKCS#8 RSA key or the password is wrong.
    static RsaPrivateKey FromEncryptedPkcs8Der(const std::string& der, const std::string& password);
    static RsaPrivateKey FromEncryptedPkcs8File(const std::string& path, const std::string& password);

    // PKCS#1 v1.5 signature of `data` (raw bytes, most significant first).
    std::string Sign(const std::string& data, DigestAlgorithm algorithm) const;
    std::string SignBase64(const std::string& data, DigestAlgorithm algorithm) const;
    int Bits() const;
    RsaPublicKey PublicKey() const { return RsaPublicKey(m_key); }
    // True when the certificate holds this key's public half.
    bool Matches(const X509Certificate& certificate) const;

    EVP_PKEY* Handle() const { return m_key.get(); }

private:
    explicit RsaPrivateKey(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> m_key;
};
