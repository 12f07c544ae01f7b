// A database that the user running the program may not read or write is refused when the session
// opens it, by a message that names the file and says what cannot be done with it: the engine
// itself would open it and fail only at the first write, in its own words ("attempt to write a
// readonly database"), naming no file.

#include "DbFixture.h"
#include "OtherUser.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>

using AccessTest = DbTest;

TEST_F(AccessTest, ADatabaseThisUserCannotReadOrWriteIsNamedWhenOpened) {
    CreateClients();
    {
        TTable t(session, "dbclientes");
        t.Open();
        AddClient(t, "UNO", "AAA010101AAA");
    }
    session.Close();
    const std::string folder = std::filesystem::path(Path()).parent_path().string();
    const struct {
        const char* name;
        mode_t file;
        mode_t folder;
        bool otherUser; // the program run as another user: the files stay root's
        std::string says;
    } cases[] = {
        {"a read-only file", 0444, 0755, false,
         "no se puede escribir en el archivo (no tiene permiso de escritura)"},
        {"an unreadable file", 0000, 0755, false,
         "no se puede leer el archivo (no tiene permiso de lectura)"},
        {"a folder that takes no log beside the file", 0644, 0555, false,
         "no se puede escribir en su carpeta " + folder + " (no tiene permiso de escritura)"},
        {"root's file of 0644, run as nobody", 0644, 0755, true,
         "no se puede escribir en el archivo (no tiene permiso de escritura)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUser && !OtherUserAvailable())
            continue; // only root can run it as another user
        ASSERT_EQ(::chmod(Path().c_str(), c.file), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
        const auto open = [&] {
            TSession other;
            other.Open(Path());
            return std::string("abierta");
        };
        const std::string got = c.otherUser ? AsOtherUser(open) : InNewProcess(open);
        ::chmod(folder.c_str(), 0755);
        ::chmod(Path().c_str(), 0644);
        EXPECT_EQ(got, "excepción: No se puede abrir la base de datos " + Path() + ": " + c.says);
    }
    // A log beside it that this user may not write (another user's) is the file named.
    const std::string log = Path() + "-wal";
    { std::ofstream made(log); }
    ASSERT_EQ(::chmod(log.c_str(), 0444), 0);
    EXPECT_EQ(InNewProcess([&] {
                  TSession other;
                  other.Open(Path());
                  return std::string("abierta");
              }),
              "excepción: No se puede abrir la base de datos " + Path() +
                  ": no se puede escribir en su archivo " + log + " (no tiene permiso de escritura)");
    std::filesystem::remove(log);
    // Its permissions back, the database opens with its rows.
    session.Open(Path());
    EXPECT_EQ(CountRows("dbclientes"), 1);
}

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void CopyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

} // namespace

// A backup of the database file restored while the log of a killed session stays beside it: SQLite
// would replay that log into pages it does not belong to. The opening refuses it, names the file,
// and leaves the file byte for byte as it was; the log of the file's own killed session is replayed
// as ever.
TEST_F(AccessTest, AForeignLogBesideARestoredCopyIsRefusedAndNothingWritten) {
    const std::string text(400, 'x');
    const auto rows = [&](const std::string& table, int from, int to) {
        session.Execute("BEGIN");
        for (int i = from; i < to; ++i)
            session.Execute("insert into " + table + " values (" + std::to_string(i) + ", '" + text + "')");
        session.Execute("COMMIT");
    };
    session.Execute("create table uno (n integer, t text)");
    rows("uno", 0, 20);
    session.Close();
    const std::string copia = Path() + ".copia";
    CopyFile(Path(), copia); // the backup

    // Written on: the table grows, another is made, and the file takes it all at closing.
    session.Open(Path());
    rows("uno", 20, 200);
    session.Execute("create table dos (n integer, t text)");
    rows("dos", 0, 100);
    session.Close();

    // More written, and the program killed: its log stays.
    session.Open(Path());
    session.Execute("delete from uno where n % 3 = 0");
    rows("dos", 100, 200);
    const std::string log = Path() + "-wal";
    ASSERT_GT(std::filesystem::file_size(log), 0u);
    CopyFile(log, log + ".muerto");
    CopyFile(Path() + "-shm", Path() + "-shm.muerto");
    CopyFile(Path(), Path() + ".muerto");
    session.Close();

    // The file's own log, as the killed program left them: its rows are there.
    CopyFile(Path() + ".muerto", Path());
    CopyFile(log + ".muerto", log);
    CopyFile(Path() + "-shm.muerto", Path() + "-shm");
    session.Open(Path());
    EXPECT_EQ(CountRows("dos"), 200);
    session.Close();

    // The backup restored beside the killed program's log.
    CopyFile(copia, Path());
    CopyFile(log + ".muerto", log);
    CopyFile(Path() + "-shm.muerto", Path() + "-shm");
    const std::string before = Bytes(Path());
    const std::string logBefore = Bytes(log);
    try {
        session.Open(Path());
        ADD_FAILURE() << "the damaged database opened";
    } catch (const EDamagedDatabase& e) {
        const std::string said = e.what();
        EXPECT_EQ(said.rfind("La base de datos " + Path() + " no se abrió: el archivo " + log +
                                 " que tiene al lado es de una sesión posterior a ella",
                             0),
                  0u)
            << said;
        EXPECT_NE(said.find("No se escribió nada en ninguno de los dos archivos."), std::string::npos)
            << said;
    }
    EXPECT_FALSE(session.Active());
    EXPECT_EQ(Bytes(Path()), before);
    EXPECT_EQ(Bytes(log), logBefore);

    // Without the foreign log the backup opens with its rows.
    std::filesystem::remove(log);
    std::filesystem::remove(Path() + "-shm");
    session.Open(Path());
    EXPECT_EQ(CountRows("uno"), 20);
}

// A file that is no database, or one whose structure is broken, is refused at opening, before
// anything is written into it, in the program's words; SQLite's own are the detail, for the log.
TEST_F(AccessTest, AFileThatIsNoDatabaseIsRefusedAsFound) {
    session.Execute("create table uno (n integer)");
    session.Close();
    std::string broken = Bytes(Path());
    broken[100] = 0x11; // the schema's page is of no kind SQLite knows
    const struct {
        const char* name;
        std::string bytes;
        std::string says;
        std::string engine;
    } cases[] = {
        {"no database", std::string(8192, 'q'),
         "El archivo " + Path() + " no es una base de datos de SQLite, o su cabecera está dañada.",
         "file is not a database"},
        {"a broken schema page", broken,
         "La base de datos " + Path() + " está dañada: SQLite encuentra su estructura rota.",
         "database disk image is malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(Path(), std::ios::binary | std::ios::trunc) << c.bytes; }
        try {
            session.Open(Path());
            ADD_FAILURE() << "opened";
        } catch (const EDamagedDatabase& e) {
            EXPECT_EQ(std::string(e.what()), c.says + " No se escribió nada en ella.");
            EXPECT_EQ(e.Detail().rfind(c.engine, 0), 0u) << e.Detail();
        }
        EXPECT_EQ(Bytes(Path()), c.bytes);
    }
}

// The engine's failures reach the program's Spanish messages by their cause; the engine's own English
// text is kept as the detail, which only the log shows.
TEST_F(AccessTest, TheEnginesFailuresAreNamedInTheProgramsWords) {
    const auto exec = [this](const std::string& sql) {
        TQuery q(session);
        q.SQL.SetText(sql);
        q.ExecSQL();
    };
    exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL CHECK (length(v) < 5))");
    exec("INSERT INTO t (k, v) VALUES (1, 'uno')");
    exec("CREATE TABLE big (b BLOB)");
    const struct {
        const char* name;
        std::string before; // run first
        std::string sql;
        std::string says;
        std::string engine; // the start of the engine's text
    } cases[] = {
        {"a key taken", "", "INSERT INTO t (k, v) VALUES (1, 'otro')",
         "ya hay un registro con la misma clave", "UNIQUE constraint failed"},
        {"a value missing", "", "INSERT INTO t (k) VALUES (2)", "falta un valor obligatorio",
         "NOT NULL constraint failed"},
        {"a rule of the table", "", "INSERT INTO t (k, v) VALUES (3, 'demasiado')",
         "un valor no cumple una regla de la tabla", "CHECK constraint failed"},
        {"a full disk", "PRAGMA max_page_count = 1", "INSERT INTO big (b) VALUES (zeroblob(100000))",
         "el disco está lleno", "database or disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.before.empty())
            session.Execute(c.before);
        try {
            exec(c.sql);
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), "Consulta: " + c.says);
            EXPECT_EQ(e.Detail().rfind(c.engine, 0), 0u) << e.Detail();
        }
    }
    // A table that a statement of this same program still reads cannot be dropped: no other
    // process is in the way.
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(session.Handle(), "SELECT k FROM t", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
    try {
        exec("DROP TABLE t");
        ADD_FAILURE() << "dropped";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Consulta: la base de datos está ocupada por otra operación de este mismo programa");
        EXPECT_EQ(e.Detail().rfind("database table is locked", 0), 0u) << e.Detail();
    }
    sqlite3_finalize(reading);
}

// A full disk is named as such whichever SQLite error meets it: a write (SQLITE_FULL) or the
// "-shm" that a database in write-ahead mode needs beside it, which SQLite reports as an I/O error.
// (A small filesystem of its own needs root; elsewhere the test is skipped.)
TEST_F(AccessTest, AFullDiskIsNamedWhicheverErrorSQLiteGives) {
    session.Close();
    const std::string folder = std::filesystem::path(Path()).parent_path().string() + "/pequeno";
    std::filesystem::create_directories(folder);
    if (::mount("quenthora-full", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no small filesystem: " << std::strerror(errno);
    const std::string path = folder + "/ZLQ.sqlite";
    {
        TSession small;
        small.Open(path);
        small.Execute("create table t (b blob)");
    }
    {
        std::ofstream filler(folder + "/relleno", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())))
            filler.flush();
    }
    try {
        TSession small;
        small.Open(path);
        small.Execute("insert into t values (zeroblob(100000))");
        ADD_FAILURE() << "written";
    } catch (const EDatabaseError& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find("el disco está lleno"), std::string::npos) << said << " / " << e.Detail();
    }
    EXPECT_EQ(::umount(folder.c_str()), 0) << std::strerror(errno);
}
