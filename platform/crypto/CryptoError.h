#pragma once
#include "Exceptions.h"

// A certificate, key, seal or secret that cannot be loaded, made or opened.
class ECryptoError : public Exception {
public:
    using Exception::Exception;
};
