#pragma once
// Base64 for the crypto layer (standard alphabet, "=" padding, no line breaks). Decoding is
// strict: blanks, line breaks or characters outside the alphabet make it throw ECryptoError.
// (The documents' own Base64, whose decoding is lenient, is core/Base64.h.)
//
//   std::string text = CryptoBase64Encode(bytes);
//   std::string bytes = CryptoBase64Decode(text);

#include <string>

std::string CryptoBase64Encode(const std::string& bytes);
std::string CryptoBase64Decode(const std::string& text);
