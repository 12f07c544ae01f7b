/*
 * Gives unique_ptr deleters that call the matching OpenSSL free function, so each object is
 * released when its owner goes out of scope or throws. SharePkey and ShareX509 move sole ownership
 * into a shared_ptr with the same deleter, so its copies share one object that is freed when the
 * last copy goes.
 */
#pragma once
// Internal to q_crypto: owning pointers for OpenSSL objects.
#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Up-reference helpers for shared ownership between copies.
inline std::shared_ptr<EVP_PKEY> SharePkey(PkeyPtr p) {
    return std::shared_ptr<EVP_PKEY>(p.release(), PkeyFree());
}
inline std::shared_ptr<X509> ShareX509(X509Ptr p) {
    return std::shared_ptr<X509>(p.release(), X509Free());
}
