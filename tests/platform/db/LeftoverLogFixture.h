#pragma once
// A company database with documents, and the files of a database as a program leaves them, for the
// tests of the "-wal" found beside it at an opening.

#include "DbFixture.h"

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
