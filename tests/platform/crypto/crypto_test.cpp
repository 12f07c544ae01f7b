/*
 * Exercises strict Base64, hex digests, X.509 certificates read from DER, PEM or Base64, encrypted
 * PKCS#8 RSA keys and their signatures, password hashes, and a store sealing secrets under an
 * installation key file. Tests on the CryptoTest fixture share one issuer identity, built once by
 * SetUpTestSuite in a temporary folder and freed after the last of them. Every refusal is expected
 * as ECryptoError. The test on the reference certificates skips when their folder is absent.
 */
#include "CryptoBase64.h"
#include "CryptoError.h"
#include "Digest.h"
#include "ErrorCause.h"
#include "IssuerIdentity.h"
#include "PasswordHash.h"
#include "RsaPrivateKey.h"
#include "SecretStore.h"
#include "TempFolder.h"
#include "X509Certificate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/err.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// One 1024-bit identity for the whole suite: key generation is the slow part.
class CryptoTest : public ::testing::Test {
protected:
    // Runs once before the first CryptoTest test; the number and validity bounds set here are what
    // the certificate test reads back.
    static void SetUpTestSuite() {
        s_tmp = new TempFolder();
        IssuerOptions options;
        options.bits = 1024;
        options.certificateNumber = "30001000000400002434";
        options.notBefore = 1700000000;
        options.notAfter = 1900000000;
        s_id = new IssuerIdentity(MakeIssuerIdentity(s_tmp->Path(), options));
    }
    // Frees the identity before the folder holding its files, the reverse of their creation.
    static void TearDownTestSuite() {
        delete s_id;
        delete s_tmp;
    }
    static TempFolder* s_tmp;
    static IssuerIdentity* s_id;
};
TempFolder* CryptoTest::s_tmp = nullptr;
IssuerIdentity* CryptoTest::s_id = nullptr;

std::string CertsDir() {
    return std::string(QUENTHORA_CFDI_DIR) + "/certs";
}

} // namespace

TEST(CryptoBase64, EncodesAndDecodesStrictly) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {std::string("\0\xff\x10", 3), "AP8Q"}};
    // Each three bytes give four characters and a short last group is padded: one byte gives two
    // characters and "==", while 00 FF 10 gives "AP8Q" unpadded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CryptoBase64Encode(c.bytes), c.text);
        EXPECT_EQ(CryptoBase64Decode(c.text), c.bytes);
    }
    // A missing pad, a space, a line break or a character outside the alphabet each throw, unlike
    // FromBase64 for certificates, which skips line breaks.
    for (std::string bad : {"TWE", "TW E", "TWE\n", "T*E="}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CryptoBase64Decode(bad), ECryptoError);
    }
}

// Output is lowercase hex, two digits per byte: 32 for MD5, 40 for SHA-1, 64 for SHA-256.
TEST(Digest, KnownVectors) {
    EXPECT_EQ(DigestHex(DigestAlgorithm::Md5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DigestHex(DigestAlgorithm::Sha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(DigestHex(DigestAlgorithm::Sha256, "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(CryptoTest, CertificateDerAndPemGiveSerialValidityAndSubject) {
    X509Certificate der = X509Certificate::FromFile(s_id->certificateFile);
    X509Certificate pem = X509Certificate::FromFile(s_id->certificatePemFile);
    EXPECT_EQ(der.Der(), pem.Der());
    // The serial is the ASCII of the 20 digits: "3" "0" ... in hexadecimal.
    EXPECT_EQ(der.SerialHex(), "3330303031303030303030343030303032343334");
    EXPECT_EQ(der.DigitsNumber(), "30001000000400002434");
    EXPECT_EQ(der.NotBefore(), 1700000000);
    EXPECT_EQ(der.NotAfter(), 1900000000);
    // An entry is found by name or by dotted identifier alike; one the subject lacks reads as an
    // empty string, not an error.
    EXPECT_EQ(der.SubjectEntry("x500UniqueIdentifier"), "AAA010101AAA / ");
    EXPECT_EQ(der.SubjectEntry("2.5.4.45"), "AAA010101AAA / ");
    EXPECT_EQ(der.SubjectEntry("serialNumber"), "");
    EXPECT_EQ(der.PublicKey().Bits(), 1024);

    // The Base64 form a CFDI carries, with line breaks as some files wrap it.
    std::string b64 = der.Base64();
    // The break after 64 characters makes FromBase64 skip CR and LF before decoding.
    std::string wrapped = b64.substr(0, 64) + "\r\n" + b64.substr(64);
    EXPECT_EQ(X509Certificate::FromBase64(wrapped).Der(), der.Der());
}

// A seal certificate names digital signature and non-repudiation; an advanced electronic signature
// adds data encipherment and key agreement; without the extension no use is named.
TEST_F(CryptoTest, KeyUsesNamedByTheCertificate) {
    using Use = X509Certificate::KeyUse;
    const Use uses[] = {Use::DigitalSignature, Use::NonRepudiation, Use::KeyEncipherment,
                        Use::DataEncipherment, Use::KeyAgreement};
    struct Case {
        const char* name;
        IssuerKeyUsage usage;
        bool named[5];
    } cases[] = {
        {"seal", IssuerKeyUsage::Seal, {true, true, false, false, false}},
        {"advanced signature", IssuerKeyUsage::AdvancedSignature, {true, true, false, true, true}},
        {"no extension", IssuerKeyUsage::None, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IssuerOptions options;
        options.bits = 1024;
        options.keyUsage = c.usage;
        // Each case gets its own folder, named after it, so identities do not overwrite one
        // another's files.
        X509Certificate cert =
            X509Certificate::FromFile(MakeIssuerIdentity(s_tmp->MakeFolder(c.name), options).certificateFile);
        for (size_t i = 0; i < std::size(uses); ++i)
            EXPECT_EQ(cert.NamesKeyUse(uses[i]), c.named[i]) << i;
    }
}

TEST_F(CryptoTest, NotACertificateThrows) {
    std::string junk = s_tmp->File("junk.cer");
    WriteTextFile(junk, "this is not a certificate");
    EXPECT_THROW(X509Certificate::FromFile(junk), ECryptoError);
    EXPECT_THROW(X509Certificate::FromFile(s_id->keyFile), ECryptoError);
    EXPECT_THROW(X509Certificate::FromFile(s_tmp->File("missing.cer")), ECryptoError);
    // Base64 that decodes to something other than a certificate is refused like text that is not
    // Base64.
    EXPECT_THROW(X509Certificate::FromBase64("bm90IGEgY2VydA=="), ECryptoError);
    EXPECT_THROW(X509Certificate::FromBase64("%%%"), ECryptoError);
    // A valid DER certificate followed by garbage is not a certificate file.
    std::string trailing = s_tmp->File("trailing.cer");
    // The reader must consume the whole file, so two bytes after a complete DER structure make it
    // fail.
    WriteTextFile(trailing, ReadTextFile(s_id->certificateFile) + "xx");
    EXPECT_THROW(X509Certificate::FromFile(trailing), ECryptoError);
}

TEST_F(CryptoTest, KeyOpensOnlyWithItsPassword) {
    RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8File(s_id->keyFile, s_id->password);
    EXPECT_EQ(key.Bits(), 1024);
    EXPECT_TRUE(key.Matches(X509Certificate::FromFile(s_id->certificateFile)));

    // Only the encrypted DER key opens, and only with its password; a certificate file, the PEM
    // key and a missing file throw too.
    EXPECT_THROW(RsaPrivateKey::FromEncryptedPkcs8File(s_id->keyFile, "wrong"), ECryptoError);
    EXPECT_THROW(RsaPrivateKey::FromEncryptedPkcs8File(s_id->keyFile, ""), ECryptoError);
    EXPECT_THROW(RsaPrivateKey::FromEncryptedPkcs8File(s_id->certificateFile, s_id->password), ECryptoError);
    EXPECT_THROW(RsaPrivateKey::FromEncryptedPkcs8File(s_id->keyPemFile, s_id->password), ECryptoError);
    EXPECT_THROW(RsaPrivateKey::FromEncryptedPkcs8File(s_tmp->File("missing.key"), s_id->password),
                 ECryptoError);
}

TEST_F(CryptoTest, RefusedKeyKeepsTheLibrarysReasonsButNoSecret) {
    const std::string wrong = "Clave-Equivocada-123";
    try {
        RsaPrivateKey::FromEncryptedPkcs8File(s_id->keyFile, wrong);
        FAIL() << "the key opened with a wrong password";
    } catch (const ECryptoError& e) {
        // Detail keeps the library's error strings; CauseOf puts them in parentheses after the
        // message, and neither password may appear.
        EXPECT_THAT(e.Detail(), ::testing::HasSubstr("error:"));
        const std::string cause = CauseOf(std::current_exception());
        EXPECT_THAT(cause, ::testing::StartsWith(e.Message() + " (error:"));
        EXPECT_EQ(cause.find(wrong), std::string::npos);
        EXPECT_EQ(cause.find(s_id->password), std::string::npos);
    }
    // The queue is left empty: the next failure tells only its own reasons.
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST_F(CryptoTest, SignaturesVerifyOnlyUnderTheirDigestAndData) {
    RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8File(s_id->keyFile, s_id->password);
    RsaPublicKey pub = X509Certificate::FromFile(s_id->certificateFile).PublicKey();
    const std::string data = "||3.2|2026-12-13T10:00:00|ingreso|Ñandú & Cía||";
    const DigestAlgorithm all[] = {DigestAlgorithm::Md5, DigestAlgorithm::Sha1, DigestAlgorithm::Sha256};
    for (DigestAlgorithm a : all) {
        SCOPED_TRACE(int(a));
        std::string seal = key.SignBase64(data, a);
        // 128 bytes make 43 Base64 groups of four characters, the last padded: 172.
        EXPECT_EQ(seal.size(), 172u);             // 128 bytes of signature
        EXPECT_EQ(seal, key.SignBase64(data, a)); // PKCS#1 v1.5 is deterministic
        EXPECT_TRUE(pub.VerifyBase64(data, seal, a));
        EXPECT_FALSE(pub.VerifyBase64(data + " ", seal, a));
        for (DigestAlgorithm other : all) {
            if (other != a) {
                EXPECT_FALSE(pub.VerifyBase64(data, seal, other));
            }
        }
    }
    // Text that is not Base64, or empty, gives false rather than throwing.
    EXPECT_FALSE(pub.VerifyBase64(data, "not base64", DigestAlgorithm::Sha1));
    EXPECT_FALSE(pub.VerifyBase64(data, "", DigestAlgorithm::Sha1));
}

TEST(CryptoPublished, TestCertificatesAndKeysOfTheTaxAuthority) {
    if (!std::filesystem::exists(CertsDir()))
        GTEST_SKIP() << "reference data absent";
    struct Case {
        std::string cer, key, number;
        int bits;
    } cases[] = {
        {"ESI920427886-1024/20001000000200000192.cer", "ESI920427886-1024/20001000000200000192.key",
         "20001000000200000192", 1024},
        {"TCM970625MB1-2048/20001000000300022762.cer", "TCM970625MB1-2048/20001000000300022762.key",
         "20001000000300022762", 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cer);
        X509Certificate cert = X509Certificate::FromFile(CertsDir() + "/" + c.cer);
        std::string hex = cert.SerialHex(), number;
        // The serial holds the digits in ASCII, 0x30 to 0x39, so every second hex digit from index
        // 1 is the digit: "3230" gives "20".
        for (size_t i = 1; i < hex.size(); i += 2)
            number += hex[i];
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(cert.DigitsNumber(), c.number);
        // The tax authority's seal certificates: signature uses only.
        EXPECT_TRUE(cert.NamesKeyUse(X509Certificate::KeyUse::DigitalSignature));
        EXPECT_FALSE(cert.NamesKeyUse(X509Certificate::KeyUse::KeyAgreement));
        EXPECT_FALSE(cert.NamesKeyUse(X509Certificate::KeyUse::DataEncipherment));
        RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8File(CertsDir() + "/" + c.key, "12345678a");
        EXPECT_EQ(key.Bits(), c.bits);
        EXPECT_TRUE(key.Matches(cert));
        EXPECT_TRUE(cert.PublicKey().VerifyBase64("x", key.SignBase64("x", DigestAlgorithm::Sha1),
                                                  DigestAlgorithm::Sha1));
    }
}

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
    // The bad cases below drop a "$" field, name another algorithm, or give an iteration count of
    // zero or not a number.
    std::string stored = HashPassword("clave#1", 1000);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(VerifyPassword("clave#1", stored));
    EXPECT_FALSE(VerifyPassword("clave#2", stored));
    EXPECT_FALSE(VerifyPassword("", stored));
    EXPECT_NE(stored, HashPassword("clave#1", 1000)); // fresh salt each time

    std::string tampered = stored;
    // Choosing B when the character is already A guarantees the stored hash changes.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(VerifyPassword("clave#1", tampered));
    for (std::string bad : {"", "clave#1", "pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$x$AAAA$AAAA",
                            "md5$1000$AAAA$AAAA", "pbkdf2-sha256$1000$AAAA"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsPasswordHash(bad));
        EXPECT_FALSE(VerifyPassword("clave#1", bad));
    }
}

TEST(SecretStore, KeyFileIsPrivateAndSecretsRoundTrip) {
    TempFolder tmp;
    std::string keyPath = tmp.File("installation.key");
    std::string sealed;
    {
        // Constructing the store where no key exists creates a 32-byte key file only its owner may
        // read and write.
        SecretStore store(keyPath);
        struct stat st {};
        ASSERT_EQ(stat(keyPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 32);
        // The second argument is a context: a secret opens only under the one it was sealed with.
        sealed = store.Seal("12345678a", "key password");
        EXPECT_TRUE(SecretStore::IsSealed(sealed));
        EXPECT_EQ(sealed.find("12345678a"), std::string::npos);
        EXPECT_NE(sealed, store.Seal("12345678a", "key password")); // fresh nonce
        EXPECT_EQ(store.Seal("", "x").empty(), false);
        EXPECT_EQ(store.Open(store.Seal("", "x"), "x"), "");
    }
    // A later run of the same installation opens it; another context or a changed text does not.
    SecretStore again(keyPath);
    // The first store is gone, so this opening rests on the key read back from the file.
    EXPECT_EQ(again.Open(sealed, "key password"), "12345678a");
    EXPECT_THROW(again.Open(sealed, "smtp password"), ECryptoError);
    std::string changed = sealed;
    changed[5] = changed[5] == 'A' ? 'B' : 'A';
    EXPECT_THROW(again.Open(changed, "key password"), ECryptoError);
    // A "v1:" text with too little after it, and plain text, are refused as not sealed.
    EXPECT_THROW(again.Open("v1:AAAA", "key password"), ECryptoError);
    EXPECT_THROW(again.Open("12345678a", "key password"), ECryptoError);

    // Another installation's key does not open it.
    SecretStore other(tmp.File("other.key"));
    // other.key did not exist, so this store made a new key that cannot open what the first
    // sealed.
    EXPECT_THROW(other.Open(sealed, "key password"), ECryptoError);
}

TEST(SecretStore, CallersStartingTogetherShareTheKeyPlacedFirst) {
    // Several rounds, each on a fresh key path, so that callers do meet half way through.
    for (int round = 0; round < 20; ++round) {
        // A fresh folder each round makes all eight callers race to create the same missing key
        // file.
        TempFolder tmp;
        const std::string keyPath = tmp.File("installation.key");
        std::vector<std::string> sealed(8);
        std::vector<std::string> errors(8);
        std::vector<std::thread> callers;
        for (size_t i = 0; i < sealed.size(); ++i)
            callers.emplace_back([&, i] {
                try {
                    sealed[i] = SecretStore(keyPath).Seal("clave " + std::to_string(i));
                } catch (const std::exception& e) {
                    errors[i] = e.what();
                }
            });
        for (std::thread& caller : callers)
            caller.join();
        // One later store opening every secret shows all callers sealed under the single key that
        // was placed first.
        const SecretStore later(keyPath);
        for (size_t i = 0; i < sealed.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", caller " + std::to_string(i));
            ASSERT_EQ(errors[i], "");
            EXPECT_EQ(later.Open(sealed[i]), "clave " + std::to_string(i));
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary key file is left behind";
    }
}

TEST(SecretStore, BadKeyFileIsRefused) {
    TempFolder tmp;
    std::string shortKey = tmp.File("short.key");
    // A 9-byte key file, not 32, is refused.
    WriteTextFile(shortKey, "too short");
    EXPECT_THROW(SecretStore store(shortKey), ECryptoError);
    // The constructor does not create missing folders, so a key path inside one throws.
    EXPECT_THROW(SecretStore store(tmp.File("no-such-folder/x.key")), ECryptoError);
}
