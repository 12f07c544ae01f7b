#include "StampingFixture.h"

#include "X509Certificate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sys/stat.h>

using namespace stamptest;

namespace {

constexpr const char* kOk = "101";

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
    const std::u16string request = CallerRequest(SealedDocument());
    const std::string first = Stamp(request, "A", kAccountWord, kAccountId, true);
    const std::string second = Stamp(request, "A", kAccountWord, kAccountId, false);
    ASSERT_EQ(first.substr(0, 3), kOk) << first;
    ASSERT_EQ(second.substr(0, 3), kOk) << second;
    EXPECT_NE(TfdAttribute(first, "UUID"), TfdAttribute(second, "UUID"));
}

TEST_F(StampingTest, PlainUnicodeRequestIsStampedToo) {
    SKIP_WITHOUT_REFERENCE_DATA();
    // A caller that passes the document's own characters rather than its bytes.
    const std::string reply = Stamp(bstr::FromUtf8(SealedDocument()));
    EXPECT_EQ(reply.substr(0, 3), kOk) << reply;
}

TEST_F(StampingTest, RefusalsGiveTheTextsTheProgramRecognises) {
    SKIP_WITHOUT_REFERENCE_DATA();
    WriteSettings("[Series]\nA=100\nZ=0\n");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = Stamp(c.request, c.serie, c.word, c.id);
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

    const std::u16string request = CallerRequest(SealedDocument());
    ASSERT_EQ(Stamp(request, "A").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("A")), 4);
    ASSERT_EQ(Stamp(request, "A").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("A")), 3);
    EXPECT_EQ(CountOf(Balance("A", "BBB010101BBB")), 5) << "another issuer keeps its own balance";

    ASSERT_EQ(Stamp(request, "").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("")), 2);

    ASSERT_EQ(Stamp(request, "B").substr(0, 3), kOk);
    EXPECT_EQ(CountOf(Balance("B")), 0);
    EXPECT_NE(Stamp(request, "B").find("no quedan timbres"), std::string::npos);
    EXPECT_EQ(CountOf(Balance("B")), 0);
}

TEST_F(StampingTest, BalanceRefusesUnknownSeriesAndAccounts) {
    const std::string unknown = Balance("NOEXISTE");
    EXPECT_NE(unknown.substr(0, 3), kOk);
    EXPECT_NE(unknown.find("no tiene timbres asignados"), std::string::npos) << unknown;
    const std::string badWord = Balance("A", kIssuerRfc, "otra");
    EXPECT_NE(badWord.find("no es un usuario válido"), std::string::npos) << badWord;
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

TEST_F(StampingTest, MissingStylesheetIsAnErrorAndCostsNoStamp) {
    SKIP_WITHOUT_REFERENCE_DATA();
    const std::u16string request = CallerRequest(SealedDocument());
    std::remove(Folder().File("ostring.xsl").c_str());
    const std::string reply = Stamp(request);
    EXPECT_NE(reply.substr(0, 3), kOk);
    EXPECT_NE(reply.find("ostring.xsl"), std::string::npos) << reply;
    EXPECT_EQ(CountOf(Balance("A")), 100);
}
