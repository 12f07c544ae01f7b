// The SAE bridge's issuing road without its window: documents stamped by the test stamping service
// and checked against the published schema and chains, the rows and records they leave, the
// failures with scripted dialogs and the printed forms.

#include "JournalChecks.h"
#include "SaeRoadFixture.h"

#include "AdvancedSettings.h"
#include "CompanyInstallmentFile.h"
#include "Format.h"
#include "FullDisk.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssuePdf.h"
#include "IssuedChecks.h"
#include "Pelvora.h"
#include "ReadOnlyFolder.h"
#include "SaeRoad.h"
#include "SaeSample.h"
#include "SelloSucursal.h"
#include "StampChain.h"
#include "TQuery.h"
#include "TableCreation.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace issuedcheck;
using saetest::Sale;

TEST_F(SaeRoadTest, InvoiceToJoseIsStampedFiledRecordedAndTiedToItsSale) {
    // Textos() lists the texts of the dialogs shown; it is printed on failure so the step where
    // the road stopped can be seen.
    ASSERT_EQ(Issue(Sale()), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    const TSaeIssue& issue = sae->LastIssue();
    EXPECT_TRUE(sae->FilingProblems().empty()) << ::testing::PrintToString(sae->FilingProblems());
    ASSERT_TRUE(IssueFiling::ValidUuid(issue.uuid));
    // The filed names are <serie><folio>-<uuid> under the company RFC's folder; the first sale,
    // serie A folio 1, gives A1-<uuid>.xml and A1-<uuid>.pdf.
    EXPECT_EQ(issue.xmlPath, home.File("xmlexped/AAA010101AAA/A1-" + issue.uuid + ".xml"));
    EXPECT_EQ(issue.pdfPath, home.File("pdfexped/AAA010101AAA/A1-" + issue.uuid + ".pdf"));
    // The sealed file is gone once the issue ends.
    EXPECT_FALSE(fs::exists(issue.sealedPath));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(paused, TSaeRoad::kAttemptPauseMs); // one attempt, paused through the hook
    // For one issued sale, each host counter is exactly one: busy turned on and off once, one
    // reset of the window and one close.
    EXPECT_EQ(saeHost.busyOn, 1);
    EXPECT_EQ(saeHost.busyOff, 1);
    EXPECT_EQ(saeHost.resets, 1);
    EXPECT_EQ(saeHost.closed, 1);
    // Exactly two dialogs are expected: the confirmation question, answered by the fixture, and
    // the success message.
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Está apunto de facturar,¿Desea generar la factura?",
                                                  "Timbrado exitoso."}));

    const std::string filed = ReadText(issue.xmlPath);
    // In the XML the name keeps its accented letters as typed, & is escaped as &amp;, the payment
    // methods are joined with a comma, and only a 16 percent IVA transfer of 16.00 appears, with
    // no IEPS attribute.
    EXPECT_NE(filed.find("nombre=\"JOSé ÑúñEZ\""), std::string::npos);
    EXPECT_NE(filed.find("descripcion=\"CAFE &amp; TE \""), std::string::npos);
    EXPECT_NE(filed.find("pais=\"MEXICO\""), std::string::npos);
    EXPECT_NE(filed.find("metodoDePago=\"01,28\""), std::string::npos);
    EXPECT_NE(filed.find("<cfdi:Traslado importe=\"16.00\" tasa=\"16\" impuesto=\"IVA\"/>"),
              std::string::npos);
    EXPECT_EQ(filed.find("impuesto=\"IEPS\""), std::string::npos);
    Verify(issue);

    // The first folio is consumed, and the series row moves on so that its folio and exped both
    // read 2.
    EXPECT_EQ(Row("folio", Table("ctr_folios")), "1");
    EXPECT_EQ(Row("folio || '/' || exped", Table("dbseries")), "2/2");
    EXPECT_EQ(Row("tipoIVA", Table("IVAComprobante")), "16");
    // The flag columns nc, tipo, cxc, pagada and ivaex are concatenated with no separator, so
    // "01100" reads one digit per column in that order.
    EXPECT_EQ(Row("serie || folio || ' ' || fecha || ' ' || rfc_fac || ' ' || printf('%.2f/%.2f', total, "
                  "imp) || ' ' ||"
                  " nc || tipo || cxc || pagada || ivaex || ' ' || moneda || ' ' || uuid",
                  Table("CFD_Reports")),
              "A1 2026-12-13 12:00:00 BBB010101BB1 116.00/16.00 01100 MXN " + issue.uuid);
    EXPECT_EQ(Row("tipo || ' ' || total || ' ' || pagada || credito || ivaex", Table("cfd", 12, 2026)),
              "1 116.00 101");
    EXPECT_EQ(Row("printf('%.4f', tcambio) || monedab || monedao", Table("dbdivisas")), "1.000012");
    EXPECT_EQ(Row("tipo || ' ' || concep || ' ' || printf('%.2f', monto)", Table("MovTos", 1, 2026)),
              "V Documento A1 Expedido a BBB010101BB1 116.00");
    // Ledger gives two amounts separated by a slash. The sale puts 116.00 on opposite sides of the
    // two accounts; the credit note in the next test swaps them.
    EXPECT_EQ(Ledger("2000000001"), "0.00/116.00");
    EXPECT_EQ(Ledger("1000000001"), "116.00/0.00");
    EXPECT_EQ(Row("count(*)", Table("dbnotac")), "0");
    // A single-payment sale writes noParc 0, and mes and ano run together as 122026.
    EXPECT_EQ(Row("tip_doc || clv_doc || ' ' || serie || folio || ' ' || noParc || ' ' || mes || ano || ' ' "
                  "|| uuid",
                  Table("sae_ctr")),
              "FF1 A1 0 122026 " + issue.uuid);
    // A single sale still leaves a parent record, with 0 installments and the 116.00 total.
    EXPECT_EQ(ParentRecord(issue.uuid), issue.uuid + " 0 116.00");
}

TEST_F(SaeRoadTest, CreditNoteGenericPublicTwoRatesAndInstallments) {
    TSaeSnapshot note = Sale();
    // Category 2 with document type D is issued as an egreso, and its report row carries nc 1 and
    // tipo 2.
    note.category = 2;
    note.docType = "D";
    ASSERT_EQ(Issue(note), SaeOutcome::Issued);
    const std::string noteUuid = sae->LastIssue().uuid;
    EXPECT_NE(ReadText(sae->LastIssue().xmlPath).find("tipoDeComprobante=\"egreso\""), std::string::npos);
    Verify(sae->LastIssue());
    EXPECT_EQ(Row("nc || tipo", Table("CFD_Reports")), "12");
    EXPECT_EQ(Row("tipo", Table("MovTos", 1, 2026)), "NC");
    EXPECT_EQ(Ledger("2000000001"), "116.00/0.00");
    EXPECT_EQ(Ledger("1000000001"), "0.00/116.00");
    // A credit note also writes a dbnotac row naming the branch MATRIZ and the document A1; the
    // invoice in the first test left none.
    EXPECT_EQ(Row("sucname || serie || folio", Table("dbnotac")), "MATRIZA1");

    TSaeSnapshot generic = Sale();
    // A customer given only RFC, name and country gets a Receptor whose Domicilio holds only pais.
    generic.customer = {{"RFC", "XAXX010101000"}, {"RAZON", "PUBLICO EN GENERAL"}, {"PAIS", "MEXICO"}};
    generic.docKey = "F2";
    ASSERT_EQ(Issue(generic), SaeOutcome::Issued);
    const std::string genericUuid = sae->LastIssue().uuid;
    EXPECT_NE(sae->LastIssue().cfdiText.find(
                  "<cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"PUBLICO EN GENERAL\" >\r\n"
                  "<cfdi:Domicilio pais=\"MEXICO\"/>"),
              std::string::npos);
    Verify(sae->LastIssue());
    // For the generic public RFC no sae_ctr row and no parent record are written, but the report
    // row is.
    EXPECT_EQ(Row("count(*)", Table("sae_ctr"), "clv_doc = 'F2'"), "0");
    EXPECT_EQ(ParentRecord(genericUuid), "<none>");
    EXPECT_EQ(Row("count(*)", Table("CFD_Reports"), "rfc_fac = 'XAXX010101000'"), "1");

    TSaeSnapshot rates = Sale();
    rates.docKey = "F3";
    rates.lines.push_back({{"ID", "P2"},
                           {"CANTIDAD", "1"},
                           {"PRECIO", "100"},
                           {"DESCRIP", "LIBRO"},
                           {"IMPORTE", "100"},
                           {"IVA", "T"},
                           {"UNIDAD", "PZA"}});
    rates.subtotal = 200;
    rates.total = 216;
    // Each tax is a name, rate and amount triple. The two IVA rates come out as consecutive
    // Traslado elements of 16.00 and 0.00.
    rates.taxes = {{"IEPS", "0", "0"}, {"IVA", "16", "16"}, {"IVA", "0", "0"}};
    ASSERT_EQ(Issue(rates), SaeOutcome::Issued);
    const std::string ratesXml = sae->LastIssue().cfdiText;
    EXPECT_NE(ratesXml.find("<cfdi:Traslado importe=\"16.00\" tasa=\"16\" impuesto=\"IVA\"/>\r\n"
                            "<cfdi:Traslado importe=\"0.00\" tasa=\"0\" impuesto=\"IVA\"/>"),
              std::string::npos);
    // The IVA type recorded for this mixed-rate document is 0.
    EXPECT_EQ(Row("tipoIVA", Table("IVAComprobante"), "UUID = '" + sae->LastIssue().uuid + "'"), "0");
    Verify(sae->LastIssue());

    TSaeSnapshot parent = Sale();
    parent.docKey = "F4";
    // Payment form 2 issues a parent of installments: formaDePago reads "PARCIALIDADES 3", and the
    // control row takes noParc -1 with the total and the issue date.
    parent.paymentForm = 2;
    parent.installments = "3";
    ASSERT_EQ(Issue(parent), SaeOutcome::Issued);
    const TSaeIssue parentIssue = sae->LastIssue();
    EXPECT_NE(ReadText(parentIssue.xmlPath).find("formaDePago=\"PARCIALIDADES 3\""), std::string::npos);
    Verify(parentIssue);
    EXPECT_EQ(Row("noParc || ' ' || montoTot || ' ' || fecOrig", Table("sae_ctr"), "clv_doc = 'F4'"),
              "-1 116.00 " + parentIssue.fecha);
    EXPECT_EQ(ParentRecord(parentIssue.uuid), parentIssue.uuid + " 3 116.00");

    TSaeSnapshot payment = Sale();
    payment.docKey = "F5";
    // Payment form 3 issues installment X of Y of an earlier document. The installments text is
    // "0" here, because the parent fields are not used.
    payment.paymentForm = 3;
    payment.installments = "0";
    payment.installmentX = "2";
    payment.installmentY = "3";
    payment.originalUuid = parentIssue.uuid;
    // The amount "$ 1,116.00" is written as 1116.00, with sign, blank and thousands separator
    // dropped, and the date's blank becomes T.
    payment.originalAmount = "$ 1,116.00";
    payment.originalDate = "2026-12-13 12:00:00";
    ASSERT_EQ(Issue(payment), SaeOutcome::Issued);
    const std::string paymentXml = ReadText(sae->LastIssue().xmlPath);
    EXPECT_NE(paymentXml.find("formaDePago=\"PARCIALIDAD 2 DE 3\""), std::string::npos);
    EXPECT_NE(paymentXml.find("MontoFolioFiscalOrig=\"1116.00\""), std::string::npos);
    EXPECT_NE(paymentXml.find("FechaFolioFiscalOrig=\"2026-12-13T12:00:00\""), std::string::npos);
    Verify(sae->LastIssue());
    // The installment's control row holds its own number, leaves montoTot empty and points to the
    // parent's UUID.
    EXPECT_EQ(Row("noParc || ' [' || montoTot || '] ' || uuidOrig", Table("sae_ctr"), "clv_doc = 'F5'"),
              "2 [] " + parentIssue.uuid);
    // Each of the five issues took the next folio of series A.
    EXPECT_EQ(Row("group_concat(folio)", Table("ctr_folios")), "1,2,3,4,5");
    EXPECT_EQ(confirmed, 5);
    EXPECT_EQ(confirmedKey, kClave);
}

TEST_F(SaeRoadTest, EarlyEndsChangeNothing) {
    TSaeSnapshot noSerie = Sale();
    noSerie.serieChosen = false;
    // A missing series, an empty branch list or a No to the confirmation ends the run as
    // NotStarted.
    EXPECT_EQ(Issue(noSerie, Settings()), SaeOutcome::NotStarted);
    TSaeSnapshot noBranch = Sale();
    noBranch.branchListEmpty = true;
    EXPECT_EQ(Issue(noBranch, Settings()), SaeOutcome::NotStarted);
    dialogs.AnswerMessage(ModalResult::No);
    EXPECT_EQ(Issue(Sale(), Settings()), SaeOutcome::NotStarted);

    TSaeSnapshot unknown = Sale();
    unknown.branchText = "NORTE";
    // An unknown branch name or a customer without a country gets past the start and ends as
    // Failed, each with its own message.
    EXPECT_EQ(Issue(unknown), SaeOutcome::Failed);
    TSaeSnapshot noCountry = Sale();
    noCountry.customer = {{"RFC", "BBB010101BB1"}};
    EXPECT_EQ(Issue(noCountry), SaeOutcome::Failed);
    const std::vector<std::string> texts = Textos();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[texts.size() - 3],
              "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales Digitales.");
    // The message names the sale, the column and the customer's RFC, so the SQL that returned no
    // country can be found.
    EXPECT_EQ(texts.back(), "Datos incompletos o faltantes, revice sus consultas SQL y lea el manual\n"
                            "Venta F1, columna PAIS del cliente \"BBB010101BB1\": vacía; el cliente no se "
                            "encontró o no tiene país.");
    // Each of the five runs closes the host once, whether or not it started.
    EXPECT_EQ(saeHost.closed, 5);
    // None of the early ends consumed a folio or wrote the XML.
    EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
    EXPECT_FALSE(fs::exists(home.File("xmlexped/AAA010101AAA/CFDAAA010101AAAA1.xml")));
}

TEST_F(SaeRoadTest, WrongKeyPasswordEndsTheSealingWithoutStamping) {
    // The stored branch password is sealed from a wrong password with the company key and the
    // branch MATRIZ, so the branch key cannot be opened.
    ExecSql("update " + Table("dbsucursales") + " set pass = '" +
            SelloSucursal::SellaPassword("equivocada", kClave, "MATRIZ") + "'");
    int calls = 0;
    // The stamping stub only counts calls; the count must stay 0, because sealing fails first.
    IssueStamping::Call = [&calls](bool, const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::u16string&) {
        ++calls;
        return std::u16string();
    };
    EXPECT_EQ(Issue(Sale()), SaeOutcome::Failed);
    EXPECT_EQ(calls, 0);
    const std::vector<std::string> texts = Textos();
    ASSERT_GE(texts.size(), 2u);
    // The sealer's own key message, once and last: the attempts end at once, and no wait mends it.
    EXPECT_EQ(texts.back(), "Error: en la llave verifique el password");
    EXPECT_EQ(texts.size(), 2u);
    // The sale still leaves the window once, although nothing was recorded.
    EXPECT_EQ(saeHost.resets, 1);
    EXPECT_EQ(paused, TSaeRoad::kAttemptPauseMs); // one attempt, and no further round
    EXPECT_EQ(Row("count(*)", Table("CFD_Reports")), "0");
}

TEST_F(SaeRoadTest, StampingRefusalsKeepTheSaleAndUseNoFolio) {
    const struct {
        std::u16string reply;
        bool raises;
        const char* message;
    } cases[] = {
        {u"301 RFC no es un usuario válido", false,
         "No fue posible timbrar, pongase en contacto con su distribuidor autorizado o actualice la "
         "aplicación."},
        {u"401 han pasado más de 75 horas desde su generación", false,
         "No fue posible timbrar, han pasado más de 72 horas desde la generación del CFDI"},
        {u"301 El CFDI no está codificado en UTF-8", false,
         "No fue posible timbrar, el CFDI no está codificado en UTF-8"},
        {u"305 Otro error", false, "305 Otro error"},
        // No reply, or a client that raises, even when asked again: the sale may be stamped, the
        // message says so, and the sale leaves the window.
        {u"", false, "(El servicio de timbrado no respondió.)"},
        {u"", true, "(el cliente de timbrado falló: sin conexión)"},
    };
    // Counts the cases whose stamping outcome is unknown. resets must equal this count after each
    // case, because a refused sale stays in the window and an unknown one leaves it.
    int unknown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The stub either raises or returns the case's reply, standing in for the stamping client.
        IssueStamping::Call = [&c](bool, const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::u16string&) -> std::u16string {
            if (c.raises)
                throw Exception("sin conexión");
            return c.reply;
        };
        dialogs.ClearCalls();
        EXPECT_EQ(Issue(Sale()), SaeOutcome::Failed);
        const std::string shown = Textos().back();
        if (c.reply.empty()) {
            ++unknown;
            // rfind with start position 0 tests that the text begins with the unknown-stamp
            // sentence. The specific cause follows later in the same message.
            EXPECT_EQ(shown.rfind("No se sabe si el documento A1 quedó timbrado", 0), 0u) << shown;
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
            // Each case ends its program, and the next opening finds the sale refused: while a
            // document of the company stays unknown, no new one is issued.
            journaltest::EndProgramWithUnknownsRefused(Company());
        } else {
            // A reply code the road recognises is replaced by its own text, so "401 ..." shows the
            // 72-hour message. "305 Otro error" is shown unchanged.
            EXPECT_EQ(shown, c.message);
        }
        EXPECT_EQ(saeHost.resets, unknown);
    }
    // No refusal confirmed a sale, consumed a folio or wrote a control row.
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
    EXPECT_EQ(Row("count(*)", Table("sae_ctr")), "0");
}

TEST_F(SaeRoadTest, TableFailureAfterTheStampIsNamedWithUuidAndPath) {
    // Dropping IVAComprobante makes the recording fail after the document is already stamped and
    // filed.
    ExecSql("drop table " + Table("IVAComprobante"));
    ASSERT_EQ(Issue(Sale()), SaeOutcome::Issued);
    const TSaeIssue& issue = sae->LastIssue();
    ASSERT_EQ(sae->FilingProblems().size(), 1u);
    const std::string text = Textos().back();
    // The message names both the UUID and the filed path, so the stamped document can be traced.
    EXPECT_NE(text.find("fue timbrada con UUID " + issue.uuid + " y guardada en " + issue.xmlPath),
              std::string::npos)
        << text;
    // The folio stays the document's in the stamp journal, whose entry stays open; the records of
    // the one transaction, the folio's among them, all went.
    EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
    EXPECT_EQ(Row("estado", IssueJournal::EntryTable(kClave), "folio = 1"), "timbrando");
    EXPECT_EQ(Row("count(*)", Table("CFD_Reports")), "0");
    EXPECT_EQ(Row("count(*)", Table("sae_ctr")), "0");
    // The ledger is untouched, because its entries went with the same transaction.
    EXPECT_EQ(Ledger("2000000001"), "0.00/0.00");
    EXPECT_EQ(ParentRecord(issue.uuid), "<none>");
    EXPECT_TRUE(fs::exists(issue.xmlPath));

    // With the table back, the next opening of the company records the filed document once.
    CreateCatalogueTable(session, *Catalogue::FindTable("IVAComprobante"), kClave, 1, 2026);
    IssueJournal::EndProgramForTesting();
    journaltest::RegisterDocumentKinds();
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(Company());
    // Exactly one filed document is recovered, and its path is the one the failed issue left.
    ASSERT_EQ(recovery.filed.size(), 1u) << IssueJournal::RecoveryMessage(recovery);
    EXPECT_EQ(recovery.filed[0].path, issue.xmlPath);
    // Every record is now written once, and folio 1 is the document's again.
    EXPECT_EQ(Row("uuid", Table("CFD_Reports")), issue.uuid);
    EXPECT_EQ(Row("uuid || ' ' || folio", Table("sae_ctr")), issue.uuid + " 1");
    EXPECT_EQ(Row("group_concat(folio)", Table("ctr_folios"), "folio > 0"), "1");
    EXPECT_EQ(Ledger("2000000001"), "0.00/116.00");
    EXPECT_EQ(ParentRecord(issue.uuid), issue.uuid + " 0 116.00");
}

TEST_F(SaeRoadTest, PdfOfTheDefaultLayoutOwnLayoutAndItsFallback) {
    // Default layout, then the preview offered.
    dialogs.AnswerMessage(ModalResult::Yes);
    // The second Yes accepts the offered preview, which is why previewed holds the PDF's path.
    dialogs.AnswerMessage(ModalResult::Yes);
    ASSERT_EQ(Issue(Sale(), Settings(true)), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    const std::string pdf = sae->LastIssue().pdfPath;
    bool ok = false;
    // qpdf --check sets ok only for a well-formed file; pdftotext then extracts the text to look
    // for the UUID and the customer name.
    Shell("qpdf --check '" + pdf + "'", &ok);
    EXPECT_TRUE(ok);
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find(sae->LastIssue().uuid), std::string::npos) << text;
    EXPECT_NE(text.find("JOSé ÑúñEZ"), std::string::npos) << text;
    EXPECT_EQ(saeHost.previewed, pdf);

    // The company's own layout pair.
    AdvancedSettings a;
    a.uses = true;
    a.templateFile = home.File("mitemplate.xml");
    a.invoiceFormat = home.File("miformato.xml");
    a.Write(home.Path(), kClave);
    fs::copy_file(home.File("templates.xml"), a.templateFile);
    fs::copy_file(home.File("invoiceFormat.xml"), a.invoiceFormat);
    TSaeSnapshot own = Sale();
    own.sendByMail = true;
    // Only the confirmation is scripted: with sendByMail the PDF goes to the mail window instead
    // of a preview question.
    dialogs.AnswerMessage(ModalResult::Yes);
    ASSERT_EQ(Issue(own, Settings(true)), SaeOutcome::Issued);
    Shell("qpdf --check '" + sae->LastIssue().pdfPath + "'", &ok);
    EXPECT_TRUE(ok);
    // The mail request holds the address, the customer name and the XML path, separated by blanks.
    EXPECT_EQ(saeHost.mailed, "jose@example.mx JOSé ÑúñEZ " + sae->LastIssue().xmlPath);

    // Only the template left: the default layout files.
    fs::remove(a.invoiceFormat);
    dialogs.AnswerMessage(ModalResult::Yes);
    // No declines the preview this time.
    dialogs.AnswerMessage(ModalResult::No);
    ASSERT_EQ(Issue(Sale(), Settings(true)), SaeOutcome::Issued);
    Shell("qpdf --check '" + sae->LastIssue().pdfPath + "'", &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(Shell("pdftotext '" + sae->LastIssue().pdfPath + "' -").find(sae->LastIssue().uuid),
              std::string::npos);
    // Every scripted answer was consumed, so no question was left unasked.
    EXPECT_TRUE(dialogs.AllAnswered());
}

// A layout of the company's own that renders nothing makes no PDF: its message, and neither the
// mail window nor the question that would hand over the missing file.
TEST_F(SaeRoadTest, NoMailOrQuestionForAPdfThatWasNotMade) {
    // A truncated XML serves as both the template and the format, so rendering gives nothing.
    std::ofstream(home.File("mal.xml")) << "<no";
    for (const bool mail : {true, false}) {
        SCOPED_TRACE(mail ? "to be mailed" : "offered");
        TSaeSnapshot sale = Sale();
        sale.useOwnLayout = true;
        sale.templateFile = home.File("mal.xml");
        sale.invoiceFormatFile = home.File("mal.xml");
        sale.sendByMail = mail;
        saeHost.mailed.clear();
        saeHost.previewed.clear();
        dialogs.ClearCalls();
        // Only the confirmation is scripted; AllAnswered then shows that no further question, such
        // as a preview offer, was asked.
        dialogs.AnswerMessage(ModalResult::Yes);
        ASSERT_EQ(Issue(sale, Settings(true)), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
        EXPECT_EQ(Textos().back(), kPdfFormatMessage);
        EXPECT_FALSE(fs::exists(sae->LastIssue().pdfPath));
        EXPECT_EQ(saeHost.mailed, "");
        EXPECT_EQ(saeHost.previewed, "");
        EXPECT_TRUE(dialogs.AllAnswered());
    }
}

// A PDF the company's own layout did not give, beside a QR picture that could not be written: the
// journal keeps neither the PDF nor the question as made, so the opening after the layout and the
// picture's folder are set right makes both, once, names them, and leaves seeing and printing the
// document to the user.
TEST_F(SaeRoadTest, APdfTheLayoutDidNotGiveIsMadeByTheOpeningOnceItIsMended) {
    const std::string qr = home.File("certikey/CFDAAA010101AAA.bmp");
    // A directory is made at the QR picture's path, so the picture cannot be written as a file
    // there.
    fs::create_directories(qr);
    TSaeSnapshot sale = Sale();
    sale.useOwnLayout = true;
    sale.templateFile = home.File("mi-template.xml");
    sale.invoiceFormatFile = home.File("mi-formato.xml");
    std::ofstream(sale.templateFile) << "<no";
    std::ofstream(sale.invoiceFormatFile) << "<no";
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    ASSERT_EQ(Issue(sale, Settings(true)), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    const TSaeIssue issue = sae->LastIssue();
    const std::vector<std::string> said = Textos();
    // Four texts: the confirmation, the success, the PDF format message and a report whose list
    // includes the QR failure.
    ASSERT_EQ(said.size(), 4u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[1], "Timbrado exitoso.");
    EXPECT_EQ(said[2], kPdfFormatMessage);
    EXPECT_NE(said[3].find("\n- no se pudo escribir el código QR: "), std::string::npos) << said[3];
    EXPECT_FALSE(fs::exists(issue.pdfPath));
    // Neither the PDF mark nor the offer mark is in the journal entry's hecho column, so the
    // opening must redo both.
    const std::string kept = Row("hecho", IssueJournal::EntryTable(kClave));
    EXPECT_EQ(kept.find(IssueJournal::kDonePdf), std::string::npos) << kept;
    EXPECT_EQ(kept.find(IssueJournal::kDoneOffer), std::string::npos) << kept;

    // Mending both causes, by removing the directory and restoring working layouts, lets the
    // opening make the QR and the PDF.
    fs::remove(qr);
    fs::copy_file(home.File("templates.xml"), sale.templateFile, fs::copy_options::overwrite_existing);
    fs::copy_file(home.File("invoiceFormat.xml"), sale.invoiceFormatFile,
                  fs::copy_options::overwrite_existing);
    const IssueJournal::TRecovery recovery = journaltest::RecoverOnce(Company(), 0, "A");
    EXPECT_EQ(IssueJournal::RecoveryMessage(recovery),
              journaltest::QrAndPdfMadeByTheOpening("A1", issue.uuid, issue.xmlPath));
    EXPECT_TRUE(fs::is_regular_file(qr));
    bool ok = false;
    Shell("qpdf --check '" + issue.pdfPath + "'", &ok);
    EXPECT_TRUE(ok);
    // The opening makes the PDF but does not preview it.
    EXPECT_EQ(saeHost.previewed, "");
    // A fully recovered entry is removed from the journal.
    EXPECT_EQ(Row("count(*)", IssueJournal::EntryTable(kClave)), "0");
}

TEST_F(SaeRoadTest, TicketToAFilePortInsteadOfThePdf) {
    TSaeSettings settings = Settings(true);
    PrinterSettings printer;
    // The ticket printer is used for every sale, and its port is a plain file, so the ticket can
    // be read back.
    printer.always = true;
    printer.driver = 1;
    printer.port = home.File("ticket.prn");
    settings.printer = printer;
    dialogs.AnswerMessage(ModalResult::Yes);
    // (no comment; the existing one covers this line)
    dialogs.AnswerMessage(ModalResult::No); // print again?
    ASSERT_EQ(Issue(Sale(), settings), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    const std::string ticket = ReadText(printer.port);
    EXPECT_NE(ticket.find("BBB010101BB1"), std::string::npos) << ticket;
    EXPECT_NE(ticket.find(sae->LastIssue().uuid), std::string::npos);
    // The ticket takes the PDF's place, so no PDF is made.
    EXPECT_FALSE(fs::exists(sae->LastIssue().pdfPath));
    EXPECT_EQ(saeHost.resets, 1);
}

TEST_F(SaeRoadTest, InvalidSalesAreRefusedBeforeSealingWithTheirMessageAndTakeNoFolio) {
    int calls = 0;
    // The stub's reply must never be used: calls must stay 0 because every case is refused before
    // sealing.
    IssueStamping::Call = [&](bool, const std::string&, const std::string&, const std::string&,
                              const std::string&, const std::u16string&) -> std::u16string {
        ++calls;
        return u"no debe timbrarse";
    };
    struct Case {
        const char* what;
        std::function<void(TSaeSnapshot&, TIssueCompany&)> change;
        std::string message;
    };
    // Installment 2 of 5 of an original document of that amount and date.
    const auto installment = [](TSaeSnapshot& s, const std::string& amount, const std::string& date) {
        s.paymentForm = 3;
        s.installmentX = "2";
        s.installmentY = "5";
        s.originalUuid = "6A8D1E2B-0B0C-4C7E-9C59-3F1F4D0E5A11";
        s.originalAmount = amount;
        s.originalDate = date;
    };
    // Each line of the message names the sale, as the sale's own faults do.
    const Case cases[] = {
        {"payment method", [](TSaeSnapshot& s, TIssueCompany&) { s.paymentMethods.clear(); },
         "Venta F1: falta el método de pago."},
        {"regime", [](TSaeSnapshot&, TIssueCompany& c) { c.regime.clear(); },
         "Venta F1: falta el régimen fiscal del emisor."},
        {"receptor",
         [](TSaeSnapshot& s, TIssueCompany&) {
             // The customer's RFC is replaced in place: a twelve-digit number is not a valid RFC.
             for (auto& [column, value] : s.customer)
                 if (column == "RFC")
                     value = "123456789012";
         },
         "Venta F1: el RFC del receptor no es válido: \"123456789012\"."},
        // The installment's original amount is written as typed; the text is what the schema refuses.
        {"amounts", [&](TSaeSnapshot& s, TIssueCompany&) { installment(s, "$1e3", "2026-02-01T10:00:00"); },
         "Venta F1: el monto del documento original no es válido: \"1e3\"."},
        {"dates",
         [&](TSaeSnapshot& s, TIssueCompany&) { installment(s, "$1,160.00", "2026-02-30T10:00:00"); },
         "Venta F1: la fecha del documento original no es válida: \"2026-02-30T10:00:00\"."},
        // A company whose fiscal address is empty: no empty DomicilioFiscal is stamped.
        {"issuer address", [](TSaeSnapshot&, TIssueCompany& c) { c.address = {}; },
         "Venta F1: falta la calle del domicilio fiscal del emisor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSaeSnapshot s = Sale();
        TIssueCompany company = Company();
        c.change(s, company);
        calls = 0;
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes);
        // The road is built directly here because the company itself is changed, which the Issue
        // helper does not allow.
        sae = std::make_unique<TSaeRoad>(company, saeHost, Settings());
        EXPECT_EQ(sae->Run(s), SaeOutcome::Failed);
        ASSERT_FALSE(Textos().empty());
        const std::string shown = Textos().back();
        // Only the message's first line is compared; further lines may follow it.
        EXPECT_EQ(shown.substr(0, shown.find('\n')), c.message) << shown;
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(saeHost.resets, 0); // the sale stays in the window
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
    EXPECT_EQ(Row("count(*)", Table("sae_ctr")), "0");
    // The filed folder either does not exist or is empty.
    EXPECT_FALSE(fs::exists(home.File("xmlexped/AAA010101AAA")) &&
                 !fs::is_empty(home.File("xmlexped/AAA010101AAA")));
}

TEST_F(SaeRoadTest, ControlCharactersInTheSaleAreRefusedNamingTheField) {
    TSaeSnapshot s = Sale();
    // The fourth pair of the first line is DESCRIP. The \x01 is its fourth character, which
    // matches "posición 4" in the message.
    s.lines[0][3].second = std::string("CAF\x01 & TE");
    dialogs.ClearCalls();
    // The refusal comes before the confirmation question, so it is the only text shown.
    EXPECT_EQ(Issue(s, Settings()), SaeOutcome::NotStarted);
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"El dato DESCRIP de la partida 1 contiene un carácter de control "
                                       "0x01 en la posición 4."});
    EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
}

// A program stopped while "Timbrado exitoso." waits for its click must have lost nothing: by then the
// document lies under its UUID name, the folio is consumed and the rows and the sale's control row
// are written, so the sale is not issued again.
TEST_F(SaeRoadTest, TheStampIsFiledAndRecordedBeforeTimbradoExitosoShows) {
    bool seen = false;
    // The hook runs while each dialog is open. It checks the files and rows only at the success
    // message, so everything must already be written when that message appears.
    dialogs.WhileMessageOpen = [&](const DialogCall& call) {
        if (call.text != "Timbrado exitoso.")
            return;
        seen = true;
        EXPECT_EQ(CountFilesNamed(home.File("xmlexped/AAA010101AAA"), "A1-"), 1);
        EXPECT_EQ(Row("folio", Table("ctr_folios")), "1");
        EXPECT_EQ(Row("count(*)", Table("CFD_Reports")), "1");
        EXPECT_EQ(Row("count(*)", Table("sae_ctr")), "1");
    };
    ASSERT_EQ(Issue(Sale()), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    // The hook is cleared before the locals it captures by reference go out of scope.
    dialogs.WhileMessageOpen = nullptr;
    EXPECT_TRUE(seen);
}

// The company's parcialidades.db removed while the company is open: the sale's parent record is
// made in the file made again as the opening makes it, and the sale is said stamped plainly. A
// company folder that takes no new file (without write permission, or on a full disk, where the
// file may be left empty): the road says that the sale was stamped and its parent record not saved,
// naming the file; once the folder takes it the next opening makes the record, once.
TEST_F(SaeRoadTest, TheParentRecordOfAMissingInstallmentFileIsMadeOrNamedAndMadeByTheOpening) {
    TSaeSnapshot sale = Sale();
    sale.paymentForm = 2;
    sale.installments = "3";
    // Removing the file during the session forces the road to make it again before writing the
    // parent record.
    ASSERT_TRUE(fs::remove(home.File("parcialidades.db")));
    ASSERT_EQ(Issue(sale), SaeOutcome::Issued);
    EXPECT_TRUE(sae->FilingProblems().empty()) << ::testing::PrintToString(sae->FilingProblems());
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Está apunto de facturar,¿Desea generar la factura?",
                                                  "Timbrado exitoso."}));
    const std::string first = sae->LastIssue().uuid;
    EXPECT_EQ(ParentRecord(first), first + " 3 116.00");
    // ParentRecords counts the records for the UUID in the folder's file; exactly one is expected.
    EXPECT_EQ(ParentRecords(first, home.Path()), 1);

    struct Cause {
        const char* what;
        const char* folder;
        bool fullDisk;
        const char* says; // after the file's name
    };
    const Cause causes[] = {
        {"a folder without write permission", "db/SOLOLECTURA", false,
         ": no se puede escribir en su carpeta"},
        {"a full disk", "db/LLENO", true, ": el disco está lleno"},
    };
    // The first sale took folio 1, and each cause's issue takes the next one. A skipped cause does
    // not advance it, because the increment comes after Run.
    int folio = 1;
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.what);
        const std::string folder = home.File(c.folder);
        const std::string file = CompanyInstallmentFile::Path(folder);
        fs::create_directories(folder);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        std::unique_ptr<FullDisk> disk;
        if (c.fullDisk) {
            disk = std::make_unique<FullDisk>(folder);
            // Where no file system can be mounted at the folder, the case is skipped with a note
            // instead of failing.
            if (!disk->Mounted()) {
                std::cerr << "passed over " << c.what << ": no file system can be mounted here\n";
                continue;
            }
            disk->Fill();
        } else {
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
            if (!readOnly->Usable()) {
                std::cerr << "passed over " << c.what << ": no folder can be made read-only here\n";
                continue;
            }
        }
        TIssueCompany company = Company();
        // The company's folder is pointed at the folder that cannot take a new file, so only the
        // parent record is affected.
        company.companyFolder = folder;
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes);
        sae = std::make_unique<TSaeRoad>(company, saeHost, Settings());
        ASSERT_EQ(sae->Run(sale), SaeOutcome::Issued);
        ++folio;
        const TSaeIssue issue = sae->LastIssue();
        ASSERT_EQ(issue.folio, folio);
        const std::string report = Textos().back();
        EXPECT_EQ(report.rfind("La factura A" + std::to_string(folio) + " fue timbrada con UUID " +
                                   issue.uuid + " y guardada en " + issue.xmlPath + ", pero:",
                               0),
                  0u)
            << report;
        EXPECT_NE(report.find("\n- no se pudo guardar el registro del comprobante padre: "),
                  std::string::npos)
            << report;
        // The report names the file followed by the cause's own text.
        EXPECT_NE(report.find(file + c.says), std::string::npos) << report;
        EXPECT_NE(report.find("\n- lo que falta se intentará de nuevo al abrir la empresa"),
                  std::string::npos)
            << report;
        // Nothing of it in the file, which the full disk may have left empty.
        EXPECT_TRUE(!fs::exists(file) || fs::file_size(file) == 0 || ParentRecords(issue.uuid, folder) == 0);

        // The folder takes the file again: the next opening makes the record once.
        if (disk)
            disk->Free();
        readOnly.reset();
        // Restoring the folder first lets the single recovery write exactly one missing output.
        const IssueJournal::TRecovery recovery = journaltest::RecoverOnce(company, 0, "A");
        EXPECT_EQ(recovery.outputs.size(), 1u) << IssueJournal::RecoveryMessage(recovery);
        EXPECT_EQ(ParentRecord(issue.uuid, folder), issue.uuid + " 3 116.00");
        EXPECT_EQ(ParentRecords(issue.uuid, folder), 1);
        EXPECT_EQ(Row("count(*)", Table("CFD_Reports"), "uuid = '" + issue.uuid + "'"), "1");
        EXPECT_EQ(Row("count(*)", Table("sae_ctr"), "uuid = '" + issue.uuid + "'"), "1");
        EXPECT_EQ(CountFilesNamed(home.File("xmlexped/AAA010101AAA"), "A" + std::to_string(folio) + "-"), 1);
    }
    // After all the recoveries no journal entry is left open.
    EXPECT_EQ(Row("count(*)", IssueJournal::EntryTable(kClave)), "0");
}
