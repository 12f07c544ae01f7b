/*
 * Runs TQuery against a small KEYdbseries table that SetUp builds through TTable: four rows, three
 * of them for MATRIZ. The tests cover named and positional parameters, read-only result rows,
 * ExecSQL row counts and what it refuses, the ES_CI collation, and tables made or dropped by SQL
 * text and then read back by TTable. The last test reads one query row by row through ForEachRow
 * and compares each value with the same query opened as a data set.
 */
#include "DbFixture.h"

class QueryTest : public DbTest {
protected:
    // sucname and folio are required. Every row's tcambio is set from the text "13.12345" so that
    // a test can check how an amount is rounded.
    void SetUp() override {
        DbTest::SetUp();
        TTable s(session, "KEYdbseries");
        s.FieldDefs.Add("sucname", ftString, 150, true);
        s.FieldDefs.Add("serie", ftString, 10);
        s.FieldDefs.Add("folio", ftInteger, 0, true);
        s.FieldDefs.Add("tcambio", ftCurrency);
        s.CreateTable();
        s.Open();
        const struct {
            const char* suc;
            const char* serie;
            int folio;
        } rows[] = {{"MATRIZ", "A", 10}, {"MATRIZ", "B", 20}, {"SUCURSAL", "C", 30}, {"MATRIZ", "A", 15}};
        for (const auto& r : rows) {
            s.Append();
            s.FieldByName("sucname").SetAsString(r.suc);
            s.FieldByName("serie").SetAsString(r.serie);
            s.FieldByName("folio").SetAsInteger(r.folio);
            s.FieldByName("tcambio").SetAsString("13.12345");
            s.Post();
        }
    }
    // Runs one statement that has no parameters. RowByRow uses it to insert values that no field
    // setter would accept.
    void Exec(const std::string& sql) {
        TQuery q(session);
        q.SQL.SetText(sql);
        q.ExecSQL();
    }
};

TEST_F(QueryTest, SelectWithNamedAndPositionalParameters) {
    TQuery q(session);
    q.SQL.Add("SELECT serie, folio, tcambio FROM " + QuoteIdent("KEYdbseries"));
    // The names appear as suc, then desde, so Params lists them in that order. ParamByName matches
    // them without case, so "SUC" finds suc.
    q.SQL.Add("WHERE sucname = :suc AND folio >= :desde ORDER BY folio");
    ASSERT_EQ(q.Params().Count(), 2);
    EXPECT_EQ(q.Params()[0].Name(), "suc");
    q.ParamByName("SUC").SetAsString("MATRIZ");
    q.ParamByName("desde").SetAsInteger(15);
    q.Open();
    // The MATRIZ rows with folio >= 15 are 15 (serie A) and 20 (serie B). That gives two rows,
    // ordered 15 then 20, so the first row is 15 and Next reaches B.
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("folio").AsInteger(), 15);
    EXPECT_EQ(q.FieldByName("folio").DataType(), ftInteger);
    EXPECT_EQ(q.FieldByName("tcambio").DataType(), ftCurrency);
    // The text "13.12345" stored in an ftCurrency field reads back as raw 131235, that is 13.1235:
    // four decimals, with the fifth rounded up here.
    EXPECT_EQ(q.FieldByName("tcambio").AsCurrency(), Currency::FromRaw(131235));
    q.Next();
    EXPECT_EQ(q.FieldByName("serie").AsString(), "B");
    EXPECT_THROW(q.Edit(), EDatabaseError); // rows of a query are read-only
    EXPECT_THROW(q.Append(), EDatabaseError);
    q.Close();

    // A changed text keeps the values of the names it still has.
    q.SQL.SetText("SELECT max(folio) AS ultimo FROM KEYdbseries WHERE sucname = :suc AND serie = ?");
    // Params()[0] is still suc and keeps MATRIZ from the earlier text. The positional ? is second.
    // max(folio) over MATRIZ rows with serie A is max(10, 15) = 15.
    q.Params()[1].SetAsString("A");
    q.Open();
    EXPECT_EQ(q.FieldByName("ultimo").AsInteger(), 15);
    EXPECT_THROW(q.ParamByName("nada"), EDatabaseError);
}

TEST_F(QueryTest, ValuesNeverBecomeSqlText) {
    TQuery q(session);
    q.SQL.SetText("SELECT count(*) FROM KEYdbseries WHERE serie = :s");
    // Each text carries quotes or a statement break. Bound as a value, it equals no serie, so the
    // count is 0 and the table is still there afterwards.
    for (const char* hostile : {"A' OR 'a'='a", "A\" OR \"a\"=\"a", "A'; DROP TABLE KEYdbseries; --"}) {
        SCOPED_TRACE(hostile);
        q.ParamByName("s").SetAsString(hostile);
        q.Open();
        EXPECT_EQ(q.Fields[0].AsInteger(), 0);
        q.Close();
    }
    EXPECT_TRUE(session.TableExists("KEYdbseries"));
}

TEST_F(QueryTest, ExecSqlReportsRowsAndRefusesMissingValues) {
    TQuery q(session);
    q.SQL.SetText("UPDATE KEYdbseries SET folio = folio + :n WHERE sucname = :suc");
    q.ParamByName("n").SetAsInteger(1);
    // A parameter that never got a value makes execution refuse; NULL is not bound in its place.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError); // :suc has no value
    q.ParamByName("suc").SetAsString("MATRIZ");
    q.ExecSQL();
    // folio + 1 is applied to the three MATRIZ rows.
    EXPECT_EQ(q.RowsAffected(), 3);
    EXPECT_THROW(q.Open(), EDatabaseError); // yields no rows

    q.SQL.SetText("DELETE FROM KEYdbseries WHERE serie = :s");
    // Clear gives :suc an explicit NULL, which is accepted, unlike a value never set. serie = NULL
    // matches no row, so 0 rows go.
    q.ParamByName("s").Clear(); // NULL matches nothing
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 0);

    // Two statements in one text are refused; so are an unknown table and an empty text.
    q.SQL.SetText("SELECT 1; SELECT 2");
    EXPECT_THROW(q.Open(), EDatabaseError);
    q.SQL.SetText("SELECT * FROM nowhere");
    EXPECT_THROW(q.Open(), EDatabaseError);
    q.SQL.Clear();
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
}

TEST_F(QueryTest, LocalSqlUsesTheSpanishCollation) {
    TQuery q(session);
    q.SQL.SetText("INSERT INTO KEYdbseries (sucname, serie, folio) VALUES (:s, 'Ñ', 1)");
    q.ParamByName("s").SetAsString("Peñasco");
    q.ExecSQL();
    // ES_CI makes 'Peñasco' equal 'PEÑASCO', and upper() folds ñ to Ñ as well.
    q.SQL.SetText("SELECT serie, upper(sucname) AS u FROM KEYdbseries WHERE sucname = :s COLLATE ES_CI");
    q.ParamByName("s").SetAsString("PEÑASCO");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("u").AsString(), "PEÑASCO");
    // Locate with loCaseInsensitive matches the stored 'Ñ' with the key 'ñ'.
    EXPECT_TRUE(q.Locate("serie", DbValue("ñ"), loCaseInsensitive));
}

TEST_F(QueryTest, TablesMadeByLocalSqlOpenAsTables) {
    TQuery q(session);
    q.SQL.SetText(
        "CREATE TABLE Facturaa (id INTEGER PRIMARY KEY, archivo TEXT NOT NULL, fecha DATE, total REAL)");
    q.ExecSQL();
    TTable t(session, "Facturaa");
    ASSERT_TRUE(t.Exists());
    t.Open();
    EXPECT_EQ(t.FieldByName("id").DataType(), ftAutoInc);
    EXPECT_EQ(t.FieldByName("archivo").DataType(), ftString);
    EXPECT_TRUE(t.FieldByName("archivo").Required());
    EXPECT_EQ(t.FieldByName("fecha").DataType(), ftDate);
    EXPECT_EQ(t.FieldByName("total").DataType(), ftFloat);
    t.Append();
    // The required archivo is unset, so Post raises and the row stays open. Once archivo is set
    // the row posts and takes id 1.
    EXPECT_THROW(t.Post(), EDatabaseError);
    t.FieldByName("archivo").SetAsString("venta1.txt");
    t.Post();
    EXPECT_EQ(t.FieldByName("id").AsInteger(), 1);
}

TEST_F(QueryTest, TableDroppedByLocalSqlCanBeMadeAgain) {
    TQuery q(session);
    q.SQL.SetText("DROP TABLE KEYdbseries");
    q.ExecSQL();
    EXPECT_FALSE(session.TableExists("KEYdbseries"));
    TTable t(session, "KEYdbseries");
    // The table comes back from this definition alone, with only serie, size 10 and required.
    t.FieldDefs.Add("serie", ftString, 10, true);
    t.CreateTable();
    t.Open();
    ASSERT_EQ(t.FieldCount(), 1);
    EXPECT_EQ(t.Fields[0].Size(), 10);
    EXPECT_TRUE(t.Fields[0].Required());
}

// Reading row by row gives every column as the fields of the opened query give it: texts as
// stored, dates and booleans in their field's form, amounts, nulls, computed columns.
TEST_F(QueryTest, RowByRowReadsAsTheOpenQueryReads) {
    TTable t(session, "valores");
    t.FieldDefs.Add("texto", ftString, 40);
    t.FieldDefs.Add("entero", ftInteger);
    t.FieldDefs.Add("monto", ftCurrency);
    t.FieldDefs.Add("dia", ftDate);
    t.FieldDefs.Add("momento", ftDateTime);
    t.FieldDefs.Add("marca", ftBoolean);
    t.CreateTable();
    Exec(
        "insert into valores values ('PEÑA, S.A. DE C.V.', 7, 12.5, '2026-03-10', '2026-03-10 09:05:00', 1)");
    Exec("insert into valores values (null, null, null, null, null, null)");
    // The third row stores texts in the integer, amount and date columns. The row reader and the
    // opened query must read these values the same way.
    Exec("insert into valores values ('12', '-3', '0.125', 'no es fecha', '2026-03-10', 0)");
    const std::string sql =
        "select texto, entero, monto, dia, momento, marca, texto || '!' as calculado, entero * 2 as doble "
        "from valores order by rowid";
    TQuery abierta(session);
    abierta.SQL.SetText(sql);
    abierta.Open();
    TQuery fila(session);
    fila.SQL.SetText(sql);
    int filas = 0;
    std::string buffer;
    // ForEachRow steps through the second query while abierta is moved along with Next on each
    // call, so both stay on the same row. ASSERT_FALSE here leaves only the lambda.
    fila.ForEachRow([&](const TQueryRow& row) {
        ++filas;
        ASSERT_FALSE(abierta.Eof());
        for (int c = 0; c < abierta.FieldCount(); ++c) {
            const TField& campo = abierta.Fields[c];
            SCOPED_TRACE(std::to_string(filas) + " " + campo.FieldName());
            EXPECT_EQ(row.AsString(c), campo.AsString());
            // The same buffer is handed in on every call as storage for the returned view.
            EXPECT_EQ(row.AsStringView(c, buffer), campo.AsString());
            // Columns 1 and 7 are entero and doble; column 2 is monto.
            if (c == 1 || c == 7) {
                EXPECT_EQ(row.AsInteger(c), campo.AsInteger());
            }
            if (c == 2) {
                EXPECT_EQ(row.AsCurrency(c), campo.AsCurrency());
            }
        }
        // The select has eight columns, indexes 0 to 7, so 8 is out of range and raises.
        EXPECT_THROW(row.AsString(8), EDatabaseError);
        abierta.Next();
    });
    EXPECT_EQ(filas, 3);
}
