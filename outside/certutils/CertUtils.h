#pragma once
// The certificate helper "Lib/libCertUtils.so".
//
//   getCertificado(result, certificatePath)
//
// Both UTF-16 system strings (bstr.h); the result is the first argument, filled with a new string
// that the caller frees. The result is the certificate as a CFDI carries it in its certificado
// attribute: the Base64 of its DER bytes, without line breaks, whether the file is DER or PEM. A
// file that is no certificate (a key, a text, a missing file) gives the empty string. Nothing is
// thrown across.

#include "bstr.h"

extern "C" {
__attribute__((visibility("default"))) void getCertificado(BSTR* result, const char16_t* certificatePath);
}
