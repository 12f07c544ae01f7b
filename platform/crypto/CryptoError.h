#pragma once
#include "Exceptions.h"

// A certificate, key, seal or secret that cannot be loaded, made or opened. Its detail is the crypto
// library's error queue at the time (which it empties): error codes and reasons only, never the
// data or password that was refused.
class ECryptoError : public Exception {
public:
    explicit ECryptoError(const std::string& message);
};
