#pragma once
// A company database with documents, and the files of a database as a program leaves them, for the
// tests of the "-wal" found beside it at an opening.

#include "DbFixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Copy(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The files of a database as a program left them: the file, and its "-wal" and "-shm" when there,
// and its rollback journal ("-journal") when there.
struct Files {
    std::string db, wal, shm;
    bool hasShm = false;
    std::string journal;

    static Files Of(const std::string& path) {
        Files f{Bytes(path), Bytes(path + "-wal"), Bytes(path + "-shm"), fs::exists(path + "-shm"),
                Bytes(path + "-journal")};
        return f;
    }
    void PutAt(const std::string& path) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << db;
        std::ofstream(path + "-wal", std::ios::binary | std::ios::trunc) << wal;
        fs::remove(path + "-shm");
        if (hasShm)
            std::ofstream(path + "-shm", std::ios::binary | std::ios::trunc) << shm;
        fs::remove(path + "-journal");
        if (!journal.empty())
            std::ofstream(path + "-journal", std::ios::binary | std::ios::trunc) << journal;
    }
};

inline std::string Text(int i) {
    return "'" + std::to_string(i) + std::string(2000, 'd') + "'";
}

// Documents from..to-1, one transaction.
inline void Documents(TSession& session, int from, int to) {
    session.Execute("BEGIN");
    for (int i = from; i < to; ++i)
        session.Execute("insert into documentos values (" + std::to_string(i) + ", " + Text(i) + ")");
    session.Execute("COMMIT");
}

// A case of a log refused beside the database: what it is, the files, and what the refusal says of it.
struct RefusedCase {
    const char* name;
    const Files& files;
    std::string says;
};

class LeftoverLogTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session.Execute("create table documentos (n integer, t text)");
        Documents(session, 0, 50);
        session.Close();
        ASSERT_FALSE(fs::exists(Path() + "-wal"));
    }

    // Another program folder's database, vacuumed: every page of it is in its log, here beside the
    // file `db`. `documents` rows of 2 KB make the log as large as wanted.
    Files OtherFoldersVacuumedLog(const std::string& db, int documents = 0) {
        const std::string other = Path() + ".otra";
        for (const char* side : {"", "-wal", "-shm"})
            fs::remove(other + side);
        TSession session2;
        session2.Open(other);
        session2.Execute("create table dbempresas (rfc text, nombre text)");
        session2.Execute("insert into dbempresas values ('XAXX010101000', 'OTRA')");
        session2.Execute("create table documentos (n integer, t text)");
        Documents(session2, 0, documents);
        session2.Close();
        session2.Open(other);
        session2.Execute("VACUUM");
        Files vacuumed = Files::Of(other);
        vacuumed.db = db;
        vacuumed.hasShm = false;
        return vacuumed;
    }

    // A database without marks whose tables were written side by side, its log rewriting one of
    // them, and its dump restored: there the log's pages fall on the other table's. The file is sound
    // alone, and broken read with the log.
    Files UnmarkedFileWithBreakingLog() {
        Files broken;
        const std::string path = Path() + ".sinmarca";
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::string sql = "PRAGMA journal_mode=WAL; create table a (n integer, t text); create table b (n "
                          "integer, t text); BEGIN;";
        for (int i = 0; i < 300; ++i)
            sql += "insert into a values (" + std::to_string(i) + ", " + Text(i) +
                   "); insert into b values (" + std::to_string(i) + ", " + Text(i) + ");";
        sql += "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string beforeLog = path + ".antes";
        Copy(path, beforeLog);
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; update a set t = upper(t)", nullptr, nullptr, nullptr);
        broken.wal = Bytes(path + "-wal");
        sqlite3_close(db);
        const std::string restoredBefore = path + ".restaurada";
        EXPECT_EQ(
            std::system(("sqlite3 '" + beforeLog + "' .dump | sqlite3 '" + restoredBefore + "'").c_str()), 0);
        broken.db = Bytes(restoredBefore);
        return broken;
    }

    int CountDocuments() {
        session.Open(Path());
        const int n = CountRows("documentos");
        session.Close();
        return n;
    }

    // Opens the database with the files given and expects a refusal that names the file and its log
    // (`log`: "-wal" or "-journal"), with the files left as they were and no "-shm" made. Returns what
    // it said.
    std::string ExpectRefused(const Files& files, const std::string& says, const std::string& log = "-wal") {
        files.PutAt(Path());
        std::string text;
        try {
            session.Open(Path());
            ADD_FAILURE() << "opened";
        } catch (const EDamagedDatabase& e) {
            text = e.what();
            EXPECT_EQ(text.rfind("La base de datos " + Path() + " no se abrió: el archivo " + Path() + log +
                                     " que tiene al lado " + says,
                                 0),
                      0u)
                << text;
            EXPECT_NE(text.find("No se escribió nada en ninguno de los dos archivos."), std::string::npos)
                << text;
        }
        EXPECT_FALSE(session.Active());
        EXPECT_EQ(Bytes(Path()), files.db);
        EXPECT_EQ(Bytes(Path() + "-wal"), files.wal);
        EXPECT_TRUE(Bytes(Path() + "-journal") == files.journal) << "its -journal was written";
        EXPECT_EQ(fs::exists(Path() + "-shm"), files.hasShm);
        if (files.hasShm) {
            EXPECT_EQ(Bytes(Path() + "-shm"), files.shm);
        }
        return text;
    }
};
