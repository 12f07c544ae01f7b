// ADO over unixODBC with real drivers registered in the test's own ODBC folder: the connection
// string's translation, values as text, bound values, and the driver's errors.
#include "ADODB.h"
#include "OdbcFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

// Data Source becomes DSN, User Id becomes UID and Initial Catalog becomes DATABASE, and the
// Provider and Persist Security Info entries are dropped. PWD comes from the given password:
// "a;b}c" is braced with its "}" doubled as {a;b}}c}. PWD is added even where no Password= field
// is stored, as with "llave", and strings without Provider= pass through unchanged.
TEST(Ado, ConnectionStringTranslation) {
    struct Case {
        std::string Stored, Password, Odbc;
    };
    const Case cases[] = {
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=ventas", "", "DSN=ventas"},
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=ventas;User Id=sa;Password=;Initial "
         "Catalog=tienda",
         "", "DSN=ventas;UID=sa;PWD=;DATABASE=tienda"},
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=ventas;User Id=sa;Password=;Initial "
         "Catalog=tienda",
         "a;b}c", "DSN=ventas;UID=sa;PWD={a;b}}c};DATABASE=tienda"},
        {"Provider=MSDASQL.1;Data Source=ventas", "llave", "DSN=ventas;PWD=llave"},
        // already ODBC: as it stands
        {"DSN=ventas;UID=sa", "", "DSN=ventas;UID=sa"},
        {"Driver={SQLite3};Database=/tmp/a.db", "", "Driver={SQLite3};Database=/tmp/a.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OdbcConnectionString(c.Stored, c.Password), c.Odbc) << c.Stored;
}

// Members are destroyed in reverse order, so the connection closes before the ODBC folder and the
// temporary folder go away.
class AdoSqlite : public ::testing::Test {
protected:
    TempFolder tmp;
    OdbcFolder odbc;
    TADOConnection conn;

    void SetUp() override {
        // a data source of each test's own: the driver keeps what it read of a source's settings
        static int sources = 0;
        // The counter is static and never reset, so every test in the process gets a new name:
        // ventas1, ventas2 and so on.
        const std::string dsn = "ventas" + std::to_string(++sources);
        // The database file lives in this test's temporary folder, so each test starts with an
        // empty database.
        odbc.AddSource(dsn, "SQLite3", {{"Database", tmp.File("ventas.sqlite")}});
        conn.SetConnectionString("Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + dsn);
    }
};

TEST_F(AdoSqlite, ValuesAsText) {
    conn.Open();
    EXPECT_TRUE(conn.Connected());
    conn.Execute(
        "CREATE TABLE v (i INTEGER, r DOUBLE, d DATE, t TIMESTAMP, b BIT, s VARCHAR(40), x VARCHAR(10))");
    conn.Execute("INSERT INTO v VALUES (?, ?, ?, ?, ?, ?, NULL)",
                 {"-42", "1234.5", "2014-03-07", "2014-03-07 13:05:09", "1", "Peñasco \"Ñandú\" ü"});
    TADODataSet set;
    set.SetRecordset(conn.Execute("SELECT * FROM v"));
    ASSERT_EQ(set.FieldCount(), 7);
    EXPECT_EQ(set.FieldName(0), "i");
    ASSERT_EQ(set.RecordCount(), 1);
    set.First();
    EXPECT_EQ(set.Value(0), "-42");
    EXPECT_EQ(set.Value(1), "1234.5");
    EXPECT_EQ(set.Value(2), "2014-03-07");
    // FieldByName finds column t from "T", so names match without regard to case.
    EXPECT_EQ(set.FieldByName("T"), "2014-03-07T13:05:09");
    // A BIT of 1 reads as "True".
    EXPECT_EQ(set.Value(4), "True");
    EXPECT_EQ(set.Value(5), "Peñasco \"Ñandú\" ü");
    // NULL reads as an empty string, the same as an empty value.
    EXPECT_EQ(set.Value(6), "");
    set.Next();
    EXPECT_TRUE(set.Eof());
    // Reading a value once Eof is reached throws rather than giving stale data.
    EXPECT_THROW(set.Value(0), EADOError);
    conn.Close();
    EXPECT_FALSE(conn.Connected());
}

// What the engine named stays in the sentence the user reads: SQLite through its driver, and the
// words of the other engines the bridges reach.
TEST_F(AdoSqlite, TheEnginesRefusalIsSaidInSpanishWithWhatItNamed) {
    // There is no Open here: Execute connects on its own.
    conn.Execute("CREATE TABLE venta (id VARCHAR(10), total VARCHAR(20))");
    // Each query fails in the SQLite driver. EngineCause must give the Spanish sentence and quote
    // the object the engine named.
    const std::pair<const char*, std::string> driven[] = {
        {"SELECT totl FROM venta", "no existe la columna \"totl\""},
        {"SELECT total FROM ventas", "no existe la tabla \"ventas\""},
        {"SELEC total FROM venta", "hay un error de sintaxis cerca de \"SELEC\""},
        {"SELECT id FROM venta a, venta b", "la columna \"id\" está en más de una tabla de la consulta"},
    };
    for (const auto& [sql, cause] : driven) {
        SCOPED_TRACE(sql);
        try {
            conn.Execute(sql);
            ADD_FAILURE() << "no error";
        } catch (const EADOError& e) {
            EXPECT_EQ(EngineCause(e), cause) << e.Message();
            // The bracketed tags ODBC puts before a driver's message must not reach EngineText.
            EXPECT_EQ(e.EngineText().find('['), std::string::npos) << e.EngineText();
        }
    }
    // Errors are built directly from a message, a SQL state and an engine text to cover other
    // engines' wordings, two each for 42S22 and 42S02. In the first case the cause drops
    // everything after the first line's ";".
    const std::pair<EADOError, std::string> said[] = {
        {EADOError("x", "42703", "ERROR: column \"totl\" does not exist;\nError while executing the query"),
         "no existe la columna \"totl\""},
        {EADOError("x", "42P01", "ERROR: relation \"ventas\" does not exist"),
         "no existe la tabla \"ventas\""},
        {EADOError("x", "42601", "ERROR: syntax error at or near \"SELEC\""),
         "hay un error de sintaxis cerca de \"SELEC\""},
        {EADOError("x", "42S22", "Invalid column name 'totl'."), "no existe la columna \"totl\""},
        {EADOError("x", "42S02", "Invalid object name 'ventas'."), "no existe la tabla \"ventas\""},
        {EADOError("x", "42S22", "Unknown column 'totl' in 'field list'"), "no existe la columna \"totl\""},
        {EADOError("x", "42S02", "Table 'tienda.ventas' doesn't exist"),
         "no existe la tabla \"tienda.ventas\""},
        // Words the program does not know are kept as the engine wrote them, with their state.
        {EADOError("x", "HY000", "database is locked (5)"),
         "el motor de la base de datos respondió con el estado HY000: \"database is locked (5)\""},
        // An error of the program's own says itself.
        {EADOError("Campo no encontrado: total"), "Campo no encontrado: total"},
    };
    for (const auto& [error, cause] : said)
        EXPECT_EQ(EngineCause(error), cause) << error.EngineText();
}

TEST_F(AdoSqlite, ErrorsCarryTheDriversDiagnostic) {
    try {
        conn.Execute("SELECT * FROM no_such_table");
        FAIL() << "no error";
    } catch (const EADOError& e) {
        EXPECT_NE(e.Message().find("no_such_table"), std::string::npos) << e.Message();
    }
    TADOConnection none;
    // A connection with no connection string fails on Open.
    EXPECT_THROW(none.Open(), EADOError); // empty string
    TADOConnection missing;
    // "nadie" is not registered, so the driver manager reports SQLSTATE IM002. The password given
    // must not appear in that message.
    missing.SetConnectionString("Provider=MSDASQL.1;Data Source=nadie");
    missing.SetPassword("s3cr3t-word");
    try {
        missing.Open();
        FAIL() << "no error";
    } catch (const EADOError& e) {
        EXPECT_NE(e.Message().find("IM002"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find("s3cr3t-word"), std::string::npos);
    }
}
