#pragma once
// A program folder of its own for each test: a copy of the stamping client in Lib/ (so its
// settings, ledger and certificate are the test's), "ostring.xsl" in the current folder, and a
// sealed CFDI 3.2 made with an issuer identity generated at test time.

#include "IssuerIdentity.h"
#include "TempFolder.h"
#include "bstr.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace stamptest {

inline const std::string kAccountId = "KRT741122HX5";
inline const std::string kAccountWord = "patovelum";
// Issuer RFC with the two characters that need care in XML and in the request text.
inline const std::string kIssuerRfc = "A\xC3\x91&010101AB1"; // AÑ&010101AB1

std::string CfdiDir();
bool HaveReferenceData();

// Runs a shell command; its standard output, or nullopt-like empty plus `ok` false on failure.
std::string RunCommand(const std::string& command, bool* ok = nullptr);

// The published cadena original of a CFDI 3.2 file; the program's own without the reference data.
std::string PublishedCadena(const std::string& xmlFile);

// The opening of a CFDI 3.2 root element up to and including ` sello="`: namespaces, version, serie
// A, folio 1 and `when` as the local date and time.
std::string CfdiHeadUpToSeal(std::time_t when);

// `head` + the seal + `tail`, sealed by `issuer` over the published cadena of head + tail (written to
// `scratchFile` for the stylesheet).
std::string SealCfdi(const std::string& head, const std::string& tail, const IssuerIdentity& issuer,
                     const std::string& scratchFile);

struct SealOptions {
    std::time_t fecha = 0; // 0: now
    std::string total = "1160.00";
    const IssuerIdentity* issuer = nullptr; // nullptr: Issuer()
    std::string noCertificado = "";         // empty: the issuer's certificate number
};

// The caller's request text: the file's bytes one per character, with the letters the program
// repairs turned into their Windows-1252 byte.
std::u16string CallerRequest(const std::string& utf8);

class StampingFixture {
public:
    StampingFixture();
    ~StampingFixture();

    const TempFolder& Folder() const { return m_folder; }
    std::string LibFolder() const { return m_folder.Path() + "/Lib"; }
    void WriteSettings(const std::string& text) const;

    // A sealed CFDI 3.2 in UTF-8 with a "Ñ", an "í" and an "&" in it.
    std::string SealedDocument(const SealOptions& options = {}) const;
    // The request of another sealed document for each `n`: its total differs.
    std::u16string Another(int n) const {
        return CallerRequest(SealedDocument({.total = std::to_string(1160 + n) + ".00"}));
    }

    std::string Stamp(const std::u16string& xml, const std::string& serie = "A",
                      const std::string& word = kAccountWord, const std::string& id = kAccountId,
                      bool production = false, const std::string& rfc = kIssuerRfc) const;
    std::string Balance(const std::string& serie, const std::string& rfc = kIssuerRfc,
                        const std::string& word = kAccountWord) const;
    std::string Confirm(const std::string& companyKey, const std::string& serie,
                        const std::string& uuid) const;

    // The issuer identity shared by the tests (made once): kIssuerRfc, valid from 30 days ago for a
    // year.
    static const IssuerIdentity& Issuer();

private:
    using StampFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                             const char16_t*);
    using BalanceFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*, const char16_t*);
    using ConfirmFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*);

    TempFolder m_folder;
    std::unique_ptr<CurrentFolder> m_here;
    // QUENTHORA_HOME as it was before the fixture named its own folder.
    std::optional<std::string> m_homeBefore;
    void* m_library = nullptr;
    StampFn m_consume = nullptr;
    StampFn m_test = nullptr;
    BalanceFn m_balance = nullptr;
    ConfirmFn m_confirm = nullptr;
};

} // namespace stamptest
