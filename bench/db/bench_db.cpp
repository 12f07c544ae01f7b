// The table layer against plain SQLite prepared statements doing the same work on the same
// database: appending rows in one transaction, scanning a filtered table, locating a row by a
// text field.

#include "Db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Times the table layer against hand-written SQLite statements on the same work. The two append
// benchmarks rebuild an empty products table in their own file before each timed fill. The scan
// and locate benchmarks share one database that the layer fills once. Both sides write the same
// values, so each pair compares the same rows, the same filter and the same hit.
constexpr int kRows = 100000;
// Row i gets category i % 10. "LÁCTEOS" sits at index 8, so the case-insensitive filter on
// "lácteos" matches 10,000 of the 100,000 rows.
const char* const kCategories[] = {"ABARROTES", "BEBIDAS", "CARNES", "DULCES",  "ELECTRÓNICOS",
                                   "FARMACIA",  "GRANOS",  "HOGAR",  "LÁCTEOS", "PAPELERÍA"};

// The process id in the name keeps two benchmark runs at once from sharing a file.
std::string DatabasePath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("bench_db_" + std::to_string(::getpid()) + "_" + name + ".sqlite"))
        .string();
}

void CreateProducts(TSession& session) {
    TTable t(session, "KEYdbProductos");
    // Dropping an existing table first means every fill starts from an empty table.
    if (t.Exists())
        t.DeleteTable();
    t.FieldDefs.Add("codebar", ftString, 25, true);
    t.FieldDefs.Add("categoria", ftString, 50);
    t.FieldDefs.Add("desc", ftString, 255);
    t.FieldDefs.Add("preciov", ftCurrency);
    t.FieldDefs.Add("iva", ftCurrency);
    t.FieldDefs.Add("existencia", ftInteger);
    t.CreateTable();
}

std::string Code(int i) {
    // Adding 1000000 gives a fixed seven-digit tail for i below 9,000,000. For example, i = 5
    // gives "7501000005".
    return "750" + std::to_string(1000000 + i);
}
std::string Description(int i) {
    return "Producto número " + std::to_string(i) + " de la tienda";
}

// All rows go into one transaction, committed once at the end, as the SQLite fill does with BEGIN
// IMMEDIATE.
void FillWithLayer(TSession& session, int rows) {
    TTable t(session, "KEYdbProductos");
    OpenGuard open(t);
    TransactionGuard transaction(session);
    for (int i = 0; i < rows; ++i) {
        t.Append();
        t.Fields[0].SetAsString(Code(i));
        t.Fields[1].SetAsString(kCategories[i % 10]);
        t.Fields[2].SetAsString(Description(i));
        // This raw amount is written by the SQLite fill as raw / 10000. For example, i = 0 gives
        // raw 100000, stored as 10.0, and the iva raw 1600 is stored as 0.16.
        t.Fields[3].SetAsCurrency(Currency::FromRaw(100000 + i));
        t.Fields[4].SetAsCurrency(Currency::FromRaw(1600));
        t.Fields[5].SetAsInteger(i % 500);
        t.Post();
    }
    transaction.Commit();
}

void FillWithSqlite(sqlite3* db, int rows) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"KEYdbProductos\" (\"codebar\", \"categoria\", \"desc\", \"preciov\", \"iva\", "
        "\"existencia\") VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        -1, &st, nullptr);
    for (int i = 0; i < rows; ++i) {
        const std::string code = Code(i);
        const std::string desc = Description(i);
        // SQLITE_STATIC holds here because each string lives until sqlite3_step has used it, and
        // every parameter is bound again before the next step.
        sqlite3_bind_text(st, 1, code.data(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, kCategories[i % 10], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, desc.data(), int(desc.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 4, (100000 + i) / 10000.0);
        sqlite3_bind_double(st, 5, 0.16);
        sqlite3_bind_int(st, 6, i % 500);
        sqlite3_step(st);
        // Reset lets the one prepared statement be stepped again for the next row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Times `fill` on a new, empty products table in the file `name`; making the table is not timed.
template <typename Fill> void TimeAppend(benchmark::State& state, const char* name, Fill fill) {
    const std::string path = DatabasePath(name);
    for (auto _ : state) {
        // Removing the file, opening the session and creating the table stay outside the measured
        // time. The session's destruction at the end of the loop body falls inside it.
        state.PauseTiming();
        std::filesystem::remove(path);
        TSession session;
        session.Open(path);
        CreateProducts(session);
        state.ResumeTiming();
        fill(session);
    }
    std::filesystem::remove(path);
    // Reports rows per second, kRows for each iteration.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_AppendLayer(benchmark::State& state) {
    TimeAppend(state, "append_layer", [](TSession& session) { FillWithLayer(session, kRows); });
}

void BM_AppendSqlite(benchmark::State& state) {
    TimeAppend(state, "append_sqlite", [](TSession& session) { FillWithSqlite(session.Handle(), kRows); });
}

// A filled database shared by the reading benchmarks.
TSession& Filled() {
    // The lambda runs once, on the first call, so the 100,000-row fill is paid before the reading
    // loops start timing. The session is never freed.
    static TSession* session = [] {
        auto* s = new TSession;
        const std::string path = DatabasePath("filled");
        std::filesystem::remove(path);
        s->Open(path);
        CreateProducts(*s);
        FillWithLayer(*s, kRows);
        return s;
    }();
    return *session;
}

// Every field of every row with the category, case ignored: a tenth of the table.
void BM_FilteredScanLayer(benchmark::State& state) {
    TSession& session = Filled();
    TTable t(session, "KEYdbProductos");
    t.SetFilterOptions(foCaseInsensitive);
    // The filter is set once; each Open in the loop runs it again.
    t.SetFilter("categoria = ?", {DbValue("lácteos")});
    t.SetFiltered(true);
    for (auto _ : state) {
        t.Open();
        size_t bytes = 0;
        int64_t sum = 0;
        for (; !t.Eof(); t.Next()) {
            bytes +=
                t.Fields[0].AsString().size() + t.Fields[1].AsString().size() + t.Fields[2].AsString().size();
            sum += t.Fields[3].AsCurrency().Raw() + t.Fields[4].AsCurrency().Raw() + t.Fields[5].AsInteger();
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
        t.Close();
    }
}

void BM_FilteredScanSqlite(benchmark::State& state) {
    sqlite3* db = Filled().Handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT rowid, \"codebar\", \"categoria\", \"desc\", \"preciov\", \"iva\", \"existencia\" FROM "
        "\"KEYdbProductos\" WHERE \"categoria\" = ?1 COLLATE ES_CI ORDER BY rowid",
        -1, &st, nullptr);
    for (auto _ : state) {
        // The parameter is bound again after each reset so the next iteration scans from the first
        // match.
        sqlite3_bind_text(st, 1, "lácteos", -1, SQLITE_STATIC);
        size_t bytes = 0;
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 1; c <= 3; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // The copy into a string matches the layer's AsString work. Column 0, rowid, is
                // selected but not read.
                bytes += std::string(text, size_t(sqlite3_column_bytes(st, c))).size();
            }
            // Turning the stored doubles back into raw currency gives the same sums as the layer's
            // scan.
            sum += Currency::FromDouble(sqlite3_column_double(st, 4)).Raw() +
                   Currency::FromDouble(sqlite3_column_double(st, 5)).Raw() + sqlite3_column_int(st, 6);
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
}

// The description of a row near the end, in other letter case.
const std::string& LocateKey() {
    // Row i is the (i+1)-th appended. So Description(99993) lives in row 99994, which is kRows -
    // 6, the row both locate benchmarks check.
    static const std::string key = SpanishCollation::Upper(Description(kRows - 7));
    return key;
}

void BM_LocateLayer(benchmark::State& state) {
    TTable t(Filled(), "KEYdbProductos");
    t.Open();
    for (auto _ : state) {
        // Starting from the first row each time makes every Locate search from the top of the
        // table.
        t.First();
        const bool found = t.Locate("desc", DbValue(LocateKey()), loCaseInsensitive);
        benchmark::DoNotOptimize(found);
        if (!found || t.RecNo() != kRows - 6)
            state.SkipWithError("row not found");
    }
}

void BM_LocateSqlite(benchmark::State& state) {
    sqlite3* db = Filled().Handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT rowid FROM \"KEYdbProductos\" WHERE \"desc\" = ?1 COLLATE ES_CI ORDER BY rowid LIMIT 1",
        -1, &st, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, LocateKey().data(), int(LocateKey().size()), SQLITE_STATIC);
        const bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == kRows - 6;
        sqlite3_reset(st);
        benchmark::DoNotOptimize(found);
        if (!found)
            state.SkipWithError("row not found");
    }
    sqlite3_finalize(st);
}

} // namespace

// A fixed five iterations, since each one rebuilds and fills 100,000 rows.
BENCHMARK(BM_AppendLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AppendSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilteredScanLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilteredScanSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateSqlite)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
