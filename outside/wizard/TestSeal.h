#pragma once
// A seal certificate and its key for trying the program out with the test stamping service, made
// for a listed company and shaped like the ones the tax authority issues: a 2048-bit RSA key in
// encrypted DER PKCS#8 (PBES2 with 3DES) under a random password, and a DER certificate whose
// serial number is the ASCII of a 20-digit certificate number, with the company's RFC in the
// subject's x500UniqueIdentifier ("RFC / "), its name as CN and O, the key usage of a seal
// certificate (digital signature, non-repudiation), valid from the start of today for four years.
// It is signed by its own key: no real stamping service accepts it.

#include <ctime>
#include <string>

namespace wizard {

struct TestSeal {
    std::string certificateFile; // DER
    std::string keyFile;         // encrypted DER PKCS#8, mode 0600
    std::string password;
    std::string certificateNumber; // 20 digits
    std::time_t notBefore = 0;
    std::time_t notAfter = 0;
};

// Writes "<RFC>_<number>.cer" and ".key" into `folder` (made when missing); the number is new for
// every seal, so no file is replaced. Throws std::runtime_error when OpenSSL or the files fail.
TestSeal MakeTestSeal(const std::string& folder, const std::string& rfc, const std::string& name,
                      std::time_t now);

} // namespace wizard
