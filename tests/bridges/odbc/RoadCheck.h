#pragma once
// Checks of an issued document shared by the bridge's road and window tests: shell commands,
// seals verified with the openssl command, the published reference data.

#include "ShellCommand.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bridgecheck {

inline std::string Shell(const std::string& command, bool* ok = nullptr) {
    const ShellCommandResult r = RunShellCommand(command);
    if (ok)
        *ok = r.Succeeded();
    return r.output;
}

inline std::string CfdiDir() {
    return QUENTHORA_CFDI_DIR;
}

inline bool HaveReferenceData() {
    return std::filesystem::exists(CfdiDir() + "/cfdi32-validation.xsd");
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string Attribute(const std::string& xml, const std::string& element, const std::string& name) {
    const size_t at = xml.find(element);
    if (at == std::string::npos)
        return {};
    const size_t value = xml.find(" " + name + "=\"", at);
    if (value == std::string::npos)
        return {};
    const size_t start = value + name.size() + 3;
    return xml.substr(start, xml.find('"', start) - start);
}

// An RSA-SHA1 seal in Base64 over a text, against the public key of a DER certificate.
inline bool OpensslVerifies(const std::string& folder, const std::string& certificate,
                            const std::string& text, const std::string& sealBase64) {
    WriteText(folder + "/chain.txt", text);
    WriteText(folder + "/seal.b64", sealBase64 + "\n");
    bool ok = false;
    Shell("openssl x509 -inform DER -in '" + certificate + "' -pubkey -noout > '" + folder + "/pub.pem' && " +
              "openssl base64 -d -A -in '" + folder + "/seal.b64' -out '" + folder + "/seal.bin' && " +
              "openssl dgst -sha1 -verify '" + folder + "/pub.pem' -signature '" + folder + "/seal.bin' '" +
              folder + "/chain.txt'",
          &ok);
    return ok;
}

} // namespace bridgecheck
