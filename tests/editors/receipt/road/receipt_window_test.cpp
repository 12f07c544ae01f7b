// "Generar Recibo" on the receipt window itself: the capture walk's receipt issued in cash and on
// credit, its PDF offered and previewed by the main window, then an expired certificate that
// keeps the receipt on screen. Under Xvfb with QUENTHORA_SHOTS set, each step is photographed.

#include "ReceiptRoadFixture.h"
#include "ScreenShot.h"

#include "IssuerIdentity.h"
#include "JournalChecks.h"
#include "Parcialidades.h"
#include "TempFolder.h"
#include "Unit1.h"
#include "Unit13.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ReceiptWindowTest : public ReceiptRoadFixture {
protected:
    void SetUp() override {
        ReceiptRoadFixture::SetUp();
        settings = TForm13::RoadSettings;
        TForm13::RoadSettings.sleep = nullptr;
        Form1 = new TForm1(app.get());
        Form1->Show();
        Form13 = new TForm13(app.get());
        Form13->Show();
    }
    void TearDown() override {
        TForm13::RoadSettings = settings;
        if (Form13)
            Form13->Free();
        Form13 = nullptr;
        ReceiptRoadFixture::TearDown();
    }

    // The capture walk: the receptor, a fee of 1,000.00 with IVA and the ISR retention of 10%.
    void Capture(TForm13* f) {
        f->Edit2->SetText(roadtest::kReceptorRfc);
        f->Edit1->SetText("CLIENTE DE PRUEBA SA DE CV");
        f->Receptor = {"AV. JUAREZ", "10",     "N/A",    "CENTRO", "72000",
                       "PUEBLA",     "PUEBLA", "PUEBLA", "MEXICO", "cliente@example.mx"};
        f->ShowReceptorAddress();
        f->Memo1->SetText("HONORARIOS POR ASESORIA CONTABLE DE NOVIEMBRE");
        f->Edit13->SetText("1000.00");
        f->CheckBox5->SetChecked(true);
        f->Edit14->SetText("10");
        f->RecalculateTotals();
    }

    TReceiptSettings settings;
};

} // namespace

TEST_F(ReceiptWindowTest, CashAndCreditReceiptsThenAnExpiredCertificate) {
    TForm13* f = Form13;
    ASSERT_EQ(f->ComboBox4->Text(), "MATRIZ");
    ASSERT_EQ(f->ComboBox9->Text(), "A->1");

    // Cash: issued, its PDF previewed, the window cleared for the next receipt.
    Capture(f);
    ASSERT_EQ(f->Label24->Caption(), "$  1060.00");
    Foto("01-recibo-contado-capturado");
    dialogs.AnswerMessage(ModalResult::Yes); // issue
    dialogs.AnswerMessage(ModalResult::Yes); // see the PDF
    std::string previewed;
    dialogs.AnswerModal([&previewed](TForm& preview) {
        previewed = preview.Caption();
        preview.Show();
        Foto("02-vista-previa-del-pdf");
        preview.Hide();
        return ModalResult::Ok;
    });
    f->BitBtn2->Click();
    EXPECT_TRUE(dialogs.AllAnswered()) << ::testing::PrintToString(Textos());
    const std::vector<std::string> cash = Textos();
    ASSERT_EQ(cash.size(), 2u) << ::testing::PrintToString(cash);
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    const std::string uuid = Sql("select uuid from " + Table("CFD_Reports"));
    EXPECT_TRUE(fs::exists(home.File("pdfexped/AAA010101AAA/A1-" + uuid + ".pdf")));
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_EQ(f->ComboBox9->Text(), "A->2");
    EXPECT_TRUE(f->BitBtn2->Enabled());
    EXPECT_TRUE(f->BitBtn3->Enabled());
    EXPECT_EQ(f->ComboBox6->ItemIndex(), 0);
    f->SetWindowState(TWindowState::wsNormal);
    Foto("03-ventana-lista-para-el-siguiente");

    // On credit: the receivable, and no preview when the question is answered No.
    dialogs.ClearCalls();
    Capture(f);
    f->CheckBox1->SetChecked(true);
    f->CheckBox1Click(f->CheckBox1);
    f->DateTimePicker1->SetDate(EncodeDate(2027, 1, 12));
    Foto("04-recibo-credito-capturado");
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2->Click();
    EXPECT_TRUE(dialogs.AllAnswered()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Sql("select count(*) || ' ' || min(serie || folio) from " + Table("cxc")), "1 A2");
    EXPECT_EQ(Sql("select group_concat(tipo) from " + Table("movtos", 1, 2026)), "V,VC");

    // An expired certificate: the message, and the receipt stays on screen with its buttons.
    TempFolder expired;
    IssuerOptions o;
    o.bits = 1024;
    o.notBefore = std::time(nullptr) - 400 * 86400;
    o.notAfter = std::time(nullptr) - 200 * 86400;
    fs::copy_file(MakeIssuerIdentity(expired.Path(), o).certificateFile, home.File("certikey/issuer.cer"),
                  fs::copy_options::overwrite_existing);
    dialogs.ClearCalls();
    Capture(f);
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.WhileMessageOpen = [](const DialogCall& call) {
        if (call.text.find("caducado") != std::string::npos)
            Foto("05-certificado-caducado");
    };
    f->BitBtn2->Click();
    dialogs.WhileMessageOpen = nullptr;
    EXPECT_EQ(Textos().back(), "Su certificado ya ha caducado, ¡Use alguno válido!");
    EXPECT_EQ(f->Edit2->Text(), roadtest::kReceptorRfc);
    EXPECT_EQ(f->Memo1->Text(), "HONORARIOS POR ASESORIA CONTABLE DE NOVIEMBRE");
    EXPECT_TRUE(f->BitBtn2->Enabled());
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "2");
    Foto("06-recibo-conservado");
}

// A concept of blanks alone is none: the receipt is refused as one without a concept is, its label
// marked, before any folio, and stays on screen.
TEST_F(ReceiptWindowTest, AConceptOfBlanksAloneIsRefusedAsNoneBeforeAnyFolio) {
    TForm13* f = Form13;
    for (const char* concepto : {"", "   ", "\t", " \t\r\n \t", "\u00A0", "\u00A0\u3000\r\n\u2003\u200B"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(concepto)));
        Capture(f);
        f->Memo1->SetText(concepto);
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes);
        f->BitBtn2->Click();
        EXPECT_TRUE(dialogs.AllAnswered());
        ASSERT_EQ(Textos().size(), 2u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(Textos()[1], "¡Llene los campos correctamente!");
        EXPECT_EQ(f->Label15->Font().Color(), clRed);
        EXPECT_EQ(f->Label2->Font().Color(), clBlack);
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
        EXPECT_EQ(f->Edit2->Text(), roadtest::kReceptorRfc);
        EXPECT_EQ(f->ComboBox9->Text(), "A->1");
    }
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "0");
}

// A step after the stamp that fails (the company's QR picture cannot be written: a folder in its
// place) is told before the question whether to print; the next opening makes that picture alone,
// says so, and leaves the PDF the press made as it was.
TEST_F(ReceiptWindowTest, AFailureAfterTheStampIsToldBeforeThePrintQuestionAndTheOpeningMakesOnlyIt) {
    TForm13* f = Form13;
    const std::string qr = home.File("certikey/CFDAAA010101AAA.bmp");
    fs::create_directories(qr);
    Capture(f);
    dialogs.AnswerMessage(ModalResult::Yes); // issue
    dialogs.AnswerMessage(ModalResult::No);  // see the PDF
    f->BitBtn2->Click();
    EXPECT_TRUE(dialogs.AllAnswered()) << ::testing::PrintToString(Textos());
    const std::string uuid = Sql("select uuid from " + Table("CFD_Reports"));
    const std::string xml = home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml");
    const std::vector<std::string> said = Textos();
    journaltest::ExpectQrFailureToldBefore(
        said, 1, "El recibo A1 fue timbrado con UUID " + uuid + " (archivo " + xml + ")",
        "El comprobante fue generado, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");

    const journaltest::TPdfAsMade pdf =
        journaltest::PdfAsMade(home.File("pdfexped/AAA010101AAA/A1-" + uuid + ".pdf"));
    fs::remove(qr);
    dialogs.ClearCalls();
    journaltest::OpenAgain();
    EXPECT_EQ(Textos(),
              std::vector<std::string>{journaltest::FinishedByTheOpening("A1", uuid, xml, "el código QR")});
    EXPECT_TRUE(fs::is_regular_file(qr));
    journaltest::ExpectUntouched(pdf);
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
}
