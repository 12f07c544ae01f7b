#pragma once
// The stamping client "Lib/libTimbradoZLQ.so".
//
// Every argument and the result are UTF-16 system strings (bstr.h); the result is the first
// argument, filled with a new string that the caller frees. A result whose first three characters
// are "101" means success and its text from the seventh character on is the answer: the stamped
// CFDI for the stamping calls, "<count> timbres disponibles" for obtieneTimbre. Any other result
// is an error text. No call throws.
//
// The settings, the stamp ledger and the service's certificate live beside the library (see
// StampSettings.h); the cadena original is made with "ostring.xsl" of the current folder.

#include "bstr.h"

#define TIMBRADO_EXPORT __attribute__((visibility("default")))

extern "C" {

// Stamps a sealed document.
TIMBRADO_EXPORT void consumeTimbres(BSTR* result, const char16_t* accountId, const char16_t* accountWord,
                                    const char16_t* rfc, const char16_t* serie, const char16_t* xml);
// The same on the test service.
TIMBRADO_EXPORT void pruebaCFDIs(BSTR* result, const char16_t* accountId, const char16_t* accountWord,
                                 const char16_t* rfc, const char16_t* serie, const char16_t* xml);
// The stamps left for an issuer's series.
TIMBRADO_EXPORT void obtieneTimbre(BSTR* result, const char16_t* accountId, const char16_t* accountWord,
                                   const char16_t* rfc, const char16_t* serie);
// Records that the program filed a stamped document (company key, serie, UUID).
TIMBRADO_EXPORT void confirma(BSTR* result, const char16_t* companyKey, const char16_t* serie,
                              const char16_t* uuid);
}
