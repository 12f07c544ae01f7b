#pragma once
// Checks of an issued document shared by the issuing roads' tests: shell commands and files, the
// published schema and chains run with xmllint and xsltproc, seals verified with the openssl
// command, golden texts.

#include "FileContents.h"
#include "ReferenceDataNote.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace issuedcheck {

inline std::string Shell(const std::string& command, bool* ok = nullptr) {
    const ShellCommandResult r = RunShellCommand(command);
    if (ok)
        *ok = r.Succeeded();
    return r.output;
}

inline std::string ReadText(const std::string& path) {
    return ReadFileContents(path).value_or("<missing>");
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The published reference data; a worktree beside the main checkout names it in the environment.
inline std::string CfdiDir() {
    const char* dir = std::getenv("QUENTHORA_CFDI_DIR");
    return dir ? dir : QUENTHORA_CFDI_DIR;
}

inline bool HaveReferenceData() {
    if (std::filesystem::exists(CfdiDir() + "/cfdi32-validation.xsd"))
        return true;
    NoteReferenceDataAbsent(CfdiDir());
    return false;
}

// The value of an attribute of the first element that starts with `element`.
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

// An RSA-SHA1 seal in Base64 over a text, against the public key of a DER certificate; the
// files of the check are left in `folder`.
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

// xmllint's report on a file against the published schema; `valid` says whether it passed.
inline std::string SchemaReport(const std::string& path, bool* valid) {
    return Shell("xmllint --noout --schema '" + CfdiDir() + "/cfdi32-validation.xsd' '" + path + "' 2>&1",
                 valid);
}

// The published cadena original of a document text, through <folder>/unsealed.xml.
inline std::string PublishedCadena(const std::string& folder, const std::string& document) {
    const std::string unsealed = folder + "/unsealed.xml";
    WriteText(unsealed, document);
    return Shell("xsltproc '" + CfdiDir() + "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt' '" +
                 unsealed + "' 2>/dev/null");
}

// The published chain of the stamp of a stamped file, through <folder>/tfd.xml (the stamp taken out
// on its own keeps the namespace of its schema location).
inline std::string PublishedStampChain(const std::string& folder, const std::string& stampedFile) {
    std::string tfd =
        Shell("xmllint --xpath \"//*[local-name()='TimbreFiscalDigital']\" '" + stampedFile + "'");
    if (tfd.find("xmlns:xsi=") == std::string::npos)
        tfd.insert(tfd.find(' '), " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    const std::string file = folder + "/tfd.xml";
    WriteText(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tfd);
    return Shell("xsltproc '" + CfdiDir() + "/sat/timbrefiscaldigital/cadenaoriginal_TFD_1_0.xslt' '" + file +
                 "' 2>/dev/null");
}

// What a stamped document's seals are checked against.
struct SealedDocument {
    std::string folder;            // where the checks leave their files
    std::string filed;             // the filed text
    std::string stampedFile;       // the file validated by the schema, whose stamp is read
    std::string document;          // the text the issuer sealed
    std::string cadena;            // the cadena the program sealed
    std::string seal;              // the issuer's seal the program made
    std::string issuerCertificate; // the issuer's DER certificate
};

// The stamped file validates; the issuer's seal and the service's seal verify over the published
// chains. Returns the stamp's published chain.
inline std::string ExpectSealsVerify(const SealedDocument& d) {
    bool valid = false;
    const std::string report = SchemaReport(d.stampedFile, &valid);
    EXPECT_TRUE(valid) << report;
    const std::string cadena = PublishedCadena(d.folder, d.document);
    EXPECT_EQ(cadena, d.cadena);
    EXPECT_EQ(Attribute(d.filed, "<cfdi:Comprobante", "sello"), d.seal);
    EXPECT_TRUE(OpensslVerifies(d.folder, d.issuerCertificate, cadena, d.seal));
    const std::string chain = PublishedStampChain(d.folder, d.stampedFile);
    EXPECT_TRUE(OpensslVerifies(d.folder, d.folder + "/Lib/TimbradoZLQ-sat.cer", chain,
                                Attribute(d.filed, "TimbreFiscalDigital", "selloSAT")));
    return chain;
}

// The filed text without its addenda (whose wildcard the schema checks strictly), closed again.
inline std::string WithoutAddenda(const std::string& filed) {
    return filed.substr(0, filed.find("<cfdi:Addenda")) + "</cfdi:Comprobante>";
}

// The program's own CFDI schema (resources/cfdi32.xsd with its complements).
inline std::string OwnSchema() {
    return std::string(QUENTHORA_SOURCE_DIR) + "/resources/cfdi32.xsd";
}

// What both schemas say of one document text, its addenda taken out (the authority's validation
// leaves the addenda out): the published one (the oracle) and the program's own, through
// <folder>/schema-check.xml.
struct SchemaVerdicts {
    bool published = false;
    bool own = false;
    std::string report; // xmllint's words, both schemas
};

inline SchemaVerdicts CheckBothSchemas(const std::string& folder, const std::string& text) {
    const std::string file = folder + "/schema-check.xml";
    WriteText(file, text.find("<cfdi:Addenda") == std::string::npos ? text : WithoutAddenda(text));
    SchemaVerdicts v;
    v.report = SchemaReport(file, &v.published);
    v.report += Shell("xmllint --noout --schema '" + OwnSchema() + "' '" + file + "' 2>&1", &v.own);
    std::filesystem::remove(file);
    return v;
}

// Calls `check(path, text)` for each CFDI file under <programFolder>/xmlexped (sealed, stamped and
// filed alike); returns how many there were.
template <class Check> int ForEachIssuedCfdi(const std::string& programFolder, Check check) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(programFolder) / "xmlexped";
    std::error_code error;
    if (!fs::is_directory(root, error))
        return 0;
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        const std::string text = ReadText(entry.path().string());
        // A CFDI: its root in the CFDI 3.2 namespace (a stage's stand-in text is none).
        if (text.find("<cfdi:Comprobante") == std::string::npos ||
            text.find("xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\"") == std::string::npos)
            continue;
        check(entry.path(), text);
        ++checked;
    }
    return checked;
}

// The check every road test makes of every document it issued: each CFDI file under
// <programFolder>/xmlexped (sealed, stamped and filed alike) passes the published schema and the
// program's own, which agree on it. Returns how many documents were checked.
inline int ExpectIssuedDocumentsValid(const std::string& programFolder) {
    if (!HaveReferenceData())
        return 0;
    return ForEachIssuedCfdi(programFolder, [&](const std::filesystem::path& path, const std::string& text) {
        const SchemaVerdicts v = CheckBothSchemas(programFolder, text);
        EXPECT_TRUE(v.published) << path << "\n" << v.report;
        EXPECT_EQ(v.own, v.published) << path << "\n" << v.report;
    });
}

// How many files of the folder have names that start with `prefix` ("A1-": the filed documents of
// serie A, folio 1).
inline int CountFilesNamed(const std::string& folder, const std::string& prefix) {
    int n = 0;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error))
        n += e.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}

// A text against its golden file; with QUENTHORA_UPDATE_GOLDEN set the golden file is written first.
inline void ExpectGolden(const std::string& text, const std::string& golden) {
    if (std::getenv("QUENTHORA_UPDATE_GOLDEN"))
        WriteText(golden, text);
    EXPECT_EQ(text, ReadText(golden)) << golden;
}

} // namespace issuedcheck
