// The store's lookups against a company with 100,000 parent documents, and the cost of one save
// against a plain SQLite insert that also opens and closes its file.

#include "Pelvora.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int ParentCount = 100000;
// Two installments for each parent: 200,000 installment rows beside the 100,000 parents.
constexpr int InstallmentsPerParent = 2;

// Eight upper-case hex digits of n, fixed middle groups, then 12 hex digits of n * 7: n = 10 gives
// 0000000A-0000-4000-8000-000000000046. The first group alone already tells numbers apart.
std::string UuidOf(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-4000-8000-%012X", n, n * 7);
    return text;
}

// Runs SQL that returns no rows and turns a failure into an exception carrying SQLite's message,
// copied before that message is freed.
void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// Binds the six values of a parent row, in the column order of its table.
void BindParent(sqlite3_stmt* insert, const char* nParcialidad, const char* total, const std::string& folio,
                const std::string& uuid) {
    // SQLITE_TRANSIENT makes SQLite copy each value, so the caller's strings may go away right
    // after binding.
    sqlite3_bind_text(insert, 1, nParcialidad, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, total, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, "2026-12-13T10:00:00", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, "A", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, folio.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, uuid.c_str(), -1, SQLITE_TRANSIENT);
}

// Fills a file's tables in one transaction: saving 100,000 rows one call at a time would only
// measure the disk.
void Fill(const fs::path& file) {
    // Both statements are prepared once and reset after each row, all inside one BEGIN and COMMIT
    // around the 300,000 inserts.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, "BEGIN");
    sqlite3_stmt* padre = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO comprobantePadre (nParcialidad, total, fecha, serie, folio, uuid) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &padre, nullptr);
    sqlite3_stmt* parcialidad = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO comprobanteParcialidad (uuidComprobantePadre, seriePadre, folioPadre, "
                       "uuidComprobanteParcialidad, serieParcialidad, folioParcialidad, xParcialidad, "
                       "totalParcialidad) VALUES (?, '', '', ?, 'B', ?, ?, '500.00')",
                       -1, &parcialidad, nullptr);
    for (int n = 0; n < ParentCount; ++n) {
        const std::string uuid = UuidOf(n);
        const std::string folio = std::to_string(n);
        BindParent(padre, "2", "1000.00", folio, uuid);
        sqlite3_step(padre);
        sqlite3_reset(padre);
        for (int x = 1; x <= InstallmentsPerParent; ++x) {
            // Installment numbers follow the parents': parent n gets 100,001 + 2n and 100,002 +
            // 2n, so n = 0 takes 100,001 and 100,002, and no installment number meets a parent's 0
            // to 99,999.
            const std::string own = UuidOf(ParentCount + n * InstallmentsPerParent + x);
            const std::string number = std::to_string(x);
            sqlite3_bind_text(parcialidad, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(parcialidad, 2, own.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(parcialidad, 3, folio.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(parcialidad, 4, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(parcialidad);
            sqlite3_reset(parcialidad);
        }
    }
    sqlite3_finalize(padre);
    sqlite3_finalize(parcialidad);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// Two company folders with the same 100,000 parents: one made by the library (its tables and the
// indexes it adds), one holding only the tables, for the plain inserts.
struct Company {
    Company() {
        // mkdtemp replaces the XXXXXX with a unique name and creates the folder, so each run gets
        // its own root.
        char pattern[] = "/tmp/bench-store-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        root = pattern;
        store = root / "store";
        plain = root / "plain";
        fs::create_directories(store);
        fs::create_directories(plain);
        storeText = bstr::Owned(store.string());
        rfc = bstr::Owned("AAA010101AAA");

        // The library creates its tables in the store folder; Fill then writes the same rows into
        // that folder's parcialidades.db.
        createTableComprobantePadre(rfc.Get(), storeText.Get());
        createTableComprobanteParcialidad(rfc.Get(), storeText.Get());
        Fill(store / "parcialidades.db");

        sqlite3* db = nullptr;
        sqlite3_open((plain / "parcialidades.db").c_str(), &db);
        // Only the two tables with their primary keys and no further indexes, for the yardstick
        // inserts.
        Exec(db,
             "CREATE TABLE \"comprobantePadre\" (\"idComprobantePadre\" INTEGER PRIMARY KEY AUTOINCREMENT "
             "NOT NULL, \"nParcialidad\" CHAR, \"total\" CHAR, \"fecha\" CHAR, \"serie\" CHAR, \"folio\" "
             "CHAR, "
             "\"uuid\" CHAR);"
             "CREATE TABLE \"comprobanteParcialidad\" (\"idComprobanteParcialidad\" INTEGER PRIMARY KEY "
             "AUTOINCREMENT NOT NULL, \"uuidComprobantePadre\" CHAR, \"seriePadre\" CHAR, \"folioPadre\" "
             "CHAR, "
             "\"uuidComprobanteParcialidad\" CHAR, \"serieParcialidad\" CHAR, \"folioParcialidad\" CHAR, "
             "\"xParcialidad\" CHAR, \"totalParcialidad\" CHAR);");
        sqlite3_close(db);
        Fill(plain / "parcialidades.db");
        Check();
    }
    // The error_code form keeps a failed removal from throwing out of the destructor.
    ~Company() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The answers are checked before anything is timed.
    void Check() const {
        // n = 50,017, whose first UUID group is 0000C361.
        const int n = ParentCount / 2 + 17;
        // The lookup is asked in lower case while the row is stored in upper case, so the check
        // passes only if the store matches UUIDs regardless of case.
        const bstr::Owned lower([&] {
            std::string u = UuidOf(n);
            for (char& c : u)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return u;
        }());
        std::unique_ptr<TComprobantePadre> padre(
            getComprobantePadreByUUID(rfc.Get(), storeText.Get(), lower.Get()));
        if (bstr::Text(padre->uuid) != UuidOf(n) || bstr::Text(padre->folio) != std::to_string(n))
            throw std::runtime_error("parent lookup answered the wrong row");
        const bstr::Owned uuid(UuidOf(n));
        std::unique_ptr<TComprobanteParcialidadList> list(
            getComprobantesParcialidadByPadre(rfc.Get(), storeText.Get(), uuid.Get()));
        // Exactly two installments, the second of them installment 2.
        if (list->Count() != InstallmentsPerParent || bstr::Text(list->Items(1)->xParcialidad) != "2")
            throw std::runtime_error("installments of a parent answered the wrong rows");
        // The eight-character prefix is n's own group, which no other parent shares, so exactly
        // one row must answer.
        const bstr::Owned prefix(UuidOf(n).substr(0, 8));
        std::unique_ptr<TComprobantePadreList> like(
            getComprobantesPadreByLike(rfc.Get(), storeText.Get(), prefix.Get()));
        if (like->Count() != 1 || bstr::Text(like->Items(0)->uuid) != UuidOf(n))
            throw std::runtime_error("parents by prefix answered the wrong rows");
    }

    fs::path root, store, plain;
    // Kept for the company's whole lifetime because their Get() pointers are passed on every
    // library call.
    bstr::Owned storeText, rfc;
};

// First called before a timed loop starts, so building the 100,000 parents and checking them is
// never timed; the folders are removed at program exit.
Company& TheCompany() {
    static Company company;
    return company;
}

// A thousand parent UUIDs spread over the file, each cut to its first `length` characters; each timed
// lookup takes the next one in turn.
std::vector<bstr::Owned> LookupKeys(size_t length = std::string::npos) {
    std::vector<bstr::Owned> keys;
    for (int n = 0; n < 1000; ++n)
        keys.emplace_back(UuidOf((n * 7919) % ParentCount).substr(0, length));
    return keys;
}

// Times `lookup` over the keys in turn; it gets the company and the key.
template <typename Lookup>
void TimeLookups(benchmark::State& state, const std::vector<bstr::Owned>& keys, Lookup lookup) {
    Company& c = TheCompany();
    size_t i = 0;
    // Keys are used in turn and wrap after the thousandth, so no lookup repeats the key just
    // before it.
    for (auto _ : state)
        lookup(c, keys[i++ % keys.size()].Get());
}

// Full upper-case UUIDs, each naming exactly one parent.
void BM_getComprobantePadreByUUID(benchmark::State& state) {
    TimeLookups(state, LookupKeys(), [](Company& c, BSTR uuid) {
        // The program never releases what a get answers; here it would only fill the memory.
        std::unique_ptr<TComprobantePadre> padre(
            getComprobantePadreByUUID(c.rfc.Get(), c.storeText.Get(), uuid));
        benchmark::DoNotOptimize(padre->uuid);
    });
}
// Seven repetitions report the spread between runs as well as the mean.
BENCHMARK(BM_getComprobantePadreByUUID)->Unit(benchmark::kMicrosecond)->Repetitions(7);

void BM_getComprobantesParcialidadByPadre(benchmark::State& state) {
    // Full parent UUIDs; each one answers that parent's two installments.
    TimeLookups(state, LookupKeys(), [](Company& c, BSTR uuid) {
        std::unique_ptr<TComprobanteParcialidadList> list(
            getComprobantesParcialidadByPadre(c.rfc.Get(), c.storeText.Get(), uuid));
        benchmark::DoNotOptimize(list->Count());
    });
}
BENCHMARK(BM_getComprobantesParcialidadByPadre)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// The installments dialog's F1: the typed beginning of a UUID.
void BM_getComprobantesPadreByLike(benchmark::State& state) {
    // Keys cut to their first group, eight characters long.
    TimeLookups(state, LookupKeys(8), [](Company& c, BSTR prefix) {
        std::unique_ptr<TComprobantePadreList> list(
            getComprobantesPadreByLike(c.rfc.Get(), c.storeText.Get(), prefix));
        benchmark::DoNotOptimize(list->Count());
    });
}
BENCHMARK(BM_getComprobantesPadreByLike)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// Each pass saves a new parent through the library into the store folder's file.
void BM_saveComprobantePadre(benchmark::State& state) {
    Company& c = TheCompany();
    int n = 0;
    for (auto _ : state) {
        // Numbers from 400,000 up stay clear of the parents (below 100,000) and the installments
        // (100,001 to 300,000).
        const std::string uuid = UuidOf(ParentCount * 4 + n++);
        TComprobantePadre padre;
        padre.nParcialidad = bstr::Alloc("3");
        padre.total = bstr::Alloc("1160.00");
        padre.fecha = bstr::Alloc("2026-12-13T10:00:00");
        padre.serie = bstr::Alloc("A");
        padre.folio = bstr::Alloc(std::to_string(n));
        padre.uuid = bstr::Alloc(uuid);
        saveComprobantePadre(c.rfc.Get(), c.storeText.Get(), &padre);
    }
}
BENCHMARK(BM_saveComprobantePadre)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// The yardstick: open the file, insert one parent row with bound values, close the file.
void BM_plainSqliteInsert(benchmark::State& state) {
    Company& c = TheCompany();
    // The inserts go to the plain folder's file, which holds only the tables and none of the
    // store's indexes.
    const std::string file = (c.plain / "parcialidades.db").string();
    int n = 0;
    for (auto _ : state) {
        const std::string uuid = UuidOf(ParentCount * 4 + n);
        const std::string folio = std::to_string(n++);
        sqlite3* db = nullptr;
        // Opened and closed on every pass, so the yardstick also pays for opening and closing the
        // file.
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_stmt* insert = nullptr;
        // SQLite numbers named parameters by first appearance, :nParcialidad as 1 through :uuid as
        // 6, so BindParent's numeric indexes fit them.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO \"comprobantePadre\" (nParcialidad, total, fecha, serie, folio, uuid) "
            "VALUES (:nParcialidad, :total, :fecha, :serie, :folio, :uuid)",
            -1, &insert, nullptr);
        BindParent(insert, "3", "1160.00", folio, uuid);
        // A failed step marks the benchmark as errored with SQLite's message, and the statement is
        // still finalized and the file closed.
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
        // Finalized before closing, because sqlite3_close refuses to close a connection that still
        // has unfinalized statements.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_plainSqliteInsert)->Unit(benchmark::kMicrosecond)->Repetitions(7);

} // namespace

BENCHMARK_MAIN();
