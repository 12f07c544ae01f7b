#pragma once
// Seals a CFDI text well enough for the published schema and validates it with xmllint.
//
// The seal is a real one, made outside the program: the cadena original comes from the tax
// authority's published stylesheet (xsltproc), the signature from the openssl command with a key
// and certificate it makes at test time. The schema checks only its form, but a real seal shows the
// text is one the sealer can work on.

#include "ReferenceDataNote.h"
#include "ShellCommand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace cfdicheck {

struct CommandResult {
    int status = -1;
    std::string output; // stdout and stderr together
};

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A private temporary folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenthora-cfdi-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline CommandResult Run(const std::string& command) {
    ShellCommandResult r = RunShellCommand("(" + command + ") 2>&1");
    return {r.status, std::move(r.output)};
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool ReferenceDataPresent() {
    if (std::filesystem::exists(std::string(QUENTHORA_CFDI_DIR) + "/cfdi32-validation.xsd"))
        return true;
    NoteReferenceDataAbsent(QUENTHORA_CFDI_DIR);
    return false;
}

inline std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

inline void FillFirst(std::string& xml, const std::string& empty, const std::string& value) {
    size_t pos = xml.find(empty);
    if (pos != std::string::npos)
        xml.insert(pos + empty.size() - 1, value);
}

// Returns the sealed text, or "" with `error` set when a step failed.
inline std::string Seal(const std::string& xml, const std::string& folder, std::string& error) {
    const std::string key = folder + "/seal.key.pem";
    const std::string cerPem = folder + "/seal.cer.pem";
    const std::string cer = folder + "/seal.cer";
    CommandResult k = Run("openssl req -x509 -newkey rsa:1024 -nodes -subj /CN=PRUEBA -days 2 "
                          "-keyout " +
                          Quote(key) + " -out " + Quote(cerPem) + " && openssl x509 -in " + Quote(cerPem) +
                          " -outform DER -out " + Quote(cer));
    if (k.status != 0) {
        error = "openssl: " + k.output;
        return "";
    }
    const std::string doc = folder + "/unsealed.xml";
    const std::string chain = folder + "/cadena.txt";
    WriteFile(doc, xml);
    const std::string xslt =
        std::string(QUENTHORA_CFDI_DIR) + "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt";
    CommandResult t = Run("xsltproc -o " + Quote(chain) + " " + Quote(xslt) + " " + Quote(doc));
    if (t.status != 0) {
        error = "xsltproc: " + t.output;
        return "";
    }
    CommandResult s =
        Run("openssl dgst -sha1 -sign " + Quote(key) + " " + Quote(chain) + " | openssl base64 -A");
    CommandResult c = Run("openssl base64 -A -in " + Quote(cer));
    if (s.status != 0 || c.status != 0) {
        error = "openssl: " + s.output + c.output;
        return "";
    }
    std::string sealed = xml;
    FillFirst(sealed, "sello=\"\"", Trimmed(s.output));
    FillFirst(sealed, "certificado=\"\"", Trimmed(c.output));
    return sealed;
}

inline CommandResult ValidateFile(const std::string& path) {
    return Run("xmllint --noout --nonet --schema " +
               Quote(std::string(QUENTHORA_CFDI_DIR) + "/cfdi32-validation.xsd") + " " + Quote(path));
}

// Well-formedness alone (no schema).
inline CommandResult WellFormed(const std::string& xml, const std::string& folder) {
    const std::string path = folder + "/wellformed.xml";
    WriteFile(path, xml);
    return Run("xmllint --noout --nonet " + Quote(path));
}

} // namespace cfdicheck
