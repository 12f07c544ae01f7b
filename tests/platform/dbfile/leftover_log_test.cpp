// A write-ahead log left beside the database by no running program is replayed only when it is the
// database's own and newer than the file: a killed session's, or one copied with the file while a
// program wrote. Another database's log, an older copy of the file's own, or a log of a later
// session beside an older copy of the file is refused by name, and both files stay byte for byte,
// with no "-shm" made beside them.

#include "LeftoverLogFixture.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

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

    const Files vacuumed = OtherFoldersVacuumedLog(clean.db);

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
    const RefusedCase cases[] = {
        {"another folder's vacuumed log", vacuumed, "es de otra base de datos"},
        // Its page 1 carries no identity where the file's carries one: another database's, and
        // no advice to open the pair with another program, which would write it into the file.
        {"another library's database log", ledger, "es de otra base de datos"},
        {"the own log saved earlier, put back after a closing", savedEarlier,
         "es una copia anterior del suyo"},
        {"the own log saved earlier, put back after a checkpoint", savedBeforeCheckpoint,
         "es una copia anterior del suyo"},
        {"an older copy of the file beside a later session's log", olderFile,
         "es de una sesión posterior a ella"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = ExpectRefused(c.files, c.says);
        EXPECT_EQ(said.find("sqlite3"), std::string::npos) << said;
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
    const std::string done = Path() + ".termina";
    const std::string script = Path() + ".sql";
    // The other program runs, its log live, until the test lets it end. Its wait ends with it (the
    // wait's parent is no longer the test's shell once the shell is killed, even when it was killed
    // before the wait began) and holds none of the test's output open meanwhile.
    std::ofstream(script) << ".timeout 10000\n"
                          << "update documentos set t = 'cambiado' where n = 1;\n"
                          << ".shell touch '" << mark << "'\n"
                          << ".shell exec </dev/null >/dev/null 2>&1; while [ ! -e '" << done
                          << "' ] && [ \"$(awk '{print $4}' /proc/$PPID/stat 2>/dev/null)\" = " << ::getpid()
                          << " ]; do sleep 0.02; done\n";
    const auto otherProgram = [&] {
        fs::remove(mark);
        fs::remove(done);
        const pid_t shell = SpawnShell(Path(), script);
        EXPECT_GT(shell, 0);
        for (int i = 0; i < 6000 && !fs::exists(mark); ++i)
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
    std::ofstream{done};
    int status = 0;
    waitpid(shell, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    session.Open(Path());
    session.Execute("update documentos set t = 'otro' where n = 1");
    session.Close();
    shell = otherProgram();
    ::kill(shell, SIGKILL);
    waitpid(shell, &status, 0);
    // What can be done about it, and what is lost by it.
    const std::string said = ExpectRefused(Files::Of(Path()), "no lleva su marca");
    EXPECT_NE(
        said.find("No se escribió nada en ninguno de los dos archivos. Si guarda cambios hechos en ella "
                  "con otro programa (como sqlite3) que se cortó, copie antes los dos archivos y ábrala "
                  "una vez con ese programa, que los aplica; si no, quite ese archivo: se pierde lo que "
                  "guarda y ella aún no tiene."),
        std::string::npos)
        << said;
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

// A database no version with the marks has opened yet, as one restored with the stock shell's
// ".dump": a log whose page 1 carries an identity that was not given to this very file is another
// database's, and refused as such, while the log of the program's first opening of it, killed
// before the identity reached the file, is its own. A log without marks that breaks the structure of
// a file sound alone is named as the cause.
TEST_F(LeftoverLogTest, ALogBesideADatabaseWithoutMarksIsToldByItsPageOne) {
    // The company database's own log of a killed session, and a dump of it restored.
    session.Open(Path());
    Documents(session, 50, 60);
    const std::string ownLog = Bytes(Path() + "-wal");
    session.Close();
    const std::string dumped = Path() + ".restaurada";
    ASSERT_EQ(std::system(("sqlite3 '" + Path() + "' .dump | sqlite3 '" + dumped + "'").c_str()), 0);
    const std::string restored = Bytes(dumped);

    const Files staleOwn{restored, ownLog, "", false, ""};
    const struct {
        const char* name;
        const Files files;
    } foreign[] = {
        {"another folder's vacuumed log", OtherFoldersVacuumedLog(restored)},
        {"the log of the file the dump was taken from", staleOwn},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.files, "es de otra base de datos");
    }

    const Files broken = UnmarkedFileWithBreakingLog();
    broken.PutAt(Path());
    try {
        session.Open(Path());
        ADD_FAILURE() << "opened";
    } catch (const EDamagedDatabase& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "La base de datos " + Path() + " no se abrió: leída con el archivo " + Path() +
                "-wal que tiene al lado, SQLite encuentra su estructura rota, y sin él la encuentra sana: "
                "ese archivo no es suyo, quizá de otra copia de ella (una copia restaurada va con los "
                "archivos -wal y -shm que se copiaron con ella, y sin ellos si no los había). No se escribió "
                "nada en ninguno de los dos archivos.");
    }
    EXPECT_EQ(Bytes(Path()), broken.db);
    EXPECT_EQ(Bytes(Path() + "-wal"), broken.wal);
    EXPECT_FALSE(fs::exists(Path() + "-shm"));

    // The program's first opening of the restored file, killed: the log gives it its identity.
    fs::remove(Path() + "-wal");
    std::ofstream(Path(), std::ios::binary | std::ios::trunc) << restored;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    session.Open(Path());
    Documents(session, 100, 110);
    const Files killed = Files::Of(Path());
    session.Close();
    killed.PutAt(Path());
    ASSERT_FALSE(killed.wal.empty());
    EXPECT_EQ(CountDocuments(), 70);
}
