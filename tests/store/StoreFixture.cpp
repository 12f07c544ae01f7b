/*
 * Helpers for the store tests: direct SQLite access to the database files, conversion between
 * string arrays and the library's record types, and the fixture that gives each test its own
 * temporary company folder and calls exports through KeptStore. SetUp makes the folder, tests call
 * exports with strings owned by S, and TearDown releases kept results before removing the folder.
 */
#include "StoreFixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Holds one connection for a single helper call and closes it when the scope ends, also when a
// later step throws.
struct Db {
    explicit Db(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("open " + file.string());
    }
    ~Db() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

} // namespace

std::vector<Row> QueryFile(const std::filesystem::path& file, const std::string& sql) {
    Db d(file);
    sqlite3_stmt* stmt = nullptr;
    // A length of -1 makes SQLite read the statement up to its terminating NUL.
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(d.db));
    std::vector<Row> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        // Every column is read as text, so numbers come back in decimal form, e.g. count(*) as
        // "3". The byte count keeps embedded NULs.
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.push_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                               : "<null>");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string TableSql(const std::filesystem::path& file, const std::string& table) {
    const auto rows =
        QueryFile(file, "SELECT sql FROM sqlite_master WHERE type='table' AND name='" + table + "'");
    return rows.empty() ? std::string() : rows[0][0];
}

void ExecFile(const std::filesystem::path& file, const std::string& sql) {
    Db d(file);
    char* error = nullptr;
    if (sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec allocates the message, so it is copied before sqlite3_free and only then
        // thrown.
        const std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

std::unique_ptr<TComprobantePadre> MakePadre(const PadreFields& f) {
    auto p = std::make_unique<TComprobantePadre>();
    // Slot order is PadreFields order: index 0 fills nParcialidad and index 5 fills uuid. Fields
    // below reads them back in the same order.
    BSTR* slots[] = {&p->nParcialidad, &p->total, &p->fecha, &p->serie, &p->folio, &p->uuid};
    for (size_t i = 0; i < f.size(); ++i)
        *slots[i] = bstr::Alloc(f[i]);
    return p;
}

std::unique_ptr<TComprobanteParcialidad> MakeParcialidad(const ParcialidadFields& f) {
    auto p = std::make_unique<TComprobanteParcialidad>();
    BSTR* slots[] = {
        &p->uuidComprobantePadre, &p->seriePadre,       &p->folioPadre,   &p->uuidComprobanteParcialidad,
        &p->serieParcialidad,     &p->folioParcialidad, &p->xParcialidad, &p->totalParcialidad};
    for (size_t i = 0; i < f.size(); ++i)
        *slots[i] = bstr::Alloc(f[i]);
    return p;
}

PadreFields Fields(const TComprobantePadre& p) {
    return {bstr::Text(p.nParcialidad), bstr::Text(p.total), bstr::Text(p.fecha),
            bstr::Text(p.serie),        bstr::Text(p.folio), bstr::Text(p.uuid)};
}

ParcialidadFields Fields(const TComprobanteParcialidad& p) {
    return {bstr::Text(p.uuidComprobantePadre), bstr::Text(p.seriePadre),
            bstr::Text(p.folioPadre),           bstr::Text(p.uuidComprobanteParcialidad),
            bstr::Text(p.serieParcialidad),     bstr::Text(p.folioParcialidad),
            bstr::Text(p.xParcialidad),         bstr::Text(p.totalParcialidad)};
}

std::vector<std::string> Uuids(const TComprobantePadreList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(bstr::Text(list.Items(i)->uuid));
    return out;
}

void StoreTest::SetUp() {
    // mkdtemp replaces the XXXXXX in place, hence the writable string. A null result fails the
    // test before m_dir is set.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
}

void StoreTest::TearDown() {
    // Kept results are freed before the folder goes. The error_code overload keeps a failed
    // removal from throwing in TearDown.
    m_lib.Release();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

// Each text stays in m_texts until the fixture is destroyed. The pointer points into an object
// held by a unique_ptr, so it stays valid when the vector grows.
const char16_t* StoreTest::S(const std::string& text) {
    m_texts.push_back(std::make_unique<bstr::Owned>(text));
    return m_texts.back()->Get();
}

void StoreTest::CreateInstallmentFile() {
    lib().createTableComprobantePadre(Rfc(), Dir());
    lib().createTableComprobanteParcialidad(Rfc(), Dir());
}

void StoreTest::SavePadre(const PadreFields& f) {
    // The temporary record lives until the end of the full expression, so it outlives the call.
    lib().saveComprobantePadre(Rfc(), Dir(), MakePadre(f).get());
}

void StoreTest::SaveParcialidad(const ParcialidadFields& f) {
    lib().saveComprobanteParcialidad(Rfc(), Dir(), MakeParcialidad(f).get());
}
