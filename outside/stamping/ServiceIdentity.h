#pragma once
// The test stamping service's own seal: an RSA key and a certificate whose serial number is the
// ASCII of its 20-digit number, as the tax authority's certificates are. Both are made on first use
// in the library folder ("TimbradoZLQ-sat.cer", DER; "TimbradoZLQ-sat.pem", the key, mode 0600) and
// read from there afterwards, so replacing the two files changes the service's seal. The loaded pair
// is kept between calls and read again when either file is another file or has changed.

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace stamping {

inline constexpr const char* kServiceCertificateFileName = "TimbradoZLQ-sat.cer";
inline constexpr const char* kServiceKeyFileName = "TimbradoZLQ-sat.pem";

class ServiceIdentity {
public:
    // Loads the folder's identity, making it first when absent. Throws Exception.
    static ServiceIdentity Open(const std::string& folder);

    // The certificate number (noCertificadoSAT).
    const std::string& CertificateNumber() const { return m_number; }
    // RSA PKCS#1 v1.5 over SHA-1 of the text, in Base64 without line breaks.
    std::string SealSha1Base64(const std::string& text) const;

private:
    ServiceIdentity(std::shared_ptr<EVP_PKEY> key, std::string number)
        : m_key(std::move(key)), m_number(std::move(number)) {}

    std::shared_ptr<EVP_PKEY> m_key;
    std::string m_number;
};

} // namespace stamping
