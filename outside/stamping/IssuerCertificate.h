#pragma once
// What the stamping service checks of the issuer's certificate (the one the document carries)
// against the document, as the tax authority's service does before it stamps:
//   - the first RFC of the certificate's subject (x500UniqueIdentifier "RFC / representative's
//     RFC") is the issuer's RFC of the document;
//   - the document's noCertificado is the certificate's number (its serial number's bytes);
//   - it is a seal certificate, not one of advanced electronic signature: the authority gives
//     those key agreement and data encipherment as well (a certificate without a key-usage
//     extension cannot be told apart and passes);
//   - it was valid at the document's date (neither expired nor not yet valid).

#include <ctime>
#include <optional>
#include <string>

class X509Certificate;

namespace stamping {

// What the document says of its issuer.
struct IssuerClaims {
    std::string rfc;               // Emisor/@rfc
    std::string certificateNumber; // @noCertificado
    std::time_t issued = 0;        // @fecha
};

// The refusal text of the first check the certificate fails; nothing when it passes them all.
std::optional<std::string> IssuerCertificateRefusal(const X509Certificate& certificate,
                                                    const IssuerClaims& claims);

} // namespace stamping
