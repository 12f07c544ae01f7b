#pragma once
// Internal to q_crypto: the whole content of a file; throws ECryptoError when it cannot be read.
#include <string>

std::string ReadFileBytes(const std::string& path);
