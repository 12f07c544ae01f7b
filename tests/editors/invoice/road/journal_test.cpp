// The stamp journal of the invoice road: a folder that refuses the stamped text, a disk that fills,
// a service that fails or whose reply is lost, a journal that cannot be written. In every case the
// stamped text ends up filed once, the message says where it is, and no folio is used twice.

#include "JournalRoadFixture.h"

#include "IssueFiling.h"
#include "IssueJournal.h"
#include "JournalChecks.h"
#include "bstr.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/resource.h>

namespace fs = std::filesystem;

class JournalTest;

namespace {

struct JournalCase {
    const char* what;
    // Makes the failure happen during the run; `t` is the test.
    std::function<void(JournalTest& t)> arrange;
    // Undoes it, as the user would before opening the company again.
    std::function<void(JournalTest& t)> restore;
    // What the messages of the run say (a path is relative to the program folder).
    std::string says;
    // Whether the recovery files the document (else the run filed it or nothing was stamped).
    bool recovered = false;
    // Whether a stamp was given by the end.
    bool stamped = true;
};

void SetFileSizeLimit(rlim_t limit) {
    rlimit r{limit, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
}

} // namespace

class JournalTest : public JournalRoadFixture, public ::testing::WithParamInterface<JournalCase> {
public:
    // A folder that takes no file: a plain file in its place.
    static void Block(const std::string& folder) {
        fs::remove_all(folder);
        fs::create_directories(fs::path(folder).parent_path());
        WriteTextFile(folder, "no es una carpeta");
    }
    static void Unblock(const std::string& folder) {
        fs::remove(folder);
        fs::create_directories(folder);
    }

    // The stamps the service's ledger gave.
    long Stamps() { return roadtest::StampsGiven(home.File("Lib")); }
    // The stamped files, in both folders.
    std::vector<std::string> Filed() const {
        std::vector<std::string> out = Files(Issued(), "", ".xml");
        for (const std::string& name : Files(Pending(), "", ".xml"))
            out.push_back(name);
        return out;
    }
    roadtest::StampingClient& Client() { return *client; }
    TSession& Session() { return session; }
    void Exec(const std::string& sql) { ExecSql(sql); }
};

TEST_P(JournalTest, TheStampIsFiledOnceAndTheMessageSaysWhere) {
    const JournalCase& c = GetParam();
    c.arrange(*this);
    Issue();
    std::string says = c.says;
    if (says.rfind("pendientes/", 0) == 0)
        says = home.File(says);
    journaltest::ExpectSaysWhere(Said() + thrown, says);
    if (c.restore)
        c.restore(*this);

    // The program ends; the next opening of the company recovers what it left, and asking again
    // spent no stamp.
    journaltest::RecoverOnce(Company(), c.recovered ? 1 : 0, "A1");
    EXPECT_EQ(Stamps(), c.stamped ? 1 : 0);

    // The next document takes a folio of its own.
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    const long documents = c.stamped ? 2 : 1;
    EXPECT_EQ(Stamps(), documents);
    EXPECT_EQ(long(Filed().size()), documents) << ::testing::PrintToString(Filed());
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), std::to_string(documents));
    EXPECT_EQ(Sql("select count(distinct uuid) from " + Table("CFD_Reports")), std::to_string(documents));
    EXPECT_EQ(Sql("select group_concat(folio) from (select folio from " + Table("ctr_folios") +
                  " where folio > 0 order by folio)"),
              c.stamped ? "1,2" : "1");
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave) + " where estado <> 'devuelto'"),
              "0");
    // The work folder holds only this program's lock.
    std::vector<std::string> work;
    for (const auto& e : fs::directory_iterator(IssueJournal::WorkFolder(home.Path())))
        if (e.path().extension() != ".lock")
            work.push_back(e.path().filename().string());
    EXPECT_TRUE(work.empty()) << ::testing::PrintToString(work);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, JournalTest,
    ::testing::Values(
        JournalCase{"the issued documents' folder refuses the file",
                    [](JournalTest& t) { JournalTest::Block(t.Issued()); },
                    [](JournalTest& t) { JournalTest::Unblock(t.Issued()); }, "pendientes/AAA010101AAA/A1-"},
        JournalCase{"no folder takes the file",
                    [](JournalTest& t) {
                        JournalTest::Block(t.Issued());
                        JournalTest::Block(t.Pending());
                    },
                    [](JournalTest& t) {
                        JournalTest::Unblock(t.Issued());
                        JournalTest::Unblock(t.Pending());
                    },
                    "se pedirá de nuevo al servicio de timbrado", true},
        JournalCase{"the disk fills once the stamp is given",
                    [](JournalTest& t) {
                        std::signal(SIGXFSZ, SIG_IGN);
                        IssueStamping::Call = [&t](bool test, const std::string& id, const std::string& word,
                                                   const std::string& rfc, const std::string& serie,
                                                   const std::u16string& request) {
                            const std::u16string reply = t.Client().Call(test, id, word, rfc, serie, request);
                            SetFileSizeLimit(0);
                            return reply;
                        };
                    },
                    [](JournalTest& t) {
                        SetFileSizeLimit(RLIM_INFINITY);
                        IssueStamping::Call = t.Client().AsCall();
                    },
                    // The folder and the document's name.
                    "xmlexped/AAA010101AAA/A1-", true},
        JournalCase{"the service's reply is lost",
                    [](JournalTest& t) {
                        IssueStamping::Call = [&t](bool test, const std::string& id, const std::string& word,
                                                   const std::string& rfc, const std::string& serie,
                                                   const std::u16string& request) -> std::u16string {
                            t.Client().Call(test, id, word, rfc, serie, request);
                            throw Exception("se perdió la conexión");
                        };
                    },
                    [](JournalTest& t) { IssueStamping::Call = t.Client().AsCall(); },
                    "se perdió la conexión", true},
        JournalCase{"the service does not answer",
                    [](JournalTest&) {
                        IssueStamping::Call = [](bool, const std::string&, const std::string&,
                                                 const std::string&, const std::string&,
                                                 const std::u16string&) { return std::u16string(); };
                    },
                    [](JournalTest& t) { IssueStamping::Call = t.Client().AsCall(); },
                    "El servicio de timbrado no respondió.", true},
        JournalCase{"the service refuses",
                    [](JournalTest&) {
                        IssueStamping::Call = [](bool, const std::string&, const std::string&,
                                                 const std::string&, const std::string&,
                                                 const std::u16string&) {
                            return std::u16string(u"Error 501: no quedan timbres para la serie");
                        };
                    },
                    [](JournalTest& t) { IssueStamping::Call = t.Client().AsCall(); },
                    "Error 501: no quedan timbres para la serie", false, false},
        JournalCase{
            "the journal cannot be written",
            [](JournalTest& t) {
                IssueJournal::PrepareTables(t.Session(), "AAA010101AAA");
                t.Exec("create trigger lleno before update on " + IssueJournal::EntryTable("AAA010101AAA") +
                       " when new.estado = 'timbrando' begin select raise(abort, 'disco lleno'); end");
            },
            [](JournalTest& t) { t.Exec("drop trigger lleno"); },
            "No se envió el documento a timbrar: no se pudo registrar el documento antes de timbrarlo", false,
            false}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return "Case" + std::to_string(info.index); });
