// ADO against database servers through their ODBC drivers: PostgreSQL on loopback with a user, a
// password holding ";" and "}" and a database; a FreeTDS data source on a port where nothing
// listens. A failed login never shows the password.
#include "ADODB.h"
#include "OdbcFolder.h"
#include "PostgresServer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The same name serves as the server's role and as User Id in every connection string below.
const std::string kUser = "ventas_qnt";
// The ";", "}" and "{" force the ODBC translation to brace and escape the value. The checks on
// failed logins look for "pa;ss", the prefix this password shares with the wrong one.
const std::string kPassword = "pa;ss}w{ord ñ";

// The stored ADO form keeps Password= empty, so the password reaches the driver only through
// SetPassword. Data Source names the DSN the tests register.
std::string SqlServerForm(const std::string& database) {
    return "Provider=MSDASQL.1;Persist Security Info=False;Data Source=tienda;User Id=" + kUser +
           ";Password=;Initial Catalog=" + database;
}

} // namespace

TEST(AdoServers, PostgresWithUserPasswordAndDatabase) {
    TempFolder tmp;
    PostgresServer server(kUser, kPassword);
    OdbcFolder odbc;
    // Registers DSN "tienda" against the server on loopback. With BoolsAsChar at "0", the BOOLEAN
    // column reads back as "False".
    odbc.AddSource(
        "tienda", "PostgreSQL Unicode",
        {{"Servername", "127.0.0.1"}, {"Port", std::to_string(server.Port())}, {"BoolsAsChar", "0"}});

    // Connects to the "postgres" database to create "tienda" first, because the next connection
    // names that database in Initial Catalog.
    TADOConnection admin;
    admin.SetConnectionString(SqlServerForm("postgres"));
    admin.SetPassword(kPassword);
    admin.Execute("CREATE DATABASE tienda");
    admin.Close();

    TADOConnection conn;
    conn.SetConnectionString(SqlServerForm("tienda"));
    conn.SetPassword(kPassword);
    conn.Execute(
        "CREATE TABLE v (i INTEGER, r DOUBLE PRECISION, m NUMERIC(12,2), d DATE, t TIMESTAMP, b BOOLEAN, "
        "s VARCHAR(40), x VARCHAR(10))");
    // The text with quotes and ñ goes in as a bound value, so it needs no escaping in the SQL.
    conn.Execute(
        "INSERT INTO v VALUES (7, 0.25, 1234.50, DATE '2014-03-07', TIMESTAMP '2014-03-07 13:05:09', "
        "FALSE, ?, NULL)",
        {"Peñasco 'Ñandú'"});
    TADODataSet set;
    set.SetRecordset(conn.Execute("SELECT * FROM v WHERE s = ?", {"Peñasco 'Ñandú'"}));
    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.FieldByName("i"), "7");
    EXPECT_EQ(set.FieldByName("r"), "0.25");
    EXPECT_EQ(set.FieldByName("m"), "1234.50");
    EXPECT_EQ(set.FieldByName("d"), "2014-03-07");
    // Timestamps come back with a "T" between date and time, and the NULL in x reads as an empty
    // string.
    EXPECT_EQ(set.FieldByName("t"), "2014-03-07T13:05:09");
    EXPECT_EQ(set.FieldByName("b"), "False");
    EXPECT_EQ(set.FieldByName("s"), "Peñasco 'Ñandú'");
    EXPECT_EQ(set.FieldByName("x"), "");
    conn.Close();

    // The wrong password shares "pa;ss" with the right one, so the message may show neither that
    // shared part nor the distinct "otra".
    TADOConnection wrong;
    wrong.SetConnectionString(SqlServerForm("tienda"));
    wrong.SetPassword("pa;ss}otra");
    try {
        wrong.Open();
        FAIL() << "a wrong password connected";
    } catch (const EADOError& e) {
        EXPECT_EQ(e.Message().find("otra"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find("pa;ss"), std::string::npos) << e.Message();
    }
}

TEST(AdoServers, FreeTdsOnAClosedPortFailsWithoutNamingThePassword) {
    TempFolder tmp;
    OdbcFolder odbc;
    // FreeLoopbackPort gives a port where nothing listens, so Open must throw EADOError.
    odbc.AddSource(
        "mssql", "FreeTDS",
        {{"Server", "127.0.0.1"}, {"Port", std::to_string(FreeLoopbackPort())}, {"TDS_Version", "7.1"}});
    TADOConnection conn;
    conn.SetConnectionString("Provider=MSDASQL.1;Persist Security Info=False;Data Source=mssql;User Id=sa;"
                             "Password=;Initial Catalog=ventas");
    conn.SetPassword(kPassword);
    try {
        conn.Open();
        FAIL() << "connected to a closed port";
    } catch (const EADOError& e) {
        EXPECT_EQ(e.Message().find("pa;ss"), std::string::npos) << e.Message();
    }
}
