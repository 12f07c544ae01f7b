#pragma once
// Message digests: Digest(DigestAlgorithm::Sha1, bytes) gives the raw bytes, DigestHex the hexadecimal.
#include <cstdint>
#include <string>

// The digests of the seals: MD5 for CFD 2.0, SHA-1 for CFD 2.2 and CFDI 3.x; SHA-256 for the rest.
enum class DigestAlgorithm : uint8_t { Md5, Sha1, Sha256 };

// Raw digest bytes of `data`.
std::string Digest(DigestAlgorithm algorithm, const std::string& data);
// The same in lower-case hexadecimal.
std::string DigestHex(DigestAlgorithm algorithm, const std::string& data);
// Lower-case hexadecimal of any bytes.
std::string ToHex(const std::string& bytes);
