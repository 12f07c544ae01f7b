#pragma once
// An X.509 certificate (DER or PEM). Copies share the loaded certificate.
//
//   X509Certificate cert = X509Certificate::FromFile("certikey/emisor.cer"); // throws ECryptoError
//   cert.SerialHex();   // "3230303031..." (the ASCII of the 20-digit certificate number)
//   cert.NotAfter();    // end of validity, seconds since the epoch (UTC)
//   cert.Base64();      // the text a CFDI carries in its certificado attribute
//   cert.PublicKey().VerifyBase64(cadena, sello, DigestAlgorithm::Sha1);

#include "RsaPublicKey.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>

typedef struct x509_st X509;

class X509Certificate {
public:
    // Each throws ECryptoError when the bytes are not a certificate.
    static X509Certificate FromFile(const std::string& path);   // DER or PEM
    static X509Certificate FromBytes(const std::string& bytes); // DER or PEM
    // Base64 of the DER bytes, as a CFDI carries it; blanks and line breaks are ignored.
    static X509Certificate FromBase64(const std::string& text);

    // The serial number's bytes in upper-case hexadecimal, two digits a byte ("3230303031...").
    std::string SerialHex() const;
    // The certificate number the tax authority writes in its serial number, one ASCII digit a byte
    // ("3230303031..." is "20001..."); nothing when the serial is empty or any byte is not a digit.
    std::optional<std::string> DigitsNumber() const;
    // Validity limits in seconds since the epoch (UTC).
    std::time_t NotBefore() const;
    std::time_t NotAfter() const;
    std::string Der() const;
    std::string Base64() const { return m_base64; }
    // One value of the subject by its short name or dotted number ("CN", "x500UniqueIdentifier",
    // "2.5.4.45"); empty when absent.
    std::string SubjectEntry(const std::string& name) const;
    RsaPublicKey PublicKey() const;

    // The uses a key-usage extension can name, with their bits as X.509 numbers them.
    enum class KeyUse : unsigned {
        DigitalSignature = 0x80,
        NonRepudiation = 0x40,
        KeyEncipherment = 0x20,
        DataEncipherment = 0x10,
        KeyAgreement = 0x08,
    };
    // Whether the certificate has a key-usage extension and it names `use`.
    bool NamesKeyUse(KeyUse use) const;

    X509* Handle() const { return m_cert.get(); }

private:
    explicit X509Certificate(std::shared_ptr<X509> cert);
    std::shared_ptr<X509> m_cert;
    std::string m_base64;
};
