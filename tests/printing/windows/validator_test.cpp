// The seal validator with a certificate and key made by OpenSSL at test time: a document that
// carries its certificate, an altered total, a document without certificado checked with the .cer
// file, and a malformed file after a valid one.

#include "Forms.h"
#include "ScriptedDialogs.h"
#include "StampingFixture.h"
#include "Unit16.h"
#include "WindowsToCome.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace {

// A fixture that creates a fresh TApplication, then Form16 through VentanaPorVenir.
// StampingFixture supplies the issuer's certificate, the sealed documents and the folder they are
// written to. TearDown frees only the form; the application, dialogs and stamping fixture are
// destroyed as members, in reverse declaration order.
class ValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>();
        VentanaPorVenir::AbreForm16();
        ASSERT_NE(Form16, nullptr);
    }
    void TearDown() override { FreeAndNil(Form16); }
    // Writes text into the stamping folder and returns the full path for Check.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = stamping.Folder().File(name);
        WriteTextFile(path, text);
        return path;
    }
    // Reads the four result labels in a fixed order. Index 0 is the certificate number, 2 is the
    // fecha and 3 is the verdict.
    std::vector<std::string> Values() const {
        return {Form16->Label4->Caption(), Form16->Label6->Caption(), Form16->Label8->Caption(),
                Form16->Label10->Caption()};
    }
    // Answers the open dialog with the path and runs BitBtn1Click.
    void Check(const std::string& path) {
        dialogs.AnswerFile(path);
        Form16->BitBtn1Click(nullptr);
    }

    stamptest::StampingFixture stamping;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
};

TEST_F(ValidatorTest, DocumentWithItsCertificateIsCheckedAtOnce) {
    TForm16& w = *Form16;
    EXPECT_EQ(w.Caption(), "Valida CFD");
    EXPECT_EQ(w.OpenDialog1->Title, "Seleccione el CFD a validar Quenthora");
    EXPECT_EQ(w.OpenDialog2->Title, "Seleccione el Certificado de Sello de Facturación Quenthora");
    EXPECT_FALSE(w.BitBtn2->Enabled());

    const std::string sealed = stamping.SealedDocument();
    Check(Write("valido.xml", sealed));
    const auto values = Values();
    EXPECT_EQ(values[0], stamptest::StampingFixture::Issuer().certificateNumber);
    EXPECT_FALSE(values[1].empty());
    std::smatch fecha;
    // The fecha is taken from the sealed XML itself, and the form must show that same value.
    ASSERT_TRUE(std::regex_search(sealed, fecha, std::regex("fecha=\"([^\"]+)\"")));
    EXPECT_EQ(values[2], fecha[1].str());
    EXPECT_EQ(values[3], "Valido");
    EXPECT_FALSE(w.BitBtn2->Enabled());

    // The same document with another total.
    Check(Write("alterado.xml",
                std::regex_replace(sealed, std::regex("total=\"1160.00\""), "total=\"1161.00\"")));
    EXPECT_EQ(Values()[3], "No Valido");
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(ValidatorTest, WithoutCertificadoTheCerFileCompletesTheCheck) {
    const std::string sealed = stamping.SealedDocument();
    Check(Write("valido.xml", sealed));
    // With the certificado attribute removed, the number and verdict stay empty and the fecha is
    // still shown. BitBtn2 becomes enabled so the .cer file can be chosen.
    const std::string bare = std::regex_replace(sealed, std::regex(" certificado=\"[^\"]*\""), "");
    Check(Write("sin-certificado.xml", bare));
    auto values = Values();
    EXPECT_EQ(values[0], ""); // the previous document's values do not stay
    EXPECT_EQ(values[3], "");
    EXPECT_FALSE(values[2].empty());
    EXPECT_TRUE(Form16->BitBtn2->Enabled());

    // After the .cer file is chosen, Edit2 shows its path, the check completes as "Valido" and
    // BitBtn2 is disabled again.
    dialogs.AnswerFile(stamptest::StampingFixture::Issuer().certificateFile);
    Form16->BitBtn2Click(nullptr);
    values = Values();
    EXPECT_EQ(Form16->Edit2->Text(), stamptest::StampingFixture::Issuer().certificateFile);
    EXPECT_EQ(values[0], stamptest::StampingFixture::Issuer().certificateNumber);
    EXPECT_EQ(values[3], "Valido");
    EXPECT_FALSE(Form16->BitBtn2->Enabled());
}

TEST_F(ValidatorTest, MalformedFileAfterAValidOneLeavesEmptyValuesAndAMessage) {
    Check(Write("valido.xml", stamping.SealedDocument()));
    ASSERT_EQ(Values()[3], "Valido");
    // A truncated tag empties all four values and raises one Error message captioned "Valida CFD".
    Check(Write("roto.xml", "<cfdi:Comprobante certificado=\"x\""));
    EXPECT_EQ(Values(), (std::vector<std::string>{"", "", "", ""}));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Valida CFD");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Error);

    // Cancelling the dialog changes nothing.
    dialogs.AnswerFile(std::nullopt);
    Form16->BitBtn1Click(nullptr);
    EXPECT_EQ(Form16->Edit1->Text(), stamping.Folder().File("roto.xml"));
}

} // namespace
