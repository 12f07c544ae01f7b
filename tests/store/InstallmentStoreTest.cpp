// Parent documents and their installments in "parcialidades.db", through the library's exports.

#include "StoreFixture.h"

#include "ForeignLog.h"
#include "KilledTransaction.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Exact CREATE text expected in sqlite_master for the parent table. PadreFields holds the six text
// columns in this order, so index 5 is the UUID.
const char* const PadreTableSql =
    "CREATE TABLE \"comprobantePadre\" (\"idComprobantePadre\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "\"nParcialidad\" CHAR, \"total\" CHAR, \"fecha\" CHAR, \"serie\" CHAR, \"folio\" CHAR, \"uuid\" CHAR)";

// ParcialidadFields holds these eight text columns in this order; the installment's own UUID is at
// index 3.
const char* const ParcialidadTableSql =
    "CREATE TABLE \"comprobanteParcialidad\" (\"idComprobanteParcialidad\" INTEGER PRIMARY KEY AUTOINCREMENT "
    "NOT NULL, \"uuidComprobantePadre\" CHAR, \"seriePadre\" CHAR, \"folioPadre\" CHAR, "
    "\"uuidComprobanteParcialidad\" CHAR, \"serieParcialidad\" CHAR, \"folioParcialidad\" CHAR, "
    "\"xParcialidad\" CHAR, \"totalParcialidad\" CHAR)";

// Padre1 and Padre2 differ in every field, and Padre2's UUID is lowercase. "99.500000" must read
// back unchanged, since every column is text.
const PadreFields Padre1{"3", "1160.00", "2026-12-01T10:20:30",
                         "A", "101",     "6F1C2A9E-0B4D-4C55-9E2A-0123456789AB"};
const PadreFields Padre2{"12", "99.500000", "2026-12-02T08:00:00",
                         "B",  "7",         "a0000000-0000-4000-8000-00000000000b"};

using ::testing::ElementsAre;

TEST_F(StoreTest, FirstCompanyOpeningCreatesBothTablesAndTheSecondChangesNothing) {
    const fs::path file = File("parcialidades.db");
    ASSERT_FALSE(fs::exists(file));

    CreateInstallmentFile();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(TableSql(file, "comprobantePadre"), PadreTableSql);
    EXPECT_EQ(TableSql(file, "comprobanteParcialidad"), ParcialidadTableSql);
    // Both tables start empty after the first creation.
    EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM comprobantePadre")[0][0], "0");
    EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM comprobanteParcialidad")[0][0], "0");

    SavePadre(Padre1);
    // The parent fields are left empty on purpose; only the parent UUID links the installment to
    // Padre1.
    SaveParcialidad({Padre1[5], "", "", "UUID-P1", "C", "5", "1", "386.67"});
    // Snapshot of every table and index and its SQL, compared after the second opening to prove
    // nothing was added, dropped or altered.
    const auto schemaBefore = QueryFile(file, "SELECT type, name, sql FROM sqlite_master ORDER BY name");

    // Every later opening of the company calls both again; an existing table is no error.
    EXPECT_NO_THROW(CreateInstallmentFile());
    EXPECT_EQ(QueryFile(file, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), schemaBefore);
    EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM comprobantePadre")[0][0], "1");
    EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM comprobanteParcialidad")[0][0], "1");
}

// Saves and gets against a folder with no parcialidades.db.
TEST_F(StoreTest, WithoutTheFileSavesStoreNothingAndGetsAnswerEmpty) {
    const fs::path file = File("parcialidades.db");
    KeptStore& l = lib();

    EXPECT_NO_THROW(SavePadre(Padre1));
    EXPECT_NO_THROW(SaveParcialidad({Padre1[5], "", "", "U", "A", "1", "1", "1.00"}));

    // A by-UUID get answers a non-null object with every field empty, never null, so callers may
    // read its fields directly.
    const TComprobantePadre* padre = l.getComprobantePadreByUUID(Rfc(), Dir(), S(Padre1[5]));
    ASSERT_NE(padre, nullptr);
    EXPECT_EQ(Fields(*padre), PadreFields{});
    const TComprobanteParcialidad* parcialidad = l.getComprobanteParcialidadByUUID(Rfc(), Dir(), S("U"));
    ASSERT_NE(parcialidad, nullptr);
    EXPECT_EQ(Fields(*parcialidad), ParcialidadFields{});

    EXPECT_EQ(l.getComprobantesPadre(Rfc(), Dir())->Count(), 0);
    EXPECT_EQ(l.getComprobantesPadreByLike(Rfc(), Dir(), S(""))->Count(), 0);
    EXPECT_EQ(l.getComprobantesParcialidad(Rfc(), Dir())->Count(), 0);
    EXPECT_EQ(l.getComprobantesParcialidadByPadre(Rfc(), Dir(), S(Padre1[5]))->Count(), 0);

    // None of the ten calls above created the file.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(StoreTest, DeletedFileStoresNothingAndTheNextOpeningCreatesItAgain) {
    CreateInstallmentFile();
    SavePadre(Padre1);
    // Removing the file between calls must not make a save recreate it with an orphan row.
    fs::remove(File("parcialidades.db"));

    EXPECT_NO_THROW(SavePadre(Padre2));
    EXPECT_FALSE(fs::exists(File("parcialidades.db")));

    // Only the explicit creation brings the file back, and it comes back empty.
    CreateInstallmentFile();
    EXPECT_EQ(lib().getComprobantesPadre(Rfc(), Dir())->Count(), 0);
}

TEST_F(StoreTest, ParentsReadBackFieldByFieldInSavingOrder) {
    CreateInstallmentFile();
    const PadreFields accented{"1",   "0.10", "2026-01-01T00:00:00",
                               "ÑÜÁ", "€",    "C0FFEE00-0000-4000-8000-000000000000"};
    // An all-empty parent must round-trip as empty strings, not be dropped or turned into
    // something else.
    const PadreFields empty{};
    for (const PadreFields& f : {Padre1, Padre2, accented, empty})
        SavePadre(f);

    const TComprobantePadreList* all = lib().getComprobantesPadre(Rfc(), Dir());
    ASSERT_EQ(all->Count(), 4);
    EXPECT_EQ(Fields(*all->Items(0)), Padre1);
    EXPECT_EQ(Fields(*all->Items(1)), Padre2);
    EXPECT_EQ(Fields(*all->Items(2)), accented);
    EXPECT_EQ(Fields(*all->Items(3)), empty);
    // Indexes outside 0..Count()-1 throw on both sides, for 4 and for -1.
    EXPECT_THROW(all->Items(4), EStoreError);
    EXPECT_THROW(all->Items(-1), EStoreError);
}

TEST_F(StoreTest, ParentLookupIgnoresCaseAndTheFirstSavedRowWins) {
    CreateInstallmentFile();
    // later shares Padre1's UUID but is saved after it, with nParcialidad "9".
    PadreFields later = Padre1;
    later[0] = "9";
    for (const PadreFields& f : {Padre2, Padre1, later})
        SavePadre(f);

    struct Case {
        std::string uuid;
        PadreFields expected;
    };
    // Expected parent for each UUID. Padre1 matches in either case and wins over later. Padre2 is
    // found through its uppercased UUID. One character short, or empty, finds nothing, giving an
    // empty record.
    const Case cases[] = {
        {Padre1[5], Padre1},
        {"6f1c2a9e-0b4d-4c55-9e2a-0123456789ab", Padre1},
        {"A0000000-0000-4000-8000-00000000000B", Padre2},
        {"6F1C2A9E-0B4D-4C55-9E2A-0123456789A", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        const TComprobantePadre* found = lib().getComprobantePadreByUUID(Rfc(), Dir(), S(c.uuid));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Fields(*found), c.expected);
    }
}

TEST_F(StoreTest, TwoGetsReturnDistinctObjects) {
    CreateInstallmentFile();
    SavePadre(Padre1);
    SaveParcialidad({Padre1[5], "", "", "UUID-P1", "C", "5", "1", "386.67"});
    KeptStore& l = lib();

    TComprobantePadre* first = l.getComprobantePadreByUUID(Rfc(), Dir(), S(Padre1[5]));
    TComprobantePadre* second = l.getComprobantePadreByUUID(Rfc(), Dir(), S(Padre1[5]));
    ASSERT_NE(first, second);
    // The UUID strings themselves are separate allocations; this compares pointers, not text.
    EXPECT_NE(first->uuid, second->uuid);
    EXPECT_EQ(Fields(*first), Fields(*second));
    // Changing what one call answered leaves the other untouched.
    SysFreeString(first->uuid);
    first->uuid = nullptr;
    EXPECT_EQ(bstr::Text(second->uuid), Padre1[5]);

    EXPECT_NE(l.getComprobantesPadre(Rfc(), Dir())->Items(0), l.getComprobantesPadre(Rfc(), Dir())->Items(0));
    EXPECT_NE(l.getComprobanteParcialidadByUUID(Rfc(), Dir(), S("UUID-P1")),
              l.getComprobanteParcialidadByUUID(Rfc(), Dir(), S("UUID-P1")));
}

TEST_F(StoreTest, RfcIsAnyTextWithoutChangingTheResult) {
    // A null RFC still creates the file in Dir(), and saves under "" and another company's name
    // land in the same file in saving order.
    lib().createTableComprobantePadre(nullptr, Dir());
    lib().saveComprobantePadre(S(""), Dir(), MakePadre(Padre1).get());
    lib().saveComprobantePadre(S("OTRA EMPRESA"), Dir(), MakePadre(Padre2).get());
    EXPECT_THAT(Uuids(*lib().getComprobantesPadre(nullptr, Dir())), ElementsAre(Padre1[5], Padre2[5]));
}

// The prefix typed in the installments dialog is matched as typed: case aside, quotes, "%", "_" and
// "\" are plain characters and never part of the statement.
TEST_F(StoreTest, LikePrefixMatchesTheTypedTextLiterally) {
    CreateInstallmentFile();
    // Pairs that differ only where a LIKE wildcard would match ("100%" vs "1000", "X_Y" vs "XZY"),
    // plus quotes and a backslash.
    const std::string stored[] = {
        "ABCDEF01-0000-4000-8000-000000000001",
        "abcdef02-0000-4000-8000-000000000002",
        "100%-OFF",
        "1000-OFF",
        "X_Y",
        "XZY",
        "O'BRIEN\"Q",
        "C:\\PATH",
    };
    // Only the UUID matters here; the other fields are fixed.
    for (const std::string& uuid : stored)
        SavePadre({"1", "1.00", "", "", "", uuid});

    struct Case {
        std::string prefix;
        std::vector<std::string> expected;
    };
    // "" matches all eight in saving order. "100%" and "X_" each match one row, not their wildcard
    // twins. "%", "_" and "\" alone match nothing. Quoted SQL fragments match nothing.
    const Case cases[] = {
        {"", {stored, stored + 8}},
        {"abcdef", {stored[0], stored[1]}},
        {"ABCDEF02", {stored[1]}},
        {"100%", {stored[2]}},
        {"%", {}},
        {"X_", {stored[4]}},
        {"_", {}},
        {"O'B", {stored[6]}},
        {"O'BRIEN\"", {stored[6]}},
        {"\" OR 1=1 --", {}},
        {"' OR '1'='1", {}},
        {"\"; DROP TABLE \"comprobantePadre\"; --", {}},
        {"C:\\", {stored[7]}},
        {"\\", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const TComprobantePadreList* found = nullptr;
        ASSERT_NO_THROW(found = lib().getComprobantesPadreByLike(Rfc(), Dir(), S(c.prefix)));
        EXPECT_EQ(Uuids(*found), c.expected);
    }
    // Every row is still there after the injection-like prefixes, so none of them ran as SQL.
    EXPECT_EQ(lib().getComprobantesPadre(Rfc(), Dir())->Count(), 8);
}

// A UUID is stored exactly as the caller gives it, however long or odd, and touches no other row.
TEST_F(StoreTest, OddUuidsAreStoredAsGivenWithoutDisturbingOtherRows) {
    CreateInstallmentFile();
    // A 100,000-character UUID, SQL fragments, non-ASCII and emoji text, a wildcard and the empty
    // string.
    const std::string odd[] = {
        std::string(100000, 'F'),
        "'); DELETE FROM \"comprobantePadre\"; --",
        "\" OR \"\"=\"",
        "not-a-uuid ñ € 😀",
        "%",
        "",
    };
    std::vector<PadreFields> saved;
    saved.push_back(Padre1);
    for (const std::string& uuid : odd)
        saved.push_back({"1", "2.00", "2026-12-03T00:00:00", "Z", std::to_string(saved.size()), uuid});
    // Padre2 goes last so that a save that disturbed later rows would show up in the final
    // comparison.
    saved.push_back(Padre2);
    for (const PadreFields& f : saved)
        SavePadre(f);

    const TComprobantePadreList* all = lib().getComprobantesPadre(Rfc(), Dir());
    ASSERT_EQ(all->Count(), static_cast<int>(saved.size()));
    for (int i = 0; i < all->Count(); ++i)
        EXPECT_EQ(Fields(*all->Items(i)), saved[static_cast<size_t>(i)]) << "row " << i;

    // Skips Padre1 and Padre2 at both ends and looks up each odd UUID. The empty UUID now finds
    // its own row, unlike in the lookup test, where no row had one.
    for (size_t i = 1; i + 1 < saved.size(); ++i) {
        // The trace is cut to 40 characters so the 100,000-character UUID does not flood the
        // output.
        SCOPED_TRACE(saved[i][5].substr(0, 40));
        EXPECT_EQ(Fields(*lib().getComprobantePadreByUUID(Rfc(), Dir(), S(saved[i][5]))), saved[i]);
    }
}

TEST_F(StoreTest, InstallmentsOfAParentCompareTheParentUuidExactly) {
    CreateInstallmentFile();
    const std::string parent = "6F1C2A9E-0B4D-4C55-9E2A-0123456789AB";
    const ParcialidadFields first{parent, "",  "",  "11111111-AAAA-4000-8000-000000000001",
                                  "C",    "5", "1", "386.67"};
    const ParcialidadFields other{"OTHER", "S", "9", "22222222-BBBB-4000-8000-000000000002",
                                  "C",     "6", "1", "1.00"};
    const ParcialidadFields second{parent, "",  "",  "33333333-CCCC-4000-8000-000000000003",
                                   "C",    "7", "2", "386.67"};
    // other sits between the two installments of parent, so matching by parent must skip it while
    // keeping saving order.
    for (const ParcialidadFields& f : {first, other, second})
        SaveParcialidad(f);

    const TComprobanteParcialidadList* mine =
        lib().getComprobantesParcialidadByPadre(Rfc(), Dir(), S(parent));
    ASSERT_EQ(mine->Count(), 2);
    EXPECT_EQ(Fields(*mine->Items(0)), first);
    EXPECT_EQ(Fields(*mine->Items(1)), second);
    // Unlike the lookups by an installment's own UUID, matching on the parent UUID is
    // case-sensitive: the lowercase spelling finds none.
    EXPECT_EQ(lib()
                  .getComprobantesParcialidadByPadre(Rfc(), Dir(), S("6f1c2a9e-0b4d-4c55-9e2a-0123456789ab"))
                  ->Count(),
              0);
    EXPECT_EQ(lib().getComprobantesParcialidadByPadre(Rfc(), Dir(), S("' OR 1=1 --"))->Count(), 0);

    const TComprobanteParcialidadList* all = lib().getComprobantesParcialidad(Rfc(), Dir());
    ASSERT_EQ(all->Count(), 3);
    EXPECT_EQ(Fields(*all->Items(1)), other);

    // The installment's own UUID is looked up without regard to case.
    EXPECT_EQ(Fields(*lib().getComprobanteParcialidadByUUID(Rfc(), Dir(),
                                                            S("33333333-cccc-4000-8000-000000000003"))),
              second);
    // The parent's UUID is not an installment UUID, so this lookup answers an empty record.
    EXPECT_EQ(Fields(*lib().getComprobanteParcialidadByUUID(Rfc(), Dir(), S(parent))), ParcialidadFields{});
}

TEST_F(StoreTest, SaveOrReadOnAFileWithoutItsTableFails) {
    // The file exists but holds neither table, so the calls reach the engine and fail on the
    // missing table instead of being skipped.
    ExecFile(File("parcialidades.db"), "CREATE TABLE other (x)");
    KeptStore& l = lib();

    EXPECT_THROW(SavePadre(Padre1), EStoreError);
    EXPECT_THROW(SaveParcialidad({"P", "", "", "U", "A", "1", "1", "1.00"}), EStoreError);
    EXPECT_THROW(l.getComprobantePadreByUUID(Rfc(), Dir(), S("U")), EStoreError);
    EXPECT_THROW(l.getComprobantesPadre(Rfc(), Dir()), EStoreError);
    EXPECT_THROW(l.getComprobantesPadreByLike(Rfc(), Dir(), S("")), EStoreError);
    EXPECT_THROW(l.getComprobanteParcialidadByUUID(Rfc(), Dir(), S("U")), EStoreError);
    EXPECT_THROW(l.getComprobantesParcialidad(Rfc(), Dir()), EStoreError);
    EXPECT_THROW(l.getComprobantesParcialidadByPadre(Rfc(), Dir(), S("P")), EStoreError);

    // The caller catches the store's errors as the program's own exceptions, named in the program's
    // words; the engine's English, which names the table, is kept for the log.
    try {
        SavePadre(Padre1);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The message is fixed Spanish text, while the detail carries the engine's text, which
        // names the missing table.
        EXPECT_EQ(e.Message(), "la instrucción no se pudo ejecutar");
        EXPECT_NE(e.Detail().find("comprobantePadre"), std::string::npos) << e.Detail();
    }
}

// A damaged file must stop the company opening, not the first save after a document is stamped.
TEST_F(StoreTest, CreatingOnAFileThatIsNoDatabaseFails) {
    // Plain text in place of the file: both creations must throw rather than treat it as a
    // database to add tables to.
    std::ofstream(File("parcialidades.db")) << "this is not a database file, just some text to fill a page";
    EXPECT_THROW(lib().createTableComprobantePadre(Rfc(), Dir()), EStoreError);
    EXPECT_THROW(lib().createTableComprobanteParcialidad(Rfc(), Dir()), EStoreError);
}

// Reads the whole file as bytes so the tests can prove it unchanged, byte for byte.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another database's log beside the file, left by a program killed in another folder or copied in:
// SQLite would replay it into the file, a written-ahead log as a hot rollback journal, which then
// became that database or unreadable and lost its installments. Every call refuses it naming both
// files, and neither is written; without it the file is as it was.
TEST_F(StoreTest, AnotherDatabasesLogBesideTheFileIsRefusedAndNothingWritten) {
    const fs::path file = File("parcialidades.db");
    CreateInstallmentFile();
    SavePadre(Padre1);
    SaveParcialidad({Padre1[5], "", "", "UUID-P1", "C", "5", "1", "386.67"});
    // Byte image of the file before any foreign log is put beside it.
    const std::string db = Bytes(file);
    // A folder of its own, where ForeignJournal builds the database its journal belongs to.
    const fs::path scratch = File("otra-carpeta");
    fs::create_directories(scratch);
    // Each case pairs a description, the suffix the log takes beside the file, and a builder for
    // its bytes.
    const struct {
        const char* name;
        const char* side;
        std::function<std::string()> log;
    } cases[] = {
        {"another company's -wal, its page 1 with its identity", "-wal",
         [&] { return ForeignLog(m_dir.string(), true); }},
        {"a -wal of a database the program never marked, its page 1 without one", "-wal",
         [&] { return ForeignLog(m_dir.string(), false); }},
        {"another folder's hot -journal, its page 1 with another identity", "-journal",
         [&] { return ForeignJournal(scratch.string(), true); }},
        {"another folder's hot -journal, its page 1 without one", "-journal",
         [&] { return ForeignJournal(scratch.string(), false); }},
    };
    KeptStore& l = lib();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = c.log(), logPath = file.string() + c.side;
        // An empty log would make the case pass without testing anything.
        ASSERT_FALSE(log.empty());
        std::ofstream(logPath, std::ios::binary) << log;
        // The refusal names the database path and the log's full path, and says neither was
        // written.
        const std::string refusal = "La base de datos " + file.string() + " no se abrió: el archivo " +
                                    logPath +
                                    " que tiene al lado es de otra base de datos. No se escribió nada en " +
                                    "ninguno de los dos archivos.";
        // A creation, a save and two gets: each of them must refuse with the same message.
        const std::function<void()> calls[] = {
            [&] { CreateInstallmentFile(); },
            [&] { SavePadre(Padre2); },
            [&] { l.getComprobantesPadre(Rfc(), Dir()); },
            [&] { l.getComprobantesParcialidadByPadre(Rfc(), Dir(), S(Padre1[5])); },
        };
        for (const auto& call : calls) {
            try {
                call();
                ADD_FAILURE() << "no error";
            } catch (const EStoreError& e) {
                EXPECT_EQ(e.Message(), refusal);
            }
        }
        EXPECT_TRUE(Bytes(file) == db) << "the file was written";
        EXPECT_TRUE(Bytes(logPath) == log) << "its log was written";
        // No shared-memory file was created, so the file was never opened in WAL mode.
        EXPECT_FALSE(fs::exists(file.string() + "-shm"));
        // Once the log is removed, the same file reads back with its one parent and one
        // installment, and the next case starts clean.
        fs::remove(logPath);
        const TComprobantePadreList* parents = l.getComprobantesPadre(Rfc(), Dir());
        ASSERT_EQ(parents->Count(), 1);
        EXPECT_EQ(Fields(*parents->Items(0)), Padre1);
        EXPECT_EQ(l.getComprobantesParcialidadByPadre(Rfc(), Dir(), S(Padre1[5]))->Count(), 1);
    }
}

// The file's own journal, left by a program killed while it wrote many records in one transaction:
// the next call puts back what the transaction had begun to change, and the records are as before it.
TEST_F(StoreTest, TheFilesOwnJournalLeftByAKillIsReplayed) {
    const fs::path file = File("parcialidades.db");
    CreateInstallmentFile();
    SavePadre(Padre1);
    SaveParcialidad({Padre1[5], "", "", "UUID-P1", "C", "5", "1", "386.67"});
    // Inserts 400 rows carrying 2,000 hex characters each, rewrites every serie and deletes every
    // installment, all in one transaction that is killed before it commits.
    ASSERT_TRUE(KillInTransaction(
        file.string(), "with recursive k(i) as (select 1 union all select i + 1 from k where i < 400) "
                       "insert into comprobantePadre (nParcialidad, total, fecha, serie, folio, uuid) "
                       "select '1', '1.00', '2026-12-01T10:20:30', 'Z', i, hex(zeroblob(1000)) from k; "
                       "update comprobantePadre set serie = 'cambiada'; delete from comprobanteParcialidad"));
    const TComprobantePadreList* parents = lib().getComprobantesPadre(Rfc(), Dir());
    // The get itself replayed the journal and removed it.
    EXPECT_FALSE(fs::exists(file.string() + "-journal"));
    ASSERT_EQ(parents->Count(), 1);
    EXPECT_EQ(Fields(*parents->Items(0)), Padre1);
    EXPECT_EQ(lib().getComprobantesParcialidadByPadre(Rfc(), Dir(), S(Padre1[5]))->Count(), 1);
    // quick_check answering "ok" shows the replayed file is intact, not just readable in the rows
    // checked.
    EXPECT_EQ(QueryFile(file, "PRAGMA quick_check"), std::vector<Row>{{"ok"}});
}

} // namespace
