// The certificate helper against the openssl command: the Base64 of a certificate's DER, from a
// DER or a PEM file, and nothing for files that are no certificate.
#include "CertUtils.h"
#include "IssuerIdentity.h"
#include "ShellCommand.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Wraps the path in an owned BSTR, lets getCertificado fill the result slot, and returns the
// result as text, so the tests can compare plain strings.
std::string Certificado(const std::string& path) {
    bstr::Owned file(path);
    bstr::Owned result;
    getCertificado(result.Out(), file.Get());
    return result.Text();
}

class CertUtilsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite: every test shares the same folder and the issuer identity
    // made in it, with a key of 1024 bits.
    static void SetUpTestSuite() {
        folder = new TempFolder;
        IssuerOptions options;
        options.bits = 1024;
        identity = new IssuerIdentity(MakeIssuerIdentity(folder->Path(), options));
    }
    // Deletes in reverse order of creation, so the identity is released before the folder holding
    // its files is removed.
    static void TearDownTestSuite() {
        delete identity;
        delete folder;
    }
    static inline TempFolder* folder = nullptr;
    static inline IssuerIdentity* identity = nullptr;
};

} // namespace

// The expected text is what openssl gives when it reads the DER certificate, writes DER again and
// encodes it with base64 -w0, on one line with no wraps. The DER and the PEM file must both give
// it. The empty check stops an empty result from matching an empty expectation.
TEST_F(CertUtilsTest, CertificateInDerAndPemGivesOpensslsBase64OfItsDer) {
    const ShellCommandResult openssl = RunShellCommand(
        "openssl x509 -inform DER -in '" + identity->certificateFile + "' -outform DER | base64 -w0");
    ASSERT_TRUE(openssl.Succeeded());
    const std::string& expected = openssl.output;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Certificado(identity->certificateFile), expected);
    EXPECT_EQ(Certificado(identity->certificatePemFile), expected);
}

// Covers key files, a text file that starts with "MIIB", an empty file, a path that does not exist
// and the empty path. Each must give "".
TEST_F(CertUtilsTest, FilesThatAreNoCertificateGiveTheEmptyText) {
    const std::string text = folder->File("notes.txt");
    WriteTextFile(text, "MIIB this is no certificate\n");
    const std::string empty = folder->File("empty.cer");
    WriteTextFile(empty, "");
    for (const std::string& path :
         {identity->keyFile, identity->keyPemFile, text, empty, folder->File("missing.cer"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Certificado(path), "");
    }
}

// Passes a null result slot. The test passes when the call returns without a crash.
TEST_F(CertUtilsTest, NullResultSlotIsLeftAlone) {
    bstr::Owned file(identity->certificateFile);
    getCertificado(nullptr, file.Get());
}
