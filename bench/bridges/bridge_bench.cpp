// Loading one sale of 200 lines through the ODBC bridge from PostgreSQL on loopback (the readers,
// the placeholders bound, the model filled, one connection for the load) next to the very
// statements the load runs, executed on one connection that stays open, in the same run.

#include "BridgeConnection.h"
#include "BridgeSettings.h"
#include "OdbcFolder.h"
#include "PostgresServer.h"
#include "QueryPlaceholders.h"
#include "SaleLoader.h"
#include "SaleSource.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCreation.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Each load runs two statements per line, the customs and property-account queries keyed by its
// article, plus twelve for the sale: header, lines, taxes, customer, fiscal address and seven
// additional queries, so with 200 lines the counters report 2 × 200 + 12 = 412.
constexpr int kLines = 200;
constexpr const char* kKey = "BEN010101AAA";

// Everything here is built once and shared by all three benchmarks: the server, its ODBC source,
// one sale with kLines lines, the bridge settings and the company's session.
struct World {
    TempFolder home;
    OdbcFolder odbc;
    std::unique_ptr<PostgresServer> server;
    std::string connection;
    const std::string password = "bench;pw";
    TSession session;
    BridgeODBC::TBridgeCompany company;

    World() {
        // The server is started first because its port is what the ODBC source is pointed at.
        server = std::make_unique<PostgresServer>("bench_qnt", password);
        odbc.AddSource("bench_pg", "PostgreSQL Unicode",
                       {{"Servername", "127.0.0.1"}, {"Port", std::to_string(server->Port())}});
        connection = SqlServerConnectionString("bench_pg", "bench_qnt", "postgres");
        TADOConnection admin;
        admin.SetConnectionString(connection);
        admin.SetPassword(password);
        SaleSource sales(admin);
        sales.AddCustomer({});
        sales.AddSale({"B-1"});
        for (int i = 0; i < kLines; ++i) {
            const std::string article = "ART-" + std::to_string(i);
            sales.AddLine("B-1",
                          {article, "1", "PZA", "", "ARTICULO " + std::to_string(i), "10.00", "10.00"});
            if (i % 10 == 0)
                sales.AddCustoms(article, "10 47 3807 8003832", "2026-11-30", "VERACRUZ");
        }
        sales.AddTax("B-1", {});
        sales.AddExtra("B-1", {"campo", "pedido", "Pedido", "PED-1"});
        // The db folder must exist before the session opens db/ZLQ.sqlite in it.
        home.MakeFolder("db");
        OdbcSettings settings;
        settings.Connection = connection;
        settings.Password = password;
        settings.Queries = SaleSource::Queries();
        // These settings are written under the same folder and key that BM_LoadSale's ReadSettings
        // reads back.
        BridgeSettingsFile(home.Path(), kKey).SaveOdbc(settings);
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, kKey, 1, 2026);
        company.session = &session;
        company.programFolder = home.Path();
        company.companyKey = kKey;
        company.issuerRfc = kKey;
    }
};

// A function-local static, so the world is built by whichever benchmark calls this first and then
// reused.
World& TheWorld() {
    static World world;
    return world;
}

void BM_LoadSale(benchmark::State& state) {
    World& w = TheWorld();
    // Set before the loader is made, since every timed load reads it.
    BridgeODBC::ExpectedVoucherType = "ingreso";
    BridgeODBC::TSaleLoader loader;
    loader.ReadSettings(w.home.Path(), kKey);
    for (auto _ : state) {
        // Each iteration loads the whole sale again; a load that did not finish its lines, or gave
        // a concept count other than kLines, marks the run as failed rather than timing a partial
        // load.
        loader.LoadSale("B-1", w.company, "MATRIZ");
        if (!loader.Done.lines || loader.Conceptos->Count() != kLines)
            state.SkipWithError("the sale did not load");
    }
    // A count, not a measurement: 412 statements per load, for comparing against the direct
    // benchmark.
    state.counters["queries"] = 2 * kLines + 12;
}

// The same texts with the same values, on a connection opened once.
void BM_SameStatementsOnOpenConnection(benchmark::State& state) {
    World& w = TheWorld();
    TADOConnection connection;
    connection.SetConnectionString(w.connection);
    connection.SetPassword(w.password);
    connection.Open();
    const WizardQueries queries = SaleSource::Queries();
    // The result of BindPlaceholders is dereferenced as it comes, and anyCase is passed through
    // with the placeholder's name and value.
    const auto bound = [&](BridgeQuery which, const char* name, const std::string& value,
                           bool anyCase = false) {
        return *BindPlaceholders(queries[size_t(which)], {{name, value, anyCase}});
    };
    // The queries keyed by sale or customer are bound once, outside the timed loop; only the
    // per-article ones are bound inside it, since they need each returned row.
    const BoundQuery header = bound(BridgeQuery::VentaGeneral, "$IDVENTA$", "B-1");
    const BoundQuery lines = bound(BridgeQuery::VentaGlobalDetalle, "$IDVENTA$", "B-1");
    const BoundQuery taxes = bound(BridgeQuery::VentaGlobalImpuestos, "$IDVENTA$", "B-1");
    const BoundQuery customer = bound(BridgeQuery::ReceptorGeneral, "$IDCLIENTE$", "C-1");
    const BoundQuery address = bound(BridgeQuery::ReceptorDireccionFiscal, "$IDCLIENTE$", "C-1");
    std::vector<BoundQuery> additional;
    for (BridgeQuery q :
         {BridgeQuery::AdicionalInfo, BridgeQuery::AdicionalLeyenda, BridgeQuery::AdicionalEtiqueta,
          BridgeQuery::AdicionalFirma, BridgeQuery::AdicionalImagen, BridgeQuery::AdicionalDesglose,
          BridgeQuery::AdicionalExtra})
        additional.push_back(bound(q, "$IDVENTA$", "B-1"));
    const auto run = [&connection](const BoundQuery& q) { return connection.Execute(q.Sql, q.Values); };
    for (auto _ : state) {
        run(header);
        const ADORecordset rows = run(lines);
        // row[0] of each line row is taken as the article, bound case-insensitively like the
        // loader's per-article queries.
        for (const auto& row : rows.Records) {
            // DoNotOptimize keeps each result alive, so the statement is neither discarded nor
            // elided.
            benchmark::DoNotOptimize(
                run(bound(BridgeQuery::VentaGlobalAduana, "$IDARTICULO$", row[0], true)));
            benchmark::DoNotOptimize(
                run(bound(BridgeQuery::VentaGlobalCuentaPredial, "$IDARTICULO$", row[0], true)));
        }
        run(taxes);
        run(customer);
        run(address);
        for (const BoundQuery& q : additional)
            run(q);
    }
    state.counters["queries"] = 2 * kLines + 12;
}

// What one load spends on its connection: opening and closing it.
void BM_OpenAndClose(benchmark::State& state) {
    World& w = TheWorld();
    TADOConnection connection;
    connection.SetConnectionString(w.connection);
    connection.SetPassword(w.password);
    // Open and Close alternate on one connection object, so each iteration pays the full
    // connection handshake.
    for (auto _ : state) {
        connection.Open();
        connection.Close();
    }
}

} // namespace

// Results are in milliseconds; the two 412-statement benchmarks run for at least two seconds each.
BENCHMARK(BM_OpenAndClose)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadSale)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SameStatementsOnOpenConnection)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
