/*
 * Exercises the company table catalogue and the code that creates its tables, each test working in
 * a fresh SQLite file inside its own temporary folder. The catalogue-only tests check how a
 * table's name is built from its base name, a company key, a month and a year, and the field
 * layout of every table. The fixture tests call CreateCompanyList, CreateCompanyTables and
 * CreateCatalogueTable on the session, then read the results back through TTable and TQuery. The
 * fixture's helpers count rows, post rows and build tables outside the catalogue, so the tests can
 * inspect what creation left behind.
 */
#include "TableCatalogue.h"
#include "TableCreation.h"

#include "EDatabaseError.h"
#include "Exceptions.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Two company keys: creating the second after the first shows which tables a later company gets
// for itself and which it finds already made.
constexpr const char* kFirstKey = "AAA010101AAA";
constexpr const char* kSecondKey = "BBB020202BB1";

// Each test gets its own folder and session, so no table or row carries over from one test to the
// next.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable; on
        // success `pattern` holds the path of the folder it made.
        std::string pattern = (fs::temp_directory_path() / "catalogue_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The session opens a database file inside the new folder; TearDown removes that folder
        // again.
        m_session.Open((m_dir / "ZLQ.sqlite").string());
    }
    void TearDown() override {
        // The session is closed first so the database file is no longer in use when the folder is
        // deleted.
        m_session.Close();
        fs::remove_all(m_dir);
    }

    // Opens a fresh TTable on the table each time, so the count reflects every post made so far
    // through other objects.
    int RowCount(const std::string& table) {
        TTable t(m_session, table);
        t.Open();
        return t.RecordCount();
    }

    // Appends one row with the given texts; false when the table refuses it.
    bool PostRow(const std::string& table, const std::map<std::string, std::string>& values) {
        TTable t(m_session, table);
        t.Open();
        try {
            // Any EDatabaseError from Append, from setting a field or from Post counts as a
            // refusal; a field name missing from the table also lands here if FieldByName raises
            // that error.
            t.Append();
            for (const auto& [name, value] : values)
                t.FieldByName(name).SetAsString(value);
            t.Post();
            return true;
        } catch (const EDatabaseError&) {
            // Cancel drops the half-filled appended row, so the table object is left with no
            // pending insert.
            t.Cancel();
            return false;
        }
    }

    // Builds a table from text fields of size 30 only, bypassing the catalogue; the users-table
    // test uses it to stand for layouts made elsewhere.
    void MakeTable(const std::string& name, const std::vector<std::string>& textFields) {
        TTable t(m_session, name);
        for (const std::string& field : textFields)
            t.FieldDefs.Add(field, ftString, 30);
        t.CreateTable();
    }

    fs::path m_dir;
    TSession m_session;
};

// The names that CreateCompanyTables should return on an empty database, in catalogue order; the
// tests compare whole vectors, so the order matters.
std::vector<std::string> CompanyTableNames(const std::string& key, int month, int year) {
    std::vector<std::string> names;
    for (const CatalogueTable& table : Catalogue::CompanyTables())
        names.push_back(Catalogue::TableName(table, key, month, year));
    return names;
}

// The cases show three naming rules. Monthly tables append the key, the base name, the month
// without padding and the four-digit year: cfd for March 2012 gives "AAA010101AAAcfd32012", and
// for December "…cfd122012". Per-company tables append only the key. Shared tables keep their bare
// base name, whatever the key and month.
TEST(CatalogueNames, TableNamesFollowCompanyAndMonth) {
    struct Case {
        const char* base;
        const char* key;
        int month;
        int year;
        const char* expected;
    };
    // The key is used verbatim, with its underscore, Ñ or &, and no character is replaced.
    const Case cases[] = {
        {"cfd", "AAA010101AAA", 3, 2012, "AAA010101AAAcfd32012"},
        {"cfd", "AAA010101AAA", 12, 2012, "AAA010101AAAcfd122012"},
        {"LM", "AB_C010101_XY1", 1, 2013, "AB_C010101_XY1LM12013"},
        {"movtos", "AAA010101AAA", 10, 2011, "AAA010101AAAmovtos102011"},
        {"dbseries", "AAA010101AAA", 3, 2012, "AAA010101AAAdbseries"},
        {"dbProductos", "AÑ&010101AB1", 3, 2012, "AÑ&010101AB1dbProductos"},
        {"dbpass", "AAA010101AAA", 3, 2012, "dbpass"},
        {"dbempresas", "", 0, 0, "dbempresas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const CatalogueTable* table = Catalogue::FindTable(c.base);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(Catalogue::TableName(*table, c.key, c.month, c.year), c.expected);
    }
    // An unknown base name gives a null pointer rather than an exception.
    EXPECT_EQ(Catalogue::FindTable("nosuchtable"), nullptr);
    // Months 0 and 13 are outside 1..12 for the monthly tables, so building the name throws.
    EXPECT_THROW(Catalogue::TableName(*Catalogue::FindTable("cfd"), kFirstKey, 0, 2012), Exception);
    EXPECT_THROW(Catalogue::TableName(*Catalogue::FindTable("LM"), kFirstKey, 13, 2012), Exception);
}

// Field counts and the positions that other code reads by index; a slip in the catalogue shows here.
TEST(CatalogueLayout, TablesAndFieldCountsInCreationOrder) {
    // Twenty company tables in the order in which they are created; a table added, removed or
    // moved changes this list.
    const std::vector<std::pair<std::string, int>> expected{
        {"dbProductos", 19}, {"dbconcept", 12}, {"dbclientes", 13}, {"dbdirsuc", 6}, {"dbsucursales", 14},
        {"dbseries", 8},     {"dbnotac", 3},    {"dbdivisas", 6},   {"cfd", 20},     {"Aduanas", 4},
        {"movtos", 7},       {"LM", 6},         {"LD", 6},          {"cxc", 15},     {"CFD_Reports", 26},
        {"dbpass", 27},      {"ctr_folios", 3}, {"sae_ctr", 13},    {"dbMail", 4},   {"IVAComprobante", 3},
    };
    std::vector<std::pair<std::string, int>> actual;
    for (const CatalogueTable& table : Catalogue::CompanyTables())
        actual.emplace_back(table.BaseName, int(table.Fields.size()));
    EXPECT_EQ(actual, expected);
    // The company list holds two fields.
    EXPECT_EQ(Catalogue::CompanyList().Fields.size(), 2u);

    // The rights of the users table follow usuario, tipo and pass in the order of the rights list.
    const CatalogueTable& pass = *Catalogue::FindTable("dbpass");
    // Index 3 is the first right, after usuario, tipo and pass, so fields 3 through 26 are the 24
    // rights.
    EXPECT_STREQ(pass.Fields[3].Name, "cancel");
    EXPECT_STREQ(pass.Fields[7].Name, "Matriz");
    EXPECT_STREQ(pass.Fields[26].Name, "factbridge");
    // Every right is boolean and optional, so a user row can be posted without any of them.
    EXPECT_TRUE(std::all_of(pass.Fields.begin() + 3, pass.Fields.end(),
                            [](const CatalogueField& f) { return f.Type == ftBoolean && !f.Required; }));
}

// Round trip: each created table, reopened through TTable, reports the catalogue's name, type,
// size and required flag for every field, in catalogue order.
TEST_F(CatalogueTest, CreatedTablesReadBackWithTheirDefinitions) {
    CreateCompanyList(m_session);
    CreateCompanyTables(m_session, kFirstKey, 3, 2012);
    std::vector<const CatalogueTable*> tables{&Catalogue::CompanyList()};
    for (const CatalogueTable& table : Catalogue::CompanyTables())
        tables.push_back(&table);
    for (const CatalogueTable* table : tables) {
        const std::string name = Catalogue::TableName(*table, kFirstKey, 3, 2012);
        SCOPED_TRACE(name);
        TTable t(m_session, name);
        t.Open();
        // ASSERT rather than EXPECT, so the loop below never indexes past the catalogue's field
        // list when the counts differ.
        ASSERT_EQ(t.FieldCount(), int(table->Fields.size()));
        for (int i = 0; i < t.FieldCount(); ++i) {
            const TFieldDef& def = t.Fields[i].Definition();
            const CatalogueField& field = table->Fields[size_t(i)];
            SCOPED_TRACE(field.Name);
            EXPECT_EQ(def.Name, field.Name);
            EXPECT_EQ(def.DataType, field.Type);
            EXPECT_EQ(def.Size, field.Size);
            EXPECT_EQ(def.Required, field.Required);
        }
    }
}

// CreateCompanyList reports true only when it creates the table. The first company creates all 20
// tables; the second finds the four shared tables already there and creates 16. Rows posted before
// the second company's creation must survive it.
TEST_F(CatalogueTest, FirstCompanyCreatesAllSecondOnlyItsOwn) {
    EXPECT_TRUE(CreateCompanyList(m_session));
    EXPECT_FALSE(CreateCompanyList(m_session));

    const std::vector<std::string> first = CreateCompanyTables(m_session, kFirstKey, 3, 2012);
    EXPECT_EQ(first, CompanyTableNames(kFirstKey, 3, 2012));
    EXPECT_EQ(first.size(), 20u);

    // The product table is per company, so its name carries the key; dbconcept is shared and takes
    // none.
    ASSERT_TRUE(PostRow(std::string(kFirstKey) + "dbProductos", {{"codebar", "750100"}}));
    ASSERT_TRUE(PostRow("dbconcept", {{"conceptos", "SERVICIO"}}));

    std::vector<std::string> second = CreateCompanyTables(m_session, kSecondKey, 3, 2012);
    // 20 catalogue tables minus the 4 shared ones gives 16.
    EXPECT_EQ(second.size(), 16u);
    for (const char* shared : {"dbconcept", "dbclientes", "dbpass", "dbMail"})
        EXPECT_EQ(std::count(second.begin(), second.end(), shared), 0) << shared;
    // The second company's product table is its own and empty, although the first company's holds
    // a row.
    EXPECT_TRUE(m_session.TableExists(std::string(kSecondKey) + "dbProductos"));
    EXPECT_EQ(RowCount(std::string(kSecondKey) + "dbProductos"), 0);

    // Opening the first company again creates nothing and keeps every row.
    EXPECT_TRUE(CreateCompanyTables(m_session, kFirstKey, 3, 2012).empty());
    EXPECT_EQ(RowCount(std::string(kFirstKey) + "dbProductos"), 1);
    EXPECT_EQ(RowCount("dbconcept"), 1);
    // The ledger holds the 11 seed rows from the first creation, not 22 after the reopening.
    EXPECT_EQ(RowCount(std::string(kFirstKey) + "LM32012"), 11);
}

// Moving from January to February creates only the three monthly tables, and the new ledger is
// seeded with the same rows as the old one.
TEST_F(CatalogueTest, NewMonthGetsItsOwnSeededLedger) {
    CreateCompanyTables(m_session, kFirstKey, 1, 2012); // 31 January 2012
    const std::vector<std::string> february = CreateCompanyTables(m_session, kFirstKey, 2, 2012);
    const std::string key = kFirstKey;
    EXPECT_EQ(february, (std::vector<std::string>{key + "cfd22012", key + "movtos22012", key + "LM22012"}));
    EXPECT_TRUE(CreateCompanyTables(m_session, kFirstKey, 2, 2012).empty());

    // Both months' ledgers must hold the seed exactly, which shows that each month is seeded once.
    for (const std::string& ledger : {key + "LM12012", key + "LM22012"}) {
        SCOPED_TRACE(ledger);
        TTable t(m_session, ledger);
        t.Open();
        ASSERT_EQ(t.RecordCount(), 11); // seeded once, not again on the second opening
        // The table's rows are walked alongside the seed, so the check expects the rows to read
        // back in the order in which they were seeded.
        for (const LedgerSeedRow& row : Catalogue::LedgerSeed()) {
            EXPECT_EQ(t.FieldByName("cuentas").AsString(), row.Cuentas);
            EXPECT_EQ(t.FieldByName("ctap").AsString(), row.Ctap);
            EXPECT_EQ(t.FieldByName("descrip").AsString(), row.Descrip);
            // The amount columns start as a default-constructed Currency on every seeded row.
            EXPECT_EQ(t.FieldByName("debe").AsCurrency(), Currency());
            EXPECT_EQ(t.FieldByName("haber").AsCurrency(), Currency());
            EXPECT_EQ(t.FieldByName("saldos").AsCurrency(), Currency());
            t.Next();
        }
    }
    // Pins a few values of the seed itself, so a change to the seed data shows here as well as in
    // the tables.
    const auto seed = Catalogue::LedgerSeed();
    ASSERT_EQ(seed.size(), 11u);
    EXPECT_STREQ(seed[1].Cuentas, "1000000001");
    EXPECT_STREQ(seed[1].Ctap, "1000000000");
    EXPECT_STREQ(seed[10].Descrip, "Cuentas por Pagar");
}

// A bad month raises before any table is made: the database holds no tables afterwards.
TEST_F(CatalogueTest, BadMonthCreatesNothing) {
    EXPECT_THROW(CreateCompanyTables(m_session, kFirstKey, 13, 2012), Exception);
    EXPECT_TRUE(m_session.GetTableNames().empty());
}

// Each case posts one row and states whether the table must accept it. Rows that lack a required
// field, or give it an empty text, are refused. Tables whose fields are all optional accept an
// empty row, and a text longer than its field is refused.
TEST_F(CatalogueTest, RequiredFieldsRefuseEmptyRows) {
    CreateCompanyTables(m_session, kFirstKey, 3, 2012);
    const std::string key = kFirstKey;
    const std::map<std::string, std::string> client{
        {"razon", "CLIENTE SA"}, {"rfc", "XAXX010101000"}, {"pais", "MEXICO"}};
    // Takes the row by value and returns a copy without the named field, so `client` itself stays
    // complete for the later cases.
    auto without = [](std::map<std::string, std::string> row, const std::string& field) {
        row.erase(field);
        return row;
    };
    struct Case {
        std::string table;
        std::map<std::string, std::string> values;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"dbclientes", client, true},
        {"dbclientes", without(client, "rfc"), false},
        {"dbclientes", without(client, "pais"), false},
        {"dbclientes",
         [&] {
             auto r = client;
             r["rfc"] = "";
             return r;
         }(),
         false}, // empty is no value
        {"dbclientes",
         [&] {
             auto r = client;
             r["tel"] = "5555";
             return r;
         }(),
         true},
        {"dbempresas", {{"rfc", "AAA010101AAA"}}, false},
        {"dbempresas", {{"rfc", "AAA010101AAA"}, {"nombre", "EMPRESA"}}, true},
        {"dbpass", {}, true},
        {"dbMail", {}, true},
        {key + "ctr_folios", {}, true},
        {key + "sae_ctr", {}, true},
        {key + "dbProductos", {}, true},
        {key + "dbseries", {{"sucname", "MATRIZ"}}, false},
        {key + "IVAComprobante", {{"idfac", "1"}, {"UUID", "U"}}, false},
        {key + "IVAComprobante", {{"idfac", "1"}, {"UUID", "U"}, {"tipoIVA", "16"}}, true},
        {key + "movtos32012",
         {{"sucname", "MATRIZ"},
          {"fecha", "1/3/2012"},
          {"concep", "VENTA"},
          {"monto", "10"},
          {"cancel", "0"}},
         true},                                                                 // nmov numbered by the table
        {key + "dbsucursales", {{"sucname", "MATRIZ"}, {"tipo", "12"}}, false}, // tipo holds 1 character
    };
    // The company list is created here so that the dbempresas cases have a table to post into.
    CreateCompanyList(m_session);
    for (const Case& c : cases) {
        // The trace lists the table and every field=value pair, so a failure names the exact case.
        std::string trace = c.table;
        for (const auto& [name, value] : c.values)
            trace += " " + name + "=" + value;
        SCOPED_TRACE(trace);
        EXPECT_EQ(PostRow(c.table, c.values), c.accepted);
    }
}

// Text limits count characters, not bytes. conceptos takes 450 Ñ, which are more bytes than 450 x,
// but refuses 451 characters. The Aduanas fields take 500 characters and refuse 501, pass takes
// 128, and usuario refuses 31. Accepted values must read back unchanged.
TEST_F(CatalogueTest, LongTextFieldsHoldTheirDeclaredLength) {
    CreateCompanyTables(m_session, kFirstKey, 3, 2012);
    const std::string aduanas = std::string(kFirstKey) + "Aduanas";
    auto repeat = [](const std::string& unit, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += unit;
        return s;
    };
    struct Case {
        std::string table;
        std::string field;
        std::string value;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"dbconcept", "conceptos", repeat("x", 450), true},
        {"dbconcept", "conceptos", repeat("Ñ", 450), true}, // characters, not bytes
        {"dbconcept", "conceptos", repeat("x", 451), false},
        {aduanas, "nombre", repeat("á", 500), true},
        {aduanas, "nombre", repeat("x", 501), false},
        {aduanas, "pedimento", repeat("9", 500), true},
        {aduanas, "pedimento", repeat("9", 501), false},
        {aduanas, "fechap", repeat("1", 500), true},
        {aduanas, "fechap", repeat("1", 501), false},
        {"dbpass", "pass", repeat("h", 128), true}, // a salted hash, not the typed password
        {"dbpass", "usuario", repeat("u", 31), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table + "." + c.field + " " + std::to_string(c.value.size()) + " bytes");
        std::map<std::string, std::string> row{{c.field, c.value}};
        // Aduanas refuses a row without idfact, pedimento and fechap, so these are filled in;
        // emplace leaves in place the field under test, so a 500-nine pedimento is not overwritten
        // by "P".
        if (c.table == aduanas) {
            row.emplace("idfact", "A1");
            row.emplace("pedimento", "P");
            row.emplace("fechap", "F");
        }
        // ASSERT, because an accepted row is read back next and a wrong outcome would make that
        // read meaningless.
        ASSERT_EQ(PostRow(c.table, row), c.accepted);
        if (c.accepted) {
            TTable t(m_session, c.table);
            t.Open();
            // The last row is taken to be the one just posted.
            t.Last();
            EXPECT_EQ(t.FieldByName(c.field).AsString(), c.value);
        }
    }
}

// Only a users table with exactly 7 fields is dropped and recreated with the 27 catalogue fields,
// losing its row. Tables with 6, 8 or the current 27 fields are kept with their row, and
// CreateCompanyTables then does not list dbpass.
TEST_F(CatalogueTest, OldUsersTableIsReplacedOthersAreKept) {
    struct Case {
        int fields;
        bool replaced;
    };
    const Case cases[] = {{7, true}, {6, false}, {8, false}, {27, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Removes the previous case's table so each case starts from its own layout.
        if (m_session.TableExists("dbpass")) {
            TTable old(m_session, "dbpass");
            old.DeleteTable();
        }
        if (c.fields == 27) {
            ASSERT_TRUE(CreateCatalogueTable(m_session, *Catalogue::FindTable("dbpass"), kFirstKey, 3, 2012));
        } else {
            std::vector<std::string> names{"usuario", "pass"};
            // Fills the layout to the wanted count: 7 fields gives usuario, pass, f2 … f6.
            for (int i = 2; i < c.fields; ++i)
                names.push_back("f" + std::to_string(i));
            MakeTable("dbpass", names);
        }
        // One row is posted so that RecordCount shows whether the table was kept (1) or replaced
        // (0).
        ASSERT_TRUE(PostRow("dbpass", {{"usuario", "ana"}, {"pass", "x1"}}));

        const std::vector<std::string> created = CreateCompanyTables(m_session, kFirstKey, 3, 2012);
        EXPECT_EQ(std::count(created.begin(), created.end(), "dbpass"), c.replaced ? 1 : 0);
        TTable pass(m_session, "dbpass");
        pass.Open();
        EXPECT_EQ(pass.FieldCount(), c.replaced ? 27 : c.fields);
        EXPECT_EQ(pass.RecordCount(), c.replaced ? 0 : 1);
        if (c.replaced) {
            EXPECT_EQ(pass.Fields[26].FieldName(), "factbridge");
        }
    }
}

// The company database stays one that stock SQLite checks and writes: no table gets an index under
// the program's own collation, and the one that earlier versions gave the concept catalogue goes at
// the next opening, of a company or of the company list, with the rows kept. A user's own indexes
// stay, also one on a column whose name holds the collation's letters.
TEST_F(CatalogueTest, NoIndexNeedsTheProgramsCollationAndAnOlderOneGoesAtOpening) {
    // Lists every index that has stored SQL, as "table: sql", ordered by table and index name;
    // indexes that SQLite makes for constraints have null sql and are left out.
    auto indexes = [&] {
        TQuery q(m_session);
        q.SQL.SetText("select tbl_name, sql from sqlite_schema where type = 'index' and sql is not null "
                      "order by tbl_name, name");
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next())
            out.push_back(q.Fields[0].AsString() + ": " + q.Fields[1].AsString());
        return out;
    };
    const std::vector<std::string> older{
        "dbconcept: CREATE INDEX \"dbconcept~conceptos\" ON \"dbconcept\" (\"conceptos\" COLLATE \"ES_CI\")"};

    CreateCompanyTables(m_session, kFirstKey, 3, 2012);
    CreateCompanyList(m_session);
    // Fresh creation of a company and of the company list makes no index at all.
    EXPECT_TRUE(indexes().empty());
    ASSERT_TRUE(PostRow("dbconcept", {{"conceptos", "Servicio Ñ"}, {"precio", "10.00"}}));

    // Every way of opening is paired with every way of making the earlier index, which gives four
    // runs; each run makes the index again before opening.
    const struct {
        const char* name;
        std::function<void()> open;
    } openings[] = {
        {"a company", [&] { CreateCompanyTables(m_session, kSecondKey, 3, 2012); }},
        {"the company list", [&] { CreateCompanyList(m_session); }},
    };
    const struct {
        const char* name;
        std::function<void()> make;
    } earlier[] = {
        {"as the earlier version made it", [&] { m_session.CreateLookupIndex("dbconcept", "conceptos"); }},
        // Its name in other letter case, the collation unquoted.
        {"in other letter case",
         [&] {
             m_session.Execute("create index \"DBCONCEPT~Conceptos\" on dbconcept (conceptos collate es_ci)");
         }},
    };
    // A user's own indexes; the two on misclientes hold the collation's name in their SQL.
    m_session.Execute("create table misclientes (c_ciudad text, clientes_ciudad text)");
    // SQLite keeps the create statement as written, so each string serves both to create the
    // user's index and to compare against what sqlite_schema lists afterwards.
    const std::vector<std::string> users{
        "dbclientes: CREATE INDEX clientes_razon ON dbclientes (razon)",
        "misclientes: CREATE INDEX clientes_ciudad ON misclientes (c_ciudad)",
        "misclientes: CREATE INDEX mis_ciudades ON misclientes (clientes_ciudad)"};
    // The text after "table: " is the create statement itself.
    for (const std::string& user : users)
        m_session.Execute(user.substr(user.find(": ") + 2));
    for (const auto& o : openings) {
        for (const auto& e : earlier) {
            SCOPED_TRACE(std::string(o.name) + ", " + e.name);
            e.make();
            // Three user indexes plus the earlier one make four before the opening.
            ASSERT_EQ(indexes().size(), 4u);
            o.open();
            // After the opening only the user's indexes remain, in the same table-then-name order
            // that `indexes` uses.
            EXPECT_EQ(indexes(), users);
            // Dropping the index does not touch the concept row posted earlier.
            EXPECT_EQ(RowCount("dbconcept"), 1);
        }
    }
    // The stock engine, which knows no collation of the program's, checks every table.
    sqlite3* plain = nullptr;
    // A second, read-only connection through the plain SQLite library, with none of the program's
    // collations registered, runs the check over every table and index.
    ASSERT_EQ(sqlite3_open_v2(m_session.DatabasePath().c_str(), &plain, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(plain, "pragma integrity_check", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(plain);
    sqlite3_close(plain);
}

// The key's Ñ and & go into the table names verbatim. A key that differs only by N instead of Ñ
// names a separate set of tables: it creates 16 of its own, and its ctr_folios stays empty while
// the Ñ company's holds the posted row.
TEST_F(CatalogueTest, CompanyKeyWithAmpersandAndEnyeNamesItsTables) {
    const std::string key = "AÑ&010101AB1";
    const std::vector<std::string> created = CreateCompanyTables(m_session, key, 3, 2012);
    EXPECT_EQ(created, CompanyTableNames(key, 3, 2012));
    for (const std::string& name : created)
        EXPECT_TRUE(m_session.TableExists(name)) << name;
    EXPECT_EQ(RowCount(key + "LM32012"), 11);
    ASSERT_TRUE(PostRow(key + "ctr_folios", {{"serie", "A"}, {"folio", "7"}}));

    // The plain-letter company next to it keeps tables of its own.
    const std::vector<std::string> other = CreateCompanyTables(m_session, "AN&010101AB1", 3, 2012);
    EXPECT_EQ(other.size(), 16u);
    EXPECT_EQ(RowCount("AN&010101AB1ctr_folios"), 0);
    EXPECT_EQ(RowCount(key + "ctr_folios"), 1);
}

// CreateCompanyTables runs inside a transaction the caller has started, without committing or
// ending it. Rolling back removes everything it made, so the next call creates all 20 tables again
// and seeds the ledger anew.
TEST_F(CatalogueTest, CreationJoinsTheCallersTransaction) {
    m_session.StartTransaction();
    EXPECT_EQ(CreateCompanyTables(m_session, kFirstKey, 3, 2012).size(), 20u);
    EXPECT_TRUE(m_session.InTransaction());
    m_session.Rollback();
    EXPECT_FALSE(m_session.TableExists(std::string(kFirstKey) + "LM32012"));
    // Nothing half made is left: the next opening creates and seeds everything.
    EXPECT_EQ(CreateCompanyTables(m_session, kFirstKey, 3, 2012).size(), 20u);
    EXPECT_EQ(RowCount(std::string(kFirstKey) + "LM32012"), 11);
}

} // namespace
