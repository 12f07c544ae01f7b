#include "StampingFixture.h"

#include "InvalidCfdiCases.h"

#include "ForeignLog.h"
#include "HeldDatabase.h"
#include "HostileDocuments.h"
#include "HugeFile.h"
#include "KilledTransaction.h"
#include "TestProcess.h"
#include "X509Certificate.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace stamptest;

namespace {

constexpr const char* kOk = "101";
// The start of the service's refusal of a document that does not follow the CFDI schema.
constexpr const char* kSchemaText = "Error 301: el CFDI no cumple con el esquema del CFDI 3.2:";

#define SKIP_WITHOUT_REFERENCE_DATA()                                                                        \
    if (!HaveReferenceData())                                                                                \
    GTEST_SKIP() << "published reference data absent"

std::string StampedXml(const std::string& reply) {
    return reply.size() >= 6 ? reply.substr(6) : "";
}

// The value of an attribute of the stamp complement in a stamped text.
std::string TfdAttribute(const std::string& xml, const std::string& name) {
    const size_t tfd = xml.find("tfd:TimbreFiscalDigital");
    if (tfd == std::string::npos)
        return {};
    const std::regex value("\\s" + name + "=\"([^\"]*)\"");
    std::smatch m;
    const std::string rest = xml.substr(tfd, xml.find("/>", tfd) - tfd);
    return std::regex_search(rest, m, value) ? m[1].str() : std::string();
}

long long CountOf(const std::string& reply) {
    // As the company chooser reads it: after six characters, up to the first blank.
    const std::string rest = reply.substr(6);
    return std::stoll(rest.substr(0, rest.find(' ')));
}

} // namespace

class StampingTest : public ::testing::Test, public StampingFixture {};

TEST_F(StampingTest, SealedDocumentComesBackStampedWithAValidComplement) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::string sealed = SealedDocument();
    const std::string reply = Stamp(CallerRequest(sealed));
    ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
    const std::string stamped = StampedXml(reply);
    ASSERT_TRUE(stamped.ends_with("</cfdi:Comprobante>")) << stamped.substr(stamped.size() - 40);

    // The document is unchanged but for the stamp: same cadena original, letters intact.
    const std::string sealedFile = Folder().File("sealed.xml");
    const std::string stampedFile = Folder().File("stamped.xml");
    WriteTextFile(sealedFile, sealed);
    WriteTextFile(stampedFile, stamped);
    EXPECT_EQ(PublishedCadena(stampedFile), PublishedCadena(sealedFile));
    EXPECT_NE(stamped.find("COMPA\xC3\x91\xC3\x8D"
                           "A DE PRUEBA"),
              std::string::npos);
    EXPECT_NE(stamped.find("Art\xC3\xAD"
                           "culo de dise\xC3\xB1o"),
              std::string::npos);

    bool valid = false;
    RunCommand("xmllint --noout --schema '" + CfdiDir() + "/cfdi32-validation.xsd' '" + stampedFile +
                   "' 2>&1",
               &valid);
    EXPECT_TRUE(valid) << "the stamped document does not validate";

    // The complement alone against its schema, and its seal against the published original string.
    const std::string tfdFile = Folder().File("tfd.xml");
    std::string tfd =
        RunCommand("xmllint --xpath \"//*[local-name()='TimbreFiscalDigital']\" '" + stampedFile + "'");
    // Cut out of the document, the element needs the xsi prefix that the root declared.
    if (tfd.find("xmlns:xsi=") == std::string::npos)
        tfd.insert(tfd.find(' '), " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    WriteTextFile(tfdFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tfd);
    RunCommand("xmllint --noout --schema '" + CfdiDir() +
                   "/sat/cfd/TimbreFiscalDigital/TimbreFiscalDigital.xsd' '" + tfdFile + "' 2>&1",
               &valid);
    EXPECT_TRUE(valid) << tfd;

    EXPECT_EQ(TfdAttribute(stamped, "version"), "1.0");
    EXPECT_TRUE(
        std::regex_match(TfdAttribute(stamped, "UUID"),
                         std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    const std::string sello =
        std::regex_replace(sealed, std::regex("(?:.|\\n)* sello=\"([^\"]*)\"(?:.|\\n)*"), "$1");
    EXPECT_EQ(TfdAttribute(stamped, "selloCFD"), sello);

    const X509Certificate serviceCert = X509Certificate::FromFile(LibFolder() + "/TimbradoZLQ-sat.cer");
    std::string number;
    const std::string hex = serviceCert.SerialHex();
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        number += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_TRUE(std::regex_match(number, std::regex("[0-9]{20}")));
    EXPECT_EQ(TfdAttribute(stamped, "noCertificadoSAT"), number);

    const std::string chain =
        RunCommand("xsltproc '" + CfdiDir() + "/sat/timbrefiscaldigital/cadenaoriginal_TFD_1_0.xslt' '" +
                   tfdFile + "' 2>/dev/null");
    EXPECT_EQ(chain, "||1.0|" + TfdAttribute(stamped, "UUID") + "|" + TfdAttribute(stamped, "FechaTimbrado") +
                         "|" + sello + "|" + number + "||");
    EXPECT_TRUE(serviceCert.PublicKey().VerifyBase64(chain, TfdAttribute(stamped, "selloSAT"),
                                                     DigestAlgorithm::Sha1));
}

TEST_F(StampingTest, ProductionAndTestEntriesStampAlikeAndEachStampIsNew) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::string first = Stamp(Another(1), "A", kAccountWord, kAccountId, true);
    const std::string second = Stamp(Another(2), "A", kAccountWord, kAccountId, false);
    ASSERT_EQ(first.substr(0, 3), kOk) << first;
    ASSERT_EQ(second.substr(0, 3), kOk) << second;
    EXPECT_NE(TfdAttribute(first, "UUID"), TfdAttribute(second, "UUID"));
}

TEST_F(StampingTest, ASealedTextStampedBeforeGetsItsStampBackAndSpendsNone) {
    SKIP_WITHOUT_REFERENCE_DATA();
    WriteSettings("[Series]\nA=5\n");
    const std::u16string request = Another(1);
    const std::string first = Stamp(request, "A");
    ASSERT_EQ(first.substr(0, 3), kOk) << first;
    EXPECT_EQ(Stamp(request, "A"), first) << "asked again, the same stamp";
    EXPECT_EQ(CountOf(Balance("A")), 4);
    // Asked by several callers at once: one stamp, given to all of them.
    const std::u16string other = Another(2);
    std::vector<std::string> replies(6);
    std::latch start(static_cast<std::ptrdiff_t>(replies.size()));
    std::vector<std::thread> callers;
    for (std::string& reply : replies)
        callers.emplace_back([&] {
            start.arrive_and_wait();
            reply = Stamp(other, "A");
        });
    for (std::thread& caller : callers)
        caller.join();
    ASSERT_EQ(replies[0].substr(0, 3), kOk) << replies[0];
    for (const std::string& reply : replies)
        EXPECT_EQ(TfdAttribute(reply, "UUID"), TfdAttribute(replies[0], "UUID"));
    EXPECT_EQ(CountOf(Balance("A")), 3);
    // Even with no stamps left and past the 72 hours the earlier stamp is given back.
    WriteSettings("[Series]\nA=5\n[Prueba]\nReloj=2099-01-01T00:00:00\n");
    EXPECT_NE(Stamp(Another(3), "A").find("72 horas"), std::string::npos);
    EXPECT_EQ(Stamp(request, "A"), first);
}

TEST_F(StampingTest, PlainUnicodeRequestIsStampedToo) {
    SKIP_WITHOUT_REFERENCE_DATA();
    // A caller that passes the document's own characters rather than its bytes.
    const std::string reply = Stamp(bstr::FromUtf8(SealedDocument()));
    EXPECT_EQ(reply.substr(0, 3), kOk) << reply;
}

TEST_F(StampingTest, RefusalsGiveTheTextsTheProgramRecognises) {
    SKIP_WITHOUT_REFERENCE_DATA();
    WriteSettings("[Series]\nA=100\nZ=0\n[Prueba]\nTimbresPorSerie=0\n");
    const std::string sealed = SealedDocument();
    const std::string old = SealedDocument({.fecha = std::time(nullptr) - 80 * 3600});
    std::string tampered = sealed;
    tampered.replace(tampered.find("importe=\"1000.00\""), 17, "importe=\"1001.00\"");
    std::string latin1 = sealed;
    latin1.replace(latin1.find("UTF-8"), 5, "ISO-8859-1");

    struct Case {
        const char* name;
        std::u16string request;
        std::string serie, word, id;
        const char* phrase;
        std::string rfc = kIssuerRfc;
    };
    const Case cases[] = {
        {"wrong word", CallerRequest(sealed), "A", "patovelun", kAccountId, "no es un usuario válido"},
        {"wrong id", CallerRequest(sealed), "A", kAccountWord, "XAXX010101000", "no es un usuario válido"},
        {"declared Latin-1", CallerRequest(latin1), "A", kAccountWord, kAccountId,
         "no está codificado en UTF-8"},
        {"lone surrogate", CallerRequest(sealed) + u'\xD800', "A", kAccountWord, kAccountId,
         "no está codificado en UTF-8"},
        {"not well-formed", CallerRequest(sealed.substr(0, sealed.size() - 10)), "A", kAccountWord,
         kAccountId, "no es un XML bien formado"},
        {"not a CFDI", CallerRequest("<?xml version=\"1.0\"?><a/>"), "A", kAccountWord, kAccountId,
         "no es un CFDI"},
        {"changed after sealing", CallerRequest(tampered), "A", kAccountWord, kAccountId,
         "el sello del emisor no es válido"},
        {"80 hours old", CallerRequest(old), "A", kAccountWord, kAccountId, "75 horas desde su generación"},
        {"series used up", CallerRequest(sealed), "Z", kAccountWord, kAccountId, "no quedan timbres"},
        {"unknown series", CallerRequest(sealed), "Q", kAccountWord, kAccountId,
         "no tiene timbres asignados"},
        // The stamps are counted to the RFC of the request: it must be the document's issuer.
        {"another issuer's RFC", CallerRequest(sealed), "A", kAccountWord, kAccountId,
         "no es el RFC del emisor", "BBB010101BBB"},
        {"issuer's RFC in other letters", CallerRequest(sealed), "A", kAccountWord, kAccountId,
         "no es el RFC del emisor", "a\xC3\xB1&010101ab1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = Stamp(c.request, c.serie, c.word, c.id, false, c.rfc);
        EXPECT_NE(reply.substr(0, 3), kOk);
        EXPECT_NE(reply.find(c.phrase), std::string::npos) << reply;
    }
    // No refusal costs a stamp.
    EXPECT_EQ(CountOf(Balance("A")), 100);
}

TEST_F(StampingTest, DocumentWithinSeventyTwoHoursIsStamped) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::string reply = Stamp(CallerRequest(SealedDocument({.fecha = std::time(nullptr) - 71 * 3600})));
    EXPECT_EQ(reply.substr(0, 3), kOk) << reply;
}

TEST_F(StampingTest, BalanceGoesDownByOnePerStampPerIssuerAndSeries) {
    SKIP_WITHOUT_REFERENCE_DATA();
    WriteSettings("[Series]\nA=5\nB=1\nSinSerie=3\n");
    const std::string reply = Balance("A");
    ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
    EXPECT_EQ(CountOf(reply), 5);

    ASSERT_EQ(Stamp(Another(1), "A").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("A")), 4);
    ASSERT_EQ(Stamp(Another(2), "A").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("A")), 3);
    EXPECT_EQ(CountOf(Balance("A", "BBB010101BBB")), 5) << "another issuer keeps its own balance";

    ASSERT_EQ(Stamp(Another(3), "").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("")), 2);

    ASSERT_EQ(Stamp(Another(4), "B").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("B")), 0);
    EXPECT_NE(Stamp(Another(5), "B").find("no quedan timbres"), std::string::npos);
    EXPECT_EQ(CountOf(Balance("B")), 0);
}

TEST_F(StampingTest, SeriesInAnyCaseShareOneBalance) {
    SKIP_WITHOUT_REFERENCE_DATA();
    WriteSettings("[Series]\nA=2\n");
    ASSERT_EQ(Stamp(Another(1), "A").substr(0, 3), kOk);
    ASSERT_EQ(Stamp(Another(2), "a").substr(0, 3), kOk);
    EXPECT_NE(Stamp(Another(3), "a").find("no quedan timbres"), std::string::npos);
    EXPECT_NE(Stamp(Another(4), "A").find("no quedan timbres"), std::string::npos);
    for (const char* serie : {"a", "A"}) {
        SCOPED_TRACE(serie);
        EXPECT_EQ(CountOf(Balance(serie)), 0);
    }
    // A stamp given under "a" is confirmed under "A" too: one key for the series.
    WriteSettings("[Series]\nb=1\n");
    const std::string reply = Stamp(Another(5), "b");
    ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
    EXPECT_EQ(Confirm(kIssuerRfc, "B", TfdAttribute(reply, "UUID")).substr(0, 3), kOk);
}

TEST_F(StampingTest, HostileDocumentsAreRefusedUnexpandedAndCostNoStamp) {
    WriteTextFile(Folder().File("secret.txt"), "TOP SECRET");
    for (const HostileDocument& d : HostileCfdiDocuments(Folder().File("secret.txt"))) {
        SCOPED_TRACE(d.name);
        std::string reply;
        EXPECT_TRUE(RefusedUnexpanded([&] { reply = Stamp(CallerRequest(d.text)); }));
        EXPECT_NE(reply.find(d.doctype ? "DOCTYPE" : "no es un XML bien formado"), std::string::npos)
            << reply;
        EXPECT_EQ(reply.find("TOP SECRET"), std::string::npos);
    }
    EXPECT_EQ(CountOf(Balance("A")), 100);
}

TEST_F(StampingTest, BalanceRefusesUnknownSeriesAndAccounts) {
    WriteSettings("[Series]\nA=100\n[Prueba]\nTimbresPorSerie=0\n");
    const std::string unknown = Balance("NOEXISTE");
    EXPECT_NE(unknown.substr(0, 3), kOk);
    EXPECT_NE(unknown.find("no tiene timbres asignados"), std::string::npos) << unknown;
    // The refusal says, in Spanish, where the series gets stamps.
    EXPECT_NE(unknown.find("NOEXISTE=100 en la sección [Series] de " + LibFolder() + "/TimbradoZLQ.ini"),
              std::string::npos)
        << unknown;
    EXPECT_NE(Balance("").find("SinSerie=100"), std::string::npos);
    const std::string badWord = Balance("A", kIssuerRfc, "otra");
    EXPECT_NE(badWord.find("no es un usuario válido"), std::string::npos) << badWord;
}

// Settings grown past what the service reads are reported, in Spanish and by name, and kept: the
// defaults are written only where there was no file.
TEST_F(StampingTest, SettingsThatCannotBeReadAreReportedAndNeverWrittenOver) {
    const std::string file = LibFolder() + "/TimbradoZLQ.ini";
    MakeHugeFile(file, "[Series]\nA=7\n", 70u << 20);
    const FileState before = StateOf(file);
    EXPECT_EQ(Balance("A"),
              "Error 900: el servicio de timbrado no pudo atender la solicitud: No se puede leer el "
              "archivo de configuración " +
                  file + " (pasa de 64 MiB); se deja como está");
    EXPECT_EQ(StateOf(file), before);
}

// A settings file that does not read as settings (bytes run into the account's heading, a heading
// lost) is named with its first line that does not read, and left byte for byte: read as it is, the
// account would be missing, and the defaults written back would shadow the real one.
TEST_F(StampingTest, DamagedSettingsAreNamedAndNeverWrittenOver) {
    const std::string file = LibFolder() + "/TimbradoZLQ.ini";
    const std::string account = "[Cuenta]\nUsuario=KRT741122HX5\nPalabra=otra\n[Series]\nA=7\n";
    const struct {
        const char* name;
        std::string text;
        std::string why;
    } cases[] = {
        {"control bytes run into the heading", std::string("\0\x13\x02", 3) + account,
         "la línea 1 tiene caracteres de control"},
        {"text run into the heading",
         std::string("\xE9\xA8\x93"
                     "basura") +
             account,
         "la línea 1 no es una sección, un valor ni un comentario"},
        {"the heading lost", account.substr(account.find('\n') + 1),
         "la línea 1 es un valor fuera de toda sección"},
        {"a line of other bytes among the settings",
         "[Cuenta]\nUsuario=KRT741122HX5\n\xFF\xFE\xFD\nPalabra=otra\n",
         "la línea 3 no es una sección, un valor ni un comentario"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.text);
        const FileState before = StateOf(file);
        for (const std::string& word : {kAccountWord, std::string("otra")})
            EXPECT_EQ(Balance("A", kIssuerRfc, word),
                      "Error 900: el servicio de timbrado no pudo atender la solicitud: El archivo de "
                      "configuración " +
                          file + " está dañado (" + c.why + "); se deja como está");
        EXPECT_EQ(StateOf(file), before);
        EXPECT_EQ(ReadTextFile(file), c.text);
    }
    // A byte order mark, as an editor of Windows writes, is no damage, and it stays.
    WriteSettings("\xEF\xBB\xBF" + account);
    EXPECT_EQ(CountOf(Balance("A", kIssuerRfc, "otra")), 7);
    const std::string rewritten = ReadTextFile(file);
    EXPECT_EQ(rewritten.rfind("\xEF\xBB\xBF[Cuenta]\nUsuario=KRT741122HX5\nPalabra=v1:", 0), 0u) << rewritten;
    EXPECT_EQ(rewritten.find("[Cuenta]", 4), std::string::npos) << rewritten;
}

// A ledger this user may not read or write is named in the reply: the engine would open one it may
// only read and refuse just the stamp's write, in words that name no file. The reply says that
// the service cannot use its ledger (to a request, that it stamped nothing).
TEST_F(StampingTest, ALedgerThatCannotBeReadOrWrittenIsNamedInTheReply) {
    const std::string ledger = LibFolder() + "/TimbradoZLQ.sqlite";
    bool made = false;
    RunCommand("sqlite3 '" + ledger + "' 'PRAGMA user_version = 1'", &made);
    ASSERT_TRUE(made);
    const struct {
        mode_t mode;
        const char* says;
    } cases[] = {
        {0444, "no se puede escribir en el archivo (no tiene permiso de escritura)"},
        {0000, "no se puede leer el archivo (no tiene permiso de lectura)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ASSERT_EQ(::chmod(ledger.c_str(), c.mode), 0);
        // No wait mends it, and nothing could be stamped through it: no "Error 900", which leaves a
        // document's stamp unknown.
        EXPECT_EQ(Balance("A"),
                  "Error 901: el servicio de timbrado no puede usar su libro de timbres: No se puede abrir "
                  "el libro de timbres " +
                      ledger + ": " + c.says);
    }
    ASSERT_EQ(::chmod(ledger.c_str(), 0644), 0);
    // A log or shared-memory file beside it that this user may not write (another user's, left by
    // that user's program) stops the engine as the ledger would: that file is the one named.
    for (const char* side : {"-wal", "-shm"}) {
        SCOPED_TRACE(side);
        const std::string file = ledger + side;
        WriteTextFile(file, "");
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        EXPECT_EQ(Balance("A"),
                  "Error 901: el servicio de timbrado no puede usar su libro de timbres: No se puede abrir "
                  "el libro de timbres " +
                      ledger + ": no se puede escribir en su archivo " + file +
                      " (no tiene permiso de escritura)");
        std::filesystem::remove(file);
    }
    EXPECT_EQ(CountOf(Balance("A")), 100);
}

TEST_F(StampingTest, EverySeriesGetsTheTestAllowanceWhenFirstAskedFor) {
    SKIP_WITHOUT_REFERENCE_DATA();
    // A fresh folder: the settings are written with the allowance of every series not named.
    EXPECT_EQ(CountOf(Balance("NC")), 100);
    EXPECT_NE(ReadTextFile(LibFolder() + "/TimbradoZLQ.ini").find("TimbresPorSerie=100"), std::string::npos);

    // The allowance as set; a series named in [Series] keeps its own count, 0 included.
    // Each stamp is of another document: a document stamped before gets its stamp again for free.
    WriteSettings("[Series]\nA=5\nZ=0\n[Prueba]\nTimbresPorSerie=3\n");
    struct Case {
        const char* serie;
        long long before;
    };
    int n = 0;
    for (const Case& c : {Case{"A", 5}, Case{"CP", 3}, Case{"nc", 3}}) {
        SCOPED_TRACE(c.serie);
        EXPECT_EQ(CountOf(Balance(c.serie)), c.before);
        const std::string reply = Stamp(Another(++n), c.serie);
        ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
        EXPECT_EQ(CountOf(Balance(c.serie)), c.before - 1);
    }
    EXPECT_EQ(CountOf(Balance("NC")), 2) << "one series whatever its letters' case";
    EXPECT_NE(Stamp(Another(++n), "Z").find("no quedan timbres"), std::string::npos);
    // Once started, a series keeps its balance when the allowance changes.
    WriteSettings("[Series]\nA=5\n[Prueba]\nTimbresPorSerie=50\n");
    EXPECT_EQ(CountOf(Balance("CP")), 2);
    EXPECT_EQ(CountOf(Balance("OTRA")), 50);
}

TEST_F(StampingTest, AccountWordIsStoredSealedUnderAPrivateKeyFile) {
    // A fresh installation: the defaults are written, the word sealed.
    ASSERT_EQ(Balance("A").substr(0, 3), kOk);
    const std::string ini = ReadTextFile(LibFolder() + "/TimbradoZLQ.ini");
    EXPECT_NE(ini.find("Usuario=KRT741122HX5"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Palabra=v1:"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("patovelum"), std::string::npos) << ini;
    struct stat st {};
    ASSERT_EQ(stat((LibFolder() + "/TimbradoZLQ.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A word typed in by hand replaces the built-in one and is sealed on first use.
    WriteSettings("[Cuenta]\nUsuario=KRT741122HX5\nPalabra=nuevapalabra\n[Series]\nA=7\n");
    EXPECT_NE(Balance("A").find("no es un usuario válido"), std::string::npos);
    EXPECT_EQ(CountOf(Balance("A", kIssuerRfc, "nuevapalabra")), 7);
    EXPECT_EQ(ReadTextFile(LibFolder() + "/TimbradoZLQ.ini").find("nuevapalabra"), std::string::npos);
}

TEST_F(StampingTest, FirstStampsTakenTogetherOnAFreshFolderAllSucceed) {
    SKIP_WITHOUT_REFERENCE_DATA();
    std::vector<std::u16string> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back(Another(i));
    // A few rounds, each on a fresh folder (no settings, key, ledger or service identity yet), with
    // every caller let go at once, so that they do meet while the folder is being set up.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const auto& entry : std::filesystem::directory_iterator(LibFolder()))
            if (entry.path().filename() != "libTimbradoZLQ.so")
                std::filesystem::remove(entry.path());
        std::vector<std::string> replies(8);
        std::latch start(static_cast<std::ptrdiff_t>(replies.size()));
        std::vector<std::thread> callers;
        for (size_t i = 0; i < replies.size(); ++i)
            callers.emplace_back([&, i] {
                start.arrive_and_wait();
                replies[i] = Stamp(requests[i]);
            });
        for (std::thread& caller : callers)
            caller.join();
        std::set<std::string> uuids;
        for (const std::string& reply : replies) {
            EXPECT_EQ(reply.substr(0, 3), kOk) << reply;
            uuids.insert(TfdAttribute(reply, "UUID"));
        }
        EXPECT_EQ(uuids.size(), replies.size());
        EXPECT_EQ(CountOf(Balance("A")), 100 - static_cast<long long>(replies.size()));
    }
}

TEST_F(StampingTest, ConfirmationIsRecordedForAStampOfTheCompany) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::string reply = Stamp(CallerRequest(SealedDocument()));
    ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
    const std::string uuid = TfdAttribute(reply, "UUID");
    const std::string companyKey = kIssuerRfc;
    EXPECT_EQ(Confirm(companyKey, "A", uuid).substr(0, 3), kOk);
    EXPECT_NE(Confirm(companyKey, "A", "00000000-0000-4000-8000-000000000000").substr(0, 3), kOk);
    EXPECT_NE(Confirm("OTRO010101AAA", "A", uuid).substr(0, 3), kOk);
    const std::string rows = RunCommand("sqlite3 '" + LibFolder() +
                                        "/TimbradoZLQ.sqlite' "
                                        "\"SELECT count(*) FROM timbre WHERE confirmado IS NOT NULL\"");
    EXPECT_EQ(rows, "1\n");
}

TEST_F(StampingTest, ReplacedServiceIdentityIsUsedAtOnce) {
    SKIP_WITHOUT_REFERENCE_DATA();
    // The service keeps its key and certificate between calls; new files in their place count.
    const std::string first = Stamp(Another(1));
    ASSERT_EQ(first.substr(0, 3), kOk) << first;
    EXPECT_EQ(TfdAttribute(Stamp(Another(2)), "noCertificadoSAT"), TfdAttribute(first, "noCertificadoSAT"));
    std::remove((LibFolder() + "/TimbradoZLQ-sat.cer").c_str());
    std::remove((LibFolder() + "/TimbradoZLQ-sat.pem").c_str());
    const std::string second = Stamp(Another(3));
    ASSERT_EQ(second.substr(0, 3), kOk) << second;
    const X509Certificate made = X509Certificate::FromFile(LibFolder() + "/TimbradoZLQ-sat.cer");
    EXPECT_NE(TfdAttribute(second, "noCertificadoSAT"), TfdAttribute(first, "noCertificadoSAT"));
    EXPECT_EQ(made.DigitsNumber(), TfdAttribute(second, "noCertificadoSAT"));
}

TEST_F(StampingTest, ALedgerReplacedBetweenCallsIsTheOneWritten) {
    SKIP_WITHOUT_REFERENCE_DATA();
    // The ledger stays open between calls; a ledger put in its place (restored, or a new
    // installation in the same folder) is the one the next stamp is counted in.
    ASSERT_EQ(Stamp(Another(1)).substr(0, 3), kOk);
    ASSERT_EQ(CountOf(Balance("A")), 99);
    for (const char* end : {"", "-wal", "-shm"})
        std::remove((LibFolder() + "/TimbradoZLQ.sqlite" + end).c_str());
    RunCommand("sqlite3 '" + LibFolder() + "/TimbradoZLQ.sqlite' 'PRAGMA user_version = 1'");
    ASSERT_EQ(Stamp(Another(2)).substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("A")), 99);
    EXPECT_EQ(RunCommand("sqlite3 '" + LibFolder() + "/TimbradoZLQ.sqlite' \"SELECT count(*) FROM timbre\""),
              "1\n");
}

namespace {

// The ledger put in anew, a copy of itself without its -wal, so that the next call opens it rather
// than use the one kept open.
void PutAnew(const std::string& ledger) {
    RunCommand("sqlite3 '" + ledger + "' \"VACUUM INTO '" + ledger + ".copia'\"");
    for (const char* side : {"-wal", "-shm"})
        std::remove((ledger + side).c_str());
    std::filesystem::rename(ledger + ".copia", ledger);
}

} // namespace

// Another database's log beside the ledger (another folder's company database, a database the
// program never marked), a write-ahead log or a hot rollback journal left by a program killed in a
// transaction: SQLite would replay it into the ledger, which then became that database. The reply
// names both files and says the service cannot use its ledger; neither file is written, and without
// the log the ledger is as it was.
TEST_F(StampingTest, AnotherDatabasesLogBesideTheLedgerIsRefusedAndNothingWritten) {
    const std::string ledger = LibFolder() + "/TimbradoZLQ.sqlite";
    ASSERT_EQ(CountOf(Balance("A")), 100);
    PutAnew(ledger);
    const std::string db = ReadTextFile(ledger);
    const struct {
        const char* name;
        const char* side;
        bool marked;
    } cases[] = {
        {"a -wal, its page 1 with another identity", "-wal", true},
        {"a -wal, its page 1 without one", "-wal", false},
        {"a hot -journal, its page 1 with another identity", "-journal", true},
        {"a hot -journal, its page 1 without one", "-journal", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scratch =
            Folder().MakeFolder(std::string("otra") + c.side + (c.marked ? "-marcada" : ""));
        const std::string log =
            std::string(c.side) == "-wal" ? ForeignLog(scratch, c.marked) : ForeignJournal(scratch, c.marked);
        ASSERT_FALSE(log.empty());
        WriteTextFile(ledger + c.side, log);
        const std::string reply = Balance("A");
        EXPECT_EQ(reply,
                  "Error 901: el servicio de timbrado no puede usar su libro de timbres: La base de datos " +
                      ledger + " no se abrió: el archivo " + ledger + c.side +
                      " que tiene al lado es de otra base de datos. No se escribió nada en ninguno de "
                      "los dos archivos.");
        EXPECT_TRUE(ReadTextFile(ledger) == db) << "the ledger was written";
        EXPECT_TRUE(ReadTextFile(ledger + c.side) == log) << "its log was written";
        EXPECT_FALSE(FileExists(ledger + "-shm"));
        std::remove((ledger + c.side).c_str());
    }
    EXPECT_EQ(CountOf(Balance("A")), 100);
}

// The ledger's own hot journal, left by a program killed while it wrote in it (put in the rollback
// journal by another program): the next call puts back what that transaction had begun to change.
TEST_F(StampingTest, TheLedgersOwnJournalLeftByAKillIsReplayed) {
    const std::string ledger = LibFolder() + "/TimbradoZLQ.sqlite";
    ASSERT_EQ(CountOf(Balance("A")), 100);
    // No connection of this process is then on the file that the child writes.
    PutAnew(ledger);
    ASSERT_TRUE(KillInTransaction(
        ledger,
        std::string("insert into saldo values ('") + kIssuerRfc +
            "', 'A', 0); with recursive k(i) as (select 1 union all select i + 1 from k where i < 400) "
            "insert into timbre (uuid, rfc, serie, fecha) select i, 'X', 'A', hex(zeroblob(1000)) from k"));
    EXPECT_EQ(CountOf(Balance("A")), 100);
    EXPECT_FALSE(FileExists(ledger + "-journal"));
    EXPECT_EQ(RunCommand("sqlite3 '" + ledger + "' \"SELECT count(*) FROM timbre; PRAGMA quick_check\""),
              "0\nok\n");
}

// The descriptors of this process open on `file`.
std::set<int> DescriptorsOn(const std::string& file) {
    std::set<int> found;
    const std::filesystem::path target = std::filesystem::canonical(file);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == target)
            found.insert(std::stoi(entry.path().filename().string()));
    }
    return found;
}

// The program sends every request from a thread of its own. The ledger stays open from one such
// thread to the next: opened again per request, it made its log again and synced the folder each
// time. A child of fork() opens a ledger of its own and leaves its parent's alone.
TEST_F(StampingTest, TheLedgerStaysOpenFromOneRequestThreadToTheNextAndAForkOpensItsOwn) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::string ledger = LibFolder() + "/TimbradoZLQ.sqlite";
    const auto onItsOwnThread = [](const std::function<std::string()>& call) {
        std::string reply;
        std::thread([&] { reply = call(); }).join();
        return reply;
    };
    ASSERT_EQ(onItsOwnThread([&] { return Stamp(Another(1)); }).substr(0, 3), kOk);
    const std::set<int> open = DescriptorsOn(ledger);
    ASSERT_EQ(open.size(), 1u) << "the ledger is not kept open after its request";
    for (int n = 2; n <= 3; ++n) {
        ASSERT_EQ(onItsOwnThread([&] { return Stamp(Another(n)); }).substr(0, 3), kOk);
        EXPECT_EQ(DescriptorsOn(ledger), open) << "request " << n;
    }
    EXPECT_EQ(CountOf(onItsOwnThread([&] { return Balance("A"); })), 97);
    EXPECT_EQ(DescriptorsOn(ledger), open);

    const std::u16string childs = Another(4);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 0: stamped through a ledger of its own beside the parent's, which stays open.
        const bool stamped = Stamp(childs).substr(0, 3) == kOk;
        const std::set<int> now = DescriptorsOn(ledger);
        const bool own = now.size() == 2 && now.contains(*open.begin());
        std::_Exit(stamped ? (own ? 0 : 2) : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child did not stamp; 2: it did not open its own ledger";
    ASSERT_EQ(Stamp(Another(5)).substr(0, 3), kOk);
    EXPECT_EQ(DescriptorsOn(ledger), open);
    EXPECT_EQ(CountOf(Balance("A")), 95);
}

// Another program (another user's, or one stopped inside it) holding the ledger for a second or
// more, and letting it go while the request waits, is waited for: an error of the service would
// leave the caller not knowing whether it stamped.
TEST_F(StampingTest, ALedgerHeldByAnotherProgramForSecondsIsWaitedForAndStampsOnce) {
    SKIP_WITHOUT_REFERENCE_DATA();
    ASSERT_EQ(Stamp(Another(1)).substr(0, 3), kOk); // the ledger exists
    const std::u16string request = Another(2);
    std::string reply;
    {
        const HeldDatabase held(LibFolder() + "/" + "TimbradoZLQ.sqlite", Folder().MakeFolder("otro"));
        ASSERT_TRUE(held.Held());
        // The request is sent held, and let go of a second later: whenever the request reaches the
        // ledger, it cannot be stamped before `released`.
        std::atomic<bool> released = false;
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            released = true;
            held.Release();
        });
        reply = Stamp(request);
        const bool stampedAfter = released;
        releaser.join();
        EXPECT_TRUE(stampedAfter) << "stamped while the ledger was held";
    }
    ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
    EXPECT_EQ(Stamp(request), reply);
    EXPECT_EQ(CountOf(Balance("A")), 98);
}

// Another program that holds the ledger while it keeps writing it (a long change, whose pages go into
// the log before it commits) holds it longer than a holder that writes nothing is waited for (the
// service's 8 seconds): the ledger is moving all along, so the request waits for it, and stamps once
// after. (SQLite's own wait gives up after a set time whatever the ledger does: so, on a busy machine,
// did the last of several first stamps taken at once while the others committed in turn.)
TEST_F(StampingTest, ALedgerHeldByAProgramThatKeepsWritingItIsWaitedForAndStampsOnce) {
    SKIP_WITHOUT_REFERENCE_DATA();
    ASSERT_EQ(Stamp(Another(1)).substr(0, 3), kOk); // the ledger exists
    const std::string ledger = LibFolder() + "/" + "TimbradoZLQ.sqlite";
    std::atomic<bool> released = false;
    std::promise<bool> holding;
    std::uintmax_t logWhenHeld = 0, logWhenReleased = 0;
    // A connection of its own, as another program's, with a small cache: what it writes goes into the
    // log as it goes.
    std::thread writer([&] {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(ledger.c_str(), &db) == SQLITE_OK &&
                  sqlite3_busy_timeout(db, 60000) == SQLITE_OK &&
                  sqlite3_exec(db,
                               "PRAGMA cache_size = 10; CREATE TABLE IF NOT EXISTS otro_programa (b BLOB);"
                               "BEGIN IMMEDIATE; INSERT INTO otro_programa VALUES (zeroblob(100000))",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        std::error_code ec;
        logWhenHeld = std::filesystem::file_size(ledger + "-wal", ec);
        holding.set_value(ok);
        while (ok && !released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            ok = sqlite3_exec(db, "INSERT INTO otro_programa VALUES (zeroblob(100000))", nullptr, nullptr,
                              nullptr) == SQLITE_OK;
        }
        logWhenReleased = std::filesystem::file_size(ledger + "-wal", ec);
        EXPECT_TRUE(ok);
        EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    });
    ASSERT_TRUE(holding.get_future().get());
    const auto start = std::chrono::steady_clock::now();
    const std::u16string request = Another(2);
    std::string reply;
    bool stampedAfter = false;
    std::thread requester([&] {
        reply = Stamp(request);
        stampedAfter = released;
    });
    // Held past the service's wait for a ledger nobody writes, and then some.
    std::this_thread::sleep_until(start + std::chrono::seconds(11));
    released = true;
    writer.join();
    requester.join();
    EXPECT_GT(logWhenReleased, logWhenHeld) << "the other program wrote nothing into the log meanwhile";
    ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
    EXPECT_TRUE(stampedAfter) << "stamped while the ledger was held";
    EXPECT_EQ(Stamp(request), reply);
    EXPECT_EQ(CountOf(Balance("A")), 98);
}

TEST_F(StampingTest, MissingStylesheetIsAnErrorAndCostsNoStamp) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::u16string request = CallerRequest(SealedDocument());
    std::remove(Folder().File("ostring.xsl").c_str());
    const std::string reply = Stamp(request);
    EXPECT_NE(reply.substr(0, 3), kOk);
    EXPECT_NE(reply.find("ostring.xsl"), std::string::npos) << reply;
    EXPECT_EQ(CountOf(Balance("A")), 100);
}

namespace {

// The service's clock as the settings write it, and the same instant in seconds.
constexpr const char* kClockText = "2030-06-15T12:00:00";

std::time_t LocalClock() {
    std::tm tm{};
    tm.tm_year = 2030 - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

// What the service checks of the issuer's certificate and of the document's date, with its clock
// set years ahead: every identity is made for that time, so a stamp at all shows the set clock is
// the one used. Each refusal answers its own text and costs no stamp.
TEST_F(StampingTest, IssuerCertificateAndDateRefusalsEachAnswerTheirText) {
    SKIP_WITHOUT_REFERENCE_DATA();
    WriteSettings(std::string("[Series]\nA=100\n[Prueba]\nReloj=") + kClockText + "\n");
    const std::time_t clock = LocalClock();
    const std::time_t hour = 3600, day = 24 * hour;

    auto identity = [&](const std::string& name, IssuerOptions options) {
        options.bits = 1024;
        if (options.rfc == IssuerOptions{}.rfc)
            options.rfc = kIssuerRfc;
        options.curp = "HEGT761003MDFNSR08";
        if (!options.notBefore)
            options.notBefore = clock - 30 * day;
        if (!options.notAfter)
            options.notAfter = clock + 365 * day;
        return MakeIssuerIdentity(Folder().MakeFolder(name), options);
    };
    const IssuerIdentity good = identity("good", {});
    const IssuerIdentity other = identity("other", {.rfc = "BBB010101BBB"});
    const IssuerIdentity representativeFirst =
        identity("second", {.rfc = "BBB010101BBB", .secondRfc = kIssuerRfc});
    const IssuerIdentity withRepresentative = identity("first", {.secondRfc = "BBB010101BBB"});
    const IssuerIdentity advanced = identity("advanced", {.keyUsage = IssuerKeyUsage::AdvancedSignature});
    const IssuerIdentity notYetValid = identity("young", {.notBefore = clock - hour});
    const IssuerIdentity expired =
        identity("old", {.notBefore = clock - 30 * day, .notAfter = clock - 2 * hour});

    struct Case {
        const char* name;
        const IssuerIdentity& issuer;
        std::time_t fecha;
        std::string noCertificado;
        const char* answer; // nullptr: stamped
    };
    const Case cases[] = {
        {"a valid document", good, clock - hour, "", nullptr},
        {"another RFC's certificate", other, clock - hour, "",
         "Error 303: el sello no corresponde al emisor: el RFC del certificado no es el del emisor"},
        {"the issuer's RFC second in the certificate", representativeFirst, clock - hour, "",
         "Error 303: el sello no corresponde al emisor: el RFC del certificado no es el del emisor"},
        {"the issuer's RFC first, the representative's second", withRepresentative, clock - hour, "",
         nullptr},
        {"noCertificado of another certificate", good, clock - hour, "20001000000300022816",
         "Error 303: el sello no corresponde al emisor: el noCertificado no es el número del certificado"},
        {"advanced electronic signature certificate", advanced, clock - hour, "",
         "Error 306: el certificado no es de sello digital: es de firma electrónica avanzada"},
        {"fecha before the certificate's validity", notYetValid, clock - 2 * hour, "",
         "Error 305: la fecha del CFDI no está dentro de la vigencia del certificado del emisor"},
        {"fecha after the certificate expired", expired, clock - hour, "",
         "Error 305: la fecha del CFDI no está dentro de la vigencia del certificado del emisor"},
        {"fecha ten minutes ahead of the service's clock", good, clock + 10 * 60, "",
         "Error 401: la fecha del CFDI es posterior a la hora del servicio de timbrado"},
        {"fecha four minutes ahead of the service's clock", good, clock + 4 * 60, "", nullptr},
        {"fecha 73 hours before the service's clock", good, clock - 73 * hour, "",
         "Error 401: el CFDI excede el plazo de 72 horas para timbrarse; no se timbran CFDI con 75 horas "
         "desde su generación"},
        {"fecha 71 hours before the service's clock", good, clock - 71 * hour, "", nullptr},
    };
    long long stamps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = Stamp(CallerRequest(
            SealedDocument({.fecha = c.fecha, .issuer = &c.issuer, .noCertificado = c.noCertificado})));
        if (c.answer) {
            EXPECT_EQ(reply, c.answer);
        } else {
            ASSERT_EQ(reply.substr(0, 3), kOk) << reply;
            EXPECT_EQ(TfdAttribute(reply, "FechaTimbrado"), kClockText);
            ++stamps;
        }
    }
    EXPECT_EQ(CountOf(Balance("A")), 100 - stamps);
}

TEST_F(StampingTest, DocumentsThatFailTheSchemaAreRefusedNamingTheFirstFailingAttribute) {
    WriteSettings("[Series]\nA=100\n");
    for (const invalidcfdi::Case& c : invalidcfdi::Cases()) {
        SCOPED_TRACE(c.name);
        const std::string reply =
            Stamp(CallerRequest(invalidcfdi::Apply(c)), "A", kAccountWord, kAccountId, false, "AAA010101AAA");
        EXPECT_EQ(reply, std::string(kSchemaText) + " " + c.stampingText);
    }
    // The valid document gets past the schema to the checks that follow it (it is not sealed).
    const std::string unsealed = Stamp(CallerRequest(invalidcfdi::ValidDocument()), "A", kAccountWord,
                                       kAccountId, false, "AAA010101AAA");
    EXPECT_EQ(unsealed.rfind("Error 301", 0), std::string::npos) << unsealed;
    EXPECT_NE(unsealed.rfind("Error 30", 0), std::string::npos) << unsealed;
    // A document with a control character in a value is not XML at all.
    std::string control = invalidcfdi::ValidDocument();
    control.replace(control.find("TORNILLO"), 8, "TORNI\x01LLO");
    EXPECT_EQ(Stamp(CallerRequest(control), "A", kAccountWord, kAccountId, false, "AAA010101AAA"),
              std::string("Error 301: el CFDI no es un XML bien formado"));
    EXPECT_EQ(CountOf(Balance("A")), 100);
}

TEST_F(StampingTest, ImpossibleDatesAndTimesAreNeverRolledOver) {
    SKIP_WITHOUT_REFERENCE_DATA();
    // A sealed document of an impossible date is refused by the schema, not stamped a day later.
    for (const char* fecha : {"2026-11-31T10:00:00", "2026-02-30T10:00:00", "2027-02-29T10:00:00"}) {
        SCOPED_TRACE(fecha);
        std::string sealed = SealedDocument();
        const size_t at = sealed.find("fecha=\"") + 7;
        sealed.replace(at, 19, fecha);
        const std::string reply = Stamp(CallerRequest(sealed));
        EXPECT_EQ(reply, std::string(kSchemaText) + " el atributo fecha de Comprobante no es válido: \"" +
                             fecha + "\"");
    }
    // Nor is the service's own clock setting.
    WriteSettings("[Series]\nA=100\n[Prueba]\nReloj=2026-02-30T10:00:00\n");
    const std::string reply = Stamp(CallerRequest(SealedDocument()));
    EXPECT_EQ(reply, "Error 900: el servicio de timbrado no pudo atender la solicitud: el ajuste de reloj "
                     "\"2026-02-30T10:00:00\" no es una fecha y hora");
    WriteSettings("[Series]\nA=100\n[Prueba]\nReloj=2028-02-29T10:00:00\n");
    EXPECT_EQ(Stamp(CallerRequest(SealedDocument())).find("no es una fecha y hora"), std::string::npos);
}

namespace {

namespace fs = std::filesystem;

// The rows of a table of a ledger file read on its own: a copy of it without any "-wal" beside it.
std::string RowsOfTheFileAlone(const std::string& ledger, const std::string& scratch,
                               const std::string& sql) {
    const std::string copy = scratch + "/solo.sqlite";
    fs::remove(copy);
    fs::copy_file(ledger, copy);
    bool ok = false;
    std::string rows = RunCommand("sqlite3 '" + copy + "' \"" + sql + "\" 2>&1", &ok);
    fs::remove(copy);
    return ok ? rows : "falló: " + rows;
}

} // namespace

namespace {

constexpr const char* kSessionVariable = "QUENTHORA_TEST_SESSION";

} // namespace

// A program's session: three stamps, and its end. Run as a process of its own by the test below;
// it names its program folder in the file it is given.
TEST(StampingChild, StampsThreeTimesAndEnds) {
    const char* folderFile = std::getenv(kSessionVariable);
    if (!folderFile)
        GTEST_SKIP() << "only as the process of a stamping test";
    // Never destroyed, so that its folder outlives the process for the test to read; held by a
    // static so that the leak check counts it as reachable.
    static StampingFixture* const fixture = new StampingFixture;
    std::ofstream(folderFile) << fixture->Folder().Path();
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(fixture->Stamp(fixture->Another(n)).substr(0, 3), kOk);
    ASSERT_EQ(CountOf(fixture->Balance("A")), 97);
    // While it runs, the stamps are written ahead into the log.
    ASSERT_TRUE(fs::exists(fixture->LibFolder() + "/TimbradoZLQ.sqlite-wal"));
}

// A program that ends closes its ledger with the log copied into it: the file alone (copied, backed
// up or put on another machine without its "-wal") holds every stamp given, and no log is left.
TEST(StampingEnd, TheLedgerFileAloneHoldsEveryStampOnceTheProgramEnds) {
    SKIP_WITHOUT_REFERENCE_DATA();
    TempFolder scratch;
    const std::string folderFile = scratch.File("carpeta");
    const int status = WaitForProcess(StartThisTestProgram(
        "StampingChild.StampsThreeTimesAndEnds", {}, {std::string(kSessionVariable) + "=" + folderFile}));
    ASSERT_TRUE(FileExists(folderFile));
    const std::string folder = ReadTextFile(folderFile);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string ledger = folder + "/Lib/TimbradoZLQ.sqlite";
    EXPECT_FALSE(fs::exists(ledger + "-wal"));
    EXPECT_FALSE(fs::exists(ledger + "-shm"));
    EXPECT_EQ(RowsOfTheFileAlone(ledger, scratch.Path(), "SELECT count(*) FROM timbre"), "3\n");
    EXPECT_EQ(RowsOfTheFileAlone(ledger, scratch.Path(), "SELECT disponibles FROM saldo"), "97\n");
    fs::remove_all(folder);
}

namespace {

constexpr const char* kLateQueryVariable = "QUENTHORA_TEST_LATE_QUERY";

// The child's query thread, its ledger, and what it replied, for the handler that waits for it at
// the end and reports.
std::thread g_lateQuery;
std::string g_lateLedger;
std::string g_lateReply;
std::string g_lateReport;
// The other program's hold, let go of only here: the query still waits while the library ends,
// however slow the machine.
const HeldDatabase* g_lateHold = nullptr;

void AwaitTheLateQuery() {
    if (g_lateHold)
        g_lateHold->Release();
    if (g_lateQuery.joinable())
        g_lateQuery.join();
    // The connection it gave back after the end is closed, not kept for a call that never comes.
    std::ofstream(g_lateReport) << DescriptorsOn(g_lateLedger).size() << " " << g_lateReply;
}

} // namespace

// The program that ends while a balance query it left waiting is still running (ConsultaALaVez
// leaves it past its deadline): the query waits for a ledger another program holds, and ends after
// the library's end of process. Run as a process of its own by the test below.
TEST(StampingChild, EndsWhileABalanceQueryWaitsForTheLedger) {
    const char* value = std::getenv(kLateQueryVariable);
    if (!value)
        GTEST_SKIP() << "only as the process of a stamping test";
    const std::string text = value;
    g_lateReport = text.substr(0, text.find('|'));
    const std::string scratch = text.substr(text.find('|') + 1);
    // Registered before the library is loaded: it runs after the library's own end of process.
    std::atexit(AwaitTheLateQuery);
    auto* fixture = new StampingFixture; // never destroyed: the process ends with the library loaded
    std::ofstream(scratch + "/carpeta") << fixture->Folder().Path();
    ASSERT_EQ(CountOf(fixture->Balance("A")), 100);
    // Put in anew, so that the query opens it while another program holds it.
    g_lateLedger = fixture->LibFolder() + "/TimbradoZLQ.sqlite";
    RunCommand("sqlite3 '" + g_lateLedger + "' \"VACUUM INTO '" + g_lateLedger + ".copia'\"");
    for (const char* side : {"-wal", "-shm"})
        std::remove((g_lateLedger + side).c_str());
    fs::rename(g_lateLedger + ".copia", g_lateLedger);
    g_lateHold = new HeldDatabase(g_lateLedger, scratch); // never destroyed, which would wait for it
    ASSERT_TRUE(g_lateHold->Held());
    g_lateQuery = std::thread([fixture] { g_lateReply = fixture->Balance("A"); });
    // Time for the query to reach the ledger; one that has not yet meets it held all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::exit(0);
}

// A request or balance thread still running when the program ends gives its ledger back into no
// freed memory (under the address sanitizer a write after the end stops the process), and closes
// it.
TEST(StampingEnd, AQueryStillRunningWhenTheProgramEndsEndsCleanly) {
    TempFolder scratch;
    const std::string report = scratch.File("respuesta");
    const pid_t child =
        StartThisTestProgram("StampingChild.EndsWhileABalanceQueryWaitsForTheLedger", {},
                             {std::string(kLateQueryVariable) + "=" + report + "|" + scratch.Path()});
    ASSERT_GT(child, 0);
    const int status = WaitForProcess(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_TRUE(FileExists(report)) << "the query did not end";
    EXPECT_EQ(ReadTextFile(report), "0 101 - 100 timbres disponibles");
    if (FileExists(scratch.File("carpeta")))
        fs::remove_all(ReadTextFile(scratch.File("carpeta")));
}

// Ledger files put in the ledger's place again and again, the file alone (its log and index left
// beside it), while two requests of one process run: the connections of the process are all on one
// file at a time, so the engine's log index of one file is never cut short under a connection to
// another (SIGBUS), nor written by two connections that do not know of each other. Every file put
// in place is a copy of one ledger whose log is empty, so the log beside it goes on from any of
// them: a stamp answered stays given whichever copy is in place. A request whose file is replaced
// under it may fail; the process goes on.
TEST_F(StampingTest, ReplacingTheLedgerWhileTwoRequestsRunStopsNothing) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::string ledger = LibFolder() + "/TimbradoZLQ.sqlite";
    ASSERT_EQ(Stamp(Another(0)).substr(0, 3), kOk);
    const std::string spare = Folder().MakeFolder("repuesto") + "/TimbradoZLQ.sqlite";
    RunCommand("sqlite3 '" + ledger + "' \"VACUUM INTO '" + spare + "'\"");
    RunCommand("sqlite3 '" + spare + "' 'PRAGMA journal_mode=WAL' >/dev/null");
    // Put in whole, its log and index removed: the index the requests below share is held by no
    // connection of this process (one would keep the engine from cutting it short, hiding the fault).
    for (const char* side : {"-wal", "-shm"})
        std::remove((ledger + side).c_str());
    fs::copy_file(spare, ledger + ".nuevo");
    std::rename((ledger + ".nuevo").c_str(), ledger.c_str());
    std::vector<std::u16string> requests;
    for (int n = 1; n <= 12; ++n)
        requests.push_back(Another(n));
    const std::u16string last = Another(20);
    // What the process was answered: one line per stamp given, "<request> <UUID>".
    const std::string report = Folder().File("respuestas");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::mutex mutex;
        std::string answers;
        std::atomic<bool> stop = false;
        std::vector<std::thread> callers;
        for (int t = 0; t < 2; ++t)
            callers.emplace_back([&, t] {
                for (size_t n = size_t(t); !stop; n += 2) {
                    if (n % 4 >= 2) {
                        Balance("A");
                        continue;
                    }
                    const size_t which = n % requests.size();
                    const std::string reply = Stamp(requests[which]);
                    if (reply.substr(0, 3) != kOk)
                        continue;
                    const std::lock_guard<std::mutex> hold(mutex);
                    answers += std::to_string(which + 1) + " " + TfdAttribute(reply, "UUID") + "\n";
                }
            });
        // Put in often, so that a request opens the next file while the other still holds the one
        // before.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            fs::copy_file(spare, ledger + ".nuevo", fs::copy_options::overwrite_existing);
            std::rename((ledger + ".nuevo").c_str(), ledger.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop = true;
        for (std::thread& caller : callers)
            caller.join();
        // The file stays now: requests are answered on it.
        const std::string reply = Stamp(last);
        if (reply.substr(0, 3) == kOk)
            answers += "20 " + TfdAttribute(reply, "UUID") + "\n";
        std::ofstream(report) << answers;
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    // Each request answered was stamped once: asked again, it got the stamp it was given, the ledger
    // holds that stamp, and no other stamp was spent.
    std::map<std::string, std::set<std::string>> given;
    std::istringstream lines(ReadTextFile(report));
    for (std::string request, uuid; lines >> request >> uuid;)
        given[request].insert(uuid);
    ASSERT_EQ(given.count("20"), 1u) << "no stamp once the file stayed";
    bool ok = false;
    const std::string check = RunCommand("sqlite3 '" + ledger + "' 'PRAGMA integrity_check' 2>&1", &ok);
    EXPECT_TRUE(ok && check == "ok\n") << check;
    for (const auto& [request, uuids] : given) {
        SCOPED_TRACE("solicitud " + request);
        ASSERT_EQ(uuids.size(), 1u);
        EXPECT_EQ(RunCommand("sqlite3 '" + ledger + "' \"SELECT count(*) FROM timbre WHERE uuid = '" +
                             *uuids.begin() + "'\""),
                  "1\n");
    }
    // The ledger holds the stamps answered and the first one, no more, and its balance went down once
    // for each.
    EXPECT_EQ(RunCommand("sqlite3 '" + ledger +
                         "' \"SELECT (SELECT count(*) FROM timbre) || ' ' ||"
                         " (SELECT disponibles FROM saldo)\""),
              std::to_string(given.size() + 1) + " " + std::to_string(100 - given.size() - 1) + "\n");
}

// The service's own seal is made on the first stamp of a folder: a disk that cannot take its file
// is named as full, with the file. (The small filesystem needs root to be mounted; without it the
// case is skipped.)
TEST_F(StampingTest, ASealFileAFullDiskCannotTakeIsNamedWithTheFullDisk) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::string lib = LibFolder();
    if (::mount("quenthora-sello", lib.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no small filesystem: " << std::strerror(errno);
    ASSERT_EQ(CountOf(Balance("A")), 100); // the settings and the ledger on the small disk
    {
        std::ofstream fill(lib + "/relleno", std::ios::binary);
        const std::string block(4096, 'x');
        while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
        }
    }
    const std::u16string request = Another(1);
    EXPECT_EQ(Stamp(request), "Error 900: el servicio de timbrado no pudo atender la solicitud: Sello del "
                              "servicio de timbrado: no se puede escribir " +
                                  lib + "/TimbradoZLQ-sat.pem: no queda espacio en el disco");
    fs::remove(lib + "/relleno");
    EXPECT_EQ(Stamp(request).substr(0, 3), kOk);
    EXPECT_EQ(::umount2(lib.c_str(), MNT_DETACH), 0);
}
