// The stamp journal's owners across processes: recoveries of several programs at once, programs
// of two users on one program folder, and what killed programs leave in the program folder. The
// other programs are this test executable run again (JournalChild.Recovers), each with a session of
// its own.

#include "JournalRoadFixture.h"

#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "JournalChecks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildVariable = "QUENTHORA_JOURNAL_CHILD";
constexpr uid_t kNobody = 65534;

std::string Between(const std::string& text, size_t from, char end) {
    const size_t to = text.find(end, from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// A recovery in a process of its own: this executable again, as `user` when given. It waits for
// `go` to exist, then writes its recovery's message to `said`.
pid_t StartRecovery(const std::string& folder, const std::string& go, const std::string& said,
                    std::optional<uid_t> user = std::nullopt) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + folder + "|" + go + "|" + said);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=JournalChild.Recovers";
    char* argv[] = {self.data(), filter.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own test report says nothing the parent's does not check.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDOUT_FILENO);
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
            ::_exit(120);
        ::execve(self.c_str(), argv, envp.data());
        ::_exit(121);
    }
    return pid;
}

bool Ended(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Read(const std::string& path) {
    return ReadFileContents(path).value_or("<sin archivo>");
}

} // namespace

// The other program: its recovery of the company of the folder, once `go` exists.
TEST(JournalChild, Recovers) {
    const char* value = std::getenv(kChildVariable);
    if (!value)
        GTEST_SKIP() << "only as another program of a journal test";
    const std::string text = value;
    const size_t bar = text.find('|');
    const std::string folder = text.substr(0, bar);
    const std::string go = Between(text, bar + 1, '|');
    const std::string said = text.substr(text.find('|', bar + 1) + 1);
    roadtest::StampingClient client((fs::path(folder) / "Lib").string());
    IssueStamping::Call = client.AsCall();
    TSession session;
    session.Open((fs::path(folder) / "db" / "ZLQ.sqlite").string());
    while (!fs::exists(go))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    journaltest::RegisterDocumentKinds();
    const IssueJournal::TRecovery recovery =
        IssueJournal::Recover(roadtest::CompanyOf(session, folder, "AAA010101AAA"));
    std::string out = IssueJournal::RecoveryMessage(recovery);
    for (const std::string& folio : recovery.handedBack)
        out += "\ndevuelto " + folio;
    ASSERT_TRUE(ReplaceFileContents(said, out));
    IssueStamping::Call = IssueStamping::ClientCall;
}

class JournalOwnersTest : public JournalRoadFixture {
protected:
    // The service stamps and its reply is lost: the stamp waits unfiled for a recovery.
    void LoseReplies() {
        IssueStamping::Call = [this](bool test, const std::string& id, const std::string& word,
                                     const std::string& rfc, const std::string& serie,
                                     const std::u16string& request) -> std::u16string {
            client->Call(test, id, word, rfc, serie, request);
            throw Exception("se perdió la conexión");
        };
    }
    // Recoveries in `n` processes started together; what each said.
    std::vector<std::string> RecoverAtOnce(int n, std::optional<uid_t> user = std::nullopt) {
        const std::string go = home.File("adelante");
        fs::remove(go);
        std::vector<pid_t> pids;
        for (int i = 0; i < n; ++i) {
            fs::remove(home.File("dijo" + std::to_string(i)));
            pids.push_back(StartRecovery(home.Path(), go, home.File("dijo" + std::to_string(i)), user));
        }
        WriteTextFile(go, "");
        std::vector<std::string> said;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(Ended(pids[size_t(i)])) << "recovery " << i;
            said.push_back(Read(home.File("dijo" + std::to_string(i))));
        }
        return said;
    }
};

// 30 times, one stamp left unfiled by a program that is gone and six recoveries at once: the
// document is filed once, in the issued documents' folder, by one of them; nothing stays in the
// pending folder and nobody says anything false.
TEST_F(JournalOwnersTest, RecoveriesSideBySideFileAStampOnce) {
    for (int round = 1; round <= 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "A" + std::to_string(round);
        LoseReplies();
        Issue();
        IssueStamping::Call = client->AsCall();
        IssueJournal::EndProgramForTesting();
        const std::vector<std::string> said = RecoverAtOnce(6);
        int filed = 0;
        for (const std::string& s : said) {
            if (s.empty())
                continue;
            EXPECT_NE(s.find("Se pidió de nuevo al servicio de timbrado el timbre de documentos"),
                      std::string::npos)
                << s;
            EXPECT_NE(s.find("\n- " + name + " con UUID "), std::string::npos) << s;
            EXPECT_EQ(s.find("Quedan pendientes"), std::string::npos) << s;
            ++filed;
        }
        EXPECT_EQ(filed, 1) << ::testing::PrintToString(said);
        EXPECT_EQ(Files(Issued(), name + "-").size(), 1u) << ::testing::PrintToString(Files(Issued()));
        EXPECT_TRUE(Files(Pending()).empty()) << ::testing::PrintToString(Files(Pending()));
        EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), std::to_string(round));
        EXPECT_EQ(
            Sql("select count(*) from " + IssueJournal::EntryTable(kClave) + " where estado <> 'devuelto'"),
            "0");
        EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), round);
    }
    // The recoveries ended normally: their locks went with them; only this program's may stay.
    EXPECT_LE(Files(IssueJournal::WorkFolder(home.Path())).size(), 1u)
        << ::testing::PrintToString(Files(IssueJournal::WorkFolder(home.Path())));
}

// A press that settles a document left unknown takes it over as this program's own and holds this
// program's lock while it asks the service again, as the recovery does: another program's recovery
// meanwhile takes nothing of it, and the document is asked, filed and told by the press alone.
TEST_F(JournalOwnersTest, ARecoveryWhileAPressAsksAgainTakesNothingOfItsDocument) {
    LoseReplies();
    Issue();
    ASSERT_NE(Said().find("No se sabe si el documento A1 quedó timbrado"), std::string::npos) << Said();
    // A program that has not yet held its lock: its first press meets A1.
    IssueJournal::EndProgramForTesting();
    std::vector<std::string> recovered;
    IssueStamping::Call = [this, &recovered](bool test, const std::string& id, const std::string& word,
                                             const std::string& rfc, const std::string& serie,
                                             const std::u16string& request) -> std::u16string {
        if (recovered.empty())
            recovered = RecoverAtOnce(1);
        return client->Call(test, id, word, rfc, serie, request);
    };
    const std::string settled = IssueJournal::SettleUnknownStamps(Company());
    IssueStamping::Call = client->AsCall();
    EXPECT_EQ(recovered, std::vector<std::string>{""});
    EXPECT_EQ(settled.rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0), 0u)
        << settled;
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    EXPECT_EQ(Files(Issued(), "A1-").size(), 1u);
}

// Another user opens the company while this program holds a folio reserved and while it has a
// document at the stamping service: the other program takes nothing of it over, and this one
// files its document as any other.
TEST_F(JournalOwnersTest, AnotherUsersRecoveryTakesNothingOfARunningProgram) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a program as another user";
    // The folders and the company's files are the other user's too; the locks keep what their
    // program made of them.
    const auto shareFolder = [this] {
        for (const auto& e : fs::recursive_directory_iterator(home.Path()))
            if (e.path().extension() != ".lock")
                fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
        fs::permissions(home.Path(), fs::perms::all, fs::perm_options::add);
    };
    {
        IssueJournal::TAttempt attempt(Company(), "MATRIZ", "A", "factura");
        shareFolder();
        const std::vector<std::string> said = RecoverAtOnce(1, kNobody);
        EXPECT_EQ(said[0], "");
        EXPECT_EQ(Sql("select estado from " + IssueJournal::EntryTable(kClave) + " where folio = 1"),
                  "reservado");
    }
    std::vector<std::string> saidWhileStamping;
    IssueStamping::Call = [&](bool test, const std::string& id, const std::string& word,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& request) {
        const std::u16string reply = client->Call(test, id, word, rfc, serie, request);
        shareFolder();
        saidWhileStamping = RecoverAtOnce(1, kNobody);
        return reply;
    };
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said();
    ASSERT_EQ(saidWhileStamping.size(), 1u);
    EXPECT_EQ(saidWhileStamping[0], "");
    for (const char* never : {"ya no es de este programa", "otro programa", "UNIQUE", "no se pudieron"})
        EXPECT_EQ(Said().find(never), std::string::npos) << Said();
    EXPECT_EQ(Files(Issued(), "A1-").size(), 1u);
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
}

namespace {

// A program that runs beside the test: a child that holds its owner lock on the work folder until
// it is killed.
class LivingProgram {
public:
    explicit LivingProgram(const std::string& work) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Nothing that allocates: the test's other threads may hold the allocator's lock.
            ::close(ready[0]);
            char lock[4096];
            std::snprintf(lock, sizeof lock, "%s/p%d-0badcafe.lock", work.c_str(), int(::getpid()));
            const int fd = ::open(lock, O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "y", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
    }
    ~LivingProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    LivingProgram(const LivingProgram&) = delete;
    LivingProgram& operator=(const LivingProgram&) = delete;
    pid_t Pid() const { return m_pid; }
    std::string Token() const { return "p" + std::to_string(m_pid) + "-0badcafe"; }

private:
    pid_t m_pid = -1;
};

// The number of a process that ran and is gone.
pid_t GoneProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A file a program leaves in the program folder, named for its writer's number and owner token.
struct LeftFile {
    const char* what;
    const char* folder; // below the program folder
    std::function<std::string(pid_t writer, const std::string& token)> name;
};

const std::vector<LeftFile>& LeftFiles() {
    const auto passing = [](const char* name) {
        return [name](pid_t writer, const std::string&) {
            return std::string(name) + ".~" + std::to_string(writer) + "-3";
        };
    };
    const auto owned = [](const char* name) {
        return [name](pid_t, const std::string& token) { return token + name; };
    };
    static const std::vector<LeftFile> files = {
        {"the TXT bridge's copy of a file it ignores", "ignorados", passing("GENERARV1.txt")},
        {"a file the TXT bridge moves to another file system", "procesados", passing("GENERARV2.txt")},
        {"an ODBC sale's print copy under its first name", "xmlImpresion", passing("CFDAAA010101AAAA1.xml")},
        {"a print copy", "xmlImpresion/AAA010101AAA", passing("A1-UUID.xml")},
        {"a PDF", "pdfexped/AAA010101AAA", passing("A1-UUID.pdf")},
        {"a TXT export", "txtexped", passing("AAA010101AAAA1.txt")},
        {"the company's QR bitmap", "certikey", passing("CFDAAA010101AAA.bmp")},
        {"a settings file", "", passing("Quenthora.ini")},
        {"a company's settings file", "db", passing("CFDCONFIGADVANCE.ini")},
        {"a stamped document on its way", "xmlexped/AAA010101AAA",
         [](pid_t, const std::string& token) { return "." + token + ".A1-UUID.xml.tmp"; }},
        {"a pending document on its way", "pendientes/AAA010101AAA",
         [](pid_t, const std::string& token) { return "." + token + ".A1-UUID.xml.tmp"; }},
        {"an attempt's sealed file", "trabajo", owned(".A1-1.xml")},
        {"an owner lock not renamed yet", "trabajo", owned(".lock.new")},
    };
    return files;
}

} // namespace

// What a killed program left wherever the program writes (passing files, sealed files, an owner
// lock under its passing name) goes at the next opening, its lock last; what a running program
// writes stays, as do the files of a gone program whose number now runs again (its lock stays for a
// later opening).
TEST_F(JournalOwnersTest, TheRecoveryClearsWhatKilledProgramsLeftEverywhere) {
    const std::string work = IssueJournal::WorkFolder(home.Path());
    fs::create_directories(work);
    const LivingProgram living(work);
    ASSERT_GT(living.Pid(), 0);
    const pid_t gone = GoneProcess();
    const std::string goneToken = "p" + std::to_string(gone) + "-00c0ffee";
    // The killed program's lock, which nobody holds; another gone program's, whose number now runs.
    WriteTextFile(work + "/" + goneToken + ".lock", "");
    const std::string reusedLock = work + "/p" + std::to_string(living.Pid()) + "-0dead0ff.lock";
    WriteTextFile(reusedLock, "");

    struct Written {
        std::string what;
        std::string path;
        bool goes;
    };
    std::vector<Written> written;
    for (const LeftFile& f : LeftFiles()) {
        const fs::path folder = fs::path(home.Path()) / f.folder;
        fs::create_directories(folder);
        for (const bool byGone : {true, false}) {
            const std::string path =
                (folder / f.name(byGone ? gone : living.Pid(), byGone ? goneToken : living.Token())).string();
            WriteTextFile(path, "a medias");
            written.push_back({std::string(f.what) + (byGone ? " of a killed program" : " of a running one"),
                               path, byGone});
        }
    }

    EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), "");
    for (const Written& w : written) {
        SCOPED_TRACE(w.what + ": " + w.path);
        EXPECT_NE(fs::exists(w.path), w.goes);
    }
    EXPECT_FALSE(fs::exists(work + "/" + goneToken + ".lock"));
    EXPECT_TRUE(fs::exists(reusedLock));
    EXPECT_TRUE(fs::exists(work + "/" + living.Token() + ".lock"));
}

// An opening that finds no program gone lists none of the folders that grow with the documents
// issued: a passing file there waits for the next killed program's lock, while the fixed folders
// are looked at every time.
TEST_F(JournalOwnersTest, AnOpeningWithNothingToRecoverListsNoOutputsFolder) {
    const pid_t gone = GoneProcess();
    const std::string pdf = home.File("pdfexped/AAA010101AAA/A1-UUID.pdf.~" + std::to_string(gone) + "-1");
    const std::string bitmap = home.File("certikey/CFDAAA010101AAA.bmp.~" + std::to_string(gone) + "-2");
    const std::string settings = home.File("db/CFDCONFIGADVANCE.ini.~" + std::to_string(gone) + "-3");
    for (const std::string& file : {pdf, bitmap, settings}) {
        fs::create_directories(fs::path(file).parent_path());
        WriteTextFile(file, "a medias");
    }

    EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), "");
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(bitmap));
    EXPECT_FALSE(fs::exists(settings));

    IssueJournal::EndProgramForTesting();
    EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), "");
    EXPECT_FALSE(fs::exists(pdf));
}
