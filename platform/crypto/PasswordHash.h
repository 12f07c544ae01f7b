#pragma once
// Login passwords are kept only as a salted PBKDF2 hash:
// "pbkdf2-sha256$<iterations>$<Base64 salt>$<Base64 hash>". Verification reads the iteration
// count from the stored text, so raising the default later keeps old hashes valid.
//
//   std::string stored = HashPassword(typed);      // keep this, never the password
//   if (VerifyPassword(typed, stored)) ...

#include <string>

constexpr int DefaultPasswordIterations = 600000;

// A new hash with a fresh 16-byte random salt.
std::string HashPassword(const std::string& password, int iterations = DefaultPasswordIterations);
// True when `password` gives `stored`; false for a wrong password or a text that is not a hash.
bool VerifyPassword(const std::string& password, const std::string& stored);
// True for text in the stored form above.
bool IsPasswordHash(const std::string& text);
