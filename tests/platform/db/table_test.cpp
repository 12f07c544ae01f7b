/*
 * Exercises TTable and TSession through the DbTest fixture's session. The tests create, reopen and
 * delete tables, move through and edit rows, and check required fields and text limits, Locate and
 * filters, quoted table names, transactions, the default database path, components that outlive
 * their session, and lookup indexes. Many tests build the clients table with CreateClients, add
 * rows with AddClient and count rows by table name with CountRows. After a refused Post or
 * assignment the tests check that the component keeps its state, so the row can still be finished.
 */
#include "DbFixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Joins piece times times; for times <= 0 it returns an empty string. Used to build texts of
// multibyte characters whose byte count differs from their character count.
std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

} // namespace

TEST_F(DbTest, CreateExistsDeleteAndDefinitionsSurviveReopening) {
    TTable t(session, "dbpass");
    EXPECT_FALSE(t.Exists());
    t.FieldDefs.Add("usuario", ftString, 30);
    t.FieldDefs.Add("tipo", ftInteger);
    t.FieldDefs.Add("cancel", ftBoolean);
    t.FieldDefs.Add("monto", ftCurrency, 0, true);
    t.FieldDefs.Add("fecha", ftDate);
    t.FieldDefs.Add("hora", ftDateTime);
    t.FieldDefs.Add("id", ftAutoInc);
    t.CreateTable();
    EXPECT_TRUE(t.Exists());
    EXPECT_TRUE(session.TableExists("DBPASS")); // names compare without case, as file names did
    // Creating a table that already exists raises.
    EXPECT_THROW(t.CreateTable(), EDatabaseError);

    session.Close();
    // The session is closed and reopened on the same file, so the fields below are read from the
    // database, not from the FieldDefs given above.
    session.Open(Path());
    TTable again(session, "dbpass");
    again.Open();
    ASSERT_EQ(again.FieldCount(), 7);
    const struct {
        const char* name;
        TFieldType type;
        int size;
        bool required;
    } expected[] = {{"usuario", ftString, 30, false}, {"tipo", ftInteger, 0, false},
                    {"cancel", ftBoolean, 0, false},  {"monto", ftCurrency, 0, true},
                    {"fecha", ftDate, 0, false},      {"hora", ftDateTime, 0, false},
                    {"id", ftAutoInc, 0, false}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(again.Fields[i].FieldName(), expected[i].name);
        EXPECT_EQ(again.Fields[i].DataType(), expected[i].type);
        EXPECT_EQ(again.Fields[i].Size(), expected[i].size);
        EXPECT_EQ(again.Fields[i].Required(), expected[i].required);
        EXPECT_EQ(again.FieldDefs[i].Name, expected[i].name);
    }
    // DeleteTable and SetTableName both refuse while the component is open.
    EXPECT_THROW(again.DeleteTable(), EDatabaseError); // open
    EXPECT_THROW(again.SetTableName("other"), EDatabaseError);
    again.Close();
    again.DeleteTable();
    EXPECT_FALSE(again.Exists());
    EXPECT_THROW(again.Open(), EDatabaseError);
    // dbpass was the only table in this database, so none remain.
    EXPECT_TRUE(session.GetTableNames().empty());
}

TEST_F(DbTest, ComponentIsRePointedAtAnotherTable) {
    for (const char* name : {"KEYcfd32012", "KEYcfd42012"}) {
        TTable t(session, name);
        t.FieldDefs.Add("folio", ftInteger, 0, true);
        t.CreateTable();
    }
    TTable cfd(session, "KEYcfd32012");
    cfd.Open();
    cfd.Append();
    cfd.FieldByName("folio").SetAsInteger(1);
    cfd.Post();
    cfd.Close();
    // The same component, closed, is pointed at the second table. Its rows are separate, as the
    // counts of one row per table show.
    cfd.SetTableName("KEYcfd42012");
    cfd.Open();
    EXPECT_EQ(cfd.RecordCount(), 0);
    cfd.Append();
    cfd.FieldByName("folio").SetAsInteger(7);
    cfd.Post();
    cfd.Close();
    EXPECT_EQ(CountRows("KEYcfd32012"), 1);
    EXPECT_EQ(CountRows("KEYcfd42012"), 1);
    EXPECT_EQ(session.GetTableNames(), (std::vector<std::string>{"KEYcfd32012", "KEYcfd42012"}));
}

TEST_F(DbTest, NavigationAndEditing) {
    CreateClients();
    TTable t(session, "dbclientes");
    t.Open();
    // An open table with no rows is at both Eof and Bof, with RecNo 0.
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 0);
    AddClient(t, "UNO", "AAA010101AAA");
    AddClient(t, "DOS", "BBB010101BBB");
    AddClient(t, "TRES", "CCC010101CCC");
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName("razon").AsString(), "TRES"); // the posted row is current

    std::vector<std::string> seen;
    for (t.First(); !t.Eof(); t.Next())
        seen.push_back(t.Fields[0].AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"UNO", "DOS", "TRES"}));
    EXPECT_EQ(t.FieldByName("razon").AsString(), "TRES"); // Eof stays on the last row

    t.Last();
    // Last also sets Eof. The Prior loop then collects every row back to the first, and Bof stops
    // it.
    EXPECT_TRUE(t.Eof());
    seen.clear();
    for (; !t.Bof(); t.Prior())
        seen.push_back(t.Fields[0].AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"TRES", "DOS", "UNO"}));

    // Insert goes before the current row; Edit changes it; Cancel drops a change.
    t.First();
    // First then Next puts the cursor on DOS, row 2. Insert places the new row there, so it takes
    // RecNo 2 and DOS moves to 3.
    t.Next();
    t.Insert();
    t.FieldByName("razon").SetAsString("UNO Y MEDIO");
    t.FieldByName("rfc").SetAsString("ABC010101ABC");
    t.FieldByName("pais").SetAsString("MEXICO");
    t.Post();
    EXPECT_EQ(t.RecNo(), 2);
    t.Edit();
    t.FieldByName("tel").SetAsString("5555");
    t.Post();
    t.Edit();
    t.FieldByName("tel").SetAsString("6666");
    t.Cancel();
    // Cancel restores the value last posted, 5555, not the 6666 typed afterwards.
    EXPECT_EQ(t.FieldByName("tel").AsString(), "5555");

    // Delete the first row: the cursor moves to the next one.
    t.First();
    // Four rows minus the deleted UNO leaves 3, and the cursor lands on the row after it.
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName("razon").AsString(), "UNO Y MEDIO");
    t.Close();

    // After reopening, the row inserted before DOS comes last, so the Insert position held only in
    // the open view.
    t.Open();
    seen.clear();
    for (; !t.Eof(); t.Next())
        seen.push_back(t.FieldByName("razon").AsString() + "/" + t.FieldByName("tel").AsString());
    // Rows are read back in the order they were written.
    EXPECT_EQ(seen, (std::vector<std::string>{"DOS/", "TRES/", "UNO Y MEDIO/5555"}));
    EXPECT_THROW(t.FieldByName("nothere"), EDatabaseError);
    EXPECT_EQ(t.FindField("NOTHERE"), nullptr);
    // FieldByName returns the same field object as Fields, so rfc is the second column of the
    // clients table.
    EXPECT_EQ(&t.FieldByName("RFC"), &t.Fields[1]);
    // A field refuses a value while the table is only browsing.
    EXPECT_THROW(t.FieldByName("rfc").SetAsString("X"), EDatabaseError); // not editing
}

TEST_F(DbTest, EditOnEmptyTableStartsANewRowAndNavigationPostsPendingRow) {
    CreateClients();
    TTable t(session, "dbclientes");
    t.Open();
    // Edit on an empty table starts a new row instead, as State dsInsert shows.
    t.Edit();
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName("razon").SetAsString("NUEVO");
    t.FieldByName("rfc").SetAsString("NNN010101NNN");
    t.FieldByName("pais").SetAsString("MEXICO");
    // Moving with First posts the pending row, so one row reaches the database.
    t.First(); // posts
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(CountRows("dbclientes"), 1);
    t.Append();
    t.FieldByName("razon").SetAsString("SIN POSTEAR");
    t.Close(); // an unposted row is dropped
    EXPECT_EQ(CountRows("dbclientes"), 1);
}

TEST_F(DbTest, AutoIncrementNumbersFromOne) {
    TTable t(session, "KEYLD");
    t.FieldDefs.Add("nomovto", ftAutoInc, 0, true);
    t.FieldDefs.Add("concepto", ftString, 120, true);
    t.CreateTable();
    t.Open();
    for (const char* c : {"a", "b", "c"}) {
        t.Append();
        t.FieldByName("concepto").SetAsString(c);
        t.Post();
        // c[0] - 'a' + 1 maps a, b, c to 1, 2, 3, the numbers the field is expected to take.
        EXPECT_EQ(t.FieldByName("nomovto").AsInteger(), c[0] - 'a' + 1);
    }
    t.Edit();
    // An ftAutoInc field refuses an assigned value.
    EXPECT_THROW(t.FieldByName("nomovto").SetAsInteger(9), EDatabaseError);
    t.Cancel();
    // Deletes the row numbered 3; the next row still gets 4.
    t.Delete();
    t.Append();
    t.FieldByName("concepto").SetAsString("d");
    t.Post();
    EXPECT_EQ(t.FieldByName("nomovto").AsInteger(), 4); // numbers are never reused
}

TEST_F(DbTest, RequiredFieldsRefusePostAndKeepTheRowEditable) {
    CreateClients();
    const struct {
        const char* field;
        const char* value; // nullptr: never assigned
    } cases[] = {{"razon", nullptr}, {"rfc", ""}, {"pais", nullptr}, {"rfc", nullptr}, {"razon", ""}};
    TTable t(session, "dbclientes");
    t.Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.value ? " empty" : " unset"));
        t.Append();
        for (const char* f : {"razon", "rfc", "pais"})
            if (std::string(f) != c.field)
                t.FieldByName(f).SetAsString("X");
        if (c.value)
            t.FieldByName(c.field).SetAsString(c.value);
        try {
            t.Post();
            ADD_FAILURE() << "posted";
        } catch (const EDatabaseError& e) {
            // The error names the field in Field() and in its Spanish message.
            EXPECT_EQ(e.Field(), c.field);
            EXPECT_NE(e.Message().find(std::string("'") + c.field + "' debe tener un valor"),
                      std::string::npos)
                << e.Message();
        }
        // The refused Post writes nothing and leaves the row in insert, so setting the field and
        // posting again finishes it. Delete empties the table for the next case.
        EXPECT_EQ(t.State(), dsInsert);
        EXPECT_EQ(CountRows("dbclientes"), 0);
        t.FieldByName(c.field).SetAsString("VALOR");
        t.Post();
        EXPECT_EQ(CountRows("dbclientes"), 1);
        t.Delete();
    }
    // An optional field may stay empty.
    AddClient(t, "SIN TELEFONO", "AAA010101AAA");
    EXPECT_TRUE(t.FieldByName("tel").IsNull());
    // A required field cleared on an existing row is refused as well.
    t.Edit();
    // Setting a required field to an empty text on an existing row is refused in the same way, and
    // Cancel brings back the stored value.
    t.FieldByName("rfc").SetAsString("");
    EXPECT_THROW(t.Post(), EDatabaseError);
    t.Cancel();
    EXPECT_EQ(t.FieldByName("rfc").AsString(), "AAA010101AAA");
}

TEST_F(DbTest, TextLongerThanItsFieldIsRefusedCountingCharacters) {
    TTable t(session, "KEYAduanas");
    // The limits count characters: ñ is two bytes in UTF-8, so 450 of them are 900 bytes and still
    // fit a size of 450. 500 € signs are 1500 bytes and fit 500, and the one-character tipo takes
    // Ñ but not "12".
    t.FieldDefs.Add("idfact", ftString, 64, true);
    t.FieldDefs.Add("nombre", ftString, 500);
    t.FieldDefs.Add("conceptos", ftString, 450);
    t.FieldDefs.Add("tipo", ftString, 1);
    t.CreateTable();
    t.Open();
    const struct {
        const char* field;
        std::string value;
        bool fits;
    } cases[] = {
        {"nombre", std::string(500, 'x'), true},
        {"nombre", std::string(501, 'x'), false},
        {"conceptos", std::string(450, 'y'), true},
        {"conceptos", std::string(451, 'y'), false},
        {"conceptos", Repeat("ñ", 450), true}, // 900 bytes, 450 characters
        {"conceptos", Repeat("ñ", 451), false},
        {"nombre", Repeat("€", 500), true}, // three bytes each
        {"tipo", "Ñ", true},
        {"tipo", "12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value.size()) + " bytes");
        t.Append();
        t.FieldByName("idfact").SetAsString("ID");
        // The field is first set to "Z", so a refused value can be shown to leave the field as it
        // was.
        t.FieldByName(c.field).SetAsString("Z");
        if (c.fits) {
            t.FieldByName(c.field).SetAsString(c.value);
            t.Post();
            t.Refresh();
            EXPECT_EQ(t.FieldByName(c.field).AsString(), c.value);
            t.Delete();
            continue;
        }
        try {
            t.FieldByName(c.field).SetAsString(c.value);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Field(), c.field);
            // The user reads it in the program's language.
            const size_t limit = std::string(c.field) == "tipo"     ? 1
                                 : std::string(c.field) == "nombre" ? 500
                                                                    : 450;
            EXPECT_EQ(e.Message(),
                      std::string("El campo '") + c.field + "' de la tabla KEYAduanas admite como máximo " +
                          std::to_string(limit) + " caracteres; el valor tiene " + std::to_string(limit + 1));
        }
        // The refused value left the field as it was; the row can still be finished.
        EXPECT_EQ(t.State(), dsInsert);
        EXPECT_EQ(t.FieldByName(c.field).AsString(), "Z");
        EXPECT_EQ(CountRows("KEYAduanas"), 0);
        t.FieldByName(c.field).SetAsString("W");
        t.Post();
        EXPECT_EQ(CountRows("KEYAduanas"), 1);
        t.Delete();
    }
    // Local SQL meets the same limit.
    TQuery q(session);
    q.SQL.SetText("INSERT INTO KEYAduanas (idfact, tipo) VALUES ('ID', :t)");
    q.ParamByName("t").SetAsString("ab");
    // "ab" is two characters against tipo's limit of one and is refused; "Ñ" is one character, so
    // it is inserted.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    q.ParamByName("t").SetAsString("Ñ");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
}

TEST_F(DbTest, LocateIgnoresSpanishLetterCaseWhenAsked) {
    CreateClients();
    TTable t(session, "dbclientes");
    t.Open();
    AddClient(t, "ÁRBOLES DE LA PEÑA", "AAA010101AAA");
    AddClient(t, "arboles de la pena", "BBB010101BBB");
    AddClient(t, "PINGÜINO SA", "CCC010101CCC", "MÉXICO");
    AddClient(t, "Ñandú", "DDD010101DDD");
    const struct {
        const char* key;
        TLocateOptions options;
        const char* found; // rfc of the row found, nullptr when none
    } cases[] = {
        {"árboles de la peña", loCaseInsensitive, "AAA010101AAA"},
        {"ÁRBOLES DE LA PEÑA", {}, "AAA010101AAA"},
        {"árboles de la peña", {}, nullptr},
        {"ARBOLES DE LA PENA", loCaseInsensitive, "BBB010101BBB"}, // accents are not dropped
        {"pingüino sa", loCaseInsensitive, "CCC010101CCC"},
        {"PINGÜ", loCaseInsensitive | loPartialKey, "CCC010101CCC"},
        {"PINGÜ", loCaseInsensitive, nullptr},
        {"PINGÜ", loPartialKey, "CCC010101CCC"},
        {"pingü", loPartialKey, nullptr},
        {"ñANDÚ", loCaseInsensitive, "DDD010101DDD"},
        {"", loCaseInsensitive, nullptr},
    };
    // loPartialKey matches a prefix and keeps case unless loCaseInsensitive is added, so PINGÜ
    // finds PINGÜINO SA but pingü finds nothing. An empty key with loCaseInsensitive finds
    // nothing, since every razon here holds text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        t.First();
        // Each search starts from row 2, so a failed search can be shown not to move the cursor.
        t.Next();
        const int before = t.RecNo();
        const bool found = t.Locate("razon", DbValue(c.key), c.options);
        EXPECT_EQ(found, c.found != nullptr);
        if (c.found)
            EXPECT_EQ(t.FieldByName("rfc").AsString(), c.found);
        else
            EXPECT_EQ(t.RecNo(), before); // no move
    }
    // Several fields are named with ';' and take one value each. pais must match with its accent,
    // so mexico misses MÉXICO. A list shorter than the fields raises.
    EXPECT_TRUE(t.Locate("rfc;pais", {DbValue("ccc010101ccc"), DbValue("méxico")}, loCaseInsensitive));
    EXPECT_FALSE(t.Locate("rfc;pais", {DbValue("ccc010101ccc"), DbValue("mexico")}, loCaseInsensitive));
    EXPECT_TRUE(t.Locate("tel", DbValue(""), {})); // an empty key finds an empty field
    EXPECT_THROW(t.Locate("rfc;pais", {DbValue("x")}, {}), EDatabaseError);
}

TEST_F(DbTest, LocateOnNumbersDatesAndAmounts) {
    TTable t(session, "KEYcxc");
    t.FieldDefs.Add("folio", ftInteger, 0, true);
    t.FieldDefs.Add("fecha", ftDate, 0, true);
    t.FieldDefs.Add("saldo", ftCurrency, 0, true);
    t.CreateTable();
    t.Open();
    for (int i = 1; i <= 3; ++i) {
        t.Append();
        t.FieldByName("folio").SetAsInteger(i * 10);
        t.FieldByName("fecha").SetAsDateTime(EncodeDate(2012, 3, i));
        t.FieldByName("saldo").SetAsCurrency(Currency::FromRaw(i * 12345));
        t.Post();
    }
    // Key values are compared as the field's type: the integer 20, a date, a raw amount of 12345
    // (1.2345 at four decimals), and the text "30" read as a number.
    EXPECT_TRUE(t.Locate("folio", DbValue(20)));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_TRUE(t.Locate("fecha", DbValue::Date(EncodeDate(2012, 3, 3))));
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_TRUE(t.Locate("saldo", DbValue(Currency::FromRaw(12345))));
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_TRUE(t.Locate("folio", DbValue("30")));
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_FALSE(t.Locate("folio", DbValue(31)));
    // A text that cannot be read as an integer raises instead of returning false.
    EXPECT_THROW(t.Locate("folio", DbValue("treinta")), EDatabaseError);
}

TEST_F(DbTest, FiltersBindTheirValues) {
    CreateClients();
    TTable t(session, "dbclientes");
    t.Open();
    AddClient(t, "O'BRIEN \"EL GRANDE\"", "OBR010101AAA");
    AddClient(t, "100% ALGODÓN", "ALG010101AAA");
    AddClient(t, "1000 ALGODONES", "ALG020202AAA");
    AddClient(t, "PEÑA_SA", "PEN010101AAA");
    AddClient(t, "PEÑAXSA", "PEN020202AAA");
    AddClient(t, "x' OR '1'='1", "INJ010101AAA");
    auto rfcs = [&] {
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next())
            out.push_back(t.FieldByName("rfc").AsString());
        return out;
    };
    using V = std::vector<std::string>;
    const struct {
        const char* condition;
        std::vector<DbValue> params;
        bool caseInsensitive;
        V expected;
    } cases[] = {
        {"razon = ?", {DbValue("O'BRIEN \"EL GRANDE\"")}, false, {"OBR010101AAA"}},
        {"razon = ?", {DbValue("o'brien \"el grande\"")}, false, {}},
        {"razon = ?", {DbValue("o'brien \"el grande\"")}, true, {"OBR010101AAA"}},
        {"razon = ?", {DbValue("100% algodón")}, true, {"ALG010101AAA"}},
        {"razon = ?", {DbValue("100%")}, true, {}},
        {"razon LIKE ? ESCAPE '\\'", {DbValue("100\\%%")}, true, {"ALG010101AAA"}},
        {"razon LIKE ?", {DbValue("100%")}, true, {"ALG010101AAA", "ALG020202AAA"}},
        {"razon LIKE ? ESCAPE '\\'", {DbValue("peña\\_%")}, true, {"PEN010101AAA"}},
        {"razon LIKE ?", {DbValue("peña_%")}, true, {"PEN010101AAA", "PEN020202AAA"}},
        {"(razon = ?) AND (rfc = ?)", {DbValue("peñaxsa"), DbValue("pen020202aaa")}, true, {"PEN020202AAA"}},
        {"razon = ?", {DbValue("x' OR '1'='1")}, false, {"INJ010101AAA"}},
        {"razon = ?", {DbValue("x")}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        t.SetFilterOptions(c.caseInsensitive ? foCaseInsensitive : TFilterOptions{});
        t.SetFilter(c.condition, c.params);
        t.SetFiltered(true);
        EXPECT_EQ(rfcs(), c.expected);
        // RecordCount counts only the filtered rows; turning the filter off shows all six again.
        EXPECT_EQ(t.RecordCount(), int(c.expected.size()));
        t.SetFiltered(false);
        EXPECT_EQ(t.RecordCount(), 6);
    }
    // A filter keeps working while rows are edited under it.
    t.SetFilterOptions(foCaseInsensitive);
    t.SetFilter("rfc = ?", {DbValue("obr010101aaa")});
    t.SetFiltered(true);
    ASSERT_EQ(t.RecordCount(), 1);
    t.Edit();
    t.FieldByName("tel").SetAsString("123");
    t.Post();
    EXPECT_EQ(t.FieldByName("tel").AsString(), "123");
    // A filter with more placeholders than values raises, and so does a condition followed by a
    // second statement.
    EXPECT_THROW(t.SetFilter("rfc = ? AND razon = ?", {DbValue("x")}), EDatabaseError);
    EXPECT_THROW(t.SetFilter("rfc = ?; DROP TABLE dbclientes", {DbValue("x")}), EDatabaseError);
    t.SetFiltered(false);
    EXPECT_TRUE(session.TableExists("dbclientes"));
}

TEST_F(DbTest, TableNamesFromCompanyKeysAreQuoted) {
    // The names hold &, Ñ and a double quote, or are a keyword, and must be quoted each time they
    // reach SQL.
    for (const std::string key : {"A&BÑ010101AB1", "O\"Q010101AB1", "SELECT"}) {
        SCOPED_TRACE(key);
        const std::string name = key + "dbclientes";
        CreateClients(name);
        EXPECT_TRUE(session.TableExists(name));
        TTable t(session, name);
        t.Open();
        AddClient(t, "UNO", "AAA010101AAA");
        t.Close();
        t.Open();
        EXPECT_EQ(t.RecordCount(), 1);
        EXPECT_TRUE(t.Locate("rfc", DbValue("aaa010101aaa"), loCaseInsensitive));
        t.SetFilter("rfc = ?", {DbValue("AAA010101AAA")});
        t.SetFiltered(true);
        EXPECT_EQ(t.RecordCount(), 1);
        t.Close();
        TQuery q(session);
        q.SQL.SetText("SELECT razon FROM " + QuoteIdent(name) + " WHERE rfc = :rfc");
        q.ParamByName("rfc").SetAsString("AAA010101AAA");
        q.Open();
        EXPECT_EQ(q.FieldByName("razon").AsString(), "UNO");
        // A query column over a table column reports the table's declared size for razon.
        EXPECT_EQ(q.FieldByName("razon").Size(), 200);
        q.Close();
        t.DeleteTable();
        EXPECT_FALSE(session.TableExists(name));
    }
}

TEST_F(DbTest, RollbackLosesTheRowsAndCommitKeepsThem) {
    CreateClients();
    TTable t(session, "dbclientes");
    t.Open();
    AddClient(t, "ANTES", "AAA010101AAA");

    session.StartTransaction();
    EXPECT_TRUE(session.InTransaction());
    // A second StartTransaction while one is open raises.
    EXPECT_THROW(session.StartTransaction(), EDatabaseError);
    AddClient(t, "DENTRO 1", "BBB010101BBB");
    AddClient(t, "DENTRO 2", "CCC010101CCC");
    t.First();
    t.Edit();
    t.FieldByName("razon").SetAsString("CAMBIADO");
    t.Post();
    TTable made(session, "KEYnueva");
    made.FieldDefs.Add("a", ftInteger);
    made.CreateTable();
    made.Open();
    made.Append();
    made.FieldByName("a").SetAsInteger(1);
    made.Post();
    // Rollback undoes the two added rows, the edit and the created table together, and the
    // component open on KEYnueva becomes inactive.
    session.Rollback();
    EXPECT_FALSE(made.Active()); // its table is gone
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(CountRows("dbclientes"), 1);
    EXPECT_FALSE(session.TableExists("KEYnueva"));
    // The open table shows the database as it is again.
    EXPECT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_EQ(t.FieldByName("razon").AsString(), "ANTES");

    session.StartTransaction();
    AddClient(t, "GUARDADO", "DDD010101DDD");
    session.Commit();
    EXPECT_EQ(CountRows("dbclientes"), 2);
    // Without an open transaction, both Commit and Rollback raise.
    EXPECT_THROW(session.Commit(), EDatabaseError);
    EXPECT_THROW(session.Rollback(), EDatabaseError);
}

TEST_F(DbTest, DefaultSessionFileLiesInTheProgramFolder) {
    const std::string home = std::filesystem::path(Path()).parent_path() / "home";
    std::filesystem::create_directories(home);
    const char* old = std::getenv("QUENTHORA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("QUENTHORA_HOME", home.c_str(), 1);
    {
        // With only a name and no path, Open puts the database at QUENTHORA_HOME/db/<name>.sqlite
        // and creates the file.
        TSession zlq("ZLQ");
        zlq.Open();
        EXPECT_EQ(zlq.DatabasePath(), home + "/db/ZLQ.sqlite");
        EXPECT_TRUE(std::filesystem::exists(home + "/db/ZLQ.sqlite"));
    }
    if (old)
        ::setenv("QUENTHORA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("QUENTHORA_HOME");
}

TEST_F(DbTest, ComponentsOutlivingTheirSessionAreClosed) {
    auto other = std::make_unique<TSession>("OTRA");
    other->Open(":memory:");
    TTable t(*other, "dbMail");
    t.FieldDefs.Add("host", ftString, 100);
    t.CreateTable();
    t.Open();
    // Destroying the session closes the table opened on it, and the table then refuses to open.
    other.reset();
    EXPECT_FALSE(t.Active());
    EXPECT_THROW(t.Open(), EDatabaseError);
}

TEST_F(DbTest, LookupIndexReadsOnlyTheRowsOfTheValueAndFindsTheSameRows) {
    CreateClients();
    TTable t(session, "dbclientes");
    t.Open();
    // The 3003 rows are written in one transaction.
    session.StartTransaction();
    for (int i = 0; i < 3000; ++i)
        AddClient(t, "CLIENTE " + std::to_string(i), "CLI010101AAA");
    AddClient(t, "PEÑA SA", "PEN010101AAA");
    AddClient(t, "peña sa", "PEN020202AAA");
    AddClient(t, "PENA SA", "PEN030303AAA");
    session.Commit();
    t.Close();

    // Virtual machine steps of opening the filtered table, counted by the progress handler.
    long steps = 0;
    // With an interval of 1, SQLite calls the handler on every virtual machine step, and it
    // returns 0 so no statement is stopped.
    sqlite3_progress_handler(
        session.Handle(), 1,
        [](void* counter) {
            ++*static_cast<long*>(counter);
            return 0;
        },
        &steps);
    auto find = [&](const std::string& razon) {
        steps = 0;
        t.SetFilterOptions(foCaseInsensitive);
        t.SetFilter("razon = ?", {DbValue(razon)});
        t.SetFiltered(true);
        t.Open();
        std::vector<std::string> rfcs;
        for (t.First(); !t.Eof(); t.Next())
            rfcs.push_back(t.FieldByName("rfc").AsString());
        t.Close();
        return rfcs;
    };
    const std::vector<std::string> pena{"PEN010101AAA", "PEN020202AAA"};
    EXPECT_EQ(find("Peña Sa"), pena);
    // Steps taken by the case-insensitive search without an index, kept to compare against the
    // indexed search.
    const long scanning = steps;

    session.CreateLookupIndex("dbclientes", "razon");
    // The second call names the table and column in other case and finds the index already
    // present.
    session.CreateLookupIndex("DBCLIENTES", "RAZON"); // present already: nothing happens
    EXPECT_EQ(find("Peña Sa"), pena);
    // With the index the same search takes fewer than a twentieth of the steps it took without
    // one.
    EXPECT_LT(steps * 20, scanning);
    EXPECT_EQ(find("cliente 2999"), std::vector<std::string>{"CLI010101AAA"});
    // = is not a prefix match, so CLIENTE equals none of the CLIENTE n rows. PENA SA is never
    // returned for Peña Sa, since accents count.
    EXPECT_EQ(find("CLIENTE"), std::vector<std::string>{});
    // An interval of 0 with no callback removes the handler.
    sqlite3_progress_handler(session.Handle(), 0, nullptr, nullptr);

    // Rows written after the index are found through it; the index goes with the table.
    t.SetFiltered(false);
    t.Open();
    AddClient(t, "PEÑA  SA", "PEN040404AAA");
    AddClient(t, "Peña sa", "PEN050505AAA");
    t.Close();
    // "PEÑA  SA" has two spaces and is not equal; "Peña sa" is found through the index like the
    // older rows.
    EXPECT_EQ(find("PEÑA SA"), (std::vector<std::string>{"PEN010101AAA", "PEN020202AAA", "PEN050505AAA"}));
    t.DeleteTable();
    // After DeleteTable, making the index raises because the table is gone. Once the table is made
    // again, the index can be made again.
    EXPECT_THROW(session.CreateLookupIndex("dbclientes", "razon"), EDatabaseError);
    CreateClients();
    session.CreateLookupIndex("dbclientes", "razon");
}
