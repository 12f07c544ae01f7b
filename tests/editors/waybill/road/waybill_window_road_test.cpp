// "Generar Carta Porte" on the waybill window: the waybill captured through the window issued in
// cash and on credit (the window cleared, the next folio offered), and an expired certificate that
// keeps the waybill on screen with the buttons back. Under Xvfb with QUENTHORA_SHOTS set, each
// state and the PDF's preview are saved as screenshots there.

#include "ScreenShot.h"
#include "WaybillRoadFixture.h"

#include "IssuedChecks.h"
#include "IssuerIdentity.h"
#include "JournalChecks.h"
#include "TempFolder.h"
#include "Unit22.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class WaybillWindowRoad : public WaybillRoadFixture {
protected:
    // The PDF shown as the main window's preview would show it.
    void PreviewShot(const std::string& pdf, const std::string& name) {
        if (!std::getenv("QUENTHORA_SHOTS"))
            return;
        TForm22* preview = TForm22::CreateForFile(app.get(), pdf);
        preview->Show();
        Foto(name);
        preview->Free();
    }
};

} // namespace

TEST_F(WaybillWindowRoad, CapturedWaybillIssuedInCashThenOnCreditAndAnExpiredCertificateKeepsIt) {
    TForm39* f = Captured();
    ASSERT_EQ(f->ComboBox9->Text(), "CP->1");
    EXPECT_EQ(Unit39::ConceptCount, 2);
    Foto("waybill-1-captured");

    // Cash: the question, the stamp, the PDF and its question answered Yes (no main window here,
    // so the preview is shown by the test).
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::Yes);
    f->BitBtn2->Click();
    EXPECT_EQ(
        Textos(),
        (std::vector<std::string>{
            "Está apunto de generar la carta porte con fecha 13/12/2026 12:00:00,¿Desea generar la carta "
            "porte?",
            "Timbrado exitoso.",
            "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?"}));
    const std::string uuid = Row("uuid", Table("CFD_Reports"));
    const std::string pdf = home.File("pdfexped/AAA010101AAA/CP1-" + uuid + ".pdf");
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_EQ(Unit39::ConceptCount, 0);
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_TRUE(f->BitBtn2->Enabled());
    EXPECT_TRUE(f->BitBtn3->Enabled());
    EXPECT_TRUE(f->Edit2->Enabled());
    EXPECT_EQ(f->ComboBox9->Text(), "CP->2");
    EXPECT_EQ(f->ComboBox6->ItemIndex(), 0);
    EXPECT_EQ(Row("tipo", Table("movtos", 1, 2026)), "V");
    EXPECT_EQ(f->WindowState(), TWindowState::wsMinimized);
    f->SetWindowState(TWindowState::wsNormal);
    Foto("waybill-2-cash-issued");
    PreviewShot(pdf, "waybill-3-preview");

    // On credit, in dollars: a receivable in pesos, no preview asked for.
    std::ofstream(home.File("divisas.ini"))
        << "[DivisasVenta]\nUSD=13\nEUR=15.2\n[DivisasCompra]\nUSD=12.5\n";
    Captured();
    f->CheckBox1->SetChecked(true);
    f->ComboBox1->SetEnabled(true);
    f->ComboBox1->SetItemIndex(1);
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2->Click();
    EXPECT_EQ(Textos().size(), 3u) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Row("tipo", Table("movtos", 1, 2026), "nmov = 2"), "VC");
    EXPECT_EQ(Row("serie || folio || ' ' || printf('%.2f', deuda)", Table("cxc")), "CP2 1508.00");
    EXPECT_EQ(Row("moneda", Table("CFD_Reports"), "folio = '2'"), "USD");
    EXPECT_EQ(f->ComboBox9->Text(), "CP->3");
    Foto("waybill-4-credit-issued");

    // An expired certificate: its message, and the waybill stays with the buttons back.
    TempFolder old;
    fs::copy_file(roadtest::IssuerCertificateUntil(old.Path(), 2026, 6, 30).certificateFile,
                  home.File("certikey/old.cer"));
    ExecSql("update " + Table("dbsucursales") + " set certi = 'old.cer'");
    Captured();
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    f->BitBtn2->Click();
    EXPECT_EQ(Textos().back(), "Su certificado ya ha caducado, ¡Use alguno válido!");
    EXPECT_EQ(Unit39::ConceptCount, 2);
    EXPECT_EQ(f->Edit2->Text(), roadtest::kReceptorRfc);
    EXPECT_TRUE(f->BitBtn2->Enabled());
    EXPECT_TRUE(f->BitBtn3->Enabled());
    EXPECT_EQ(f->ComboBox9->Text(), "CP->3");
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "2");
    Foto("waybill-5-expired-kept");
}

// "Agregar" takes no concept without a description, nor one of blanks alone, as the invoice's takes
// none, and says nothing: the waybill is issued with the concepts it has, and one left without any
// is refused before a folio.
TEST_F(WaybillWindowRoad, AConceptWithoutADescriptionIsNotAddedAndTakesNoFolio) {
    const std::vector<std::string> blancas = {
        "", "   ", "\t", " \t \t", "\u00A0", "\u00A0 \u3000\u2003", "\u200B\u202F"};
    TForm39* f = Captured();
    for (const std::string& descripcion : blancas) {
        SCOPED_TRACE(::testing::PrintToString(descripcion));
        dialogs.ClearCalls();
        Agrega(f, descripcion, "1", "10");
        EXPECT_EQ(Unit39::ConceptCount, 2);
        EXPECT_EQ(Textos(), std::vector<std::string>{});
    }
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2->Click();
    ASSERT_EQ(Textos().size(), 3u) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Textos()[1], "Timbrado exitoso.");
    EXPECT_EQ(Row("count(*)", Table("CFD_Reports")), "1");

    // The cleared window with its receptor again and a concept of blanks alone: nothing to issue.
    for (const std::string& descripcion : blancas) {
        SCOPED_TRACE(::testing::PrintToString(descripcion));
        f->Edit2->SetText(roadtest::kReceptorRfc);
        f->Edit1->SetText("CLIENTE DE PRUEBA SA DE CV");
        f->Receptor = waybilltest::Cash().receptor;
        f->ShowReceptorAddress();
        Agrega(f, descripcion, "1", "10");
        EXPECT_EQ(Unit39::ConceptCount, 0);
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes);
        f->BitBtn2->Click();
        ASSERT_EQ(Textos().size(), 2u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(Textos()[1], "¡Llene los campos correctamente!");
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "1");
        EXPECT_EQ(f->ComboBox9->Text(), "CP->2");
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
}

// Waybill import files one after the other in one window: each is stamped at its own file's VAT
// rate (a 16 after an 11 sets it back), and any other value of the rate field is refused with the
// invoice import's VAT message, the rate left as it was.
TEST_F(WaybillWindowRoad, EachImportedFileIsStampedAtItsOwnVatRate) {
    TForm39* f = Form39 ? Form39 : AbreCarta();
    const auto importa = [&](const std::string& tasa) {
        const std::string ruta = home.File("carta-iva.txt");
        std::ofstream(ruta, std::ios::binary)
            << ";CLIENTE DE PRUEBA SA DE CV;" + std::string(roadtest::kReceptorRfc) +
                   ";AV. JUAREZ;10;S/N;CENTRO;72000;PUEBLA;PUEBLA;PUEBLA;MEXICO;;\r\n"
                   "MXN Moneda Nacional (Peso Mexicano);;IVA Normal;PAGO EN UNA SOLA EXHIBICION;Venta Normal;"
                   "Efectivo;N/A;Factura Normal;0;0;;0;CP;MATRIZ;0;" +
                   tasa + ";0;0;0;0;0\r\nVIAJE;FLETE PUEBLA - VERACRUZ;1;100;0;0;0;0;0;0;;;\r\n";
        dialogs.ClearCalls();
        dialogs.AnswerFile(ruta);
        f->ImportarFactura1->Click();
    };
    const std::string mensaje = "¡Error en lectura de archivo!\r\n¡El valor capturado para el I.V.A. no es "
                                "correcto!\r\nSe admiten únicamente los siguientes valores: 11 | 16.";
    for (const char* tasa : {"11", "16", "11", "16"}) {
        SCOPED_TRACE(tasa);
        importa(tasa);
        const std::vector<std::string> textos = Textos();
        EXPECT_EQ(std::count(textos.begin(), textos.end(), mensaje), 0);
        Detalles(f->BitBtn4, "PUEBLA", "VERACRUZ");
        Detalles(f->BitBtn5, "JUAN PEREZ");
        Detalles(f->BitBtn6, "ABC-123-X");
        Detalles(f->BitBtn7, "TARIMAS", "500 KG");
        dialogs.AnswerMessage(ModalResult::Yes);
        dialogs.AnswerMessage(ModalResult::No);
        f->BitBtn2->Click();
        const std::string filed =
            issuedcheck::ReadText(home.File("xmlexped/AAA010101AAA/" +
                                            Sql("select serie || folio || '-' || uuid from " +
                                                Table("CFD_Reports") + " order by rowid desc") +
                                            ".xml"));
        EXPECT_EQ(issuedcheck::Attribute(filed, "<cfdi:Traslado", "tasa"), tasa);
        EXPECT_EQ(issuedcheck::Attribute(filed, "<cfdi:Traslado", "importe"), std::string(tasa) + ".00");
    }
    for (const char* tasa : {"16.5", "15", "0", "", "abc", "11.0", " 11", "-16"}) {
        SCOPED_TRACE(std::string("[") + tasa + "]");
        importa(tasa);
        const std::vector<std::string> textos = Textos();
        EXPECT_EQ(std::count(textos.begin(), textos.end(), mensaje), 1) << ::testing::PrintToString(textos);
        EXPECT_EQ(f->Edit16->Text(), "16");
        EXPECT_TRUE(f->N161->Checked());
    }
}

TEST_F(WaybillWindowRoad, WindowPostingsTakeTheWaybillsOrderOfValues) {
    TForm39* f = Form39 ? Form39 : AbreCarta();
    const TDateTime issued = EncodeDate(2026, 1, 10);
    f->PostReceivable("MATRIZ", "ID77", StrToCurr("1508.00"), "XEXX010101000", 7, "CP", issued + 30, issued);
    EXPECT_EQ(Row("sucname || ' ' || idfact || ' ' || serie || folio || ' ' || rfc || ' ' || "
                  "printf('%.2f %.2f', deuda, saldo) || ' ' || (flpago > fecha) || (fpago = fecha)",
                  Table("cxc")),
              "MATRIZ ID77 CP7 XEXX010101000 1508.00 1508.00 11");
}

// A step after the stamp that fails (the company's QR picture cannot be written: a folder in its
// place) is told after the success box and before the question whether to print; the next opening
// makes that picture alone, says so, and leaves the PDF the press made as it was.
TEST_F(WaybillWindowRoad, AFailureAfterTheStampIsToldBeforeThePrintQuestionAndTheOpeningMakesOnlyIt) {
    const std::string qr = home.File("certikey/CFDAAA010101AAA.bmp");
    fs::create_directories(qr);
    TForm39* f = Captured();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2->Click();
    const std::string uuid = Row("uuid", Table("CFD_Reports"));
    const std::string xml = home.File("xmlexped/AAA010101AAA/CP1-" + uuid + ".xml");
    const std::vector<std::string> said = Textos();
    ASSERT_GE(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[1], "Timbrado exitoso.");
    journaltest::ExpectQrFailureToldBefore(
        said, 2, "La carta porte CP1 fue timbrada con UUID " + uuid + " (archivo " + xml + ")",
        "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");

    const journaltest::TPdfAsMade pdf =
        journaltest::PdfAsMade(home.File("pdfexped/AAA010101AAA/CP1-" + uuid + ".pdf"));
    fs::remove(qr);
    dialogs.ClearCalls();
    journaltest::OpenAgain();
    EXPECT_EQ(Textos(),
              std::vector<std::string>{journaltest::FinishedByTheOpening("CP1", uuid, xml, "el código QR")});
    EXPECT_TRUE(fs::is_regular_file(qr));
    journaltest::ExpectUntouched(pdf);
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
}
