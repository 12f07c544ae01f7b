// The stamp journal of the SAE bridge's road: a stamp that cannot be stored because the disk is
// full, and a service that gives no answer. The next opening of the company files the document
// once, with the rows, postings and SAE control row the road writes for the same sale.

#include "SaeRoadFixture.h"

#include "IssueJournal.h"
#include "JournalChecks.h"
#include "SaeRecords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

void FileSizeLimit(rlim_t limit) {
    const rlimit r{limit, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
}

class SaeJournalTest : public SaeRoadTest {
protected:
    // Every row the road writes for the document of folio `folio`, without its names.
    std::string Rows(int folio) {
        const std::string f = std::to_string(folio);
        const std::string idfact = Row("idfact", Table("CFD_Reports"), "folio = '" + f + "'");
        return Row("tipo || ' ' || nc || ' ' || total || ' ' || imp || ' ' || rfc_fac || ' ' || sucname",
                   Table("CFD_Reports"), "idfact = '" + idfact + "'") +
               " | " + Row("tipoIVA", Table("IVAComprobante"), "idfac = '" + idfact + "'") + " | " +
               Row("tipo || ' ' || total || ' ' || imp", Table("cfd", 12, 2026),
                   "idfact = '" + idfact + "'") +
               " | " + Row("tcambio || ' ' || monedab || monedao", Table("dbdivisas"), "folio = " + f) +
               " | " +
               Row("tipo || ' ' || monto", Table("movtos", 1, 2026), "concep like 'Documento A" + f + " %'") +
               " | " +
               Row("tip_doc || ' ' || clv_doc || ' ' || noParc || ' ' || montoTot || ' ' || fecOrig || ' ' "
                   "|| "
                   "mes || ano || ' ' || (uuid = (select uuid from " +
                       Table("CFD_Reports") + " where idfact = '" + idfact + "'))",
                   Table("sae_ctr"), "idfac = '" + idfact + "'");
    }
};

} // namespace

TEST_F(SaeJournalTest, AStampLeftUnfiledIsFiledOnceWithTheRoadsRowsAndControlRow) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct Case {
        const char* what;
        IssueStamping::StampCall call; // during the first sale
        std::string says;
        int confirmedByTheRun; // the run confirms a stamp it could not store
    };
    const std::vector<Case> cases = {
        {"the disk fills once the stamp is given",
         [this](bool test, const std::string& id, const std::string& word, const std::string& rfc,
                const std::string& serie, const std::u16string& request) {
             const std::u16string reply = client->Call(test, id, word, rfc, serie, request);
             FileSizeLimit(0);
             return reply;
         },
         "se pedirá de nuevo al servicio de timbrado", 1},
        {"the service does not answer",
         [](bool, const std::string&, const std::string&, const std::string&, const std::string&,
            const std::u16string&) { return std::u16string(); },
         IssueStamping::kNoReplyText, 0},
    };
    // A parent of three installments: its control row keeps the total and the date.
    TSaeSnapshot sale = saetest::Sale();
    sale.paymentForm = 2;
    sale.installments = "3";
    int folio = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.ClearCalls();
        confirmed = 0;
        IssueStamping::Call = c.call;
        Issue(sale);
        FileSizeLimit(RLIM_INFINITY);
        IssueStamping::Call = client->AsCall();
        std::string said;
        for (const std::string& t : Textos())
            said += t + "\n";
        journaltest::ExpectSaysWhere(said, c.says);

        ++folio;
        const IssueJournal::TRecovery recovery =
            journaltest::RecoverOnce(Company(), 1, "A" + std::to_string(folio));
        ASSERT_EQ(recovery.filed.size(), 1u);
        // Confirmed to the stamping client, with the store library's parent record, as on the road.
        EXPECT_EQ(confirmed, c.confirmedByTheRun + 1);
        EXPECT_EQ(ParentRecord(recovery.filed[0].uuid), recovery.filed[0].uuid + " 3 116.00");
        // The sale is tied to the recovered document: the sale search offers no second invoice.
        EXPECT_EQ(SaeRecords::FindInvoicedSaeDocument(session, kClave, "F", "F1"), "A->1");

        // The same sale issued whole: a folio of its own and the same rows.
        ASSERT_EQ(Issue(sale), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
        ++folio;
        EXPECT_EQ(sae->LastIssue().folio, folio);
        EXPECT_EQ(Rows(folio).find("<none>"), std::string::npos) << Rows(folio);
        EXPECT_EQ(Rows(folio - 1), Rows(folio));
        EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), folio);
    }
    EXPECT_EQ(Row("count(distinct uuid)", Table("CFD_Reports")), std::to_string(folio));
    EXPECT_EQ(Row("count(*)", IssueJournal::EntryTable(kClave), "estado <> 'devuelto'"), "0");
}
