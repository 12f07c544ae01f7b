#pragma once
// Internal to q_crypto: the OpenSSL digest of an algorithm.
#include "Digest.h"

#include <openssl/types.h>

const EVP_MD* DigestMd(DigestAlgorithm algorithm);
