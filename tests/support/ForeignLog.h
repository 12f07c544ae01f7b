#pragma once
// The "-wal" that another database leaves behind when the program writing it is killed: its page 1
// among its pages, carrying an identity as the program's databases do (`marked`), or none, as any
// database the program never opened.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Its bytes; `scratch` is a folder of the test's own, left as it was.
inline std::string ForeignLog(const std::string& scratch, bool marked) {
    namespace fs = std::filesystem;
    const std::string path = scratch + "/otra-base.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql = std::string("PRAGMA journal_mode=WAL;") +
                            (marked ? "PRAGMA application_id=4242;" : "") +
                            "CREATE TABLE dbempresas (rfc TEXT, nombre TEXT);"
                            "INSERT INTO dbempresas VALUES ('XAXX010101000', 'OTRA');";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    std::ifstream in(path + "-wal", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    for (const char* side : {"", "-wal", "-shm"})
        fs::remove(path + side);
    return log;
}
