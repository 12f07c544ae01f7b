/*
 * Checks PKCS#1 v1.5 RSA signatures with a shared EVP_PKEY, given either as raw bytes or as Base64
 * text. A signature that does not match and text that does not decode both answer false; only a
 * verify context that cannot start throws.
 */
#include "RsaPublicKey.h"

#include "CryptoBase64.h"
#include "CryptoError.h"
#include "DigestMd.h"
#include "OpenSslPtr.h"

#include <openssl/err.h>
#include <openssl/rsa.h>

bool RsaPublicKey::Verify(const std::string& data, const std::string& signature,
                          DigestAlgorithm algorithm) const {
    MdCtxPtr ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, DigestMd(algorithm), nullptr, m_key.get()) != 1)
        throw ECryptoError("Verification cannot start");
    EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING);
    int rc =
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // A failed check leaves entries on OpenSSL's error queue, and clearing them keeps a plain
    // false from leaving errors behind for later calls. Any rc other than 1, negative ones
    // included, counts as false.
    ERR_clear_error();
    return rc == 1;
}

bool RsaPublicKey::VerifyBase64(const std::string& data, const std::string& signatureBase64,
                                DigestAlgorithm algorithm) const {
    std::string signature;
    try {
        signature = CryptoBase64Decode(signatureBase64);
    } catch (const ECryptoError&) {
        // Bad Base64 is a signature that does not verify, not an error.
        return false;
    }
    return Verify(data, signature, algorithm);
}

int RsaPublicKey::Bits() const {
    return EVP_PKEY_get_bits(m_key.get());
}
