#pragma once
// TSigner seals a CFDI 3.2 document with an issuer's certificate and private key, reads a
// certificate's number and end of validity, checks that a key opens with its password, and
// verifies a seal against a certificate.
//
//   TSigner signer;
//   signer.SetCertificateFile(cer);  signer.SetKeyFile(key);  signer.SetKeyPassword(password);
//   signer.SetXmlFile(path);         signer.SetXmlText(utf8Text);
//   if (signer.Sign(0) != 0) throw ...;          // every caller turns a failure status into an error
//   std::string sello;  signer.GetSello(sello);  // empty when the key did not open
//
// Every operation returns 0 or, for any failure inside it, SignerUnexpected (E_UNEXPECTED). A key
// that does not open and a certificate that does not load are not failures: the operation shows its
// own message box (through the dialog service) and returns 0 with an empty result. A key or
// certificate file that cannot be read (missing, a folder, no permission) is named with its cause
// instead: in Failure where the operation fails (Sign, CheckKey), in the message box otherwise.
// Either way the cause (the error's text and the crypto library's reasons) goes to the standard
// error stream.
//
// Texts are the program's UTF-8 text. The seal is made over exactly the bytes of the cadena
// original and the sealed file holds exactly the bytes given, apart from the two filled attributes.

#include <cstdint>
#include <string>

constexpr int32_t SignerOk = 0;
constexpr int32_t SignerUnexpected = int32_t(0x8000FFFFu);

class TSigner {
public:
    std::string CadenaOriginal;  // of the last complete Sign, UTF-8
    std::string Sello;           // of the last complete Sign, Base64
    std::string KeyFile;         // encrypted PKCS#8 DER
    std::string CertificateFile; // X.509, DER (PEM is read too)
    std::string XmlFile;         // written by Sign, read by the verify operations
    std::string XmlText;         // the CFDI text to seal, UTF-8
    std::string KeyPassword;
    std::string CertificateText; // a certificate as Base64 text
    std::string SealToVerify;    // Base64
    // After a Sign that failed for a cause other than a key that does not open (a file that cannot
    // be read or written, a key too short for a seal, a text that is not a well-formed CFDI), or a
    // CheckKey whose key file cannot be read: what could not be done and where, in the program's
    // words, e.g. no se pudo escribir el archivo sellado "...": no queda espacio en el disco.
    // Empty otherwise.
    std::string Failure;

    int32_t SetCertificateFile(const std::string& path);
    int32_t SetKeyFile(const std::string& path);
    int32_t SetKeyPassword(const std::string& password);
    int32_t SetXmlFile(const std::string& path);
    int32_t SetXmlText(const std::string& text);
    int32_t SetCertificateText(const std::string& base64);
    int32_t SetSealToVerify(const std::string& base64);

    int32_t GetCadenaOriginal(std::string& out);
    int32_t GetSello(std::string& out);
    int32_t GetCertificateNumber(std::string& out);
    int32_t GetCertificateNumberFromText(std::string& out);
    int32_t GetCertificateExpiry(std::string& out);
    int32_t GetCertificateExpiryFromText(std::string& out);
    int32_t CheckKey(std::string& out);

    // Seals XmlText into XmlFile and sets Sello and CadenaOriginal. `unused` is kept for the
    // callers' signature; the sealing does not read it.
    int32_t Sign(int32_t unused);

    int32_t VerifyWithCertificateFile(std::string& out);
    int32_t VerifyWithCertificateText(std::string& out);
};
