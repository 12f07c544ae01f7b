// The SAE bridge's road while another program holds the company database's write lock longer than
// the road's connection waits for it: at the folio's reservation, at the document's registration
// before stamping, and after the stamp at its records. Before the stamp nothing is issued, the
// message says which step met the busy database, the sale is not marked invoiced and its folio goes
// back: the next press once the database is free issues it once, under that folio. After the stamp
// the sale is issued and its records wait: the next press of the same sale records that document,
// ties the sale to it, and issues nothing more.

#include "SaeRoadFixture.h"

#include "HeldAtStatement.h"
#include "IssueJournal.h"
#include "JournalChecks.h"
#include "SaeRecords.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

struct BusyCase {
    const char* name;
    int transaction; // the write transaction of the road met busy, from its first
    std::string says;
    bool stamped;
};

class SaeBusyDatabaseTest : public SaeRoadTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    // Runs the road on the sale; an error that leaves it is said as the window's error box says it.
    SaeOutcome Press(std::string& said) {
        SaeOutcome outcome = SaeOutcome::NotStarted;
        try {
            outcome = Issue(saetest::Sale());
        } catch (const std::exception& e) {
            said += std::string(e.what()) + "\n";
        }
        for (const std::string& t : Textos())
            said += t + "\n";
        return outcome;
    }
    std::string Invoiced() { return SaeRecords::FindInvoicedSaeDocument(session, kClave, "F", "F1"); }
};

} // namespace

TEST_P(SaeBusyDatabaseTest, TheSaleIsIssuedOnceTheDatabaseIsFree) {
    const BusyCase& c = GetParam();
    // As the program: a road settles the documents another road of any kind left.
    journaltest::RegisterDocumentKinds();
    // The road's connection gives up on the held lock at once; the lock is held until let go.
    sqlite3_busy_timeout(session.Handle(), 100);
    HeldAtStatement held(session.Handle(), home.MakeFolder("otro-programa"),
                         HeldAtStatement::NthTransaction(c.transaction));
    std::string said;
    const SaeOutcome first = Press(said);
    ASSERT_TRUE(held.Taken()) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find("la base de datos está ocupada por otro proceso"), std::string::npos) << said;
    EXPECT_EQ(first == SaeOutcome::Issued, c.stamped);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), c.stamped ? 1 : 0);
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "0");
    // Not marked invoiced: the sale search offers it again.
    EXPECT_EQ(Invoiced(), "");
    held.Release();

    dialogs.ClearCalls();
    said.clear();
    const SaeOutcome again = Press(said);
    EXPECT_EQ(again == SaeOutcome::Issued, !c.stamped) << said;
    if (c.stamped) {
        // The document stamped before is recorded now and named, lest its sale be issued again.
        EXPECT_NE(said.find("A1"), std::string::npos) << said;
    } else {
        EXPECT_EQ(sae->LastIssue().folio, 1);
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    EXPECT_EQ(Row("group_concat(folio)", Table("CFD_Reports")), "1");
    EXPECT_EQ(Invoiced(), "A->1");
    EXPECT_EQ(Row("count(*)", IssueJournal::EntryTable(kClave), "estado <> 'devuelto'"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SaeBusyDatabaseTest,
    ::testing::Values(
        BusyCase{"FolioReservation", 1,
                 "No se pudo reservar un folio de la serie A en la base de datos de la empresa ", false},
        BusyCase{
            "RegistrationBeforeStamping", 2,
            "No se envió el documento a timbrar: no se pudo registrar el documento antes de timbrarlo en "
            "la base de datos de la empresa ",
            false},
        BusyCase{"RecordsAfterTheStamp", 3, "no se pudieron registrar el folio, los registros ni las pólizas",
                 true}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });
