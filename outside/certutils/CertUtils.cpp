#include "CertUtils.h"

#include "X509Certificate.h"

#include <string>

void getCertificado(BSTR* result, const char16_t* certificatePath) {
    if (!result)
        return;
    std::string text;
    try {
        text = X509Certificate::FromFile(bstr::Text(certificatePath)).Base64();
    } catch (...) {
        // Not a certificate: the caller sees an empty certificate text.
        text.clear();
    }
    *result = bstr::Alloc(text);
}
