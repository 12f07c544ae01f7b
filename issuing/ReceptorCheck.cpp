/*
 * Decides whether a receptor's address is complete enough to issue, counting lengths in UTF-8
 * characters.
 */
#include "ReceptorCheck.h"

#include "Format.h"

bool ReceptorAddressComplete(const std::string& rfc, const TReceptorCliente& r) {
    const auto shorter = [](const std::string& text, size_t n) { return Utf8Length(text) < n; };
    if (shorter(r.pais, 3))
        return false;
    // The generic RFC needs only the country.
    return rfc == kGenericRfc ||
           !(shorter(r.direccion, 3) || r.noe.empty() || r.noi.empty() || shorter(r.colonia, 3) ||
             shorter(r.loc, 3) || shorter(r.mun, 3) || shorter(r.edo, 3));
}
