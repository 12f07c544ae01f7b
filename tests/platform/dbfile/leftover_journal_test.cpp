// A rollback journal ("-journal") left hot beside a database, by a program killed in a transaction
// or copied in, is replayed only when it was written on this very file as it now stands: the file's
// own, which puts back what the killed transaction had begun to change. Another database's journal,
// the file's own beside an older copy of the file, or an older journal of its own beside a file that
// has moved on since by more than one transaction, is refused by name, and both files stay byte for
// byte, with no "-shm" made. One put back after exactly one transaction looks like that transaction's
// own and is replayed: the opening then reads the whole file and says so when it is broken.

#include "LeftoverLogFixture.h"

#include "DatabaseFile.h"
#include "KilledTransaction.h"
#include "LinkedSqlite.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// What the killed transactions do: rows added (the file grows) and every row changed.
constexpr const char* kChangeEverything =
    "insert into documentos select n + 1000, t from documentos; update documentos set t = 'cambiado'";

// The journal of the first transaction of a database new at the time: no page kept, the file's size
// before it none. Replayed, it leaves the file empty.
std::string NewDatabaseJournal() {
    std::string journal(4096, '\0');
    const unsigned char header[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7, 0,  0, 0, 0, 0,  0,
                                    0,    0,    0,    0,    0,    0,    0,    0,    16, 0, 0, 0, 16, 0};
    journal.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
    return journal;
}

// The first column of the first row of `sql` on `db`; empty when there is none.
std::string Answer(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string answer;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(st, 0))
            answer = reinterpret_cast<const char*>(text);
    sqlite3_finalize(st);
    return answer;
}

std::string Answer(TSession& session, const std::string& sql) {
    TQuery q(session);
    q.SQL.SetText(sql);
    q.Open();
    return q.Fields[0].AsString();
}

} // namespace

// The company database put in the rollback journal by another program, and a database no version of
// the program has opened, each left by a program killed in a transaction: the opening replays the
// journal, the rows are as before the transaction, and the file is written ahead and marked again.
TEST_F(LeftoverLogTest, TheFilesOwnJournalLeftByAKillIsReplayed) {
    const std::string unmarked = Path() + ".otro-programa";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(unmarked.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "create table documentos (n integer, t text);"
                         "with recursive k(i) as (select 0 union all select i + 1 from k where i < 49) "
                         "insert into documentos select i, printf('%d', i) || hex(zeroblob(1000)) from k",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    for (const std::string& path : {Path(), unmarked}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(KillInTransaction(path, kChangeEverything));
        TSession opened;
        opened.Open(path);
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_EQ(Answer(opened, "select count(*) from documentos"), "50");
        EXPECT_EQ(Answer(opened, "select count(*) from documentos where t = 'cambiado'"), "0");
        EXPECT_EQ(Answer(opened, "PRAGMA quick_check"), "ok");
        EXPECT_EQ(Answer(opened, "PRAGMA journal_mode"), "wal");
        EXPECT_NE(Answer(opened, "PRAGMA application_id"), "0");
    }

    // The file new at the time of the journal, holding no table yet (the program's first opening of it
    // killed while it gave the file its identity): emptied, nothing is lost, and it is made anew.
    const std::string fresh = Path() + ".nueva";
    DatabaseFile::Settings rollback;
    rollback.journal = DatabaseFile::Journal::Rollback;
    DatabaseFile(LinkedSqlite(), fresh, rollback).Close();
    ASSERT_EQ(fs::file_size(fresh), 4096u);
    std::ofstream(fresh + "-journal", std::ios::binary) << NewDatabaseJournal();
    DatabaseFile again(LinkedSqlite(), fresh, rollback);
    EXPECT_FALSE(fs::exists(fresh + "-journal"));
}

// Journals that are not the file's own as it stands are refused, the company database written ahead
// as it is: another folder's database killed in a transaction, its page 1 marked or not; the file's
// own journal beside an older copy of it; that journal put back once the file moved on; the journal
// of a database new at the time, which would leave the file empty.
TEST_F(LeftoverLogTest, AJournalNotTheFilesOwnIsRefusedAndNothingWritten) {
    const Files clean = Files::Of(Path());
    const std::string scratch = Path() + ".otra-carpeta";
    fs::create_directories(scratch);
    Files foreignMarked = clean, foreignUnmarked = clean, newDatabase = clean;
    foreignMarked.journal = ForeignJournal(scratch, true);
    foreignUnmarked.journal = ForeignJournal(scratch, false);
    newDatabase.journal = NewDatabaseJournal();
    ASSERT_FALSE(foreignMarked.journal.empty());
    ASSERT_FALSE(foreignUnmarked.journal.empty());

    // The file written on and closed, then put in the rollback journal and killed in a transaction.
    Files olderCopy = clean;
    session.Open(Path());
    Documents(session, 50, 60);
    session.Close();
    ASSERT_TRUE(KillInTransaction(Path(), kChangeEverything));
    olderCopy.journal = Bytes(Path() + "-journal");
    // The journal replayed at the next opening, the file written on since, and the journal put back.
    session.Open(Path());
    Documents(session, 60, 70);
    session.Close();
    Files movedOn = Files::Of(Path());
    movedOn.journal = olderCopy.journal;

    const Files afterAll = Files::Of(Path());
    const RefusedCase cases[] = {
        {"another folder's journal, its page 1 marked", foreignMarked, "es de otra base de datos"},
        {"another folder's journal, its page 1 unmarked", foreignUnmarked, "es de otra base de datos"},
        {"the file's own journal beside an older copy of it", olderCopy, "es de una sesión posterior a ella"},
        {"the file's own journal put back once it moved on", movedOn, "es una copia anterior del suyo"},
        {"a new database's journal", newDatabase,
         "no lleva su marca, así que no se sabe de qué base de datos es. No se escribió nada en ninguno de "
         "los dos archivos. Si es de un cambio hecho en ella con otro programa (como sqlite3) que se cortó, "
         "copie antes los dos archivos y ábrala una vez con ese programa, que deshace ese cambio; si no, "
         "quite ese archivo."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.files, c.says, "-journal");
    }

    // Without the journal, the file opens with all its documents.
    afterAll.PutAt(Path());
    EXPECT_EQ(CountDocuments(), 70);
}

// Beside no file, or an empty one, SQLite replays nothing: it removes the journal, and the opening makes
// the file anew. A journal of a change in a file that had pages (another folder's, or of the file that
// was lost) is refused so, and nothing is made or written; the journal of a database that was new then
// loses nothing, and the file opens.
TEST_F(LeftoverLogTest, AJournalOfAFileWithPagesBesideNoFileOrAnEmptyOneIsRefused) {
    session.Close();
    const std::string scratch = Path() + ".otra-carpeta";
    fs::create_directories(scratch);
    const std::string foreign = ForeignJournal(scratch, true);
    ASSERT_FALSE(foreign.empty());
    const std::string refused = "La base de datos " + Path() + " no se abrió: ";
    const std::string change = "el archivo " + Path() +
                               "-journal que tiene al lado es de un cambio en una base "
                               "de datos que tenía datos";
    const struct {
        const char* name;
        bool exists;
        std::string says;
    } cases[] = {
        {"no file", false,
         refused + "no existe, y " + change +
             ". No se creó la base de datos ni se escribió nada en ese archivo."},
        {"an empty file", true,
         refused + "está vacía, y " + change +
             ": no es suyo. No se escribió nada en ninguno de los dos archivos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path());
        if (c.exists)
            std::ofstream(Path(), std::ios::binary);
        std::ofstream(Path() + "-journal", std::ios::binary) << foreign;
        try {
            session.Open(Path());
            ADD_FAILURE() << "opened";
        } catch (const EDamagedDatabase& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
        EXPECT_EQ(fs::exists(Path()), c.exists);
        if (c.exists) {
            EXPECT_EQ(fs::file_size(Path()), 0u);
        }
        EXPECT_TRUE(Bytes(Path() + "-journal") == foreign) << "the -journal was written";
        EXPECT_FALSE(fs::exists(Path() + "-wal"));
    }

    fs::remove(Path());
    std::ofstream(Path(), std::ios::binary);
    std::ofstream(Path() + "-journal", std::ios::binary) << NewDatabaseJournal();
    session.Open(Path());
    EXPECT_FALSE(fs::exists(Path() + "-journal"));
    EXPECT_EQ(Answer(session, "PRAGMA journal_mode"), "wal");
}

// An older journal of the file's own, put back beside it after exactly one later transaction (a copy
// restored only in the files missing from the folder), carries the change counter one behind, as the
// journal of a kill in that very transaction does: nothing tells them apart, and SQLite replays it
// into a file in its rollback journal, as the store's are. A later transaction that changed only pages
// the journal holds is undone, and the file opens sound: nothing can be said of it. One that also
// grew the file from a page the journal does not hold leaves it broken, and the opening says so,
// naming the journal it replayed.
TEST_F(LeftoverLogTest, AnOlderJournalOfItsOwnPutBackAfterOneTransactionIsReplayed) {
    session.Close();
    const std::string path = Path() + ".parcialidades";
    const std::string journal = path + "-journal";
    DatabaseFile::Settings rollback;
    rollback.journal = DatabaseFile::Journal::Rollback;
    const std::string tenBefore = Text(10).substr(1, Text(10).size() - 2);
    const struct {
        const char* name;
        const char* killed; // the transaction whose journal is kept
        const char* later;  // the one more transaction after its replay
        bool broken;
    } cases[] = {
        {"a later change within the pages the journal holds: undone", kChangeEverything,
         "update documentos set t = 'después' where n = 10", false},
        {"a later change that grew the file from a page the journal does not hold: broken",
         "insert into documentos select n + 1000, t from documentos where n < 30",
         "update documentos set t = t || hex(zeroblob(20000)) where n = 10", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* side : {"", "-journal"})
            fs::remove(path + side);
        {
            DatabaseFile file(LinkedSqlite(), path, rollback);
            std::string sql = "create table documentos (n integer, t text); BEGIN;";
            for (int i = 0; i < 50; ++i)
                sql += "insert into documentos values (" + std::to_string(i) + ", " + Text(i) + ");";
            ASSERT_EQ(sqlite3_exec(file.Handle(), (sql + "COMMIT").c_str(), nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        ASSERT_TRUE(KillInTransaction(path, c.killed));
        const std::string older = Bytes(journal);
        {
            DatabaseFile file(LinkedSqlite(), path, rollback);
            ASSERT_FALSE(fs::exists(journal));
            ASSERT_EQ(sqlite3_exec(file.Handle(), c.later, nullptr, nullptr, nullptr), SQLITE_OK);
        }
        std::ofstream(journal, std::ios::binary) << older;
        try {
            DatabaseFile file(LinkedSqlite(), path, rollback);
            ASSERT_FALSE(c.broken) << "opened, quick_check: " << Answer(file.Handle(), "PRAGMA quick_check");
            EXPECT_EQ(Answer(file.Handle(), "PRAGMA quick_check"), "ok");
            EXPECT_EQ(Answer(file.Handle(), "select count(*) from documentos"), "50");
            EXPECT_EQ(Answer(file.Handle(), "select t from documentos where n = 10"), tenBefore)
                << "the later transaction was not undone";
        } catch (const EDamagedDatabase& e) {
            const std::string text = e.what();
            EXPECT_TRUE(c.broken) << text;
            EXPECT_EQ(
                text.rfind("La base de datos " + path +
                               " está dañada: SQLite encuentra su estructura rota, después de que SQLite "
                               "le aplicó el archivo " +
                               journal +
                               " que tenía al lado: escribió en ella lo que ese archivo guardaba y lo "
                               "quitó. ",
                           0),
                0u)
                << text;
            EXPECT_NE(
                text.find("o uno anterior suyo que se puso de vuelta después de un cambio más (una copia "
                          "restaurada solo en los archivos que faltaban)"),
                std::string::npos)
                << text;
            EXPECT_EQ(text.find("No se escribió"), std::string::npos) << text;
        }
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_FALSE(fs::exists(path + "-shm"));
    }
}
