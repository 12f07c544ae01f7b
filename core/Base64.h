#pragma once
#include <string>

// Base64 of any byte string, standard alphabet with "=" padding, no line breaks.
std::string Base64Encode(const std::string& bytes);
// Bytes of a Base64 text; throws Exception("Base64: Incorrect string format") when the length is
// not a multiple of 4. Characters outside the alphabet count as 63 and nothing is skipped.
std::string Base64Decode(const std::string& text);
