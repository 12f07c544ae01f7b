// The recovery's steps besides the finishing of entries: documents that waited in the pending
// folder, a record the tables refuse, a road whose entry another program finished, and the TXT
// bridge's claims.

#include "JournalRoadFixture.h"

#include "Facturaa.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "IssueJournal.h"

#include "TransactionGuard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

class JournalRecoveryTest : public JournalRoadFixture {
public:
    static std::vector<std::string> Documents(const std::string& folder) { return Files(folder, "", ".xml"); }
    // The issued documents' folder takes no file: a plain file in its place.
    void Block() {
        fs::remove_all(Issued());
        WriteTextFile(Issued(), "no es una carpeta");
    }
    void Unblock() {
        fs::remove(Issued());
        fs::create_directories(Issued());
    }
    std::string SerieFolio() {
        return Sql("select folio from " + QuoteIdent(std::string(kClave) + "dbseries"));
    }
};

namespace {

// The syncs of this process: every fsync and fdatasync, the databases' included, pass through here.
std::atomic<int> g_syncs{0};

} // namespace

extern "C" int fdatasync(int fd) {
    static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    ++g_syncs;
    return next(fd);
}

extern "C" int fsync(int fd) {
    static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    ++g_syncs;
    return next(fd);
}

namespace {

struct PendingCase {
    const char* what;
    // What the issued documents' folder is like when the company is opened again; `name` is the
    // pending document's.
    std::function<void(JournalRecoveryTest& t, const std::string& issued, const std::string& name)> arrange;
    bool moved;
    int refusal; // when it stays: the error the issued documents' folder gives
};

} // namespace

class PendingDocumentTest : public JournalRecoveryTest, public ::testing::WithParamInterface<PendingCase> {};

// A document filed in the pending folder (the issued documents' folder refused it) goes to the
// issued documents' folder once it takes it, never over another file, and is named in the message.
TEST_P(PendingDocumentTest, MovesWhenTheIssuedFolderTakesIt) {
    Block();
    ASSERT_NE(Issue(), IssueOutcome::Failed) << Said();
    const std::vector<std::string> pending = Documents(Pending());
    ASSERT_EQ(pending.size(), 1u) << Said();
    const std::string name = pending[0];
    const std::string text = *ReadFileContents(Pending() + "/" + name);
    Unblock();
    GetParam().arrange(*this, Issued(), name);
    const std::optional<std::string> before = ReadFileContents(Issued() + "/" + name);

    const IssueJournal::TRecovery recovery = IssueJournal::Recover(Company());
    const std::string message = IssueJournal::RecoveryMessage(recovery);
    if (GetParam().moved) {
        ASSERT_EQ(recovery.moved.size(), 1u) << message;
        EXPECT_EQ(recovery.moved[0].name, "A1");
        EXPECT_EQ(recovery.moved[0].to, Issued() + "/" + name);
        EXPECT_NE(
            message.find("Pasaron de la carpeta de pendientes a la de documentos emitidos:\n- A1 (archivo " +
                         Issued() + "/" + name + ")"),
            std::string::npos)
            << message;
        EXPECT_EQ(ReadFileContents(Issued() + "/" + name), text);
        EXPECT_TRUE(Documents(Pending()).empty());
    } else {
        EXPECT_TRUE(recovery.moved.empty()) << message;
        // Named with where it waits, the folder that refuses it and why, at every opening.
        const std::string waits = "Quedan pendientes:\n- A1: sigue en " + Pending() + "/" + name +
                                  " porque no se pudo guardar en " + Issued() + "/" + name + ": " +
                                  SystemErrorCause(GetParam().refusal) +
                                  "; se intentará de nuevo al abrir la empresa";
        EXPECT_EQ(message, waits);
        EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), waits);
        EXPECT_EQ(ReadFileContents(Pending() + "/" + name), text);
        EXPECT_EQ(ReadFileContents(Issued() + "/" + name), before);
    }
    // A second opening has nothing more to move.
    EXPECT_TRUE(IssueJournal::Recover(Company()).moved.empty());
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    // The folder as the user mends it, for the checks of the issued documents at the end.
    if (!GetParam().moved) {
        std::error_code ec;
        fs::remove(Issued() + "/" + name, ec);
        if (fs::is_regular_file(Issued()))
            Unblock();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PendingDocumentTest,
    ::testing::Values(
        PendingCase{"the issued documents' folder takes it again",
                    [](JournalRecoveryTest&, const std::string&, const std::string&) {}, true, 0},
        PendingCase{"the same text is there already (a move cut short)",
                    [](JournalRecoveryTest&, const std::string& issued, const std::string& name) {
                        fs::copy_file(fs::path(issued).parent_path().parent_path() / "pendientes" /
                                          "AAA010101AAA" / name,
                                      fs::path(issued) / name);
                    },
                    true, 0},
        PendingCase{"another text holds the name",
                    [](JournalRecoveryTest&, const std::string& issued, const std::string& name) {
                        WriteTextFile(issued + "/" + name, "otro texto");
                    },
                    false, EEXIST},
        PendingCase{"the issued documents' folder still refuses it",
                    [](JournalRecoveryTest& t, const std::string&, const std::string&) { t.Block(); }, false,
                    ENOTDIR}),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return "Case" + std::to_string(info.index); });

// A stamped document whose month row the tables refuse: the recovery says why once, not at every
// opening, while the serie's folio follows the folios issued; once the tables take it, it is
// recorded with the folio consumed once.
TEST_F(JournalRecoveryTest, ARecordTheTablesRefuseIsSaidOnceAndItsFolioCounts) {
    const int first = std::stoi(SerieFolio());
    ExecSql("create trigger lleno before insert on " + Table("CFD_Reports") +
            " begin select raise(abort, 'CHECK constraint failed: length(\"total\") <= 13'); end");
    Issue();
    EXPECT_NE(Said().find("se registrarán antes del siguiente documento de esta empresa, o al abrirla"),
              std::string::npos)
        << Said();
    IssueJournal::EndProgramForTesting();

    const IssueJournal::TRecovery once = IssueJournal::Recover(Company());
    ASSERT_EQ(once.problems.size(), 1u) << IssueJournal::RecoveryMessage(once);
    EXPECT_NE(once.problems[0].find("A1: "), std::string::npos);
    // In the program's words: the engine's English stays in the log.
    EXPECT_NE(once.problems[0].find("un valor no cumple una regla de la tabla"), std::string::npos)
        << once.problems[0];
    EXPECT_EQ(once.problems[0].find("constraint"), std::string::npos) << once.problems[0];
    EXPECT_EQ(SerieFolio(), std::to_string(first + 1));
    for (int opening = 0; opening < 3; ++opening) {
        IssueJournal::EndProgramForTesting();
        EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), "");
    }
    EXPECT_EQ(SerieFolio(), std::to_string(first + 1));
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave) + " where estado = 'timbrando'"),
              "1");

    ExecSql("drop trigger lleno");
    IssueJournal::EndProgramForTesting();
    const IssueJournal::TRecovery recovered = IssueJournal::Recover(Company());
    EXPECT_EQ(recovered.filed.size(), 1u) << IssueJournal::RecoveryMessage(recovered);
    EXPECT_TRUE(recovered.problems.empty()) << IssueJournal::RecoveryMessage(recovered);
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios") + " where serie = 'A' and folio = 1"), "1");
    EXPECT_EQ(SerieFolio(), std::to_string(first + 1));
    // The next document takes the next folio.
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said();
    EXPECT_EQ(SerieFolio(), std::to_string(first + 2));
    EXPECT_EQ(
        Sql("select group_concat(folio) from (select folio from " + Table("CFD_Reports") + " order by 1)"),
        "1,2");
}

// While this program waits for the stamping service, it is taken for gone and another program's
// recovery files its document: this one says the document was recorded by another program, and
// nothing failed or is recorded twice.
TEST_F(JournalRecoveryTest, ARoadWhoseEntryAnotherProgramFinishedSaysSo) {
    bool taken = false;
    IssueStamping::Call = [this, &taken](bool test, const std::string& id, const std::string& word,
                                         const std::string& rfc, const std::string& serie,
                                         const std::u16string& request) {
        const std::u16string reply = client->Call(test, id, word, rfc, serie, request);
        // The other program's recovery asks the service again through here too.
        if (!taken) {
            taken = true;
            IssueJournal::EndProgramForTesting();
            EXPECT_EQ(IssueJournal::Recover(Company()).filed.size(), 1u);
        }
        return reply;
    };
    Issue();
    EXPECT_NE(Said().find("ya fue registrado por otro programa"), std::string::npos) << Said();
    for (const char* never : {"UNIQUE", "no se pudieron registrar", "ya no está abierto"})
        EXPECT_EQ(Said().find(never), std::string::npos) << Said();
    EXPECT_EQ(Documents(Issued()).size(), 1u);
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios") + " where folio = 1"), "1");
}

// A TXT bridge killed after its invoice was filed left the sale's claim open: the next opening of
// the company closes it through the bridge's registered step.
TEST_F(JournalRecoveryTest, TheTxtBridgesClaimOnAFiledInvoiceIsClosed) {
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said();
    BridgeTXT::TFacturaa facturaa(session);
    facturaa.CreaSiFalta();
    // The bridge of a program that was killed: no owner lock bears its program's name.
    const std::string killed = "p1-dead.1";
    ASSERT_TRUE(facturaa.Toma("V1", {kClave, 1, "GENERARV1.txt", "", 0, false, killed, ""}));
    facturaa.Liga("V1", "A", 1);
    ASSERT_TRUE(facturaa.Toma("V2", {kClave, 1, "GENERARV2.txt", "", 0, false, killed, ""}));
    facturaa.Liga("V2", "A", 2); // never stamped: the bridge issues it again

    IssueJournal::EndProgramForTesting();
    EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), "");
    EXPECT_FALSE(facturaa.Abierta("V1").has_value());
    EXPECT_TRUE(facturaa.Abierta("V2").has_value());
    EXPECT_TRUE(facturaa.Conoce("V1"));
}

// A document of an open entry found both in the issued documents' folder and, with the same text,
// in the pending one (a move cut short): it is recorded from the issued one and the pending copy
// goes, so it is filed in one place and never moved again.
TEST_F(JournalRecoveryTest, APendingCopyOfAnIssuedDocumentGoes) {
    ExecSql("create trigger lleno before insert on " + Table("CFD_Reports") +
            " begin select raise(abort, 'disco lleno'); end");
    Issue();
    ExecSql("drop trigger lleno");
    const std::vector<std::string> issued = Documents(Issued());
    ASSERT_EQ(issued.size(), 1u) << Said();
    fs::create_directories(Pending());
    fs::copy_file(Issued() + "/" + issued[0], Pending() + "/" + issued[0]);

    IssueJournal::EndProgramForTesting();
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(Company());
    EXPECT_EQ(recovery.filed.size(), 1u) << IssueJournal::RecoveryMessage(recovery);
    EXPECT_TRUE(recovery.moved.empty());
    EXPECT_TRUE(Documents(Pending()).empty());
    EXPECT_EQ(Documents(Issued()), issued);
}

// The entry's close after the outputs is no commit of its own on disk: the next synchronous commit
// takes it there, and only a crash of the machine before it loses it (the recovery then makes the
// outputs again). The commits that follow are synchronous again.
TEST_F(JournalRecoveryTest, TheCloseOfAnEntryIsNotSynced) {
    const TIssueCompany company = Company();
    IssueJournal::TAttempt attempt(company, "MATRIZ", "A", "factura");
    WriteTextFile(attempt.SealedPath(), "<cfdi:Comprobante sello=\"S\"/>");
    std::string why;
    ASSERT_TRUE(attempt.Open("", IssueJournal::TRecordPlan(), why)) << why;
    attempt.Stamped();
    {
        TransactionGuard transaction(session);
        IssueJournal::MarkRecorded(session, kClave, "A", attempt.Folio());
        transaction.Commit();
    }

    g_syncs = 0;
    IssueJournal::CloseEntry(session, kClave, "A", attempt.Folio());
    EXPECT_EQ(g_syncs, 0);
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave) +
                  " where folio = " + std::to_string(attempt.Folio())),
              "0");
    ExecSql("create table despues (a)");
    EXPECT_GT(g_syncs, 0);
}
