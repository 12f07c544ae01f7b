/*
 * Wraps an OpenSSL X509 in a shared pointer, loaded from DER, PEM or Base64 DER, and reads its
 * serial, validity, subject entries, public key and key-usage bits. Every loader ends in the
 * private constructor, which encodes the DER to Base64 once. Because of that, Base64() answers
 * from the cached text, and a certificate that cannot be encoded fails while it is loaded. Input
 * that is not a certificate comes out as ECryptoError.
 */
#include "X509Certificate.h"

#include "CryptoBase64.h"
#include "CryptoError.h"
#include "FileBytes.h"
#include "OpenSslPtr.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace {

std::time_t ToEpoch(const ASN1_TIME* t) {
    struct tm tm {};
    if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1)
        throw ECryptoError("Certificate validity unreadable");
    // timegm reads the broken-down time as UTC, whereas mktime would apply the local time zone.
    return timegm(&tm);
}

} // namespace

X509Certificate::X509Certificate(std::shared_ptr<X509> cert) : m_cert(std::move(cert)) {
    m_base64 = CryptoBase64Encode(Der());
}

X509Certificate X509Certificate::FromBytes(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // d2i_X509 advances p past what it consumed, so the comparison below catches DER followed by
    // extra bytes.
    X509Ptr cert(d2i_X509(nullptr, &p, long(bytes.size())));
    // DER must fill the whole file; anything else is tried as PEM.
    if (cert && p != reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size())
        cert.reset();
    if (!cert) {
        // The PEM reader skips text before the BEGIN line, so a PEM file with leading notes still
        // loads.
        BioPtr bio(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
        if (bio)
            cert.reset(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    }
    if (!cert)
        throw ECryptoError("Not a certificate");
    return X509Certificate(ShareX509(std::move(cert)));
}

X509Certificate X509Certificate::FromFile(const std::string& path) {
    return FromBytes(ReadFileBytes(path));
}

X509Certificate X509Certificate::FromBase64(const std::string& text) {
    std::string compact;
    compact.reserve(text.size());
    // Blanks and line breaks, as in wrapped Base64, are dropped before decoding.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact += c;
    std::string der;
    try {
        der = CryptoBase64Decode(compact);
    } catch (const ECryptoError&) {
        throw ECryptoError("Not a certificate");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    // Unlike FromBytes, this path neither compares the end of the parse nor tries PEM.
    X509Ptr cert(d2i_X509(nullptr, &p, long(der.size())));
    if (!cert)
        throw ECryptoError("Not a certificate");
    return X509Certificate(ShareX509(std::move(cert)));
}

std::string X509Certificate::SerialHex() const {
    const ASN1_INTEGER* serial = X509_get0_serialNumber(m_cert.get());
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const unsigned char* data = ASN1_STRING_get0_data(serial);
    int len = ASN1_STRING_length(serial);
    // Each byte gives two digits, high nibble first: byte 0x32 becomes "32".
    for (int i = 0; i < len; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::optional<std::string> X509Certificate::DigitsNumber() const {
    const ASN1_INTEGER* serial = X509_get0_serialNumber(m_cert.get());
    const unsigned char* data = ASN1_STRING_get0_data(serial);
    const int len = ASN1_STRING_length(serial);
    // A negative serial is no number of the authority's either.
    if (len <= 0 || ASN1_STRING_type(serial) != V_ASN1_INTEGER)
        return std::nullopt;
    // Byte 0x32 is the character '2', so serial bytes 32 30 30 30 31 read as "20001".
    std::string number(reinterpret_cast<const char*>(data), size_t(len));
    for (char c : number)
        if (c < '0' || c > '9')
            return std::nullopt;
    return number;
}

std::time_t X509Certificate::NotBefore() const {
    return ToEpoch(X509_get0_notBefore(m_cert.get()));
}
std::time_t X509Certificate::NotAfter() const {
    return ToEpoch(X509_get0_notAfter(m_cert.get()));
}

std::string X509Certificate::Der() const {
    unsigned char* buf = nullptr;
    // With *buf null, i2d_X509 allocates the buffer, which OPENSSL_free releases once it has been
    // copied.
    int len = i2d_X509(m_cert.get(), &buf);
    if (len < 0)
        throw ECryptoError("Certificate cannot be encoded");
    std::string out(reinterpret_cast<char*>(buf), size_t(len));
    OPENSSL_free(buf);
    return out;
}

std::string X509Certificate::SubjectEntry(const std::string& name) const {
    // A second argument of 0 lets OBJ_txt2obj take short or long names as well as dotted numbers.
    ASN1_OBJECT* obj = OBJ_txt2obj(name.c_str(), 0);
    if (obj == nullptr)
        return {};
    X509_NAME* subject = X509_get_subject_name(m_cert.get());
    // Starting from -1 finds the first matching entry, so only the first value is returned when a
    // name repeats.
    int index = X509_NAME_get_index_by_OBJ(subject, obj, -1);
    ASN1_OBJECT_free(obj);
    if (index < 0)
        return {};
    ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    // Converts whatever string type the entry holds to UTF-8 in a newly allocated buffer.
    int len = ASN1_STRING_to_UTF8(&utf8, value);
    if (len < 0)
        return {};
    std::string out(reinterpret_cast<char*>(utf8), size_t(len));
    OPENSSL_free(utf8);
    return out;
}

RsaPublicKey X509Certificate::PublicKey() const {
    // This takes a reference of its own. It goes into PkeyPtr before the type check, so the throw
    // for a non-RSA key still releases it.
    EVP_PKEY* key = X509_get_pubkey(m_cert.get()); // new reference
    if (key == nullptr)
        throw ECryptoError("Certificate public key unreadable");
    PkeyPtr owned(key);
    if (!EVP_PKEY_is_a(key, "RSA"))
        throw ECryptoError("Certificate key is not RSA");
    return RsaPublicKey(SharePkey(std::move(owned)));
}

bool X509Certificate::NamesKeyUse(KeyUse use) const {
    // X509_get_key_usage answers "every use" when the extension is absent.
    if ((X509_get_extension_flags(m_cert.get()) & EXFLAG_KUSAGE) == 0)
        return false;
    return (X509_get_key_usage(m_cert.get()) & static_cast<uint32_t>(use)) != 0;
}
