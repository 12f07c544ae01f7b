#pragma once
// A hot rollback journal as a program leaves it when it is killed in a transaction: a child process
// writes in SQLite's rollback journal with a cache of a few pages, so that SQLite writes the
// journal's header and some changed pages into the file before the commit, and is killed there with
// SIGKILL. The file is then half changed, and its journal holds the pages as they were.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `statements` on the database at `path` (put in the rollback journal first, when written ahead)
// in a transaction of a child process, killed before its commit. No connection of this process may be
// open on the file. True when the statements ran and a hot journal is left beside the file.
inline bool KillInTransaction(const std::string& path, const std::string& statements) {
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(ready[0]);
        sqlite3* db = nullptr;
        const std::string sql =
            "PRAGMA journal_mode=DELETE; PRAGMA cache_size=10; BEGIN; " + statements + ";";
        const char ran = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                                 sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK
                             ? 'y'
                             : 'n';
        (void)!write(ready[1], &ran, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char ran = 'n';
    (void)!read(ready[0], &ran, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::ifstream journal(path + "-journal", std::ios::binary);
    const int first = journal.get();
    return ran == 'y' && first > 0;
}

// The hot journal that another database, written in a child killed so, leaves; `scratch` is a folder
// of the test's own, left as it was. `marked`: its page 1 carries an identity, as the program's
// databases do; else none, as any database the program never opened.
inline std::string ForeignJournal(const std::string& scratch, bool marked) {
    namespace fs = std::filesystem;
    const std::string path = scratch + "/otra-base.sqlite";
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        const std::string sql =
            std::string(marked ? "PRAGMA application_id=4242;" : "") +
            "CREATE TABLE dbempresas (rfc TEXT, nombre TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO dbempresas SELECT 'XAXX010101000', replace(printf('%2000s', ''), ' ', 'o') FROM n;";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string journal;
    if (KillInTransaction(path, "INSERT INTO dbempresas SELECT rfc, nombre FROM dbempresas; "
                                "UPDATE dbempresas SET nombre = upper(nombre)")) {
        std::ifstream in(path + "-journal", std::ios::binary);
        journal.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const char* side : {"", "-journal"})
        fs::remove(path + side);
    return journal;
}
