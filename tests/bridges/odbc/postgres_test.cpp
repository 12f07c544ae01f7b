// One sale loaded from PostgreSQL on loopback ("PostgreSQL Unicode" driver, password kept apart
// from the connection string): the server folds unquoted column names to small letters, and the
// readers take them all the same.
#include "BridgeConnection.h"
#include "BridgeFixture.h"
#include "BridgeRoad.h"
#include "PostgresServer.h"

TEST_F(BridgeFixture, SaleLoadsFromPostgresql) {
    const std::string user = "ventas_qnt";
    const std::string password = "pg;se}cre{to";
    PostgresServer server(user, password);
    odbc.AddSource("tienda_pg", "PostgreSQL Unicode",
                   {{"Servername", "127.0.0.1"}, {"Port", std::to_string(server.Port())}});
    const std::string connection = SqlServerConnectionString("tienda_pg", user, "postgres");
    {
        TADOConnection admin;
        admin.SetConnectionString(connection);
        admin.SetPassword(password);
        SaleSource pg(admin);
        pg.AddCustomer({});
        pg.AddPlainSale("PG-1");
        pg.AddLine("PG-1", {"ART-2", "1", "KG", "", "CLAVO", "30.00", "30.00"});
        pg.AddExtra("PG-1", {"leyenda", "L1", "", "Gracias"});
    }
    OdbcSettings settings;
    settings.Connection = connection;
    settings.Password = password;
    settings.Queries = SaleSource::Queries();
    ASSERT_TRUE(BridgeSettingsFile(home.Path(), kClave).SaveOdbc(settings));

    BridgeODBC::TSaleLoader loader;
    loader.ReadSettings(home.Path(), kClave);
    EXPECT_EQ(loader.ConnectionString.find(password), std::string::npos);
    ASSERT_EQ(loader.LoadSale("PG-1", Company(), "MATRIZ"), BridgeODBC::TSaleLoader::LoadResult::Loaded);
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(loader.Comprobante->GetTotal(), "116.00");
    EXPECT_EQ(loader.Receptor->GetRfc(), "BBB010101BB1");
    EXPECT_EQ(loader.LineDescriptions, (std::vector<std::string>{"TORNILLO", "CLAVO"}));
    EXPECT_EQ(loader.TaxLines, (std::vector<std::string>{"IVA (16.00) = 16.00"}));
    ASSERT_EQ(loader.Legends.size(), 1u);
    EXPECT_EQ(loader.Legends[0].GetValor(), "Gracias");
    EXPECT_FALSE(BridgeODBC::CheckSale(loader, "ingreso").has_value());
}
