// A stamping whose answer leaves the stamp unknown: an error of the service (its ledger held by
// another program longer than it waits), a client that raises. The road asks the service again for
// the same sealed document while the user waits; what it cannot settle the next opening of the
// program does. One press, the user's retry and the recovery end in one stamped document or in none
// with its folio handed back, never two, and every message says what happened.

#include "JournalRoadFixture.h"

#include "Exceptions.h"
#include "HeldDatabase.h"
#include "IssueJournal.h"
#include "JournalChecks.h"
#include "TempFolder.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The service's answer while its ledger is held by another program longer than it waits.
const std::string kBusy = "Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de "
                          "timbres: la base de datos está ocupada por otro proceso";
const std::string kNoStamps = "Error 501: no quedan timbres para la serie";
// The service cannot use its ledger at all: nothing was stamped for this request.
const std::string kUnusable =
    "Error 901: el servicio de timbrado no puede usar su libro de timbres y no timbró "
    "la solicitud: No se puede abrir el libro de timbres: permiso denegado";

} // namespace

class UnknownStampTest : public JournalRoadFixture {
public:
    // The service's answers: each request takes the next of `answers` ("": the service's own; "raise":
    // the service stamps and the client raises, the reply lost), and the last one stays.
    void Answer(std::vector<std::string> answers) {
        requests = 0;
        IssueStamping::Call = [this, answers](bool test, const std::string& id, const std::string& word,
                                              const std::string& rfc, const std::string& serie,
                                              const std::u16string& request) -> std::u16string {
            const std::string& a = answers[std::min(size_t(requests++), answers.size() - 1)];
            if (a.empty())
                return client->Call(test, id, word, rfc, serie, request);
            if (a == "raise") {
                client->Call(test, id, word, rfc, serie, request);
                throw Exception("se perdió la conexión");
            }
            return bstr::FromUtf8(a);
        };
    }
    long Stamps() { return roadtest::StampsGiven(home.File("Lib")); }
    std::string OpenEntries() {
        return Sql("select count(*) from " + IssueJournal::EntryTable(kClave) +
                   " where estado <> 'devuelto'");
    }
    std::string Folios() {
        return Sql("select coalesce(group_concat(folio), '') from (select folio from " + Table("ctr_folios") +
                   " where folio > 0 order by folio)");
    }

    // A table of the records set aside under another name, and put back.
    void SetTableAside(const std::string& base, bool aside) {
        ExecSql(aside ? "alter table " + Table(base) + " rename to aparte"
                      : "alter table aparte rename to " + Table(base));
    }

    int requests = 0;
};

namespace {

const std::string kUnknown =
    "No se sabe si el documento A1 quedó timbrado: el servicio de timbrado no dio una "
    "respuesta definitiva, tampoco al preguntarle de nuevo";

struct UnknownCase {
    const char* what;
    std::vector<std::string> road;     // the answers while the user waits
    std::vector<std::string> recovery; // the answers at the next opening
    IssueOutcome outcome;
    // The road's message after the issue question ("": none): its beginning and a cause it names.
    std::string says, cause;
    // Stamps given for the first press by the end, and the recovery's message ("": none).
    long stamps;
    std::string recovered;
};

} // namespace

class UnknownStampCaseTest : public UnknownStampTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownStampCaseTest, OnePressAndItsRetryEndInOneStampOrNone) {
    const UnknownCase& c = GetParam();
    Answer(c.road);
    ASSERT_EQ(Issue(), c.outcome) << Said() << thrown;
    EXPECT_EQ(thrown, "");
    const std::vector<std::string> said = Textos();
    ASSERT_FALSE(said.empty());
    if (c.says.empty()) {
        ASSERT_GE(said.size(), 2u) << Said();
        EXPECT_EQ(said[1], "Timbrado exitoso.");
        EXPECT_EQ(Folios(), "1");
    } else {
        ASSERT_EQ(said.size(), 2u) << Said();
        EXPECT_EQ(said[1].rfind(c.says, 0), 0u) << said[1];
        EXPECT_NE(said[1].find(c.cause), std::string::npos) << said[1];
        EXPECT_EQ(Folios(), "");
    }
    const bool unsettled = c.says == kUnknown;
    if (unsettled) {
        EXPECT_NE(said[1].find("no lo emita de nuevo"), std::string::npos) << said[1];
        // The same sale is not left on screen to be issued again.
        EXPECT_EQ(host.cleared, 1);
        EXPECT_EQ(OpenEntries(), "1");
    } else {
        EXPECT_EQ(host.cleared, c.outcome == IssueOutcome::Issued ? 1 : 0);
        EXPECT_EQ(OpenEntries(), "0");
        // The user presses again: a new document, since the first was settled.
        Answer({""});
        ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    }

    // The program ends and is opened again.
    Answer(c.recovery);
    IssueJournal::EndProgramForTesting();
    journaltest::RegisterDocumentKinds();
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(Company());
    const std::string message = IssueJournal::RecoveryMessage(recovery);
    if (c.recovered.empty()) {
        EXPECT_EQ(message, "");
    } else {
        EXPECT_EQ(message.rfind(c.recovered, 0), 0u) << message;
        EXPECT_EQ(message.find("no terminó de guardar"), std::string::npos) << message;
    }
    EXPECT_TRUE(recovery.problems.empty()) << message;
    EXPECT_EQ(OpenEntries(), "0");

    const long documents = c.stamps + (unsettled ? 0 : 1);
    EXPECT_EQ(Stamps(), documents);
    EXPECT_EQ(long(Files(Issued(), "", ".xml").size()), documents);
    EXPECT_EQ(Sql("select count(distinct uuid) from " + Table("CFD_Reports")), std::to_string(documents));
    // A folio handed back is the next document's.
    Answer({""});
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_EQ(Folios(), documents == 2 ? "1,2,3" : documents == 1 ? "1,2" : "1");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnknownStampCaseTest,
    ::testing::Values(
        UnknownCase{"ledger held for less than the road's patience",
                    {kBusy, kBusy, ""},
                    {""},
                    IssueOutcome::Issued,
                    "",
                    "",
                    1,
                    ""},
        UnknownCase{"reply lost, then asked again", {"raise", ""}, {""}, IssueOutcome::Issued, "", "", 1, ""},
        UnknownCase{"ledger held, then a refusal",
                    {kBusy, kNoStamps},
                    {""},
                    IssueOutcome::Failed,
                    kNoStamps,
                    "",
                    0,
                    ""},
        // A ledger nobody may use stamped nothing: a plain refusal, no "Puede estar timbrado".
        UnknownCase{"ledger unusable at the first request",
                    {kUnusable},
                    {""},
                    IssueOutcome::Failed,
                    kUnusable,
                    "",
                    0,
                    ""},
        // After an answer that left the stamp unknown, the same says nothing of an earlier stamp.
        UnknownCase{
            "ledger held, then unusable",
            {kBusy, kUnusable},
            {""},
            IssueOutcome::Failed,
            kUnknown,
            "no puede usar su libro de timbres",
            1,
            "Se pidió de nuevo al servicio de timbrado el timbre de documentos que una sesión anterior "
            "envió a timbrar y no guardó timbrados; quedaron timbrados y registrados:\n- A1 con UUID "},
        UnknownCase{
            "ledger held longer than the road's patience, stamped at the next opening",
            {kBusy},
            {""},
            IssueOutcome::Failed,
            kUnknown,
            "ocupada por otro proceso",
            1,
            "Se pidió de nuevo al servicio de timbrado el timbre de documentos que una sesión anterior "
            "envió a timbrar y no guardó timbrados; quedaron timbrados y registrados:\n- A1 con UUID "},
        UnknownCase{"the client raises at every request, the stamp found at the next opening",
                    {"raise"},
                    {""},
                    IssueOutcome::Failed,
                    kUnknown,
                    "el cliente de timbrado falló: se perdió la conexión",
                    1,
                    "Se pidió de nuevo al servicio de timbrado"},
        UnknownCase{
            "ledger held longer than the road's patience, refused at the next opening",
            {kBusy},
            {kNoStamps},
            IssueOutcome::Failed,
            kUnknown,
            "ocupada por otro proceso",
            0,
            "Se devolvieron los folios de documentos que una sesión anterior envió a timbrar y que el "
            "servicio de timbrado rechazó al pedírselos de nuevo; no quedaron timbrados:\n- A1: " +
                kNoStamps}),
    [](const ::testing::TestParamInfo<UnknownCase>& info) { return "Case" + std::to_string(info.index); });

// Another program holds the service's ledger while a document is issued, and lets it go while the
// request waits: the service waits for it, and the document is stamped and filed once, with nothing
// left for a recovery.
TEST_F(UnknownStampTest, ALedgerHeldByAnotherProgramForSecondsIsStampedAndFiledOnce) {
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown; // the ledger exists
    const std::string ledger = home.File("Lib/TimbradoZLQ.sqlite");
    ASSERT_TRUE(fs::exists(ledger));
    {
        const HeldDatabase held(ledger, home.MakeFolder("otro"));
        ASSERT_TRUE(held.Held());
        // Let go of at the first turn of the windows' events while the request waits.
        bool released = false;
        IssueJournal::WhileStampWaits() = [&] {
            if (!released)
                held.Release();
            released = true;
        };
        const IssueOutcome outcome = Issue();
        IssueJournal::WhileStampWaits() = nullptr;
        ASSERT_EQ(outcome, IssueOutcome::Issued) << Said() << thrown;
        EXPECT_TRUE(released) << "stamped while the ledger was held";
    }
    const std::vector<std::string> said = Textos();
    EXPECT_EQ(std::count(said.begin(), said.end(), "Timbrado exitoso."), 2) << Said();
    EXPECT_EQ(Said().find("Error 900"), std::string::npos) << Said();
    EXPECT_EQ(Stamps(), 2);
    EXPECT_EQ(Files(Issued(), "A2-", ".xml").size(), 1u);
    EXPECT_EQ(Sql("select count(distinct uuid) from " + Table("CFD_Reports")), "2");
    EXPECT_EQ(OpenEntries(), "0");
    journaltest::RecoverOnce(Company(), 0, "A2");
}

// While the road waits to ask again, what the program runs to keep its windows alive runs too.
TEST_F(UnknownStampTest, TheWindowsStayAliveWhileTheRoadWaitsToAskAgain) {
    int pumped = 0;
    IssueJournal::WhileStampWaits() = [&pumped] { ++pumped; };
    Answer({kBusy, ""});
    const IssueOutcome outcome = Issue();
    IssueJournal::WhileStampWaits() = nullptr;
    ASSERT_EQ(outcome, IssueOutcome::Issued) << Said() << thrown;
    EXPECT_EQ(requests, 2);
    EXPECT_GE(pumped, 1);
    EXPECT_EQ(Stamps(), 1);
}

namespace {

// The same sale pressed again after the unknown-stamp message, the service answering by then as
// `answers` say: the earlier document is settled first, and the new one waits for the user.
struct AgainCase {
    const char* what;
    std::vector<std::string> answers; // from the press again on
    std::string says;                 // the beginning of the press's message
    std::string names;                // something else it must name
    long stamps;                      // stamps given by the end of the press
    std::string folios;               // the folio control then
    std::string openEntries;          // entries still open then
};

} // namespace

class PressAgainTest : public UnknownStampTest, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(PressAgainTest, TheEarlierDocumentIsSettledBeforeANewFolio) {
    const AgainCase& c = GetParam();
    Answer({kBusy});
    ASSERT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    ASSERT_NE(Said().find(kUnknown), std::string::npos) << Said();
    // The series shows the folio the next document would take, not the one that may be stamped.
    EXPECT_EQ(
        IssueJournal::NextFolio(session, kClave, "MATRIZ", "A", 1, home.Path(), Company().issuerRfc).folio,
        2);
    dialogs.ClearCalls();

    Answer(c.answers);
    EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    EXPECT_EQ(thrown, "");
    const std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 2u) << Said(); // the issue question and what came of the earlier document
    EXPECT_EQ(said[1].rfind(c.says, 0), 0u) << said[1];
    EXPECT_NE(said[1].find(c.names), std::string::npos) << said[1];
    EXPECT_EQ(Stamps(), c.stamps);
    EXPECT_EQ(Folios(), c.folios);
    EXPECT_EQ(OpenEntries(), c.openEntries);
    EXPECT_EQ(long(Files(Issued(), "", ".xml").size()), c.openEntries == "1" ? 0 : c.stamps);

    // The user decides and presses once more with the service back: one more document, never a
    // second one for the earlier folio.
    dialogs.ClearCalls();
    Answer({""});
    const IssueOutcome last = Issue();
    if (c.openEntries == "1") {
        // Still unknown: nothing new while it waits. The next opening settles it.
        EXPECT_EQ(last, IssueOutcome::Failed) << Said();
        EXPECT_NE(Said().find("quedó timbrado"), std::string::npos) << Said();
        dialogs.ClearCalls();
        ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
        EXPECT_EQ(Folios(), "1,2");
        EXPECT_EQ(Stamps(), 2);
        EXPECT_EQ(Files(Issued(), "", ".xml").size(), 2u);
    } else {
        ASSERT_EQ(last, IssueOutcome::Issued) << Said() << thrown;
        EXPECT_EQ(Stamps(), c.stamps + 1);
        EXPECT_EQ(Folios(), c.stamps == 1 ? "1,2" : "1");
    }
    EXPECT_EQ(OpenEntries(), "0");
    journaltest::RecoverOnce(Company(), 0, "");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PressAgainTest,
    ::testing::Values(AgainCase{"the service stamped it meanwhile",
                                {""},
                                "El documento A1 quedó timbrado",
                                "No se generó el documento nuevo",
                                1,
                                "1",
                                "0"},
                      AgainCase{"the service stamps it now but the reply is lost",
                                {"raise"},
                                "Aún no se sabe si el documento A1",
                                "No se emitirá otro documento de esta empresa",
                                1,
                                "",
                                "1"},
                      AgainCase{"the service refuses it now",
                                {kNoStamps},
                                "El servicio de timbrado rechazó al preguntarle de nuevo el documento A1",
                                "su folio se devolvió",
                                0,
                                "",
                                "0"},
                      AgainCase{"the service still does not answer",
                                {kBusy},
                                "Aún no se sabe si el documento A1 quedó timbrado",
                                "No se emitirá otro documento de esta empresa",
                                0,
                                "",
                                "1"}),
    [](const ::testing::TestParamInfo<AgainCase>& info) { return "Case" + std::to_string(info.index); });

// What fails before anything reaches the service is a plain failure: the folio goes back, the
// cause is named, and nothing says the document may be stamped.
TEST_F(UnknownStampTest, AFailureBeforeTheRequestIsPlainAndHandsTheFolioBack) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string cause;
    };
    const Case cases[] = {
        {"the stamping account's word cannot be opened",
         [this] {
             std::ofstream(home.File("Lib/TimbradoZLQ.ini"), std::ios::app)
                 << "\n[Cuenta]\nPalabra=v1:AAAA\n";
         },
         "No se pudo leer la cuenta del servicio de timbrado"},
        // Bytes run into the account's heading: read as it is, the file has no account, and the
        // service would write the built-in one in after the real one.
        {"the stamping account's settings are damaged",
         [this] {
             const std::string ini = ReadTextFile(home.File("Lib/TimbradoZLQ.ini"));
             std::ofstream(home.File("Lib/TimbradoZLQ.ini"), std::ios::trunc)
                 << std::string("\0\0", 2) << "[Cuenta]\nUsuario=KRT741122HX5\nPalabra=patovelum\n"
                 << ini;
         },
         "No se pudo leer la cuenta del servicio de timbrado: El archivo de configuración " +
             home.File("Lib/TimbradoZLQ.ini") +
             " está dañado (la línea 1 tiene caracteres de control); se deja como está"},
        {"the test request cannot be written",
         [this] {
             std::ofstream(home.File("ConfiTest.ini")) << "";
             fs::create_directories(home.File("test.xml/dentro"));
         },
         "No se pudo escribir " + home.File("test.xml") + ": la ruta es una carpeta"},
    };
    std::string folios;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string ini = ReadTextFile(home.File("Lib/TimbradoZLQ.ini"));
        c.arrange();
        const std::string arranged = ReadTextFile(home.File("Lib/TimbradoZLQ.ini"));
        Answer({""});
        dialogs.ClearCalls();
        EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
        const std::vector<std::string> said = Textos();
        ASSERT_EQ(said.size(), 2u) << Said();
        EXPECT_EQ(said[1].rfind("No se envió el documento a timbrar: " + c.cause, 0), 0u) << said[1];
        EXPECT_EQ(Said().find("Puede estar timbrado"), std::string::npos);
        EXPECT_EQ(requests, 0);
        EXPECT_EQ(OpenEntries(), "0");
        EXPECT_EQ(ReadTextFile(home.File("Lib/TimbradoZLQ.ini")), arranged);
        // With the cause gone, the next document takes the folio handed back.
        std::ofstream(home.File("Lib/TimbradoZLQ.ini"), std::ios::trunc) << ini;
        fs::remove_all(home.File("test.xml"));
        fs::remove(home.File("ConfiTest.ini"));
        ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
        folios += (folios.empty() ? "" : ",") + std::to_string(Stamps());
        EXPECT_EQ(Folios(), folios);
    }
}

// Whether a stamp is unknown lives in the journal, not in the program that sent it: after a
// restart, and whoever left it, the next press settles it before any new folio.
TEST_F(UnknownStampTest, AfterARestartTheSameSaleIsNeverIssuedTwice) {
    Answer({kBusy});
    ASSERT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    ASSERT_NE(Said().find(kUnknown), std::string::npos) << Said();

    // "Salir", and the program opened again while the ledger is still busy.
    IssueJournal::EndProgramForTesting();
    journaltest::RegisterDocumentKinds();
    const std::string opening = IssueJournal::RecoveryMessage(IssueJournal::Recover(Company()));
    EXPECT_NE(opening.find("Quedan pendientes:\n- A1: el servicio de timbrado no respondió"),
              std::string::npos)
        << opening;
    EXPECT_EQ(OpenEntries(), "1");

    // The ledger freed, the same sale typed again: the earlier document is filed, none is made. The
    // window says meanwhile what it waits for.
    dialogs.ClearCalls();
    Answer({""});
    std::vector<std::string> notices;
    IssueJournal::StampWaitNotice() = [&notices](const std::string& text) { notices.push_back(text); };
    EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    IssueJournal::StampWaitNotice() = nullptr;
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "Preguntando de nuevo al servicio de timbrado por el documento A1", ""}));
    const std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 2u) << Said();
    EXPECT_EQ(said[1].rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0), 0u)
        << said[1];
    EXPECT_NE(said[1].find("No se generó el documento nuevo"), std::string::npos) << said[1];
    EXPECT_EQ(Stamps(), 1);
    EXPECT_EQ(Folios(), "1");
    EXPECT_EQ(OpenEntries(), "0");
    EXPECT_EQ(Files(Issued(), "A1-", ".xml").size(), 1u);

    // The user decides to issue it: the next folio.
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_EQ(Folios(), "1,2");
    journaltest::RecoverOnce(Company(), 0, "");
}

namespace {

// Another program of the company, alive: it holds the lock of its owner token in the work folder.
class OtherProgram {
public:
    OtherProgram(const std::string& programFolder, const std::string& token)
        : m_path(programFolder + "/trabajo/" + token + ".lock") {
        fs::create_directories(programFolder + "/trabajo");
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    ~OtherProgram() { End(); }
    bool Held() const { return m_held; }
    // It ends as a killed program does: its lock file stays, free.
    void End() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_held = false;
};

} // namespace

// A document of another program whose stamp is unknown holds this program's next folio: while that
// program asks the service about it, and after it ended without knowing.
TEST_F(UnknownStampTest, AnotherProgramsUnknownStampHoldsTheNextFolio) {
    Answer({kBusy});
    ASSERT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    ASSERT_NE(Said().find(kUnknown), std::string::npos) << Said();
    // No folio is reserved past it, whatever road asks (the reservation itself looks too).
    EXPECT_THROW(IssueJournal::TAttempt(Company(), "MATRIZ", "A", "factura"), std::exception);

    const std::string token = "p999999-0123abcd4567ef89";
    OtherProgram other(home.Path(), token);
    ASSERT_TRUE(other.Held());
    ExecSql("update " + IssueJournal::EntryTable(kClave) + " set dueno = '" + token + "' where folio = 1");

    // The other program asks the service about A1 now: nothing new, and the message names it.
    dialogs.ClearCalls();
    Answer({""});
    EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 2u) << Said();
    EXPECT_EQ(
        said[1].rfind("Otro programa de esta empresa está preguntando ahora al servicio de timbrado por "
                      "el documento A1.\nNo se emitirá otro documento de esta empresa",
                      0),
        0u)
        << said[1];
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(Stamps(), 0);

    // It ends without knowing: this program settles A1 before its next folio.
    other.End();
    dialogs.ClearCalls();
    Answer({""});
    EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    said = Textos();
    ASSERT_EQ(said.size(), 2u) << Said();
    EXPECT_EQ(said[1].rfind("El documento A1 quedó timbrado", 0), 0u) << said[1];
    EXPECT_EQ(Stamps(), 1);
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_EQ(Folios(), "1,2");
    fs::remove(home.File("trabajo/" + token + ".lock"));
}

namespace {

// What keeps the press again from finishing an earlier document the service stamped meanwhile.
struct UnfinishedCase {
    const char* what;
    std::function<void(UnknownStampTest&)> arrange, restore;
    std::string says; // what the press says of A1
};

} // namespace

class UnfinishedStampTest : public UnknownStampTest, public ::testing::WithParamInterface<UnfinishedCase> {};

// A document counts as settled only once it is recorded: stamped but not stored, or stored but not
// recorded, it still holds the next folio, and the message says it was stamped and what is missing.
TEST_P(UnfinishedStampTest, AStampedDocumentHoldsTheNextFolioUntilRecorded) {
    const UnfinishedCase& c = GetParam();
    Answer({kBusy});
    ASSERT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    ASSERT_NE(Said().find(kUnknown), std::string::npos) << Said();

    c.arrange(*this);
    for (int press = 0; press < 2; ++press) {
        dialogs.ClearCalls();
        Answer({""});
        EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
        const std::vector<std::string> said = Textos();
        ASSERT_EQ(said.size(), 2u) << Said();
        EXPECT_EQ(said[1].rfind("El documento A1 quedó timbrado, pero " + c.says, 0), 0u) << said[1];
        EXPECT_NE(said[1].find("No se emitirá otro documento de esta empresa hasta terminar de guardarlo"),
                  std::string::npos)
            << said[1];
        EXPECT_EQ(said[1].find("Aún no se sabe"), std::string::npos) << said[1];
        EXPECT_EQ(Stamps(), 1); // asked again, the service gives the same stamp
        EXPECT_EQ(OpenEntries(), "1");
    }
    c.restore(*this);

    dialogs.ClearCalls();
    Answer({""});
    EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    EXPECT_EQ(Textos().back().rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0),
              0u)
        << Said();
    EXPECT_EQ(OpenEntries(), "0");
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_EQ(Folios(), "1,2");
    EXPECT_EQ(Stamps(), 2);
    EXPECT_EQ(Files(Issued(), "", ".xml").size(), 2u);
    EXPECT_EQ(Sql("select count(distinct uuid) from " + Table("CFD_Reports")), "2");
    journaltest::RecoverOnce(Company(), 0, "");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnfinishedStampTest,
    ::testing::Values(
        // A table that refuses the records (as one held by another program longer than it waits).
        UnfinishedCase{
            "records refused", [](UnknownStampTest& t) { t.SetTableAside("IVAComprobante", true); },
            [](UnknownStampTest& t) { t.SetTableAside("IVAComprobante", false); }, "no quedó registrado ("},
        // A disk that takes nothing: neither the issued documents' folder nor the pending one.
        UnfinishedCase{"not stored",
                       [](UnknownStampTest& t) {
                           fs::remove_all(t.Issued());
                           fs::remove_all(t.Pending());
                           fs::create_directories(fs::path(t.Pending()).parent_path());
                           std::ofstream(t.Issued()) << "";
                           std::ofstream(t.Pending()) << "";
                       },
                       [](UnknownStampTest& t) {
                           fs::remove(t.Issued());
                           fs::remove(t.Pending());
                       },
                       "no se pudo guardar el documento timbrado ("}),
    [](const ::testing::TestParamInfo<UnfinishedCase>& info) { return "Case" + std::to_string(info.index); });

namespace {

// A journal the press cannot write while it settles an earlier document, with the document's file on
// disk or none.
struct FullJournalCase {
    const char* what;
    bool filed; // stamped and its file stored, its records refused first
    std::string says;
};

} // namespace

class FullJournalTest : public UnknownStampTest, public ::testing::WithParamInterface<FullJournalCase> {
public:
    // Every change of the journal's entries needs room the database no longer has.
    void FillTheDisk(bool full) {
        if (full) {
            ExecSql("create table relleno (x blob)");
            ExecSql("create trigger llena before update on " + IssueJournal::EntryTable(kClave) +
                    " begin insert into relleno values (zeroblob(1000000)); end");
            ExecSql("pragma max_page_count = " + Sql("pragma page_count"));
        } else {
            ExecSql("pragma max_page_count = 1073741823");
            ExecSql("drop trigger llena");
            ExecSql("drop table relleno");
        }
    }
};

// What fails in this program while a press settles an earlier document is named as it is, never
// as the stamping service's silence; once there is room again the next press settles the document.
TEST_P(FullJournalTest, AFailureOfThisProgramIsNotTheServicesSilence) {
    const FullJournalCase& c = GetParam();
    Answer({kBusy});
    ASSERT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    if (c.filed) {
        SetTableAside("IVAComprobante", true);
        Answer({""});
        EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
        SetTableAside("IVAComprobante", false);
        ASSERT_EQ(Files(Issued(), "A1-", ".xml").size(), 1u);
    }
    FillTheDisk(true);
    dialogs.ClearCalls();
    Answer({""});
    EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    FillTheDisk(false);
    const std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 2u) << Said();
    EXPECT_EQ(said[1].rfind(c.says, 0), 0u) << said[1];
    EXPECT_NE(said[1].find("el disco está lleno"), std::string::npos) << said[1];
    EXPECT_EQ(said[1].find("servicio de timbrado sigue sin"), std::string::npos) << said[1];
    EXPECT_EQ(OpenEntries(), "1");

    dialogs.ClearCalls();
    EXPECT_EQ(Issue(), IssueOutcome::Failed) << Said() << thrown;
    EXPECT_EQ(Textos().at(1).rfind("El documento A1 quedó timbrado", 0), 0u) << Said();
    EXPECT_EQ(OpenEntries(), "0");
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_EQ(Folios(), "1,2");
    EXPECT_EQ(Stamps(), 2);
}

INSTANTIATE_TEST_SUITE_P(Journal, FullJournalTest,
                         ::testing::Values(FullJournalCase{"stamped and filed", true,
                                                           "El documento A1 quedó timbrado (su archivo es "},
                                           FullJournalCase{
                                               "nothing known of it", false,
                                               "No se pudo revisar si el documento A1 quedó timbrado: "}),
                         [](const ::testing::TestParamInfo<FullJournalCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });
