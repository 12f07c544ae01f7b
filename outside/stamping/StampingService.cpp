/*
 * Stamps, counts and confirms documents for callers that send UTF-16 text and read UTF-16 replies,
 * with every outcome, including refusals and failures, answered as text instead of thrown. Stamp
 * reloads the settings, checks the account, then parses the sealed text and checks that it is a
 * version 3.2 document with no stamp, that it follows the schema and that its issuer is the RFC
 * named. It looks up an earlier stamp by the text's digest, then checks the seal, certificate and
 * dates, builds the stamp complement signed by the service identity, and only then takes the stamp
 * from the ledger. Balance and Confirm read or update the same ledger, each through WithLedger,
 * which lends it once per try.
 */
#include "StampingService.h"

#include "Exceptions.h"
#include "IssuerCertificate.h"
#include "RequestText.h"
#include "ServiceIdentity.h"
#include "StampLedger.h"
#include "StampSettings.h"

#include "CadenaOriginal.h"
#include "Digest.h"
#include "X509Certificate.h"
#include "XMLDocument.h"
#include "XmlSchema.h"
#include "bstr.h"

#include <libxml/tree.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace stamping {

namespace {

constexpr const char* kCfdiNamespace = "http://www.sat.gob.mx/cfd/3";
constexpr const char* kTfdNamespace = "http://www.sat.gob.mx/TimbreFiscalDigital";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kTfdSchemaLocation =
    "http://www.sat.gob.mx/TimbreFiscalDigital "
    "http://www.sat.gob.mx/sitio_internet/TimbreFiscalDigital/TimbreFiscalDigital.xsd";

// A refusal that answers the caller with its text.
struct Refusal {
    // The whole reply. Refusal derives from nothing, so only the catch (const Refusal&) clauses of
    // the service methods take it, never the std::exception ones, and its text goes back without
    // the service-error prefix.
    std::string text;
};

const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

std::u16string Reply(const std::string& utf8) {
    return bstr::FromUtf8(utf8);
}

std::string Utf8(std::u16string_view s) {
    return bstr::ToUtf8(s);
}

// Elements are matched by namespace URI and local name, never by prefix, so a document that binds
// the CFDI namespace to another prefix still matches.
bool IsElement(const xmlNode* n, const char* ns, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

xmlNode* ChildElement(xmlNode* parent, const char* ns, const char* name) {
    for (xmlNode* c = parent->children; c; c = c->next)
        if (IsElement(c, ns, name))
            return c;
    return nullptr;
}

// Depth-first over element children only; the node itself is not tested. Stamp uses it to refuse a
// document that carries a stamp anywhere beneath its root.
bool HasDescendant(xmlNode* node, const char* ns, const char* name) {
    for (xmlNode* c = node->children; c; c = c->next)
        if (IsElement(c, ns, name) || (c->type == XML_ELEMENT_NODE && HasDescendant(c, ns, name)))
            return true;
    return false;
}

// Reads an attribute without a namespace; an absent attribute and an empty one both give "", and
// libxml's copy is freed before returning.
std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* v = xmlGetNoNsProp(node, X(name));
    if (!v)
        return {};
    std::string out(reinterpret_cast<char*>(v));
    xmlFree(v);
    return out;
}

// Verifies the Base64 "sello" over the given cadena with the public key of the Base64
// "certificado", using SHA-1; a missing attribute, a certificate that will not load or a mismatch
// all give false.
bool SealVerifies(xmlNode* root, const std::string& cadena) {
    const std::string seal = Attribute(root, "sello");
    const std::string certificate = Attribute(root, "certificado");
    if (seal.empty() || certificate.empty())
        return false;
    try {
        return X509Certificate::FromBase64(certificate)
            .PublicKey()
            .VerifyBase64(cadena, seal, DigestAlgorithm::Sha1);
    } catch (const std::exception&) {
        return false; // a certificate that does not load verifies nothing
    }
}

// The schema of the current folder, compiled once per file.
const XmlSchema& CurrentSchema() {
    // kSchemaFile is resolved against the working directory on each call, so a change of directory
    // compiles another schema; compiled schemas stay for the whole process, keyed by absolute
    // path, and the returned reference stays valid because std::map entries do not move when
    // others are inserted.
    static std::mutex mutex;
    static std::map<std::string, XmlSchema> schemas;
    const std::string path = std::filesystem::absolute(kSchemaFile).string();
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = schemas.find(path);
    if (it == schemas.end())
        it = schemas.emplace(path, XmlSchema::FromFile(path)).first;
    return it->second;
}

// The refusal of a document that does not follow the schema, naming its first fault.
std::optional<std::string> SchemaRefusal(const TXMLDocument& doc) {
    // Only the first fault is told: a bad attribute quotes its value, an absent required one says
    // it is missing, a missing child names the child and its parent, and anything else uses the
    // fault's own text.
    const std::vector<TSchemaFault> faults = CurrentSchema().Check(doc);
    if (faults.empty())
        return std::nullopt;
    const TSchemaFault& f = faults.front();
    std::string text = std::string(kSchemaText) + " ";
    if (!f.attribute.empty()) {
        text += "el atributo " + f.attribute + " de " + f.element;
        text += f.present ? " no es válido: \"" + f.value + "\"" : " es requerido y falta";
    } else if (!f.missingChild.empty()) {
        text += "falta el elemento " + f.missingChild + " en " + f.element;
    } else {
        text += f.text;
    }
    return text;
}

bool LeapYear(int y) {
    // Gregorian rule: 2024 and 2000 are leap years, 1900 and 2026 are not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs m in 1..12; LocalTime checks the month before calling, and the || short-circuits in
    // that order.
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

// A date and time of the calendar ("2026-02-30" is none: it is not rolled over to March).
std::optional<std::time_t> LocalTime(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tee = 0;
    int used = 0;
    // The text must be exactly 19 characters, all consumed (%n), with a literal 'T':
    // "2024-02-29T10:00:00" passes, while "2026-02-29T10:00:00" is refused because 2026 has 28
    // days in February.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &tee, &h, &mi, &s, &used) != 7 ||
        used != 19 || tee != 'T' || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 ||
        mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime decide whether daylight saving applies, so the text is read as local time,
    // the same way LocalTimeText writes it.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return std::nullopt;
    return t;
}

// The settings' clock when they set one, else the system's.
std::time_t ServiceClock(const StampSettings& settings) {
    if (settings.clock.empty())
        return std::time(nullptr);
    const std::optional<std::time_t> set = LocalTime(settings.clock);
    // A Reloj setting that does not parse refuses every stamp with this error instead of falling
    // back to the system clock.
    if (!set)
        throw Exception("el ajuste de reloj \"" + settings.clock + "\" no es una fecha y hora");
    return *set;
}

std::string LocalTimeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    // The same layout LocalTime reads, so a stamp time written here reads back to the same
    // instant.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

std::string NewUuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1)
        throw Exception("no se obtuvieron bytes aleatorios");
    // 16 random bytes with the version nibble and variant bits set, written as upper-case hex in
    // 8-4-4-4-12 groups: 36 characters plus the terminator in out[37].
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

void CheckAccount(const StampSettings& settings, std::u16string_view id, std::u16string_view word) {
    const std::string givenId = Utf8(id);
    const std::string givenWord = Utf8(word);
    const bool idOk = givenId == settings.accountId;
    // The word is compared with CRYPTO_memcmp, whose time does not depend on where the bytes
    // differ; a different length refuses without comparing. A wrong id and a wrong word get the
    // same refusal.
    const bool wordOk = givenWord.size() == settings.accountWord.size() &&
                        CRYPTO_memcmp(givenWord.data(), settings.accountWord.data(), givenWord.size()) == 0;
    if (!idOk || !wordOk)
        throw Refusal{kBadAccountText};
}

// Adds the stamp complement as the last complement of the document, before any addenda.
xmlNode* AddStampElement(xmlDoc* doc, xmlNode* root) {
    XmlTreeChanged();
    // An existing Complemento is reused; a new one takes the root's namespace and goes before an
    // Addenda when there is one, else last.
    xmlNode* complement = ChildElement(root, kCfdiNamespace, "Complemento");
    if (!complement) {
        complement = xmlNewDocNode(doc, root->ns, X("Complemento"), nullptr);
        if (xmlNode* addenda = ChildElement(root, kCfdiNamespace, "Addenda"))
            xmlAddPrevSibling(addenda, complement);
        else
            xmlAddChild(root, complement);
    }
    xmlNode* tfd = xmlNewDocNode(doc, nullptr, X("TimbreFiscalDigital"), nullptr);
    xmlAddChild(complement, tfd);
    // The "tfd" prefix is reused only when it is already bound in scope to the stamp namespace;
    // otherwise it is declared on the new element, shadowing any other binding without changing
    // it. xsi is found by URI, whatever its prefix.
    xmlNs* tfdNs = xmlSearchNs(doc, tfd, X("tfd"));
    if (!tfdNs || !tfdNs->href || std::strcmp(reinterpret_cast<const char*>(tfdNs->href), kTfdNamespace) != 0)
        tfdNs = xmlNewNs(tfd, X(kTfdNamespace), X("tfd"));
    xmlSetNs(tfd, tfdNs);
    xmlNs* xsiNs = xmlSearchNsByHref(doc, tfd, X(kXsiNamespace));
    if (!xsiNs)
        xsiNs = xmlNewNs(tfd, X(kXsiNamespace), X("xsi"));
    xmlNewNsProp(tfd, xsiNs, X("schemaLocation"), X(kTfdSchemaLocation));
    return tfd;
}

std::string DocumentText(xmlDoc* doc) {
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemoryEnc(doc, &text, &length, "UTF-8");
    if (!text)
        throw Exception("no se puede escribir el documento timbrado");
    std::string out(reinterpret_cast<char*>(text), size_t(length));
    xmlFree(text);
    // The callers cut the text at the root's closing tag, so nothing may follow it.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The refusal of a series without stamps, with what gives it some.
std::string UnknownSerieText(const std::string& folder, const std::string& serie) {
    // The advice names kNoSerieKey for an empty series, because LoadStampSettings reads that key
    // of [Series] as the series "".
    const std::string key = serie.empty() ? std::string(kNoSerieKey) : serie;
    return std::string(kUnknownSerieText) + " " + serie + ". Para asignarle timbres de prueba, escriba " +
           key + "=100 en la sección [Series] de " + folder + "/" + kSettingsFileName +
           ", o un número mayor que 0 en " + kOtherSeriesKey +
           " de la sección [Prueba] para toda serie nueva, y vuelva a timbrar.";
}

// `use` on the folder's ledger, made again on the file put in its place when the ledger was
// replaced meanwhile (nothing was written into the file moved away); each wait for the ledger while
// others keep writing it lasts `longestWaitMs` at most.
template <typename Use>
auto WithLedger(const std::string& folder, Use use, int longestWaitMs = kLedgerLongestWaitMs) {
    // Each try takes a fresh lease, which ends when the try block is left, so the connection to a
    // replaced file is given back before the next Lend opens the new file. LedgerReplaced is
    // retried until the third lease, which rethrows it; any other exception passes straight
    // through.
    for (int tries = 1;; ++tries) {
        try {
            const StampLedger::Lease lease = StampLedger::Lend(folder, longestWaitMs);
            return use(*lease);
        } catch (const LedgerReplaced&) {
            if (tries == 3)
                throw;
        }
    }
}

} // namespace

std::u16string StampingService::Stamp(std::u16string_view accountId, std::u16string_view accountWord,
                                      std::u16string_view rfc, std::u16string_view serie,
                                      std::u16string_view xml) const {
    try {
        // Settings are read on every request, so edits take effect at the next call; the read may
        // also write missing defaults back.
        const StampSettings settings = LoadStampSettings(m_folder);
        CheckAccount(settings, accountId, accountWord);

        const std::optional<std::string> text = DocumentFromRequest(xml);
        if (!text || DeclaresOtherEncoding(*text))
            throw Refusal{kNotUtf8Text};
        TXMLDocument doc;
        try {
            doc.LoadFromXML(*text, TXmlEncoding::Utf8);
        } catch (const EXMLDoctypeError&) {
            throw Refusal{kDoctypeText};
        } catch (const EXMLDocError&) {
            throw Refusal{kNotWellFormedText};
        }
        xmlNode* root = xmlDocGetRootElement(doc.Handle());
        // Only a Comprobante in the CFDI namespace with version exactly "3.2" is stamped.
        if (!IsElement(root, kCfdiNamespace, "Comprobante") || Attribute(root, "version") != "3.2")
            throw Refusal{kNotCfdiText};
        if (HasDescendant(root, kTfdNamespace, "TimbreFiscalDigital"))
            throw Refusal{kAlreadyStampedText};
        if (auto refusal = SchemaRefusal(doc))
            throw Refusal{*refusal};
        // The stamps are counted to the RFC the caller names, so it must be the document's issuer.
        const std::string issuer = Utf8(rfc);
        xmlNode* emisor = ChildElement(root, kCfdiNamespace, "Emisor");
        if (!emisor || Attribute(emisor, "rfc") != issuer)
            throw Refusal{kOtherIssuerText};
        // A sealed text stamped before gets the stamp it was given, whatever its age: a caller that
        // lost the reply asks again, and no stamp is spent.
        const std::string digest = DigestHex(DigestAlgorithm::Sha256, *text);
        // This lookup comes before the seal, certificate and date checks, so a repeated request is
        // answered without running them again.
        if (std::optional<std::string> earlier =
                WithLedger(m_folder, [&](StampLedger& ledger) { return ledger.StampedFor(issuer, digest); }))
            return Reply(kSuccessPrefix + *earlier);

        if (!SealVerifies(root, MakeCadenaOriginal(doc)))
            throw Refusal{kBadSealText};

        const std::optional<std::time_t> issued = LocalTime(Attribute(root, "fecha"));
        if (!issued)
            throw Refusal{kBadDateText};
        // Emisor is looked up again here; its rfc already equals issuer by the check above.
        const IssuerClaims claims{Attribute(ChildElement(root, kCfdiNamespace, "Emisor"), "rfc"),
                                  Attribute(root, "noCertificado"), *issued};
        if (auto refusal =
                IssuerCertificateRefusal(X509Certificate::FromBase64(Attribute(root, "certificado")), claims))
            throw Refusal{*refusal};
        const std::time_t now = ServiceClock(settings);
        // Both bounds are measured against the service clock, so a Reloj setting lets tests place
        // "now" anywhere.
        if (*issued - now > kClockTolerance)
            throw Refusal{kFutureDateText};
        if (now - *issued > kMaxDocumentAge)
            throw Refusal{kTooOldText};

        const std::string serieName = Utf8(serie);
        const std::optional<long long> start = settings.StartFor(serieName);
        // A series with no count in the settings and otherSeriesStart at 0 is still stamped when
        // the ledger already holds a balance for this issuer and series.
        if (!start &&
            !WithLedger(m_folder, [&](StampLedger& ledger) { return ledger.Balance(issuer, serieName); }))
            throw Refusal{UnknownSerieText(m_folder, serieName)};

        // The stamp is made in full before it is counted: a failure on the way costs no stamp.
        const ServiceIdentity identity = ServiceIdentity::Open(m_folder);
        const std::string uuid = NewUuid();
        const std::string stampedAt = LocalTimeText(now);
        const std::string selloCFD = Attribute(root, "sello");
        // The chain ||1.0|UUID|FechaTimbrado|selloCFD|noCertificadoSAT|| uses the same values
        // written into the attributes below, so it can be rebuilt from the stamp alone.
        const std::string chain =
            "||1.0|" + uuid + "|" + stampedAt + "|" + selloCFD + "|" + identity.CertificateNumber() + "||";
        xmlNode* tfd = AddStampElement(doc.Handle(), root);
        xmlNewProp(tfd, X("version"), X("1.0"));
        xmlNewProp(tfd, X("UUID"), X(uuid.c_str()));
        xmlNewProp(tfd, X("FechaTimbrado"), X(stampedAt.c_str()));
        xmlNewProp(tfd, X("selloCFD"), X(selloCFD.c_str()));
        xmlNewProp(tfd, X("noCertificadoSAT"), X(identity.CertificateNumber().c_str()));
        xmlNewProp(tfd, X("selloSAT"), X(identity.SealSha1Base64(chain).c_str()));
        const std::string stamped = DocumentText(doc.Handle());

        // Filled only when TakeStamp answers Take::Earlier.
        std::string earlier;
        // The ledger is written only here, after the stamped text is complete; with NoneLeft or
        // Earlier the UUID and text just built are dropped.
        const StampLedger::Take taken = WithLedger(m_folder, [&](StampLedger& ledger) {
            return ledger.TakeStamp(issuer, serieName, start.value_or(0), uuid, stampedAt, digest, stamped,
                                    earlier);
        });
        switch (taken) {
        case StampLedger::Take::NoneLeft:
            throw Refusal{std::string(kNoStampsLeftText) + " " + serieName};
        case StampLedger::Take::Earlier:
            // Another request stamped the same sealed text between the lookup above and this take;
            // its stamp is returned, and none is spent for this one.
            return Reply(kSuccessPrefix + earlier);
        case StampLedger::Take::Taken:
            break;
        }
        return Reply(kSuccessPrefix + stamped);
    } catch (const Refusal& r) {
        return Reply(r.text);
    } catch (const LedgerUnusable& e) {
        // LedgerUnusable gets its own text, ahead of the general handler.
        return Reply(std::string(kLedgerUnusableText) + ": " + e.what());
    } catch (const std::exception& e) {
        return Reply(std::string(kServiceErrorText) + ": " + e.what());
    }
}

std::u16string StampingService::Balance(std::u16string_view accountId, std::u16string_view accountWord,
                                        std::u16string_view rfc, std::u16string_view serie) const {
    try {
        const StampSettings settings = LoadStampSettings(m_folder);
        CheckAccount(settings, accountId, accountWord);
        const std::string serieName = Utf8(serie);
        // A query: the ledger busy past kLedgerQueryWaitMs is told as busy (kServiceErrorText).
        std::optional<long long> left = WithLedger(
            m_folder, [&](StampLedger& ledger) { return ledger.Balance(Utf8(rfc), serieName); },
            kLedgerQueryWaitMs);
        // The ledger row comes first, else the count the series would start with: with A=100 and
        // nothing stamped yet the reply is 100, and after one stamp the ledger gives 99.
        if (!left)
            left = settings.StartFor(serieName);
        if (!left)
            throw Refusal{UnknownSerieText(m_folder, serieName)};
        // The callers read the count up to the first blank.
        return Reply(kSuccessPrefix + std::to_string(*left) + " timbres disponibles");
    } catch (const Refusal& r) {
        return Reply(r.text);
    } catch (const LedgerUnusable& e) {
        return Reply(std::string(kLedgerUnusableQueryText) + ": " + e.what());
    } catch (const std::exception& e) {
        return Reply(std::string(kServiceErrorText) + ": " + e.what());
    }
}

std::u16string StampingService::Confirm(std::u16string_view companyKey, std::u16string_view serie,
                                        std::u16string_view uuid) const {
    try {
        // The company key is the RFC with "_" in place of "-".
        std::string issuer = Utf8(companyKey);
        // Each "_" becomes "-": "a_b" is looked up as "a-b".
        for (char& c : issuer)
            if (c == '_')
                c = '-';
        const std::string serieName = Utf8(serie);
        if (!WithLedger(m_folder, [&](StampLedger& ledger) {
                // The confirmation time comes from the system clock, not the settings' Reloj.
                return ledger.Confirm(issuer, serieName, Utf8(uuid), LocalTimeText(std::time(nullptr)));
            }))
            throw Refusal{std::string(kUnknownStampText) + " " + serieName};
        return Reply(std::string(kSuccessPrefix) + "confirmado " + Utf8(uuid));
    } catch (const Refusal& r) {
        return Reply(r.text);
    } catch (const LedgerUnusable& e) {
        return Reply(std::string(kLedgerUnusableQueryText) + ": " + e.what());
    } catch (const std::exception& e) {
        return Reply(std::string(kServiceErrorText) + ": " + e.what());
    }
}

} // namespace stamping
