#include "StampLedger.h"

#include "Exceptions.h"
#include "FileAccess.h"
#include "SqliteCause.h"
#include "StampSettings.h"
#include "WriteAheadLog.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <vector>

namespace stamping {

namespace {

struct StatementFree {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFree>;

// Faults that no wait mends: this user may not use the file, or it is no ledger.
bool Lasting(int code) {
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return true;
    default:
        return false;
    }
}

// A fault of the ledger reaches the caller's reply, which is Spanish: named by its cause, never in
// the engine's English.
[[noreturn]] void Fail(sqlite3* db) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    const std::string text = std::string("Libro de timbres") +
                             (file && *file ? std::string(" ") + file : std::string()) + ": " +
                             SqliteCause(db);
    if (db && Lasting(sqlite3_errcode(db)))
        throw LedgerUnusable(text);
    throw Exception(text);
}

} // namespace

StampLedger::StampLedger(const std::string& folder) {
    const std::string path = folder + "/" + kLedgerFileName;
    // The engine would open a ledger this user may only read and refuse only the stamp's write.
    if (const std::string problem = ReadWriteProblem(path, true); !problem.empty())
        throw LedgerUnusable("No se puede abrir el libro de timbres " + path + ": " + problem);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string why = SqliteCause(m_db);
        const bool lasting = !m_db || Lasting(sqlite3_errcode(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        if (lasting)
            throw LedgerUnusable("No se puede abrir el libro de timbres " + path + ": " + why);
        throw Exception("No se puede abrir el libro de timbres " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_db, kLedgerBusyTimeoutMs);
    try {
        // Written ahead, each commit synchronous: one sync per stamp, and a stamp given is kept.
        // Closing it leaves the log as it is: the log is copied into the ledger as it grows, not
        // whenever a thread lets its ledger go.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (UseWriteAheadLog(m_db, kLedgerBusyTimeoutMs) != SQLITE_OK)
            Fail(m_db);
        Exec("PRAGMA synchronous=FULL");
        // Made holding the write lock from the start: callers that meet on a new ledger wait for
        // each other instead of failing as busy when a read turns into a write.
        Exec("BEGIN IMMEDIATE");
        try {
            MakeTables();
            Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
}

namespace {

struct Kept;
std::unique_ptr<StampLedger> TakeKept(Kept& kept);

// The ledger the process keeps open between calls, closed when the library is unloaded or the
// process ends. A child of fork() finds its parent's there: that connection is the parent's alone
// (SQLite's locks belong to the process that took them), so the child neither uses nor closes it,
// and opens its own.
struct Kept {
    std::mutex mutex;
    pid_t pid = 0;
    std::string folder;
    std::unique_ptr<StampLedger> ledger;

    ~Kept() { TakeKept(*this); }
};

Kept& KeptLedger() {
    static Kept kept;
    return kept;
}

// The kept ledger, taken out, when it is this process's (a parent's is put aside); `kept.mutex` is
// held, or no other thread is left.
std::unique_ptr<StampLedger> TakeKept(Kept& kept) {
    const pid_t self = ::getpid();
    if (kept.pid != self) {
        if (kept.ledger) {
            // Never destroyed: held from a list never freed, so that leak checkers still reach it.
            static auto* inherited = new std::vector<std::unique_ptr<StampLedger>>;
            inherited->push_back(std::move(kept.ledger));
        }
        kept.pid = self;
        kept.folder.clear();
    }
    return std::move(kept.ledger);
}

} // namespace

bool StampLedger::IsLedgerOf(const std::string& folder) const {
    // While the ledger is held open its file cannot lose its number to another one: a file of the
    // same device and number is the same file.
    struct stat st {};
    return ::stat((folder + "/" + kLedgerFileName).c_str(), &st) == 0 &&
           static_cast<unsigned long long>(st.st_dev) == m_device &&
           static_cast<unsigned long long>(st.st_ino) == m_inode;
}

StampLedger::Lease StampLedger::Lend(const std::string& folder) {
    Kept& kept = KeptLedger();
    std::unique_ptr<StampLedger> ledger;
    {
        const std::lock_guard<std::mutex> hold(kept.mutex);
        if (std::unique_ptr<StampLedger> taken = TakeKept(kept); taken && kept.folder == folder)
            ledger = std::move(taken);
        else
            kept.ledger = std::move(taken);
    }
    if (ledger && !ledger->IsLedgerOf(folder))
        ledger.reset();
    if (!ledger)
        ledger = std::make_unique<StampLedger>(folder);
    return Lease(std::move(ledger), folder);
}

StampLedger::Lease::Lease(std::unique_ptr<StampLedger> ledger, std::string folder)
    : m_ledger(std::move(ledger)), m_folder(std::move(folder)) {}

StampLedger::Lease::~Lease() {
    // A connection left inside a transaction (a failure on the way) is not kept for the next call.
    if (!m_ledger || !sqlite3_get_autocommit(m_ledger->m_db))
        return;
    std::unique_ptr<StampLedger> replaced;
    Kept& kept = KeptLedger();
    {
        const std::lock_guard<std::mutex> hold(kept.mutex);
        replaced = TakeKept(kept);
        kept.ledger = std::move(m_ledger);
        kept.folder = m_folder;
    }
    // Closed outside the lock; `replaced` is another folder's, or a second caller's of the moment.
}

void StampLedger::MakeTables() {
    Exec("CREATE TABLE IF NOT EXISTS \"saldo\" ("
         " \"rfc\" TEXT NOT NULL, \"serie\" TEXT NOT NULL, \"disponibles\" INTEGER NOT NULL,"
         " PRIMARY KEY (\"rfc\", \"serie\"))");
    Exec("CREATE TABLE IF NOT EXISTS \"timbre\" ("
         " \"uuid\" TEXT PRIMARY KEY, \"rfc\" TEXT NOT NULL, \"serie\" TEXT NOT NULL,"
         " \"fecha\" TEXT NOT NULL, \"confirmado\" TEXT, \"solicitud\" TEXT, \"cfdi\" TEXT)");
    // A ledger of an earlier version lacks the sealed text's digest and the stamped text.
    if (!HasColumn("timbre", "solicitud")) {
        Exec("ALTER TABLE \"timbre\" ADD COLUMN \"solicitud\" TEXT");
        Exec("ALTER TABLE \"timbre\" ADD COLUMN \"cfdi\" TEXT");
    }
    Exec("CREATE UNIQUE INDEX IF NOT EXISTS \"timbre_solicitud\" ON \"timbre\" (\"rfc\", \"solicitud\")"
         " WHERE \"solicitud\" IS NOT NULL");
}

StampLedger::~StampLedger() {
    sqlite3_close(m_db);
}

void StampLedger::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        Fail(m_db);
    }
}

namespace {

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        Fail(db);
    return Statement(s);
}

void BindText(sqlite3_stmt* s, int at, const std::string& value) {
    sqlite3_bind_text(s, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

std::optional<long long> ReadBalance(sqlite3* db, const std::string& rfc, const std::string& serie) {
    Statement s = Prepare(db, "SELECT \"disponibles\" FROM \"saldo\" WHERE \"rfc\" = ?1 AND \"serie\" = ?2");
    BindText(s.get(), 1, rfc);
    BindText(s.get(), 2, serie);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(s.get(), 0);
    if (rc != SQLITE_DONE)
        Fail(db);
    return std::nullopt;
}

void StepDone(sqlite3* db, sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE)
        Fail(db);
}

std::optional<std::string> ReadStamped(sqlite3* db, const std::string& rfc, const std::string& digest) {
    Statement s = Prepare(db, "SELECT \"cfdi\" FROM \"timbre\" WHERE \"rfc\" = ?1 AND \"solicitud\" = ?2");
    BindText(s.get(), 1, rfc);
    BindText(s.get(), 2, digest);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        return std::string(text ? text : "", size_t(sqlite3_column_bytes(s.get(), 0)));
    }
    if (rc != SQLITE_DONE)
        Fail(db);
    return std::nullopt;
}

} // namespace

bool StampLedger::HasColumn(const char* table, const char* column) {
    Statement s = Prepare(m_db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    sqlite3_bind_text(s.get(), 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(s.get(), 2, column, -1, SQLITE_STATIC);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

std::optional<std::string> StampLedger::StampedFor(const std::string& rfc, const std::string& requestDigest) {
    return ReadStamped(m_db, rfc, requestDigest);
}

long long StampLedger::StampsGiven(const std::string& rfc, const std::string& serie) {
    Statement s = Prepare(m_db, "SELECT count(*) FROM \"timbre\" WHERE \"rfc\" = ?1 AND \"serie\" = ?2");
    BindText(s.get(), 1, rfc);
    BindText(s.get(), 2, SerieKey(serie));
    return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

std::optional<long long> StampLedger::Balance(const std::string& rfc, const std::string& serie) {
    return ReadBalance(m_db, rfc, SerieKey(serie));
}

StampLedger::Take StampLedger::TakeStamp(const std::string& rfc, const std::string& serieName,
                                         long long start, const std::string& uuid,
                                         const std::string& stampedAt, const std::string& requestDigest,
                                         const std::string& stamped, std::string& earlier) {
    const std::string serie = SerieKey(serieName);
    // IMMEDIATE: two programs stamping at once must not both take the last stamp, nor both stamp
    // one sealed text.
    Exec("BEGIN IMMEDIATE");
    try {
        if (std::optional<std::string> given = ReadStamped(m_db, rfc, requestDigest)) {
            Exec("ROLLBACK");
            earlier = std::move(*given);
            return Take::Earlier;
        }
        const long long left = ReadBalance(m_db, rfc, serie).value_or(start);
        if (left <= 0) {
            Exec("ROLLBACK");
            return Take::NoneLeft;
        }
        Statement put = Prepare(m_db, "INSERT INTO \"saldo\" (\"rfc\", \"serie\", \"disponibles\")"
                                      " VALUES (?1, ?2, ?3) ON CONFLICT (\"rfc\", \"serie\")"
                                      " DO UPDATE SET \"disponibles\" = ?3");
        BindText(put.get(), 1, rfc);
        BindText(put.get(), 2, serie);
        sqlite3_bind_int64(put.get(), 3, left - 1);
        StepDone(m_db, put.get());

        Statement rec = Prepare(m_db, "INSERT INTO \"timbre\" (\"uuid\", \"rfc\", \"serie\", \"fecha\","
                                      " \"solicitud\", \"cfdi\") VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        BindText(rec.get(), 1, uuid);
        BindText(rec.get(), 2, rfc);
        BindText(rec.get(), 3, serie);
        BindText(rec.get(), 4, stampedAt);
        BindText(rec.get(), 5, requestDigest);
        BindText(rec.get(), 6, stamped);
        StepDone(m_db, rec.get());
        Exec("COMMIT");
        return Take::Taken;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool StampLedger::Confirm(const std::string& rfc, const std::string& serieName, const std::string& uuid,
                          const std::string& confirmedAt) {
    const std::string serie = SerieKey(serieName);
    Statement s = Prepare(m_db, "UPDATE \"timbre\" SET \"confirmado\" = ?1"
                                " WHERE \"uuid\" = ?2 AND \"serie\" = ?3 AND \"rfc\" = ?4");
    BindText(s.get(), 1, confirmedAt);
    BindText(s.get(), 2, uuid);
    BindText(s.get(), 3, serie);
    BindText(s.get(), 4, rfc);
    StepDone(m_db, s.get());
    return sqlite3_changes(m_db) > 0;
}

} // namespace stamping
