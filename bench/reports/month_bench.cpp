// A month of 10,000 issued documents: the month view's rows read through the table layer, next to
// a plain SQLite scan of the same columns in the same run, and the month's CSV built from them.

#include "MonthCsv.h"
#include "MonthDocuments.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "TableCreation.h"
#include "TransactionGuard.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Rows inserted by the setup and also the item count each benchmark reports per iteration, so the
// items-per-second figures read as documents per second.
constexpr int kDocuments = 10000;
constexpr const char* kKey = "BEN010101AAA";
// Month 3 of 2026: the month whose tables the setup creates and the month every benchmark reads,
// so all of them name the same table.
constexpr TMonth kMonth{3, 2026};

// Owns the session and the file it opens; built once and shared by the three benchmarks, which
// only read from it.
struct MonthDatabase {
    // The process id in the name keeps two runs at once from writing the same file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("bench_reports_" + std::to_string(::getpid()) + ".sqlite"))
            .string();
    TSession session;

    MonthDatabase() {
        session.Open(path);
        CreateCompanyTables(session, kKey, kMonth.month, kMonth.year);
        const TMonthDocuments documents(session, kKey);
        // The 10,500 inserts below are committed together by the Commit at the end of the
        // constructor.
        TransactionGuard transaction(session);
        TQuery q(session);
        // Prepared once with named parameters and rebound for each document; the other columns get
        // the same literal values in every row.
        q.SQL.Add(
            "insert into " + QuoteIdent(documents.TableName(kMonth)) +
            " (sucname, idfact, serie, folio, fecha, rfc_fac, total, imp, state, ivaex, ivaret, isrret, "
            "lretna,"
            " locret, ltrana, loctra, tipo, dia, pagada, credito) values ('MATRIZ', :id, :serie, :folio,"
            " '2026-03-15T10:00:00', :rfc, :total, :imp, :state, 1, -1, -1, '1.00', -1, 'MXN', -1, 1, 15, 1, "
            "0)");
        for (int i = 0; i < kDocuments; ++i) {
            q.ParamByName("id").SetAsString("ID" + std::to_string(i));
            // Odd i gives series A and even i series B, 5,000 each, so ordering by series then
            // folio puts every A row before every B row.
            q.ParamByName("serie").SetAsString(i % 2 ? "A" : "B");
            q.ParamByName("folio").SetAsInteger(i);
            // Cycles over 500 RFCs, the same ones given to the clients below: i = 1234 gives 1234
            // % 500 = 234, so RFC100000234.
            q.ParamByName("rfc").SetAsString("RFC" + std::to_string(100000000 + i % 500));
            q.ParamByName("total").SetAsString(std::to_string(1000 + i) + ".00");
            q.ParamByName("imp").SetAsString(std::to_string(160 + i % 7) + ".00");
            // State 0 only when i is a multiple of 50, so 200 of the 10,000 rows; the rest have
            // state 1.
            q.ParamByName("state").SetAsInteger(i % 50 ? 1 : 0);
            q.ExecSQL();
        }
        TQuery clients(session);
        clients.SQL.Add("insert into dbclientes (razon, rfc, pais) values (:razon, :rfc, 'MEXICO')");
        for (int i = 0; i < 500; ++i) {
            clients.ParamByName("razon").SetAsString("CLIENTE " + std::to_string(i) + ", S.A. DE C.V.");
            clients.ParamByName("rfc").SetAsString("RFC" + std::to_string(100000000 + i));
            clients.ExecSQL();
        }
        transaction.Commit();
    }
    ~MonthDatabase() {
        session.Close();
        std::filesystem::remove(path);
    }
};

// Built by the first benchmark that calls it, before that benchmark's timed loop; the file is
// removed at program exit.
MonthDatabase& Database() {
    static MonthDatabase database;
    return database;
}

void BM_LoadMonthRows(benchmark::State& state) {
    const TMonthDocuments documents(Database().session, kKey);
    for (auto _ : state) {
        const std::vector<TMonthRow> rows = documents.Rows(kMonth);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_LoadMonthRows)->Unit(benchmark::kMillisecond);

// The same statement stepped with SQLite alone, each value copied out as the grid needs it.
void BM_PlainSqliteScan(benchmark::State& state) {
    const TMonthDocuments documents(Database().session, kKey);
    // The same eight columns in the order the copying below expects, sorted by series then folio.
    const std::string sql = "select rfc_fac, serie, folio, fecha, total, imp, state, idfact from " +
                            QuoteIdent(documents.TableName(kMonth)) + " order by serie, folio";
    sqlite3* db = Database().session.Handle();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Prepared again on every pass, so preparing and finalizing the statement are part of the
        // measured time.
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        std::vector<TMonthRow> rows;
        // Reserved up front so vector growth does not add to the scan's time.
        rows.reserve(kDocuments);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            TMonthRow r;
            // sqlite3_column_text returns null for a NULL column, which becomes an empty string
            // instead of a string built from a null pointer.
            const auto text = [stmt](int c) {
                const unsigned char* t = sqlite3_column_text(stmt, c);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            r.rfc_fac = text(0);
            r.serie = text(1);
            r.folio = sqlite3_column_int(stmt, 2);
            r.fecha = text(3);
            r.total = text(4);
            r.imp = text(5);
            r.state = sqlite3_column_int(stmt, 6);
            r.idfact = text(7);
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_PlainSqliteScan)->Unit(benchmark::kMillisecond);

void BM_MonthCsv(benchmark::State& state) {
    const TMonthDocuments documents(Database().session, kKey);
    for (auto _ : state) {
        // Builds the whole month's CSV text from the same documents on every pass.
        const std::string csv = MonthCsv::Build(documents, kMonth);
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_MonthCsv)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
