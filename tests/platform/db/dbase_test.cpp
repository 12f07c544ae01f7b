// Queries whose database name is a folder of dBase tables.

#include "Db.h"
#include "DbfFixture.h"
#include "DbfFolder.h"
#include "Format.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <thread>

namespace {

class DbaseTest : public ::testing::Test {
protected:
    // Rows of the query on the folder, each value as text ("<null>" for none).
    std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::string& folder = {}) {
        TQuery q(session);
        q.SetDatabaseName(folder.empty() ? tmp.Path() : folder);
        q.SQL.SetText(sql);
        q.Open();
        std::vector<std::vector<std::string>> rows;
        for (; !q.Eof(); q.Next()) {
            rows.emplace_back();
            for (int i = 0; i < q.FieldCount(); ++i)
                rows.back().push_back(q.Fields[i].IsNull() ? "<null>" : q.Fields[i].AsString());
        }
        return rows;
    }

    TempFolder tmp;
    TSession session; // never opened: a folder query needs no database file
};

using Rowset = std::vector<std::vector<std::string>>;

const std::vector<DbfField> kFields = {{"CLAVE", 'C', 12}, {"TEXTO", 'C', 30}, {"IMPORTE", 'N', 15, 6},
                                       {"CANT", 'N', 6},   {"FECHA", 'D', 8},  {"ACTIVO", 'L', 1}};

TEST_F(DbaseTest, FieldsReadAsTheEngineReadThem) {
    {
        DbfTableWriter w(tmp.File("DATOS.DBF"), kFields, kDbfWindows1252);
        w.Add({"  K1", "Canción Ñandú  ", "150", "3", "20120815", "T"});
        w.Add({"K2", " café & té", "22.4", "", "", "F"});
        w.Add({"BORRADO", "no se lee", "1", "1", "20120101", "T"}, true);
        w.Add({"K3", "", "-0.5", "-12", "20121231", " "});
    }
    // Leading blanks are data; only the pad blanks on the right go. Numbers in general format,
    // dates as the short date, a deleted record left out.
    EXPECT_EQ(Rows("select * from datos"), (Rowset{{"  K1", "Canción Ñandú", "150", "3", "15/8/2012", "True"},
                                                   {"K2", " café & té", "22.4", "<null>", "<null>", "False"},
                                                   {"K3", "", "-0.5", "-12", "31/12/2012", "<null>"}}));
    // The generated dialect: TRIM, "(expr)as alias", arithmetic on the numbers.
    EXPECT_EQ(Rows("select (importe*cant)as TOTAL, (texto)as T from DATOS where (TRIM(clave) = 'K1')"),
              (Rowset{{"450", "Canción Ñandú"}}));
}

TEST_F(DbaseTest, TextsFollowTheCodePageOfTheHeader) {
    const std::string text = "Ñoño Canción Pingüino °";
    struct Case {
        int codePage;
        std::string file;
    } cases[] = {{kDbfWindows1252, "w57.dbf"}, {kDbfWindowsAnsi, "w03.dbf"}, {kDbfNoCodePage, "none.dbf"},
                 {0x64, "other.dbf"}, // a code page of its own (Eastern Europe): read as Windows-1252
                 {kDbfCp850, "dos850.dbf"},    {kDbfCp437, "dos437.dbf"}};
    for (const Case& c : cases) {
        {
            DbfTableWriter w(tmp.File(c.file), {{"TEXTO", 'C', 40}}, c.codePage);
            w.Add({text});
        }
        const std::string table = c.file.substr(0, c.file.size() - 4);
        EXPECT_EQ(Rows("select texto from " + table), (Rowset{{text}})) << c.file;
    }
    // cp437 has no "°" at the place of Windows-1252: the bytes of one code page read through
    // another differ, so the header's byte is what decides.
    {
        DbfTableWriter w(tmp.File("mal.dbf"), {{"TEXTO", 'C', 10}}, kDbfCp850);
        w.Add({"Ñ"});
    }
    EXPECT_EQ(Rows("select texto from mal"), (Rowset{{"Ñ"}}));
}

TEST_F(DbaseTest, TablesWrittenByAnotherWriterReadTheSame) {
    const std::vector<DbfRecord> records = {{{"K1", "Pingüino Ñandú", "150", "3", "20120815", "T"}},
                                            {{"K2", "borrado", "1", "1", "20120101", "F"}, true},
                                            {{"K3", "café", "22.4", "", "", "F"}}};
    for (const std::string codepage : {"cp1252", "cp850"}) {
        WriteDbfWithPython(tmp.File("py_" + codepage + ".dbf"), kFields, codepage, records);
        EXPECT_EQ(Rows("select * from PY_" + codepage),
                  (Rowset{{"K1", "Pingüino Ñandú", "150", "3", "15/8/2012", "True"},
                          {"K3", "café", "22.4", "<null>", "<null>", "False"}}))
            << codepage;
    }
}

TEST_F(DbaseTest, FileNamesMatchInAnyLetterCaseAndOnlyInsideTheFolder) {
    {
        DbfTableWriter a(tmp.File("fact03.dbf"), {{"A", 'C', 5}}, kDbfWindows1252);
        a.Add({"lower"});
        DbfTableWriter b(tmp.File("INVE03.DBF"), {{"A", 'C', 5}}, kDbfWindows1252);
        b.Add({"upper"});
    }
    EXPECT_EQ(Rows("select a from FACT03"), (Rowset{{"lower"}}));
    EXPECT_EQ(Rows("select a from inve03"), (Rowset{{"upper"}}));
    EXPECT_EQ(Rows("select fact03.a, Inve03.a from Fact03, INVE03"), (Rowset{{"lower", "upper"}}));

    // A table outside the folder cannot be named into it.
    const std::string inner = tmp.MakeFolder("inner");
    EXPECT_THROW(Rows("select a from \"../fact03\"", inner), EDatabaseError);
    try {
        Rows("select a from FA0TY3");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("FA0TY3"), std::string::npos) << e.Message();
    }
}

TEST_F(DbaseTest, FolderQueriesAreReadOnlyAndNeedAFolder) {
    {
        DbfTableWriter w(tmp.File("t.dbf"), {{"A", 'C', 5}}, kDbfWindows1252);
        w.Add({"x"});
    }
    TQuery q(session);
    q.SetDatabaseName(tmp.Path() + "/");
    q.SQL.SetText("delete from t");
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    EXPECT_EQ(Rows("select a from t"), (Rowset{{"x"}}));

    TQuery missing(session);
    missing.SetDatabaseName(tmp.File("no-such-folder"));
    missing.SQL.SetText("select 1");
    EXPECT_THROW(missing.Open(), EDatabaseError);

    // The name changes only while closed.
    q.SQL.SetText("select a from t");
    q.Open();
    EXPECT_THROW(q.SetDatabaseName("ZLQ"), EDatabaseError);
}

TEST_F(DbaseTest, ValuesAreBoundAsParameters) {
    {
        DbfTableWriter w(tmp.File("t.dbf"), {{"CLAVE", 'C', 10}, {"N", 'N', 4}}, kDbfWindows1252);
        w.Add({"  O'HARA", "1"});
        w.Add({"X", "2"});
    }
    TQuery q(session);
    q.SetDatabaseName(tmp.Path());
    q.SQL.SetText("select n from t where TRIM(clave) = ?");
    q.Params()[0].SetAsString("O'HARA");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields[0].AsString(), "1");
}

TEST_F(DbaseTest, ATableIsReadAgainOnlyWhenItsFileChanges) {
    const auto write = [&](const std::string& value, const std::string& file = "t.dbf") {
        DbfTableWriter w(tmp.File(file), {{"A", 'C', 10}}, kDbfWindows1252);
        w.Add({value});
    };
    write("uno");
    DbfFolder& folder = session.DbaseFolder(tmp.Path() + "/");
    EXPECT_EQ(&folder, &session.DbaseFolder(tmp.Path()));
    EXPECT_EQ(Rows("select a from t"), (Rowset{{"uno"}}));
    EXPECT_EQ(Rows("select a from T where a <> 'x'"), (Rowset{{"uno"}}));
    EXPECT_EQ(folder.TableReads(), 1);

    // Same size, another content: a new file (another inode) is read again.
    write("dos");
    EXPECT_EQ(Rows("select a from t"), (Rowset{{"dos"}}));
    EXPECT_EQ(folder.TableReads(), 2);

    // Changed in place, same inode and size: the time tells.
    {
        std::string bytes = ReadTextFile(tmp.File("t.dbf"));
        const size_t at = bytes.rfind("dos");
        bytes.replace(at, 3, "tre");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FILE* f = std::fopen(tmp.File("t.dbf").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(Rows("select a from t"), (Rowset{{"tre"}}));
    EXPECT_EQ(folder.TableReads(), 3);

    // The file replaced by one whose name differs in letter case.
    std::filesystem::remove(tmp.File("t.dbf"));
    write("cuatro", "T.DBF");
    EXPECT_EQ(Rows("select a from t"), (Rowset{{"cuatro"}}));

    // Another short date: dates are written anew.
    {
        DbfTableWriter w(tmp.File("d.dbf"), {{"F", 'D', 8}}, kDbfWindows1252);
        w.Add({"20120815"});
    }
    EXPECT_EQ(Rows("select f from d"), (Rowset{{"15/8/2012"}}));
    const std::string saved = FormatSettings.ShortDateFormat;
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    EXPECT_EQ(Rows("select f from d"), (Rowset{{"15/08/2012"}}));
    FormatSettings.ShortDateFormat = saved;

    // Removed: the query fails rather than answering from the copy.
    std::filesystem::remove(tmp.File("T.DBF"));
    EXPECT_THROW(Rows("select a from t"), EDatabaseError);
}

// How SQLite runs the text on the folder's copy.
std::string Plan(DbfFolder& folder, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(folder.Handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string(";");
    sqlite3_finalize(st);
    return plan;
}

TEST_F(DbaseTest, LargeTablesAreSearchedThroughTheirTrimmedKeys) {
    const auto write = [&](int factor) {
        DbfTableWriter w(tmp.File("big.dbf"), {{"CLAVE", 'C', 10}, {"N", 'N', 8}}, kDbfWindows1252);
        for (int i = 0; i < 1500; ++i)
            w.Add({"  K" + std::to_string(i), std::to_string(i * factor)});
        DbfTableWriter small(tmp.File("small.dbf"), {{"CLAVE", 'C', 10}, {"N", 'N', 8}}, kDbfWindows1252);
        small.Add({"  K5", "1"});
    };
    write(1);
    DbfFolder& folder = session.DbaseFolder(tmp.Path());
    const std::string search = "select n from BIG where (TRIM(clave) = 'K700')";
    EXPECT_EQ(Rows(search), (Rowset{{"700"}}));
    EXPECT_NE(Plan(folder, search).find("USING INDEX"), std::string::npos) << Plan(folder, search);
    EXPECT_EQ(Rows("select big.n from big, small where TRIM(big.clave) = 'K5' and big.clave = small.clave"),
              (Rowset{{"5"}}));
    EXPECT_TRUE(Rows("select n from big where TRIM(clave) = 'K1500'").empty());
    // The file changes: the new copy is indexed again and answers with the new values.
    write(2);
    EXPECT_EQ(Rows(search), (Rowset{{"1400"}}));
    EXPECT_NE(Plan(folder, search).find("USING INDEX"), std::string::npos) << Plan(folder, search);
}

TEST_F(DbaseTest, AFileThatIsNoTableIsAnError) {
    WriteTextFile(tmp.File("roto.dbf"), "esto no es una tabla");
    EXPECT_THROW(Rows("select * from roto"), EDatabaseError);
    // A header that promises more records than the file holds.
    {
        DbfTableWriter w(tmp.File("corto.dbf"), {{"A", 'C', 10}}, kDbfWindows1252);
        for (int i = 0; i < 50; ++i)
            w.Add({"fila" + std::to_string(i)});
    }
    std::filesystem::resize_file(tmp.File("corto.dbf"),
                                 std::filesystem::file_size(tmp.File("corto.dbf")) - 200);
    EXPECT_THROW(Rows("select * from corto"), EDatabaseError);
}

} // namespace
