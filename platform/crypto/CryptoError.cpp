/*
 * Builds each ECryptoError's detail from OpenSSL's per-thread error queue, joining every pending
 * entry with "; " and emptying the queue.
 */
#include "CryptoError.h"

#include <openssl/err.h>

namespace {

std::string DrainErrorQueue() {
    std::string queue;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        if (!queue.empty())
            queue += "; ";
        queue += text;
    }
    return queue;
}

} // namespace

ECryptoError::ECryptoError(const std::string& message) : Exception(message, DrainErrorQueue()) {}
