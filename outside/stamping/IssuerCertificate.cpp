/*
 * Runs the issuer checks in a fixed order (RFC, certificate number, key use, validity) and reports
 * only the first one that fails, by its refusal text.
 */
#include "IssuerCertificate.h"

#include "StampingService.h"
#include "X509Certificate.h"

namespace stamping {

namespace {

// The first RFC of an x500UniqueIdentifier value ("AAA010101AAA / HEGT7610034S2"), blanks removed.
std::string FirstRfc(const std::string& uniqueIdentifier) {
    // Everything before the first '/', or the whole value when there is none, then trimmed of
    // leading and trailing spaces: " AAA010101AAA / X" gives "AAA010101AAA".
    const std::string first = uniqueIdentifier.substr(0, uniqueIdentifier.find('/'));
    const size_t begin = first.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return first.substr(begin, first.find_last_not_of(' ') - begin + 1);
}

} // namespace

std::optional<std::string> IssuerCertificateRefusal(const X509Certificate& certificate,
                                                    const IssuerClaims& claims) {
    const std::string rfc = FirstRfc(certificate.SubjectEntry("x500UniqueIdentifier"));
    // An empty RFC never matches, even when the document's RFC is empty too.
    if (rfc.empty() || rfc != claims.rfc)
        return kIssuerRfcText;
    // When DigitsNumber gives nothing, the comparison with the claimed number is unequal and the
    // check fails.
    if (certificate.DigitsNumber() != claims.certificateNumber)
        return kCertificateNumberText;
    using Use = X509Certificate::KeyUse;
    if (certificate.NamesKeyUse(Use::KeyAgreement) || certificate.NamesKeyUse(Use::DataEncipherment))
        return kNotSealCertificateText;
    // Both bounds are inclusive: a date equal to NotBefore or NotAfter passes.
    if (claims.issued < certificate.NotBefore() || claims.issued > certificate.NotAfter())
        return kOutsideValidityText;
    return std::nullopt;
}

} // namespace stamping
