#pragma once
// An issuer's seal identity made with OpenSSL at test time, shaped like the tax authority's:
// an RSA key written as encrypted DER PKCS#8 (PBES2 with 3DES) and a DER certificate whose serial
// number is the ASCII of the 20-digit certificate number, with the RFC in the subject's
// x500UniqueIdentifier ("RFC / " or "RFC / SECOND RFC"), the CURP, when given, in its serialNumber
// (" / CURP"), and the key usage of a seal certificate (digital signature, non-repudiation) or of
// an advanced electronic signature (those and data encipherment, key agreement).
//
//   TempFolder tmp;
//   IssuerOptions options;            // 2048 bits, valid from yesterday for a year
//   options.bits = 1024;
//   options.rfc = "AAA010101AAA";
//   IssuerIdentity id = MakeIssuerIdentity(tmp.Path(), options);
//   // id.keyFile, id.certificateFile, id.password, id.certificateNumber; id.keyPemFile is the
//   // same key unencrypted (PEM) for checks with the openssl command.
//
// Key generation takes a moment (2048 bits); tests that need one key many times make it once.

#include <ctime>
#include <string>

enum class IssuerKeyUsage { Seal, AdvancedSignature, None };

struct IssuerOptions {
    int bits = 2048;
    std::string rfc = "AAA010101AAA";
    std::string secondRfc = ""; // the legal representative's, after the issuer's
    std::string curp = "";      // empty: no serialNumber in the subject
    IssuerKeyUsage keyUsage = IssuerKeyUsage::Seal;
    std::string name = "EMPRESA DE PRUEBA SA DE CV";
    std::string certificateNumber = "20001000000300022815"; // 20 digits
    std::string password = "12345678a";
    // Validity limits; 0 means one day before now and 365 days after now.
    std::time_t notBefore = 0;
    std::time_t notAfter = 0;
    // File names inside the folder.
    std::string keyName = "issuer.key";
    std::string certificateName = "issuer.cer";
    std::string keyPemName = "issuer.key.pem";
    std::string certificatePemName = "issuer.cer.pem";
};

struct IssuerIdentity {
    std::string keyFile;            // encrypted DER PKCS#8
    std::string keyPemFile;         // unencrypted PEM of the same key
    std::string certificateFile;    // DER
    std::string certificatePemFile; // PEM of the same certificate
    std::string password;
    std::string certificateNumber;
    std::string rfc;
};

// Throws std::runtime_error when OpenSSL cannot make or write the files.
IssuerIdentity MakeIssuerIdentity(const std::string& folder, const IssuerOptions& options = {});
