/*
 * Tests that each field kind stores its value in SQLite in one fixed form and reads it back as
 * fixed text, and that malformed text is refused with an error naming the field and the text,
 * leaving the field as it was. SetUp makes a table with one field of each kind and leaves it open
 * in insert state, so the first case posted creates the only row and later cases edit it.
 * StoredText reads the raw column through SQLite so the stored form is checked apart from the
 * field components.
 */
#include "DbFixture.h"

#include "Format.h"

namespace {

// The text SQLite holds for a field of the only row, read past the components.
std::string StoredText(TSession& session, const std::string& table, const std::string& field) {
    TQuery q(session);
    // quote() shows the storage class: text comes back in single quotes, NULL bare, a real with a
    // decimal point, so "16.0" for monto shows the currency was stored as a real.
    q.SQL.SetText("SELECT quote(" + QuoteIdent(field) + ") FROM " + QuoteIdent(table));
    q.Open();
    return q.Fields[0].AsString();
}

} // namespace

class ValuesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        TTable t(session, "KEYvalores");
        t.FieldDefs.Add("texto", ftString, 20);
        t.FieldDefs.Add("entero", ftInteger);
        t.FieldDefs.Add("monto", ftCurrency);
        t.FieldDefs.Add("fecha", ftDate);
        t.FieldDefs.Add("momento", ftDateTime);
        t.FieldDefs.Add("bandera", ftBoolean);
        t.FieldDefs.Add("real", ftFloat);
        t.CreateTable();
        table = std::make_unique<TTable>(session, "KEYvalores");
        table->Open();
        // The row stays unposted here; the first loop pass of the first test posts it, and the
        // second test sets fields in this same insert state and posts only at its end.
        table->Append();
    }
    std::unique_ptr<TTable> table;
};

TEST_F(ValuesTest, ValuesAreStoredInTheirFixedFormsAndReadBack) {
    TTable& t = *table;
    // Currency keeps four decimals, rounding 1.23456 to 1.2346 and -0.00005 to -0.0001; FromRaw
    // counts ten-thousandths, so 1234567 is 123.4567. A date drops the time part (0.75 here), and
    // an empty string is stored as NULL.
    const struct {
        const char* field;
        std::function<void(TField&)> set;
        const char* stored; // SQLite's quote() of the stored value
        const char* asString;
    } cases[] = {
        {"monto", [](TField& f) { f.SetAsFloat(1.23456); }, "1.2346", "1.2346"},
        {"monto", [](TField& f) { f.SetAsString("-0.00005"); }, "-0.0001", "-0.0001"},
        {"monto", [](TField& f) { f.SetAsCurrency(Currency::FromRaw(1234567)); }, "123.4567", "123.4567"},
        {"monto", [](TField& f) { f.SetAsInteger(16); }, "16.0", "16"},
        {"fecha", [](TField& f) { f.SetAsDateTime(EncodeDate(2012, 3, 5) + 0.75); }, "'2012-03-05'",
         "5/3/2012"},
        {"fecha", [](TField& f) { f.SetAsString("31/1/2012"); }, "'2012-01-31'", "31/1/2012"},
        {"fecha", [](TField& f) { f.SetAsString("2012-02-29"); }, "'2012-02-29'", "29/2/2012"},
        {"momento", [](TField& f) { f.SetAsDateTime(EncodeDate(2012, 3, 5) + EncodeTime(13, 4, 5, 0)); },
         "'2012-03-05 13:04:05'", "5/3/2012 13:04:05"},
        {"bandera", [](TField& f) { f.SetAsBoolean(true); }, "1", "True"},
        {"bandera", [](TField& f) { f.SetAsString("False"); }, "0", "False"},
        {"entero", [](TField& f) { f.SetAsString(" 42 "); }, "42", "42"},
        {"entero", [](TField& f) { f.SetAsString("-2147483648"); }, "-2147483648", "-2147483648"},
        {"texto", [](TField& f) { f.SetAsInteger(7); }, "'7'", "7"},
        {"texto", [](TField& f) { f.SetAsString(""); }, "NULL", ""},
        {"real", [](TField& f) { f.SetAsString("0.1"); }, "0.1", "0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored);
        // Only the first pass finds the table in insert state from Append; after each Post it is
        // in browse and must be put back in edit.
        if (t.State() == dsBrowse)
            t.Edit();
        c.set(t.FieldByName(c.field));
        t.Post();
        EXPECT_EQ(StoredText(session, "KEYvalores", c.field), c.stored);
        // Refresh rereads the row, so AsString reports what the database returned, not the edit
        // buffer.
        t.Refresh();
        EXPECT_EQ(t.FieldByName(c.field).AsString(), c.asString);
    }
    t.Edit();
    t.FieldByName("monto").SetAsString("0.1");
    t.FieldByName("fecha").SetAsDateTime(EncodeDate(2012, 12, 31));
    t.Post();
    // Closing and reopening rereads every field; texto's last value was the empty string, so it
    // comes back NULL and reads as 0.
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName("monto").AsCurrency(), Currency::FromRaw(1000));
    EXPECT_EQ(t.FieldByName("fecha").AsDateTime(), EncodeDate(2012, 12, 31));
    EXPECT_EQ(t.FieldByName("momento").AsDateTime(), EncodeDate(2012, 3, 5) + EncodeTime(13, 4, 5, 0));
    EXPECT_TRUE(t.FieldByName("texto").IsNull());
    EXPECT_EQ(t.FieldByName("texto").AsInteger(), 0);
}

TEST_F(ValuesTest, MalformedValuesAreRefusedNamingTheField) {
    TTable& t = *table;
    // Gives entero a known earlier value, checked after each refusal and again once the row is
    // posted.
    t.FieldByName("entero").SetAsInteger(5);
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
        {"entero", "abc"},        {"entero", "12.5x"},
        {"entero", "2147483648"}, {"monto", "12.3.4"},
        {"monto", "1e400"},       {"monto", "doce"},
        {"fecha", "31/02/2012"},  {"fecha", "2012-13-01"},
        {"fecha", "mañana"},      {"momento", "1/1/2012 25:00"},
        {"bandera", "quizá"},     {"real", "1,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // A refused SetAsString must leave this text unchanged.
        const std::string before = t.FieldByName(c.field).AsString();
        try {
            t.FieldByName(c.field).SetAsString(c.text);
            // Reached only when SetAsString did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Field(), c.field);
            EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.text), std::string::npos) << e.Message();
        }
        EXPECT_EQ(t.FieldByName(c.field).AsString(), before);
    }
    // A text field takes any string, but converting non-numeric text throws, while "12.5" converts
    // to a float.
    t.FieldByName("texto").SetAsString("no es número");
    EXPECT_THROW(t.FieldByName("texto").AsInteger(), EDatabaseError);
    EXPECT_THROW(t.FieldByName("texto").AsFloat(), EDatabaseError);
    EXPECT_THROW(t.FieldByName("texto").AsDateTime(), EDatabaseError);
    EXPECT_THROW(t.FieldByName("texto").AsBoolean(), EDatabaseError);
    t.FieldByName("texto").SetAsString("12.5");
    EXPECT_DOUBLE_EQ(t.FieldByName("texto").AsFloat(), 12.5);
    t.Post();
    EXPECT_EQ(t.FieldByName("entero").AsInteger(), 5);
}
