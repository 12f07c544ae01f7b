// One sale loaded from PostgreSQL on loopback ("PostgreSQL Unicode" driver, password kept apart
// from the connection string): the server folds unquoted column names to small letters, and the
// readers take them all the same.
#include "BridgeConnection.h"
#include "BridgeFixture.h"
#include "BridgeODBC.h"
#include "BridgeRoad.h"
#include "PostgresServer.h"
#include "SeriesPanel.h"
#include "StampBalance.h"

#include <memory>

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
        SaleHeader header{"PG-1"};
        header.subtotal = "130.00";
        header.trasladados = "20.80";
        header.total = "150.80";
        pg.AddSale(header);
        pg.AddLine("PG-1", {});
        pg.AddLine("PG-1", {"ART-2", "1", "KG", "", "CLAVO", "30.00", "30.00"});
        pg.AddTax("PG-1", {"1", "IVA", "16.00", "20.80"});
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
    EXPECT_EQ(loader.Comprobante->GetTotal(), "150.80");
    EXPECT_EQ(loader.Receptor->GetRfc(), "BBB010101BB1");
    EXPECT_EQ(loader.LineDescriptions, (std::vector<std::string>{"TORNILLO", "CLAVO"}));
    EXPECT_EQ(loader.TaxLines, (std::vector<std::string>{"IVA (16.00) = 20.80"}));
    ASSERT_EQ(loader.Legends.size(), 1u);
    EXPECT_EQ(loader.Legends[0].GetValor(), "Gracias");
    EXPECT_FALSE(BridgeODBC::CheckSale(loader, "ingreso").has_value());
}

namespace {

// A sale source on a PostgreSQL server of the test's own, named in the company's bridge settings.
class PostgresBridgeTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        server = std::make_unique<PostgresServer>(user, password);
        // A name of its own: the driver manager keeps the data sources it read while the process runs.
        const std::string source = "tienda_pg_" + std::to_string(server->Port());
        odbc.AddSource(source, "PostgreSQL Unicode",
                       {{"Servername", "127.0.0.1"}, {"Port", std::to_string(server->Port())}});
        connection = SqlServerConnectionString(source, user, "postgres");
        {
            TADOConnection admin;
            admin.SetConnectionString(connection);
            admin.SetPassword(password);
            SaleSource pg(admin);
            pg.AddCustomer({});
            pg.AddPlainSale("PG-1");
            SaleHeader second{"PG-2"};
            second.subtotal = "200.00";
            second.total = "232.00";
            second.trasladados = "32.00";
            pg.AddSale(second);
            pg.AddLine("PG-2", {"ART-2", "1", "KG", "", "CLAVO", "200.00", "200.00"});
            pg.AddTax("PG-2", {"1", "IVA", "16.00", "32.00"});
        }
        OdbcSettings settings;
        settings.Connection = connection;
        settings.Password = password;
        settings.Queries = SaleSource::Queries();
        ASSERT_TRUE(BridgeSettingsFile(home.Path(), kClave).SaveOdbc(settings));
    }
    void TearDown() override {
        server.reset();
        BridgeFixture::TearDown();
    }

    const std::string user = "ventas_qnt";
    const std::string password = "pg-secreto";
    std::string connection;
    std::unique_ptr<PostgresServer> server;
};

} // namespace

// The connection stays open between loads; after the server restarts, the next load opens it again
// once and reads the sale whole, without a message.
TEST_F(PostgresBridgeTest, AServerRestartIsSurvivedByOpeningTheConnectionAgain) {
    BridgeODBC::TSaleLoader loader;
    loader.ReadSettings(home.Path(), kClave);
    ASSERT_EQ(loader.LoadSale("PG-1", Company(), "MATRIZ"), BridgeODBC::TSaleLoader::LoadResult::Loaded);
    ASSERT_TRUE(loader.Connection().Connected());
    server->Restart();
    ASSERT_EQ(loader.LoadSale("PG-2", Company(), "MATRIZ"), BridgeODBC::TSaleLoader::LoadResult::Loaded);
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(loader.Comprobante->GetTotal(), "232.00");
    EXPECT_EQ(loader.Receptor->GetRfc(), "BBB010101BB1");
    EXPECT_FALSE(BridgeODBC::CheckSale(loader, "ingreso").has_value());
}

// With the server gone, the load fails once, to the application's error report, and the window
// shows the sale it showed before: no reader's message, nothing half filled.
TEST_F(PostgresBridgeTest, AFailedLoadLeavesTheWindowAsItWas) {
    BridgeODBC::BalanceCall = [](const std::string&, const std::string&) {
        return std::string("101   99 timbres disponibles");
    };
    auto* w = new TBridge(app.get());
    w->Show();
    w->Edit1->SetText("PG-1");
    w->SpeedButton1Click(w->SpeedButton1);
    ASSERT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    const auto shown = [w] {
        std::vector<std::string> texts;
        for (TEdit* e : {w->Edit2, w->Edit3, w->Edit14, w->Edit23, w->Edit25, w->Edit27, w->Edit29})
            texts.push_back(e->Text());
        for (int i = 0; i < w->ListBox1->Items().Count(); ++i)
            texts.push_back(w->ListBox1->Items()[i]);
        for (int i = 0; i < w->ListBox2->Items().Count(); ++i)
            texts.push_back(w->ListBox2->Items()[i]);
        texts.push_back(w->ValueListEditor1->Values("Calle"));
        return texts;
    };
    const std::vector<std::string> before = shown();
    EXPECT_EQ(w->Edit29->Text(), "116.00");
    EXPECT_EQ(w->Edit2->Text(), "BBB010101BB1");

    server->Stop();
    w->Edit1->SetText("PG-2");
    EXPECT_THROW(w->SpeedButton1Click(w->SpeedButton1), EADOError);
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(w->Sale.Comprobante->GetTotal(), "116.00");
    EXPECT_FALSE(BridgeODBC::CheckSale(w->Sale, "ingreso").has_value());
    delete w;
    BridgeODBC::BalanceCall = SaldoDelCliente;
}
