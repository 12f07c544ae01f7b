// The bridge settings against a real ODBC data source (the SQLite3 driver in the test's own ODBC
// folder): the placeholder table, and a settings file of an older version still connecting once
// its password has moved into the sealed key.
#include "ADODB.h"
#include "BridgeConnection.h"
#include "BridgeSettings.h"
#include "OdbcFolder.h"
#include "PlaceholderCases.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

class SqliteSource : public ::testing::Test {
protected:
    TempFolder tmp;
    OdbcFolder odbc;
    TADOConnection conn;

    // a data source of each test's own: the driver keeps what it read of a source's settings
    static inline int sources = 0;
    const std::string dsn = "ventas" + std::to_string(++sources);

    void SetUp() override {
        odbc.AddSource(dsn, "SQLite3", {{"Database", tmp.File("ventas.sqlite")}});
        conn.SetConnectionString(AccessConnectionString(dsn));
        conn.Execute(kSalesTable);
        for (const auto& row : kSalesRows)
            conn.Execute(row);
        conn.Close();
    }
};

} // namespace

TEST_F(SqliteSource, PlaceholderTable) {
    for (const auto& c : PlaceholderCases()) {
        SCOPED_TRACE(c.Name);
        const auto bound = BindPlaceholders(c.Query, c.Values);
        ASSERT_EQ(bound.has_value(), c.Found.has_value());
        if (!bound)
            continue;
        TADODataSet set;
        set.SetRecordset(conn.Execute(bound->Sql, bound->Values));
        std::vector<std::string> names;
        for (set.First(); !set.Eof(); set.Next())
            names.push_back(set.FieldByName("name"));
        EXPECT_EQ(names, *c.Found);
    }
}

TEST_F(SqliteSource, OlderFileStillConnectsOnceItsPasswordIsSealed) {
    tmp.MakeFolder("db");
    const BridgeSettingsFile file(tmp.Path(), "AAA010101AAA");
    WriteTextFile(file.FileName(),
                  "[OBDC]\nconn=Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + dsn +
                      ";User Id=sa;Password=x;y}z;Initial Catalog=tienda\n");
    const BridgeSettingsFile again(tmp.Path(), "AAA010101AAA");
    TADOConnection later;
    later.SetConnectionString(again.Connection());
    later.SetPassword(again.ConnectionPassword());
    EXPECT_EQ(ReadTextFile(file.FileName()).find("y}z"), std::string::npos);
    EXPECT_EQ(again.ConnectionPassword(), "x;y}z");
    EXPECT_EQ(later.Execute("SELECT count(*) AS n FROM sales").Records.at(0).at(0), "3");
}
