#include "StampLedger.h"

#include "Exceptions.h"
#include "SqliteCause.h"
#include "StampSettings.h"

#include "DatabaseFile.h"
#include "EDatabaseError.h"
#include "LinkedSqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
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
    const std::string name =
        std::string("Libro de timbres") + (file && *file ? std::string(" ") + file : std::string());
    if (db && sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED)
        throw LedgerReplaced(name + ": se puso otro archivo en su lugar mientras se usaba");
    const std::string text = name + ": " + SqliteCause(db);
    if (db && Lasting(sqlite3_errcode(db)))
        throw LedgerUnusable(text);
    throw Exception(text);
}

// A failure to open the ledger, or to make it ready.
[[noreturn]] void FailToOpen(const EDatabaseError& e) {
    // Its log is another database's, or the file is damaged: nothing is written until the user sees
    // to it.
    if (dynamic_cast<const EDamagedDatabase*>(&e))
        throw LedgerUnusable(e.what());
    // A ledger this user may only read, or no database: no wait mends it.
    if (e.EngineCode() == 0 || Lasting(e.EngineCode()))
        throw LedgerUnusable(e.what());
    throw Exception(e.what(), e.Detail());
}

// A file held by its name (O_PATH): it is neither read nor written, and closing the descriptor
// lets go of no lock, which a descriptor of the file opened for reading would do for every
// connection of the process.
class HeldName {
public:
    explicit HeldName(const std::string& path) : m_fd(::open(path.c_str(), O_PATH | O_CLOEXEC)) {
        if (m_fd >= 0 && ::fstat(m_fd, &m_stat) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldName() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldName(const HeldName&) = delete;
    HeldName& operator=(const HeldName&) = delete;

    bool Known() const { return m_fd >= 0; }
    bool Is(const struct stat& other) const {
        return other.st_dev == m_stat.st_dev && other.st_ino == m_stat.st_ino;
    }

private:
    int m_fd = -1;
    struct stat m_stat {};
};

} // namespace

StampLedger::StampLedger(const std::string& folder) {
    const std::string path = folder + "/" + kLedgerFileName;
    // The file the name stands for now, held while the engine opens the name, so that its number
    // cannot pass to a file put in its place meanwhile (a file of the same number is then this one).
    // Held by its name alone: closing it lets go of none of the process's locks on the file.
    const HeldName held(path);
    DatabaseFile::Settings settings;
    settings.busyTimeoutMs = kLedgerBusyTimeoutMs;
    settings.longestWaitMs = kLedgerLongestWaitMs;
    settings.what = "el libro de timbres";
    try {
        // Nothing is read yet: the file opened may still turn out to be another one put in the
        // ledger's place meanwhile (Lend), which must map no log index beside this process's others.
        m_file =
            std::make_unique<DatabaseFile>(LinkedSqlite(), path, settings, DatabaseFile::Opening::Unread);
    } catch (const EDatabaseError& e) {
        FailToOpen(e);
    }
    m_db = m_file->Handle();
    // The file opened is the one held when the name still stands for it; when the name stood for
    // another file before or after, the file opened is not known and its number stays 0, which no
    // file has. A ledger absent before is the one made now.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (!held.Known() || held.Is(st))) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
}

void StampLedger::MakeReady() {
    // A log beside it is replayed only when it is the ledger's own (DatabaseFile).
    try {
        m_file->Ready();
    } catch (const EDatabaseError& e) {
        m_db = nullptr;
        FailToOpen(e);
    }
    // Written ahead, each commit synchronous: one sync per stamp, and a stamp given is kept.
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
    m_ready = true;
}

void StampLedger::Close(bool checkpoint) {
    // Without `checkpoint` the log stays as it is: it is copied into the ledger as it grows, not
    // whenever a thread lets its ledger go; the ledger kept is closed with its log copied.
    if (m_file)
        m_file->Close(checkpoint);
    m_file.reset();
    m_db = nullptr;
}

namespace {

struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino)};
}

// The ledgers of the process: the one kept open between calls, and how many are lent, all of them
// on the file `file` of `folder`. A child of fork() finds its parent's there: those connections
// are the parent's alone (SQLite's locks belong to the process that took them), so the child
// neither uses nor closes them, and opens its own.
struct Kept {
    std::mutex mutex;
    std::condition_variable returned;
    pid_t pid = 0;
    std::string folder;
    std::optional<FileIdentity> file;
    int lent = 0;
    std::unique_ptr<StampLedger> ledger;
    // The library is being unloaded or the program ends: nothing more is kept.
    bool ended = false;
};

// Never destroyed: a request still running when the library is unloaded or the program ends
// gives its ledger back here afterwards. What it holds is let go of at that moment (KeptCloser).
Kept& KeptLedger() {
    alignas(Kept) static unsigned char storage[sizeof(Kept)];
    static Kept* const kept = new (storage) Kept;
    return *kept;
}

// A connection of the parent process, never used nor closed here: held from a list never freed, so
// that leak checkers still reach it.
void PutAside(std::unique_ptr<StampLedger> ledger) {
    if (!ledger)
        return;
    static auto* inherited = new std::vector<std::unique_ptr<StampLedger>>;
    inherited->push_back(std::move(ledger));
}

// `kept.mutex` is held.
void ForThisProcess(Kept& kept) {
    const pid_t self = ::getpid();
    if (kept.pid == self)
        return;
    PutAside(std::move(kept.ledger));
    kept.pid = self;
    kept.folder.clear();
    kept.file.reset();
    kept.lent = 0;
}

// How many times a ledger file that changes while it is being opened is tried again.
constexpr int kOpenTries = 100;

} // namespace

bool StampLedger::IsLedgerOf(const std::string& folder) const {
    // While the ledger is held open its file cannot lose its number to another one: a file of the
    // same device and number is the same file.
    const std::optional<FileIdentity> now = IdentityOf(folder + "/" + kLedgerFileName);
    return now && now->device == m_device && now->inode == m_inode;
}

StampLedger::Lease StampLedger::Lend(const std::string& folder, int longestWaitMs) {
    const std::string path = folder + "/" + kLedgerFileName;
    Kept& kept = KeptLedger();
    std::unique_ptr<StampLedger> ledger;
    bool fresh = false;
    {
        std::unique_lock<std::mutex> hold(kept.mutex);
        ForThisProcess(kept);
        for (int tries = 0;;) {
            const std::optional<FileIdentity> now = IdentityOf(path);
            const bool same = kept.folder == folder && now && kept.file == now;
            if (!same && kept.lent > 0) {
                // The leases of the file before end first (see Lease).
                kept.returned.wait(hold);
                continue;
            }
            if (!same) {
                // Another folder's, or a file no longer the ledger: its log is left as it is,
                // since the log by that name may already be the new file's.
                if (kept.ledger)
                    kept.ledger->Close(false);
                kept.ledger.reset();
                kept.folder = folder;
                kept.file = now;
            }
            if (kept.ledger) {
                ledger = std::move(kept.ledger);
                break;
            }
            // Opened under the lock, so that no connection to another file opens meanwhile; the
            // file opened is the one named before and after (a file replaced in between is
            // opened again).
            ledger.reset(new StampLedger(folder));
            if (now && FileIdentity{ledger->m_device, ledger->m_inode} == *now) {
                fresh = true;
                break;
            }
            ledger->Close(false);
            ledger.reset();
            if (++tries == kOpenTries)
                throw Exception("No se puede abrir el libro de timbres " + path +
                                ": otro programa lo reemplaza una y otra vez");
        }
        ++kept.lent;
    }
    // The connection kept serves stamps and queries alike: each lease sets its own patience.
    ledger->m_file->SetLongestWait(longestWaitMs);
    Lease lease(std::move(ledger), folder);
    if (fresh)
        lease->MakeReady(); // a failure gives the lease back unused
    return lease;
}

StampLedger::Lease::Lease(std::unique_ptr<StampLedger> ledger, std::string folder)
    : m_ledger(std::move(ledger)), m_folder(std::move(folder)), m_pid(::getpid()) {}

StampLedger::Lease::~Lease() {
    if (!m_ledger)
        return;
    if (m_pid != ::getpid()) {
        PutAside(std::move(m_ledger));
        return;
    }
    Kept& kept = KeptLedger();
    const std::lock_guard<std::mutex> hold(kept.mutex);
    // A connection left inside a transaction (a failure on the way), or not made ready, is not kept
    // for the next call; nor is a second one of the moment.
    if (!kept.ended && !kept.ledger && m_ledger->m_ready && sqlite3_get_autocommit(m_ledger->m_db)) {
        kept.ledger = std::move(m_ledger);
    } else {
        // Closed before its place is given up: a connection to a file put in the ledger's place
        // opens only once this one is closed. Its log is copied only at the end, and only into a
        // file still the ledger.
        m_ledger->Close(kept.ended && m_ledger->IsLedgerOf(m_folder));
        m_ledger.reset();
    }
    --kept.lent;
    kept.returned.notify_all();
}

// Closes the ledger kept, its log copied, when the library is unloaded or the program ends.
struct KeptCloser {
    ~KeptCloser() {
        Kept& kept = KeptLedger();
        const std::lock_guard<std::mutex> hold(kept.mutex);
        ForThisProcess(kept);
        kept.ended = true;
        if (kept.ledger)
            kept.ledger->Close(kept.ledger->IsLedgerOf(kept.folder));
        kept.ledger.reset();
        // Nothing of the library's memory is left behind an unloaded library.
        std::string().swap(kept.folder);
    }
};

namespace {
KeptCloser g_keptCloser;
} // namespace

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
    Close(false);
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
