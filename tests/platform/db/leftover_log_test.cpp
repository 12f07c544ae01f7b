// A write-ahead log left beside the database by no running program is replayed only when it is the
// database's own and newer than the file: a killed session's, or one copied with the file while a
// program wrote. Another database's log, an older copy of the file's own, or a log of a later
// session beside an older copy of the file is refused by name, and both files stay byte for byte,
// with no "-shm" made beside them.

#include "DbFixture.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Copy(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The files of a database as a program left them: the file, and its "-wal" and "-shm" when there.
struct Files {
    std::string db, wal, shm;
    bool hasShm = false;

    static Files Of(const std::string& path) {
        Files f{Bytes(path), Bytes(path + "-wal"), Bytes(path + "-shm"), fs::exists(path + "-shm")};
        return f;
    }
    void PutAt(const std::string& path) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << db;
        std::ofstream(path + "-wal", std::ios::binary | std::ios::trunc) << wal;
        fs::remove(path + "-shm");
        if (hasShm)
            std::ofstream(path + "-shm", std::ios::binary | std::ios::trunc) << shm;
    }
};

std::string Text(int i) {
    return "'" + std::to_string(i) + std::string(2000, 'd') + "'";
}

// Documents from..to-1, one transaction.
void Documents(TSession& session, int from, int to) {
    session.Execute("BEGIN");
    for (int i = from; i < to; ++i)
        session.Execute("insert into documentos values (" + std::to_string(i) + ", " + Text(i) + ")");
    session.Execute("COMMIT");
}

// The stock sqlite3 shell on the database, reading `script`, as a process of its own.
pid_t SpawnShell(const std::string& database, const std::string& script) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "sqlite3", bail = "-bail", file = database;
    char* argv[] = {program.data(), bail.data(), file.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

class LeftoverLogTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session.Execute("create table documentos (n integer, t text)");
        Documents(session, 0, 50);
        session.Close();
        ASSERT_FALSE(fs::exists(Path() + "-wal"));
    }

    int CountDocuments() {
        session.Open(Path());
        const int n = CountRows("documentos");
        session.Close();
        return n;
    }

    // Opens the database with the files given and expects a refusal that names both files, with the
    // files left as they were and no "-shm" made.
    void ExpectRefused(const Files& files, const std::string& says) {
        files.PutAt(Path());
        try {
            session.Open(Path());
            ADD_FAILURE() << "opened";
        } catch (const EDamagedDatabase& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("La base de datos " + Path() + " no se abrió: el archivo " + Path() +
                                     "-wal que tiene al lado " + says,
                                 0),
                      0u)
                << text;
            EXPECT_NE(text.find("No se escribió nada en ninguno de los dos archivos."), std::string::npos)
                << text;
        }
        EXPECT_FALSE(session.Active());
        EXPECT_EQ(Bytes(Path()), files.db);
        EXPECT_EQ(Bytes(Path() + "-wal"), files.wal);
        EXPECT_EQ(fs::exists(Path() + "-shm"), files.hasShm);
        if (files.hasShm) {
            EXPECT_EQ(Bytes(Path() + "-shm"), files.shm);
        }
    }
};

// The database's own log, as a kill or a copy taken while a program writes leaves it, is replayed.
TEST_F(LeftoverLogTest, TheDatabasesOwnLogIsReplayed) {
    const struct {
        const char* name;
        int checkpointed; // documents written, and taken into the file by a checkpoint, before
    } cases[] = {{"killed with its log only", 0}, {"killed after a checkpoint moved the file on", 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.Open(Path());
        session.Execute("delete from documentos where n >= 50");
        for (int i = 0; i < c.checkpointed; i += 500)
            Documents(session, 1000 + i, 1000 + i + 500);
        Documents(session, 50, 80);
        const Files killed = Files::Of(Path());
        ASSERT_FALSE(killed.wal.empty());
        session.Close();
        killed.PutAt(Path());
        EXPECT_EQ(CountDocuments(), 80 + c.checkpointed);
    }

    // Copied while another program writes: the file first, then its log.
    std::atomic<bool> writing{false}, copied{false};
    std::thread writer([&] {
        TSession other;
        other.Open(Path());
        for (int i = 0; i < 300; ++i) {
            other.Execute("insert into documentos values (" + std::to_string(10000 + i) + ", 'x')");
            writing = true;
        }
        while (!copied)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!writing)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string copy = Path() + ".copia";
    Copy(Path(), copy);
    Copy(Path() + "-wal", copy + "-wal");
    copied = true;
    writer.join();
    TSession copySession;
    copySession.Open(copy);
    TQuery q(copySession);
    q.SQL.SetText("select count(*) from documentos where n < 10000");
    q.Open();
    EXPECT_EQ(q.Fields[0].AsInteger(), 4080);
    q.Close();
    q.SQL.SetText("PRAGMA quick_check");
    q.Open();
    EXPECT_EQ(q.Fields[0].AsString(), "ok");
}

// Logs that are not the database's own, or older than it, are refused.
TEST_F(LeftoverLogTest, ALogNotTheDatabasesOwnIsRefusedAndNothingWritten) {
    const Files clean = Files::Of(Path());

    // Another program folder's database, vacuumed: every page of it is in its log.
    const std::string other = Path() + ".otra";
    Files vacuumed;
    {
        TSession session2;
        session2.Open(other);
        session2.Execute("create table dbempresas (rfc text, nombre text)");
        session2.Execute("insert into dbempresas values ('XAXX010101000', 'OTRA')");
        session2.Close();
        session2.Open(other);
        session2.Execute("VACUUM");
        vacuumed = Files::Of(other);
        vacuumed.db = clean.db;
        vacuumed.hasShm = false;
    }

    // A database that another library writes (as the stamp ledger), with no marks of the program.
    Files ledger;
    {
        const std::string path = Path() + ".ledger";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA user_version=1; create table timbre (folio text);"
                     "insert into timbre values ('A1')",
                     nullptr, nullptr, nullptr);
        ledger = Files::Of(path);
        ledger.db = clean.db;
        ledger.hasShm = false;
        sqlite3_close(db);
    }

    // The database's own log saved earlier, put back after later documents and a closing.
    Files savedEarlier;
    {
        session.Open(Path());
        Documents(session, 50, 60);
        savedEarlier.wal = Bytes(Path() + "-wal");
        Documents(session, 60, 70);
        session.Close();
        savedEarlier.db = Bytes(Path());
    }

    // The same, after later documents that a checkpoint took into the file, the program killed.
    Files savedBeforeCheckpoint;
    {
        session.Open(Path());
        Documents(session, 70, 80);
        savedBeforeCheckpoint.wal = Bytes(Path() + "-wal");
        for (int i = 0; i < 4000; i += 500)
            Documents(session, 1000 + i, 1000 + i + 500);
        savedBeforeCheckpoint.db = Bytes(Path());
        session.Close();
    }

    // An older copy of the file restored beside a later session's log, that session killed.
    Files olderFile;
    {
        olderFile.db = clean.db;
        session.Open(Path());
        Documents(session, 5000, 5010);
        olderFile.wal = Bytes(Path() + "-wal");
        session.Close();
    }

    const Files afterAll = Files::Of(Path());
    const struct {
        const char* name;
        const Files& files;
        std::string says;
    } cases[] = {
        {"another folder's vacuumed log", vacuumed, "es de otra base de datos"},
        {"another library's database log", ledger, "no lleva su marca"},
        {"the own log saved earlier, put back after a closing", savedEarlier,
         "es una copia anterior del suyo"},
        {"the own log saved earlier, put back after a checkpoint", savedBeforeCheckpoint,
         "es una copia anterior del suyo"},
        {"an older copy of the file beside a later session's log", olderFile,
         "es de una sesión posterior a ella"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.files, c.says);
    }

    // The files as the program left them open with all their documents.
    afterAll.PutAt(Path());
    EXPECT_EQ(CountDocuments(), 50 + 30 + 4000 + 10);
}

// A log another program writes now is its own: the opening reads no more of the database for it.
// The stock shell's change of a row carries no page 1 of the file, so that, left by a kill, the same
// log is refused.
TEST_F(LeftoverLogTest, AnotherProgramsLiveLogIsNotChecked) {
    const std::string mark = Path() + ".escribio";
    const std::string script = Path() + ".sql";
    std::ofstream(script) << ".timeout 10000\n"
                          << "update documentos set t = 'cambiado' where n = 1;\n"
                          << ".shell touch '" << mark << "'\n"
                          << ".shell sleep 1\n";
    const auto otherProgram = [&] {
        fs::remove(mark);
        const pid_t shell = SpawnShell(Path(), script);
        EXPECT_GT(shell, 0);
        for (int i = 0; i < 1000 && !fs::exists(mark); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fs::exists(mark));
        EXPECT_GT(fs::file_size(Path() + "-wal"), 0u);
        return shell;
    };
    const auto changed = [&] {
        TQuery q(session);
        q.SQL.SetText("select t from documentos where n = 1");
        q.Open();
        return q.Fields[0].AsString() == "cambiado";
    };

    pid_t shell = otherProgram();
    session.Open(Path());
    EXPECT_TRUE(changed());
    session.Close();
    int status = 0;
    waitpid(shell, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    session.Open(Path());
    session.Execute("update documentos set t = 'otro' where n = 1");
    session.Close();
    shell = otherProgram();
    ::kill(shell, SIGKILL);
    waitpid(shell, &status, 0);
    ExpectRefused(Files::Of(Path()), "no lleva su marca");
}

// A database no version with the marks has opened, left by a killed program with its log: the log
// is replayed after a check of the whole structure, and the database takes its identity.
TEST_F(LeftoverLogTest, ADatabaseWithoutMarksIsMarkedAtItsFirstSoundOpening) {
    const std::string path = Path() + ".anterior";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; create table documentos (n integer, t text);"
                           "insert into documentos values (1, 'uno'), (2, 'dos')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const Files killed = Files::Of(path);
    sqlite3_close(db);
    killed.PutAt(path);
    ASSERT_FALSE(killed.wal.empty());

    TSession marked;
    marked.Open(path);
    TQuery q(marked);
    q.SQL.SetText("select count(*) from documentos");
    q.Open();
    EXPECT_EQ(q.Fields[0].AsInteger(), 2);
    q.Close();
    q.SQL.SetText("PRAGMA application_id");
    q.Open();
    EXPECT_NE(q.Fields[0].AsInteger(), 0);
}
