#pragma once
// Secrets the program must use again (key passwords, SMTP and database passwords, the stamping
// account's word) are stored encrypted with AES-256-GCM under a key that belongs to this
// installation. The key lives in its own file, created with mode 0600 on first use; callers that
// start together all use the one key placed first. Without that file the stored secrets cannot be
// read, so it is never copied into backups of the data.
//
// A sealed secret is text: "v1:" followed by the Base64 of nonce (12 bytes), ciphertext and tag
// (16 bytes). The optional context (a setting's name, say) is bound to the secret, so a value moved
// to another setting does not open.
//
//   SecretStore store(programFolder + "/db/installation.key");
//   std::string stored = store.Seal(password, "SMTP/password");   // write this to the settings
//   std::string password = store.Open(stored, "SMTP/password");   // throws ECryptoError if changed

#include <string>

class SecretStore {
public:
    // Opens the key file at `keyPath`, creating it (and nothing else) when absent. Throws
    // ECryptoError when the file cannot be created or does not hold a key.
    explicit SecretStore(const std::string& keyPath);
    ~SecretStore();
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    std::string Seal(const std::string& secret, const std::string& context = "") const;
    // Throws ECryptoError when the text was not sealed by this installation's key for this
    // context, or was changed.
    std::string Open(const std::string& sealed, const std::string& context = "") const;
    // True for text in the sealed form (whether or not it opens).
    static bool IsSealed(const std::string& text);

private:
    std::string m_key;
};
