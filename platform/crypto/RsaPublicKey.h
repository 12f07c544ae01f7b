#pragma once
// An RSA public key that checks PKCS#1 v1.5 seals. Get one from a certificate:
//
//   bool ok = certificate.PublicKey().VerifyBase64(cadena, sello, DigestAlgorithm::Sha1);

#include "Digest.h"

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

class RsaPublicKey {
public:
    // True when `signature` is a PKCS#1 v1.5 signature of `data` under `algorithm`.
    bool Verify(const std::string& data, const std::string& signature, DigestAlgorithm algorithm) const;
    // The same with the signature in Base64; text that is not Base64 does not verify.
    bool VerifyBase64(const std::string& data, const std::string& signatureBase64,
                      DigestAlgorithm algorithm) const;
    int Bits() const;

    EVP_PKEY* Handle() const { return m_key.get(); }
    explicit RsaPublicKey(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}

private:
    std::shared_ptr<EVP_PKEY> m_key;
};
