// The ODBC bridge's road while another program holds the company database's write lock longer than
// the road's connection waits for it: at the folio's reservation, at the document's registration
// before stamping, and after the stamp at its records. Before the stamp nothing is issued, the
// message says which step met the busy database, the sale stays in the window and its folio goes
// back: the next press once the database is free issues the sale once, under that folio. After the
// stamp the sale is issued and its records wait: the next press of the same sale records that
// document and issues nothing more.

#include "BridgeRoadFixture.h"

#include "HeldAtStatement.h"
#include "IssueJournal.h"
#include "JournalChecks.h"
#include "RoadSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using BridgeODBC::BridgeOutcome;

namespace {

struct BusyCase {
    const char* name;
    int transaction; // the write transaction of the road met busy, from its first
    std::string says;
    bool stamped;
};

class OdbcBusyDatabaseTest : public BridgeRoadTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    // Runs the road on the sale, answering the preview question when `preview`; an error that leaves
    // it is said as the window's error box says it.
    BridgeOutcome Press(std::string& said, bool preview) {
        BridgeOutcome outcome = BridgeOutcome::NotStarted;
        try {
            outcome = Issue("V-1", "A->1", "ingreso", preview);
        } catch (const std::exception& e) {
            said += std::string(e.what()) + "\n";
        }
        for (const std::string& t : Textos())
            said += t + "\n";
        return outcome;
    }
};

} // namespace

TEST_P(OdbcBusyDatabaseTest, TheSaleIsIssuedOnceTheDatabaseIsFree) {
    const BusyCase& c = GetParam();
    // As the program: a road settles the documents another road of any kind left.
    journaltest::RegisterDocumentKinds();
    sales->AddPlainSale("V-1");
    // The road's connection gives up on the held lock at once; the lock is held until let go.
    sqlite3_busy_timeout(session.Handle(), 100);
    HeldAtStatement held(session.Handle(), home.MakeFolder("otro-programa"),
                         HeldAtStatement::NthTransaction(c.transaction));
    std::string said;
    const BridgeOutcome first = Press(said, c.stamped);
    ASSERT_TRUE(held.Taken()) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find("la base de datos está ocupada por otro proceso"), std::string::npos) << said;
    EXPECT_EQ(first == BridgeOutcome::Issued, c.stamped);
    // Not issued, the sale stays in the window.
    EXPECT_EQ(host.cleared, c.stamped ? 1 : 0);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), c.stamped ? 1 : 0);
    EXPECT_EQ(Count(Table("CFD_Reports")), 0);
    held.Release();

    dialogs.ClearCalls();
    said.clear();
    const BridgeOutcome again = Press(said, !c.stamped);
    EXPECT_EQ(again == BridgeOutcome::Issued, !c.stamped) << said;
    if (c.stamped) {
        // The document stamped before is recorded now and named, lest its sale be issued again.
        EXPECT_NE(said.find("A1"), std::string::npos) << said;
    } else {
        EXPECT_EQ(road->Issued().folio, 1);
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    EXPECT_EQ(Count(Table("CFD_Reports")), 1);
    EXPECT_EQ(Row("group_concat(folio)", Table("CFD_Reports")), "1");
    EXPECT_EQ(Row("count(*)", IssueJournal::EntryTable(kClave), "estado <> 'devuelto'"), "0");
    EXPECT_TRUE(SealedFiles().empty()) << ::testing::PrintToString(SealedFiles());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OdbcBusyDatabaseTest,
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
