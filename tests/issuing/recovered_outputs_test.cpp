// The outputs of an invoice whose program stopped after its stamp or after its rows: the recovery
// makes the PDF, the TXT export, the QR bitmap and the installment record the road would have made,
// and says what it made and what it left to the user. The window's invoice and the TXT drop
// folder's (unattended) differ in what needs a person; a document printed as a till ticket has no
// PDF, and the message names none.

#include "RoadFixture.h"
#include "StoppedRoad.h"

#include "JournalOutputs.h"
#include "Pelvora.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <memory>

using stoppedroad::StopAt;

namespace {

struct InvoiceCase {
    const char* what;
    bool window;         // the editor's window: the success box and the print question
    int paymentForm;     // 1: the parent of installments
    const char* left;    // what the recovery's message leaves to the user; empty: nothing
    bool ticket = false; // every document printed as a till ticket, and no PDF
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
    if (c.ticket) {
        PrinterSettings printer;
        printer.driver = 1; // ESC/POS text straight to the port
        printer.port = home.File("ticket.prn");
        printer.always = true;
        settings.printer = printer;
    }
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
                dialogs.AnswerMessage(ModalResult::No);  // the print question, or printing again
            }
            ASSERT_EQ(road->Run(snap), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
            EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
            uuid = road->LastRun().uuid;
        },
        c.ticket ? std::vector<std::string>{"txtexped/CFDAAA010101AAAA1.txt",
                                            "txtexped/DetalleCFDAAA010101AAAA1.txt",
                                            "certikey/CFDAAA010101AAA.bmp"}
                 : std::vector<std::string>{"pdfexped/AAA010101AAA/A1-", "txtexped/CFDAAA010101AAAA1.txt",
                                            "txtexped/DetalleCFDAAA010101AAAA1.txt",
                                            "certikey/CFDAAA010101AAA.bmp"},
        {{home.File("parcialidades.db")}, [&] {
             const bstr::Owned key(uuid);
             const std::unique_ptr<TComprobantePadre> p(
                 getComprobantePadreByUUID(rfc.Get(), folder.Get(), key.Get()));
             return p ? bstr::Text(p->nParcialidad) + " " + bstr::Text(p->total) + " " +
                            bstr::Text(p->serie) + bstr::Text(p->folio) + " " + bstr::Text(p->fecha)
                      : std::string("<none>");
         }});
    EXPECT_NE(text.find("A1 con UUID " + uuid), std::string::npos) << text;
    // The files made, and for a till ticket no PDF, named nowhere in the message.
    const std::string files =
        c.ticket ? "el código QR y el archivo TXT" : "el código QR, el PDF y el archivo TXT";
    EXPECT_NE(text.find(": se hicieron " +
                        std::string(c.paymentForm == 1 ? "el registro de parcialidades, " : "") + files),
              std::string::npos)
        << text;
    if (c.ticket) {
        EXPECT_EQ(text.find("PDF"), std::string::npos) << text;
    }
    if (*c.left) {
        EXPECT_NE(text.find(c.left), std::string::npos) << text;
    } else {
        EXPECT_EQ(text.find("Queda por hacer"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecoveredInvoiceOutputsTest,
    ::testing::Combine(
        ::testing::Values(InvoiceCase{"the window's cash invoice", true, 0,
                                      "\nQueda por hacer lo que necesita a una persona; hágalo desde el "
                                      "reporte mensual:\n- A1: verlo e imprimirlo"},
                          InvoiceCase{"the window's parent of installments", true, 1,
                                      "- A1: verlo e imprimirlo"},
                          InvoiceCase{"the TXT drop folder's invoice", false, 0, ""},
                          InvoiceCase{"the window's till ticket", true, 0,
                                      "\nQueda por hacer lo que necesita a una persona; hágalo desde el "
                                      "reporte mensual:\n- A1: imprimir el ticket",
                                      true}),
        ::testing::Values(StopAt::Stamp, StopAt::Rows)));

// The message says what was made, then apart what of it is left to a person: no line reads as done
// and not done.
TEST(RecoveredOutputsMessage, SaysWhatWasMadeThenWhatIsLeftToAPerson) {
    const IssueJournal::TOutputsMade a3{"A", 3, "U-3", "/x/A3.xml", {"verlo e imprimirlo"}, {"el PDF"}};
    const IssueJournal::TOutputsMade a4{"A", 4, "U-4", "/x/A4.xml", {}, {"el PDF", "el archivo TXT"}};
    // A till ticket's document: no file of its own to make.
    const IssueJournal::TOutputsMade b5{
        "B", 5, "U-5", "/x/B5.xml", {"imprimir el ticket", "enviarlo por correo"}, {}};
    const std::string left =
        "Queda por hacer lo que necesita a una persona; hágalo desde el reporte mensual:";
    struct Case {
        const char* name;
        std::vector<IssueJournal::TOutputsMade> made;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"nothing made", {}, ""},
        {"nothing left",
         {a4},
         "Hechas:\n- A4 con UUID U-4 (archivo /x/A4.xml): se hicieron el PDF y el archivo TXT"},
        {"one left",
         {a3},
         "Hechas:\n- A3 con UUID U-3 (archivo /x/A3.xml): se hizo el PDF\n" + left +
             "\n- A3: verlo e imprimirlo"},
        {"some left, each named once under its heading",
         {a3, a4, b5},
         "Hechas:\n- A3 con UUID U-3 (archivo /x/A3.xml): se hizo el PDF\n- A4 con UUID U-4 (archivo "
         "/x/A4.xml): se hicieron el PDF y el archivo TXT\n- B5 con UUID U-5 (archivo /x/B5.xml)\n" +
             left + "\n- A3: verlo e imprimirlo\n- B5: imprimir el ticket, enviarlo por correo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IssueJournal::OutputsMessage(c.made, "Hechas:"), c.message) << c.name;
}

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
