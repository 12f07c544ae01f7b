// The outputs of an invoice whose program stopped after its stamp or after its rows: the recovery
// makes the PDF, the TXT export, the QR bitmap and the installment record the road would have made,
// and says what it left to the user. The window's invoice and the TXT drop folder's (unattended)
// differ in what needs a person.

#include "RoadFixture.h"
#include "StoppedRoad.h"

#include "Pelvora.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <memory>

using stoppedroad::StopAt;

namespace {

struct InvoiceCase {
    const char* what;
    bool window;      // the editor's window: the success box and the print question
    int paymentForm;  // 1: the parent of installments
    const char* left; // what the recovery's message leaves to the user; empty: nothing
};

} // namespace

class RecoveredInvoiceOutputsTest : public RoadFixture,
                                    public ::testing::WithParamInterface<std::tuple<InvoiceCase, StopAt>> {};

TEST_P(RecoveredInvoiceOutputsTest, TheRecoveryMakesTheOutputsOfTheDocumentIssuedWithoutAFault) {
    const auto& [c, at] = GetParam();
    SCOPED_TRACE(std::string(c.what) + ", stopped " + stoppedroad::Name(at));
    const bstr::Owned rfc(kClave);
    const bstr::Owned folder(home.Path());
    createTableComprobantePadre(rfc.Get(), folder.Get());

    TIssueSettings settings = Quiet();
    settings.output = true;
    settings.txt = {true, true, ""};
    settings.silent = !c.window;
    TIssueSnapshot snap = roadtest::CashSnapshot();
    snap.paymentForm = c.paymentForm;
    snap.installments.count = "5";
    std::string uuid;
    const std::string text = stoppedroad::IssueStopAndRecover(
        at, session, Company(),
        [&] {
            road = std::make_unique<TIssueRoad>(Company(), host, settings);
            if (c.window) {
                dialogs.AnswerMessage(ModalResult::Yes); // the issue question
                dialogs.AnswerMessage(ModalResult::No);  // the print question
            }
            ASSERT_EQ(road->Run(snap), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
            EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
            uuid = road->LastRun().uuid;
        },
        {"pdfexped/AAA010101AAA/A1-", "txtexped/CFDAAA010101AAAA1.txt",
         "txtexped/DetalleCFDAAA010101AAAA1.txt", "certikey/CFDAAA010101AAA.bmp"},
        {{home.File("parcialidades.db")}, [&] {
             const bstr::Owned key(uuid);
             const std::unique_ptr<TComprobantePadre> p(
                 getComprobantePadreByUUID(rfc.Get(), folder.Get(), key.Get()));
             return p ? bstr::Text(p->nParcialidad) + " " + bstr::Text(p->total) + " " +
                            bstr::Text(p->serie) + bstr::Text(p->folio) + " " + bstr::Text(p->fecha)
                      : std::string("<none>");
         }});
    EXPECT_NE(text.find("A1 con UUID " + uuid), std::string::npos) << text;
    if (*c.left) {
        EXPECT_NE(text.find(c.left), std::string::npos) << text;
    } else {
        EXPECT_EQ(text.find("no se hizo"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecoveredInvoiceOutputsTest,
    ::testing::Combine(
        ::testing::Values(InvoiceCase{"the window's cash invoice", true, 0,
                                      "no se hizo, hágalo desde el reporte mensual: verlo e imprimirlo"},
                          InvoiceCase{"the window's parent of installments", true, 1, "verlo e imprimirlo"},
                          InvoiceCase{"the TXT drop folder's invoice", false, 0, ""}),
        ::testing::Values(StopAt::Stamp, StopAt::Rows)));

// An output that cannot be made keeps the document's entry open: the road says so, and every
// opening names the document again and tries once more, until the output is made.
TEST_F(RoadFixture, AnOutputThatFailsKeepsTheEntryAndIsTriedAgainAtEveryOpening) {
    TIssueSettings settings = Quiet();
    settings.txt = {true, false, ""};
    // A file where the TXT export's folder goes.
    issuedcheck::WriteText(home.File("txtexped"), "no es una carpeta");
    ASSERT_EQ(Run(roadtest::CashSnapshot(), settings), IssueOutcome::Issued);
    const std::string problems = ::testing::PrintToString(road->FilingProblems());
    EXPECT_NE(problems.find("no se pudo exportar el archivo TXT"), std::string::npos) << problems;
    EXPECT_NE(problems.find("lo que falta se intentará de nuevo al abrir la empresa"), std::string::npos)
        << problems;
    const std::string open =
        "select count(*) from " + IssueJournal::EntryTable(kClave) + " where estado = 'registrado'";
    EXPECT_EQ(Sql(open), "1");

    IssueJournal::EndProgramForTesting();
    for (int opening = 0; opening < 2; ++opening) {
        const IssueJournal::TRecovery r = IssueJournal::Recover(Company());
        const std::string text = IssueJournal::RecoveryMessage(r);
        EXPECT_TRUE(r.outputs.empty()) << text;
        EXPECT_NE(text.find("- A1: no se pudieron hacer sus salidas"), std::string::npos) << text;
        EXPECT_EQ(Sql(open), "1");
        IssueJournal::EndProgramForTesting();
    }

    std::filesystem::remove(home.File("txtexped"));
    const IssueJournal::TRecovery r = IssueJournal::Recover(Company());
    const std::string text = IssueJournal::RecoveryMessage(r);
    EXPECT_TRUE(r.problems.empty()) << text;
    ASSERT_EQ(r.outputs.size(), 1u) << text;
    EXPECT_EQ(issuedcheck::ReadText(home.File("txtexped/CFDAAA010101AAAA1.txt")).substr(0, 30),
              "13/12/2026 12:00:00|A|1|Activa");
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
}
