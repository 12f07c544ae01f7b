// Documents that attack the XML parser, through every entry point of the fiscal core: the sealer,
// both verify operations and the reader. Each is refused with its error in well under a second.

#include "CFDReader.h"
#include "HostileDocuments.h"
#include "IssuerIdentity.h"
#include "ScriptedDialogs.h"
#include "Signer.h"
#include "TempFolder.h"
#include "X509Certificate.h"
#include "XMLError.h"
#include "cadena_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// Runs the step once and returns how long it took in seconds, measured on the steady clock so that
// a change of the system time during the run cannot distort the one-second limits below.
double SecondsFor(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each test gets its own temporary folder, made the current one, with the cadena stylesheet
// installed, a fresh issuer key and certificate, and a ScriptedDialogs whose recorded messages the
// test checks stay empty.
class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing could be sealed without the stylesheet, so its absence skips the test instead of
        // failing every check.
        if (!InstallOstring(m_tmp.Path()))
            GTEST_SKIP() << "no cadena stylesheet available";
        // Makes the temporary folder current for the whole test, so the cadena routine finds the
        // "ostring.xsl" installed there.
        m_here = std::make_unique<CurrentFolder>(m_tmp.Path());
        IssuerOptions options;
        // A 1024-bit key keeps key generation fast; its 128-byte signature is why the normal seal
        // below is 172 characters long.
        options.bits = 1024;
        m_id = MakeIssuerIdentity(m_tmp.MakeFolder("keys"), options);
        // A file whose path every hostile document is built from.
        WriteTextFile(m_tmp.File("secret.txt"), "TOP SECRET");
    }

    // Returned by value, so each caller gets a sealer with no state left over from an earlier
    // Sign.
    TSigner Sealer(const std::string& text) const {
        TSigner s;
        s.SetCertificateFile(m_id.certificateFile);
        s.SetKeyFile(m_id.keyFile);
        s.SetKeyPassword(m_id.password);
        s.SetXmlFile(m_tmp.File("out.xml"));
        s.SetXmlText(text);
        return s;
    }

    // Members are destroyed in reverse order, so m_here leaves the folder before m_tmp is
    // destroyed.
    TempFolder m_tmp;
    std::unique_ptr<CurrentFolder> m_here;
    ScriptedDialogs m_dialogs;
    IssuerIdentity m_id;
};

} // namespace

TEST_F(HostileInputTest, EveryEntryPointRefusesQuickly) {
    const std::string documentFile = m_tmp.File("hostile.xml");
    for (const HostileDocument& d : HostileCfdiDocuments(m_tmp.File("secret.txt"))) {
        SCOPED_TRACE(d.name);
        // Each hostile document is written to a file for the verifiers and the reader, and handed
        // as text to the sealer.
        WriteTextFile(documentFile, d.text);

        TSigner sealer = Sealer(d.text);
        // The check on the result sits inside the timed lambda, so the time is still measured and
        // compared when the result is wrong.
        EXPECT_LT(SecondsFor([&] { EXPECT_EQ(sealer.Sign(0), SignerUnexpected); }), 1.0);
        // A refused document must leave neither an output file nor a seal behind.
        EXPECT_FALSE(FileExists(m_tmp.File("out.xml")));
        EXPECT_EQ(sealer.Sello, "");

        TSigner verifier;
        verifier.SetXmlFile(documentFile);
        verifier.SetCertificateFile(m_id.certificateFile);
        // Both certificate forms are set so that either verify operation has all its inputs; the
        // expected SignerUnexpected then shows that the document was refused, not that the seal
        // "AAAA" was judged.
        verifier.SetCertificateText(X509Certificate::FromFile(m_id.certificateFile).Base64());
        verifier.SetSealToVerify("AAAA");
        // Pointers to members let one loop run both verify operations on the same verifier.
        for (auto verify : {&TSigner::VerifyWithCertificateFile, &TSigner::VerifyWithCertificateText}) {
            // Starts out non-empty, so the check below shows that a refusing operation clears the
            // result.
            std::string result = "x";
            EXPECT_LT(SecondsFor([&] { EXPECT_EQ((verifier.*verify)(result), SignerUnexpected); }), 1.0);
            EXPECT_EQ(result, "");
        }

        TXMLDocument component;
        std::string error;
        EXPECT_LT(SecondsFor([&] {
                      try {
                          // Building the reader parses the file and must throw: documents with a
                          // DOCTYPE throw EXMLDoctypeError, the rest EXMLDocError.
                          TCFDReader reader(documentFile, component);
                          ADD_FAILURE() << "the reader accepted it";
                      } catch (const EXMLDoctypeError& e) {
                          EXPECT_TRUE(d.doctype) << e.what();
                          error = e.what();
                      } catch (const EXMLDocError& e) {
                          EXPECT_FALSE(d.doctype) << e.what();
                          error = e.what();
                      }
                  }),
                  1.0);
        // The message must name the cause: "DOCTYPE" for documents with one, otherwise "depth".
        EXPECT_NE(error.find(d.doctype ? "DOCTYPE" : "depth"), std::string::npos) << error;
        // No entry point may show a dialog while refusing.
        EXPECT_TRUE(m_dialogs.Messages().empty());
    }

    // A normal document still seals and verifies.
    const std::string normal = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" "
                               "fecha=\"2026-12-13T10:15:00\" sello=\"\" noCertificado=\"" +
                               m_id.certificateNumber +
                               "\" certificado=\"\" subTotal=\"1.00\" total=\"1.00\" "
                               "tipoDeComprobante=\"ingreso\" formaDePago=\"x\" metodoDePago=\"01\" "
                               "LugarExpedicion=\"x\"><cfdi:Emisor rfc=\"AAA010101AAA\"/>"
                               "<cfdi:Receptor rfc=\"XAXX010101000\"/></cfdi:Comprobante>\n";
    // A sealed normal document shows that the refusals come from the hostile content, not from a
    // broken setup.
    TSigner sealer = Sealer(normal);
    ASSERT_EQ(sealer.Sign(0), SignerOk);
    // 128 bytes of signature give ceil(128 / 3) * 4 = 172 Base64 characters.
    EXPECT_EQ(sealer.Sello.size(), 172u);
    TSigner verifier;
    // Verifies the file the sealer wrote, so the seal makes a round trip through out.xml.
    verifier.SetXmlFile(m_tmp.File("out.xml"));
    verifier.SetCertificateFile(m_id.certificateFile);
    verifier.SetSealToVerify(sealer.Sello);
    std::string result;
    EXPECT_EQ(verifier.VerifyWithCertificateFile(result), SignerOk);
    EXPECT_EQ(result, "Valido");
}
