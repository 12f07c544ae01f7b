// The stamp journal of the ODBC bridge's road: a reply lost after the stamp, a folder that refuses
// the stamped text, a journal that cannot be written and a refusal. In every case the stamped text
// ends up filed once, the message says where, no folio is used twice, and a document the recovery
// files gets the very rows and postings the road writes for the same sale.

#include "BridgeRoadFixture.h"

#include "Exceptions.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "JournalChecks.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using BridgeODBC::BridgeOutcome;

class OdbcJournalTest;

namespace {

struct OdbcJournalCase {
    const char* what;
    std::function<void(OdbcJournalTest& t)> arrange;
    std::function<void(OdbcJournalTest& t)> restore;
    std::string says;       // in the run's messages; a "pendientes/" path is under the program folder
    bool recovered = false; // the recovery files the document
    bool stamped = true;    // a stamp was given by the end of the run
};

} // namespace

class OdbcJournalTest : public BridgeRoadTest, public ::testing::WithParamInterface<OdbcJournalCase> {
public:
    std::string Issued() const { return home.File("xmlexped/AAA010101AAA"); }
    // A folder that takes no file: a plain file in its place.
    void Block(const std::string& folder) {
        fs::remove_all(folder);
        issuedcheck::WriteText(folder, "no es una carpeta");
    }
    void Unblock(const std::string& folder) {
        fs::remove(folder);
        fs::create_directories(folder);
    }
    roadtest::StampingClient& Client() { return *client; }
    void Sql(const std::string& sql) { Exec(sql); }
    TSession& Session() { return session; }

    // A credit note in dollars: the rows that depend on the sale's kind, currency and rate.
    BridgeOutcome IssueNote(const std::string& id, bool previewAnswered) {
        SaleHeader h{id};
        h.tipo = "egreso";
        h.moneda = "USD";
        h.cambio = "13.50";
        sales->AddSale(h);
        sales->AddLine(id, {});
        sales->AddTax(id, {});
        return Issue(id, "B->1", "egreso", previewAnswered);
    }
    // Every row the road writes for the document of folio `folio` of serie B, without its names.
    std::string Rows(int folio) {
        const std::string f = std::to_string(folio);
        const std::string idfact = Row("idfact", Table("CFD_Reports"), "serie = 'B' and folio = '" + f + "'");
        return Row("tipo || ' ' || nc || ' ' || total || ' ' || imp || ' ' || tcambio || ' ' || moneda || ' "
                   "' || "
                   "cxc || pagada || ivaex || ' ' || rfc_fac || ' ' || sucname",
                   Table("CFD_Reports"), "idfact = '" + idfact + "'") +
               " | " + Row("tipoIVA", Table("IVAComprobante"), "idfac = '" + idfact + "'") + " | " +
               Row("tipo || ' ' || total || ' ' || imp || ' ' || pagada || credito || ' ' || ltrana || ' ' "
                   "|| "
                   "lretna || ' ' || ivaret || ' ' || locret",
                   Table("cfd", 12, 2026), "idfact = '" + idfact + "'") +
               " | " +
               Row("tcambio || ' ' || monedab || monedao", Table("dbdivisas"),
                   "serie = 'B' and folio = " + f) +
               " | " +
               Row("tipo || ' ' || monto", Table("movtos", 1, 2026), "concep like 'Documento B" + f + " %'") +
               " | " + Row("count(*)", Table("dbnotac"), "serie = 'B' and folio = " + f) + " | " +
               Row("group_concat(cuenta || debe || haber)", Table("LD"),
                   "concepto like 'Documento B" + f + " %'");
    }
};

TEST_P(OdbcJournalTest, TheStampIsFiledOnceWithTheRoadsRowsAndTheMessageSaysWhere) {
    const OdbcJournalCase& c = GetParam();
    c.arrange(*this);
    // The failures end the road before its preview question.
    IssueNote("N-1", false);
    std::string said;
    for (const std::string& t : Textos())
        said += t + "\n";
    journaltest::ExpectSaysWhere(said, c.says.rfind("pendientes/", 0) == 0 ? home.File(c.says) : c.says);
    if (c.restore)
        c.restore(*this);

    // The program ends; the next opening of the company (or bridge) recovers what it left.
    journaltest::RecoverOnce(Company(), c.recovered ? 1 : 0, "B1");
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), c.stamped ? 1 : 0);

    // The same sale once more: a folio of its own, and the same rows as the first one's.
    dialogs.ClearCalls();
    ASSERT_EQ(IssueNote("N-2", true), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    const int next = c.stamped ? 2 : 1;
    EXPECT_EQ(road->Issued().folio, next);
    EXPECT_EQ(Rows(next).find("<none>"), std::string::npos) << Rows(next);
    if (c.stamped) {
        EXPECT_EQ(Rows(1), Rows(2));
    }
    EXPECT_EQ(Row("group_concat(folio)",
                  "(select folio from " + Table("ctr_folios") + " where serie = 'B' order by folio)"),
              c.stamped ? "1,2" : "1");
    EXPECT_EQ(Count(Table("CFD_Reports")), next);
    EXPECT_EQ(Row("count(distinct uuid)", Table("CFD_Reports")), std::to_string(next));
    EXPECT_EQ(Row("count(*)", IssueJournal::EntryTable(kClave), "estado <> 'devuelto'"), "0");
    EXPECT_TRUE(SealedFiles().empty()) << ::testing::PrintToString(SealedFiles());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OdbcJournalTest,
    ::testing::Values(
        OdbcJournalCase{"the service's reply is lost",
                        [](OdbcJournalTest& t) {
                            IssueStamping::Call = [&t](bool test, const std::string& id,
                                                       const std::string& word, const std::string& rfc,
                                                       const std::string& serie,
                                                       const std::u16string& request) -> std::u16string {
                                t.Client().Call(test, id, word, rfc, serie, request);
                                throw Exception("se perdió la conexión");
                            };
                        },
                        [](OdbcJournalTest& t) { IssueStamping::Call = t.Client().AsCall(); },
                        "el cliente de timbrado falló: se perdió la conexión", true},
        OdbcJournalCase{"the issued documents' folder refuses the file",
                        [](OdbcJournalTest& t) { t.Block(t.Issued()); },
                        [](OdbcJournalTest& t) { t.Unblock(t.Issued()); }, "pendientes/AAA010101AAA/B1-"},
        OdbcJournalCase{
            "the journal cannot be written",
            [](OdbcJournalTest& t) {
                IssueJournal::PrepareTables(t.Session(), "AAA010101AAA");
                t.Sql("create trigger lleno before update on " + IssueJournal::EntryTable("AAA010101AAA") +
                      " when new.estado = 'timbrando' begin select raise(abort, 'disco lleno'); end");
            },
            [](OdbcJournalTest& t) { t.Sql("drop trigger lleno"); },
            "No se envió el documento a timbrar: no se pudo registrar el documento antes de "
            "timbrarlo",
            false, false},
        OdbcJournalCase{"the service refuses",
                        [](OdbcJournalTest&) {
                            IssueStamping::Call = [](bool, const std::string&, const std::string&,
                                                     const std::string&, const std::string&,
                                                     const std::u16string&) {
                                return std::u16string(u"Error 501: no quedan timbres para la serie");
                            };
                        },
                        [](OdbcJournalTest& t) { IssueStamping::Call = t.Client().AsCall(); },
                        "Error 501: no quedan timbres para la serie", false, false}),
    [](const ::testing::TestParamInfo<OdbcJournalCase>& info) {
        return "Case" + std::to_string(info.index);
    });
