/*
 * Builds a throwaway program folder for the stamping client library, loads a copy of that library
 * with dlopen and calls its exports through typed function pointers. The constructor copies the
 * library, the schemas and a cadena stylesheet into the fixture's folder, points QUENTHORA_HOME
 * and the current folder there, then resolves four exports, throwing if any is missing.
 * SealedDocument writes a CFDI 3.2 document, derives its cadena with xsltproc and signs it with
 * the issuer's key. Stamp, Balance and Confirm wrap their string arguments as BSTRs and return the
 * BSTR reply as text. The destructor closes the library and restores the previous environment
 * variable.
 */
#include "StampingFixture.h"

#include "ReferenceDataNote.h"
#include "RsaPrivateKey.h"
#include "ShellCommand.h"
#include "X509Certificate.h"

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace stamptest {

namespace fs = std::filesystem;

std::string CfdiDir() {
    return QUENTHORA_CFDI_DIR;
}

// Calls NoteReferenceDataAbsent each time the stylesheet is missing, not once.
bool HaveReferenceData() {
    if (fs::exists(CfdiDir() + "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt"))
        return true;
    NoteReferenceDataAbsent(CfdiDir());
    return false;
}

// With ok given, a failed command is reported through it and its output is still returned. Without
// ok, a failure throws. A command that cannot start throws in both cases.
std::string RunCommand(const std::string& command, bool* ok) {
    ShellCommandResult result = RunShellCommand(command);
    if (!result.started)
        throw std::runtime_error("cannot run " + command);
    if (ok)
        *ok = result.Succeeded();
    else if (!result.Succeeded())
        throw std::runtime_error("failed: " + command);
    return result.output;
}

std::string PublishedCadena(const std::string& xmlFile) {
    if (HaveReferenceData())
        return RunCommand("xsltproc '" + CfdiDir() +
                          "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt' '" + xmlFile +
                          "' 2>/dev/null");
    // Without the reference data, the program's own stylesheet wrapped as the sealer wraps it.
    return "|" +
           RunCommand("xsltproc '" + std::string(QUENTHORA_SOURCE_DIR) + "/resources/ostring.xsl' '" +
                      xmlFile + "' 2>/dev/null") +
           "||";
}

// Rebuilds the text a Windows caller would send. It first folds four two-byte UTF-8 sequences back
// to their single Windows-1252 bytes, then widens every byte to one UTF-16 unit.
std::u16string CallerRequest(const std::string& utf8) {
    static const std::pair<std::string, char> repairs[] = {
        {"\xC3\x91", '\xD1'}, {"\xC3\xA1", '\xE1'}, {"\xC3\xA9", '\xE9'}, {"\xC3\xB3", '\xF3'}};
    std::string bytes = utf8;
    for (const auto& [from, to] : repairs)
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), 1, to);
    // One character per byte, the byte read as Windows-1252.
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80-0x9F go through the table. Bytes below 0x80 and 0xA0-0xFF keep their value as
        // the code point, so byte D1 becomes U+00D1.
        out += b >= 0x80 && b <= 0x9F ? high[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

const IssuerIdentity& StampingFixture::Issuer() {
    static TempFolder folder;
    // Built once per process and shared by every fixture. The static folder outlives all tests, so
    // the key and certificate files stay readable.
    static const IssuerIdentity identity = [] {
        IssuerOptions options;
        options.rfc = kIssuerRfc;
        options.curp = "HEGT761003MDFNSR08";
        // 30 * 86400 = 2,592,000 seconds, so the certificate is valid from thirty days back.
        options.notBefore = std::time(nullptr) - 30 * 86400;
        return MakeIssuerIdentity(folder.Path(), options);
    }();
    return identity;
}

StampingFixture::StampingFixture() {
    const std::string lib = m_folder.MakeFolder("Lib");
    // copy_file throws if the target exists; each fixture has its own fresh TempFolder, so it does
    // not.
    fs::copy_file(std::string(QUENTHORA_BIN_DIR) + "/Lib/libTimbradoZLQ.so", lib + "/libTimbradoZLQ.so");

    // The program's own stylesheet, which gives the cadena without its first "|" and last "||";
    // when it is absent, the published one cut the same way (imported, so that its includes
    // still resolve).
    // The CFDI schema the service checks requests against, with its complements.
    for (const auto& entry : fs::directory_iterator(std::string(QUENTHORA_SOURCE_DIR) + "/resources"))
        if (entry.path().extension() == ".xsd")
            fs::copy_file(entry.path(), m_folder.File(entry.path().filename().string()));
    const std::string own = std::string(QUENTHORA_SOURCE_DIR) + "/resources/ostring.xsl";
    if (fs::exists(own))
        fs::copy_file(own, m_folder.File("ostring.xsl"));
    else
        WriteTextFile(
            m_folder.File("ostring.xsl"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:import href=\"file://" +
                CfdiDir() +
                "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt\"/>"
                "<xsl:output method=\"text\" encoding=\"UTF-8\"/>"
                "<xsl:template match=\"/\"><xsl:variable name=\"c\"><xsl:apply-imports/></xsl:variable>"
                "<xsl:value-of select=\"substring($c, 2, string-length($c) - 3)\"/></xsl:template>"
                "</xsl:stylesheet>");
    m_here = std::make_unique<CurrentFolder>(m_folder.Path());
    // A process that links the program's libraries has the build's stamping library loaded
    // already, and opening the copy gives that one: the program folder named here keeps the
    // service's files in this folder all the same, never in the build.
    if (const char* home = std::getenv("QUENTHORA_HOME"))
        m_homeBefore = home;
    ::setenv("QUENTHORA_HOME", m_folder.Path().c_str(), 1);

    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here in the
    // constructor instead of at the first call. RTLD_LOCAL keeps the copy's symbols out of later
    // lookups.
    m_library = dlopen((lib + "/libTimbradoZLQ.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        throw std::runtime_error(dlerror());
    m_consume = reinterpret_cast<StampFn>(dlsym(m_library, "consumeTimbres"));
    m_test = reinterpret_cast<StampFn>(dlsym(m_library, "pruebaCFDIs"));
    m_balance = reinterpret_cast<BalanceFn>(dlsym(m_library, "obtieneTimbre"));
    m_confirm = reinterpret_cast<ConfirmFn>(dlsym(m_library, "confirma"));
    if (!m_consume || !m_test || !m_balance || !m_confirm)
        throw std::runtime_error("an export of the stamping client is missing");
}

// Closes the library before restoring QUENTHORA_HOME, and unsets the variable if it had no value
// before the fixture.
StampingFixture::~StampingFixture() {
    if (m_library)
        dlclose(m_library);
    if (m_homeBefore)
        ::setenv("QUENTHORA_HOME", m_homeBefore->c_str(), 1);
    else
        ::unsetenv("QUENTHORA_HOME");
}

// The settings file goes beside the copied library in the Lib folder.
void StampingFixture::WriteSettings(const std::string& text) const {
    WriteTextFile(LibFolder() + "/TimbradoZLQ.ini", text);
}

// Local time with no zone suffix, in the form YYYY-MM-DDTHH:MM:SS. The head ends inside the
// opening quote of the empty seal attribute.
std::string CfdiHeadUpToSeal(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char fecha[32];
    std::strftime(fecha, sizeof fecha, "%Y-%m-%dT%H:%M:%S", &tm);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
           "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd\" "
           "version=\"3.2\" serie=\"A\" folio=\"1\" fecha=\"" +
           std::string(fecha) + "\" sello=\"";
}

// The scratch file holds the document with an empty seal, which is what the cadena is computed
// from. The SHA-1 base64 signature is then placed between head and tail, closing the seal
// attribute opened by the head.
std::string SealCfdi(const std::string& head, const std::string& tail, const IssuerIdentity& issuer,
                     const std::string& scratchFile) {
    WriteTextFile(scratchFile, head + tail);
    const std::string cadena = PublishedCadena(scratchFile);
    const RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8File(issuer.keyFile, issuer.password);
    return head + key.SignBase64(cadena, DigestAlgorithm::Sha1) + tail;
}

std::string StampingFixture::SealedDocument(const SealOptions& options) const {
    // A null issuer falls back to the shared identity, and an empty noCertificado falls back to
    // the issuer's own number; a test can set either to make a mismatching document.
    const IssuerIdentity& issuer = options.issuer ? *options.issuer : Issuer();
    const std::string noCertificado =
        options.noCertificado.empty() ? issuer.certificateNumber : options.noCertificado;
    const X509Certificate cert = X509Certificate::FromFile(issuer.certificateFile);
    std::string rfcXml = kIssuerRfc;
    // Requires kIssuerRfc to contain an '&': otherwise find returns npos and replace throws
    // std::out_of_range.
    rfcXml.replace(rfcXml.find('&'), 1, "&amp;");
    // A zero fecha means the current time.
    const std::string head = CfdiHeadUpToSeal(options.fecha ? options.fecha : std::time(nullptr));
    const std::string tail =
        "\" formaDePago=\"PAGO EN UNA SOLA EXHIBICION\" noCertificado=\"" + noCertificado +
        "\" certificado=\"" + cert.Base64() +
        "\" subTotal=\"1000.00\" TipoCambio=\"1\" Moneda=\"MXN\" total=\"" + options.total +
        "\" tipoDeComprobante=\"ingreso\" metodoDePago=\"01\" LugarExpedicion=\"M\xC3\x89XICO, D.F.\">\n"
        "  <cfdi:Emisor rfc=\"" +
        rfcXml +
        "\" nombre=\"COMPA\xC3\x91\xC3\x8D"
        "A DE PRUEBA SA DE CV\">\n"
        "    <cfdi:DomicilioFiscal calle=\"AV. REFORMA\" municipio=\"CUAUHT\xC3\x89MOC\" estado=\"DISTRITO "
        "FEDERAL\" "
        "pais=\"M\xC3\x89XICO\" codigoPostal=\"06600\"/>\n"
        "    <cfdi:RegimenFiscal Regimen=\"REGIMEN GENERAL DE LEY PERSONAS MORALES\"/>\n"
        "  </cfdi:Emisor>\n"
        "  <cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"P\xC3\x9A"
        "BLICO EN GENERAL\"/>\n"
        "  <cfdi:Conceptos>\n"
        "    <cfdi:Concepto cantidad=\"1\" unidad=\"PIEZA\" descripcion=\"Art\xC3\xAD"
        "culo de dise\xC3\xB1o\" "
        "valorUnitario=\"1000.00\" importe=\"1000.00\"/>\n"
        "  </cfdi:Conceptos>\n"
        "  <cfdi:Impuestos totalImpuestosTrasladados=\"160.00\">\n"
        "    <cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" "
        "importe=\"160.00\"/></cfdi:Traslados>\n"
        "  </cfdi:Impuestos>\n"
        "</cfdi:Comprobante>\n";

    return SealCfdi(head, tail, issuer, m_folder.File("unsealed.xml"));
}

namespace {

// The reply BSTR is passed first as an output parameter, and the remaining arguments follow in
// order.
std::string Call(auto fn, auto... args) {
    bstr::Owned result;
    fn(result.Out(), args...);
    return result.Text();
}

} // namespace

std::string StampingFixture::Stamp(const std::u16string& xml, const std::string& serie,
                                   const std::string& word, const std::string& id, bool production,
                                   const std::string& rfc) const {
    const bstr::Owned a(id), w(word), r(rfc), s(serie);
    // Allocating with an explicit length keeps every UTF-16 unit of the request, including any
    // embedded zeros. The string is freed after the call returns.
    BSTR text = SysAllocStringLen(xml.data(), static_cast<uint32_t>(xml.size()));
    // production picks consumeTimbres; otherwise pruebaCFDIs is called with the same arguments.
    const std::string reply = Call(production ? m_consume : m_test, a.Get(), w.Get(), r.Get(), s.Get(), text);
    SysFreeString(text);
    return reply;
}

std::string StampingFixture::Balance(const std::string& serie, const std::string& rfc,
                                     const std::string& word) const {
    // The account id is fixed to kAccountId, unlike Stamp, which takes it as an argument.
    const bstr::Owned a(kAccountId), w(word), r(rfc), s(serie);
    return Call(m_balance, a.Get(), w.Get(), r.Get(), s.Get());
}

std::string StampingFixture::Confirm(const std::string& companyKey, const std::string& serie,
                                     const std::string& uuid) const {
    const bstr::Owned k(companyKey), s(serie), u(uuid);
    return Call(m_confirm, k.Get(), s.Get(), u.Get());
}

} // namespace stamptest
