/*
 * Keeps a journal table per company so that a document stamped by the service is never lost or
 * stamped twice. A TAttempt reserves a folio under this program's owner token and holds the work
 * folder's lock. It then opens the entry with the sealed text and plan, asks the service, and
 * leaves the entry open when stamping happened or may have happened. The filing closes the entry
 * through CloseEntry. Recover, run at start, visits rows whose owner's lock is no longer held. It
 * hands back folios that were never stamped, and finishes stamped ones from a stored file or a
 * fresh request, through the RecordFn registered for the row's kind. Stamped texts are written
 * durably to xmlexped, or to pendientes when that fails.
 */
#include "IssueJournal.h"

#include "DialogService.h"
#include "Digest.h"
#include "ErrorCause.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueFiling.h"
#include "IssueStamping.h"
#include "OpenGuard.h"
#include "Program.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TransactionGuard.h"
#include "Unit9.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace IssueJournal {

namespace {

// Row states: a reserved folio has only its owner and branch, a stamping one also carries the
// sealed request, and a handed-back one is free for the next TAttempt of its serie.
constexpr const char* kReserved = "reservado";
constexpr const char* kHandedBack = "devuelto";
constexpr const char* kStamping = "timbrando";
// The plan's name of the serie the service was asked under, when it is not the document's.
constexpr const char* kStampingSerie = "timbrado.serie";

// One mutex for all of this file's shared statics: the held locks, the registered kinds and the
// set of prepared tables.
std::mutex& Guard() {
    static std::mutex m;
    return m;
}

// The token is "p", the process id, a dash and 16 hex digits, with no dot. TokenOfFile relies on
// that leading 'p' and on the first '.' ending the token.
std::string NewToken() {
    std::random_device rd;
    char buf[48];
    std::snprintf(buf, sizeof buf, "p%d-%08x%08x", int(::getpid()), rd(), rd());
    return buf;
}

// Kept in a slot apart from Token() so that EndProgramForTesting can give the process a new
// identity.
std::string& TokenSlot() {
    static std::string token = NewToken();
    return token;
}

// This program's name in the rows and files it owns: its process id and random digits.
const std::string& Token() {
    return TokenSlot();
}

// The work folders whose lock this program holds, with the lock's descriptor.
std::map<std::string, int>& HeldLocks() {
    static std::map<std::string, int> held;
    return held;
}

// The lock is named for the token, so OwnerAlive can find any program's lock from the token stored
// in a row.
std::string LockPath(const std::string& work, const std::string& token) {
    return (fs::path(work) / (token + ".lock")).string();
}

// The lock this program holds in the work folder for as long as it runs. The file is locked under
// a passing name and then renamed, so nobody ever sees it unlocked.
void HoldOwnerLock(const std::string& programFolder) {
    // It must run before any row is written under Token(), or a recovery could see the row's owner
    // as gone while it still works.
    const std::string work = WorkFolder(programFolder);
    std::lock_guard<std::mutex> lock(Guard());
    // One lock per work folder per process; later attempts reuse it.
    if (HeldLocks().count(work))
        return;
    std::error_code ec;
    fs::create_directories(work, ec);
    const std::string final = LockPath(work, Token());
    const std::string passing = final + ".new";
    const int fd = ::open(passing.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception("No se pudo crear el archivo de trabajo " + passing + ": " + std::strerror(errno));
    // Taking the lock and renaming come in this order so that the final name only ever appears
    // already locked. On failure, the passing file is removed and the errno of the failing call is
    // reported.
    if (::flock(fd, LOCK_EX) != 0 || std::rename(passing.c_str(), final.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(passing.c_str());
        throw Exception("No se pudo crear el archivo de trabajo " + final + ": " + std::strerror(err));
    }
    HeldLocks()[work] = fd; // the descriptor stays open, and the lock held, until the program ends
}

// Whether the program of `token` still runs: its lock file exists and is locked.
bool OwnerAlive(const std::string& work, const std::string& token) {
    // This program's own rows are never recovered by itself.
    if (token == Token())
        return true;
    // No lock file means the program ended and its lock was cleared, so it counts as gone.
    const int fd = ::open(LockPath(work, token).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only a refusal with EWOULDBLOCK means another process holds the lock. If the try succeeds,
    // the lock is held by nobody, and closing the descriptor releases it again.
    const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return alive;
}

// The owner token a file of the work folder or a passing file begins with.
std::string TokenOfFile(const std::string& name) {
    // A passing file of WriteDurably starts with '.', so the dot is stripped before the token is
    // read. For example ".p42-00ab.A5-x.xml.tmp" gives "p42-00ab", and "p42-00ab.lock" gives the
    // same.
    const std::string bare = !name.empty() && name[0] == '.' ? name.substr(1) : name;
    // Names not starting with 'p', or without a dot, give an empty token, and the clearing in
    // Recover leaves those files alone.
    if (bare.empty() || bare[0] != 'p')
        return {};
    const size_t dot = bare.find('.');
    return dot == std::string::npos ? std::string() : bare.substr(0, dot);
}

// Each company has its own tables, named by prefixing the company key.
std::string Quoted(const std::string& companyKey, const char* base) {
    return QuoteIdent(companyKey + base);
}

void Exec(TSession& session, const std::string& sql) {
    TQuery q(session);
    q.SQL.Add(sql);
    q.ExecSQL();
}

// A commit that needs no sync: what it writes matters only once a later synchronous commit (the
// opening of the entry) has followed it.
class RelaxedSync {
public:
    // Lowered only for the reservation commit in the TAttempt constructor. The destructor puts
    // FULL back, so Open's commit is synchronous again.
    explicit RelaxedSync(TSession& session) : m_session(session) {
        m_session.Execute("PRAGMA synchronous=NORMAL");
    }
    // A destructor must not throw, so a failure to restore FULL is only written as a cause.
    ~RelaxedSync() {
        try {
            m_session.Execute("PRAGMA synchronous=FULL");
        } catch (...) {
            WriteCause("IssueJournal");
        }
    }
    RelaxedSync(const RelaxedSync&) = delete;
    RelaxedSync& operator=(const RelaxedSync&) = delete;

private:
    TSession& m_session;
};

// The text under `name` in `folder`: written to a passing file, synced, linked to its name (never
// over another file) and the folder synced. The same text already under the name counts as written.
bool WriteDurably(const std::string& folder, const std::string& name, const std::string& text,
                  std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string target = (fs::path(folder) / name).string();
    // The passing name carries the token, so two programs writing the same name never share a
    // passing file. O_EXCL makes a leftover passing file of this token an error rather than
    // something written over.
    const std::string passing = (fs::path(folder) / ("." + Token() + "." + name + ".tmp")).string();
    const int fd = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = target + ": " + std::strerror(errno);
        return false;
    }
    // The data is synced before the link, so the final name never refers to text that a crash
    // could lose.
    bool ok = WriteAll(fd, text) && ::fdatasync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // link, unlike rename, fails with EEXIST instead of replacing the target. A file already
    // holding exactly this text counts as success, so a recovery that writes again after a crash
    // gets true.
    if (ok && ::link(passing.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
        if (err == EEXIST) {
            const std::optional<std::string> there = ReadFileContents(target);
            ok = there && *there == text;
        }
    }
    ::unlink(passing.c_str());
    // The folder is synced so the new directory entry itself survives a crash.
    if (ok && !SyncFolder(folder)) {
        ok = false;
        err = errno;
    }
    if (!ok)
        error = target + ": " + std::strerror(err == EEXIST ? EEXIST : err);
    return ok;
}

// Maps each document kind to the function that writes its records; Recover looks a row's clase up
// here.
std::map<std::string, RecordFn>& Kinds() {
    static std::map<std::string, RecordFn> kinds;
    return kinds;
}

std::string SealOf(const std::string& sealedText) {
    return IssueFiling::AttributeText(sealedText, "sello");
}

// A file of `folder` named for the serie and folio whose text carries the seal.
std::optional<std::pair<std::string, std::string>>
FindStamped(const std::string& folder, const std::string& serie, int folio, const std::string& seal) {
    std::error_code ec;
    // An empty seal would match any text, so without a seal nothing is searched.
    if (seal.empty() || !fs::is_directory(folder, ec))
        return std::nullopt;
    // The prefix matches names made by StoreStamped. For serie "A" and folio 12, both
    // "A12-<uuid>.xml" and "A12-SINUUID.xml" are read.
    const std::string prefix = serie + std::to_string(folio) + "-";
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || e.path().extension() != ".xml")
            continue;
        const std::optional<std::string> text = ReadFileContents(e.path().string());
        // A match must contain the seal of this request and a stamp, so a file only sealed, or of
        // another request with the same folio, is passed over.
        if (text && text->find("sello=\"" + seal + "\"") != std::string::npos &&
            text->find("TimbreFiscalDigital") != std::string::npos)
            return std::make_pair(e.path().string(), *text);
    }
    return std::nullopt;
}

// Hands the folio back when the entry is still the owner's; false when it is not.
bool HandBack(TSession& session, const std::string& key, const std::string& serie, int folio,
              const std::string& owner) {
    TQuery q(session);
    // Every field of the request is cleared, so a later reservation of this folio starts empty.
    // The owner condition makes the update do nothing once the row passed to someone else, and the
    // state condition does the same once it was already handed back.
    q.SQL.Add("update " + EntryTable(key) +
              " set estado = :estado, dueno = null, clase = null, sellado = null, resumen = null,"
              " solicitud = null, addenda = null, registro = null where serie = :serie and folio = :folio"
              " and dueno = :dueno and estado <> :estado2");
    q.ParamByName("estado").SetAsString(kHandedBack);
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("dueno").SetAsString(owner);
    q.ParamByName("estado2").SetAsString(kHandedBack);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

// Closes the owner's open entry; false when it is no longer open under that owner (another
// recovery finished it).
bool TakeEntry(TSession& session, const std::string& key, const std::string& serie, int folio,
               const std::string& owner) {
    TQuery q(session);
    // Only a row in the stamping state is taken, so a reserved or handed-back row with the same
    // owner stays.
    q.SQL.Add("delete from " + EntryTable(key) +
              " where serie = :serie and folio = :folio and dueno = :dueno and estado = :estado");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("dueno").SetAsString(owner);
    q.ParamByName("estado").SetAsString(kStamping);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

// The reply of the stamping service for a sealed text, as the roads read it.
struct TAsked {
    bool stamped = false;
    bool transient = false; // the service did not answer: ask again later
    std::string text;       // the stamped document without its root's end tag
    std::string error;
};

// Asks the service once more for the sealed text stored in the entry, without an addenda. A thrown
// error counts as transient, because nobody knows whether the service received the request.
TAsked AskAgain(const TIssueCompany& company, const std::string& serie, const std::string& sealedText) {
    TAsked asked;
    try {
        const IssueStamping::TStampOutcome out = IssueStamping::StampRequest(
            company, serie, IssueStamping::RequestBytes(sealedText), std::string());
        if (out.error.empty()) {
            asked.stamped = true;
            asked.text = out.stamped;
        } else {
            asked.error = out.error;
            // Any other error from the service counts as a refusal, so Recover hands the folio
            // back.
            asked.transient = TransientRefusal(out.error);
        }
    } catch (const std::exception& e) {
        asked.error = e.what();
        asked.transient = true;
    }
    return asked;
}

} // namespace

// Closing the descriptors releases the flocks, and a new token makes this process look like
// another program. The old token's lock files stay unlocked on disk, so OwnerAlive reports that
// program as gone and Recover can be tested on its rows.
void EndProgramForTesting() {
    std::lock_guard<std::mutex> lock(Guard());
    for (const auto& [work, fd] : HeldLocks())
        ::close(fd);
    HeldLocks().clear();
    TokenSlot() = NewToken();
}

// An empty error counts as transient, as do the service's "Error 900" and the text for no reply.
// Only other errors let a folio go back.
bool TransientRefusal(const std::string& error) {
    return error.empty() || error.find("Error 900") != std::string::npos ||
           error == IssueStamping::kNoReplyText;
}

std::string WorkFolder(const std::string& programFolder) {
    return (fs::path(programFolder) / "trabajo").string();
}

std::string PendingFolder(const std::string& programFolder, const std::string& issuerRfc) {
    return (fs::path(programFolder) / "pendientes" / issuerRfc).string();
}

std::string EntryTable(const std::string& companyKey) {
    return Quoted(companyKey, "ctr_emision");
}

void PrepareTables(TSession& session, const std::string& key) {
    // The cache key pairs the session with the key and the database path. The mutex is not held
    // while the statements run, so two threads may both create the tables; "if not exists" makes
    // the repeat harmless.
    static std::set<std::pair<const TSession*, std::string>> prepared;
    {
        std::lock_guard<std::mutex> lock(Guard());
        if (prepared.count({&session, key + "|" + session.DatabasePath()}))
            return;
    }
    Exec(session, "create table if not exists " + EntryTable(key) +
                      " (serie text not null, folio integer not null, estado text not null, dueno text,"
                      " sucursal text, clase text, sellado text, resumen text, solicitud text, addenda text,"
                      " registro text, fecha text, primary key (serie, folio))");
    // One row per serie and folio in the folio control. Older data may hold the same folio twice:
    // the reservation keeps them apart all the same, and the key comes once they are sorted out.
    try {
        // A failure here is only logged: the table keeps working without the index, and the next
        // run tries again.
        Exec(session, "create unique index if not exists " + Quoted(key, "ctr_folios_serie_folio") + " on " +
                          Quoted(key, "ctr_folios") + " (serie, folio)");
    } catch (const std::exception& e) {
        WriteCause("IssueJournal: unique key of the folio control", e.what());
    }
    std::lock_guard<std::mutex> lock(Guard());
    prepared.insert({&session, key + "|" + session.DatabasePath()});
}

void TRecordPlan::PutNumber(const std::string& name, double value) {
    char buf[40];
    // Seventeen significant digits bring the same double back through strtod in Number.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    Put(name, buf);
}

std::string TRecordPlan::Get(const std::string& name) const {
    const auto it = m_values.find(name);
    // A missing name reads as empty, and Number and Int turn that into 0.
    return it == m_values.end() ? std::string() : it->second;
}

double TRecordPlan::Number(const std::string& name) const {
    const std::string v = Get(name);
    return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr);
}

long long TRecordPlan::Int(const std::string& name) const {
    const std::string v = Get(name);
    return v.empty() ? 0 : std::strtoll(v.c_str(), nullptr, 10);
}

std::string TRecordPlan::Text() const {
    // Each pair takes one line "name=value". Backslash, newline and '=' are escaped, so for
    // example name "a=b" with value "x" followed by a new line and "y" becomes a\eb=x\ny. Only the
    // first bare '=' of a line separates the name from its value.
    std::string out;
    const auto escaped = [&out](const std::string& s) {
        for (char c : s) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '=')
                out += "\\e";
            else
                out += c;
        }
    };
    for (const auto& [name, value] : m_values) {
        escaped(name);
        out += '=';
        escaped(value);
        out += '\n';
    }
    return out;
}

// Undoes Text. A pair counts only once its newline is read, and Text always ends each pair with
// one. A later equal name replaces an earlier one.
TRecordPlan TRecordPlan::Parse(const std::string& text) {
    TRecordPlan plan;
    std::string name, value;
    std::string* into = &name;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            // The escapes \n and \e become a newline and '='; any other escaped character, such as
            // a backslash, stands for itself.
            const char n = text[++i];
            *into += n == 'n' ? '\n' : n == 'e' ? '=' : n;
        } else if (c == '=' && into == &name) {
            into = &value;
        } else if (c == '\n') {
            plan.m_values[name] = value;
            name.clear();
            value.clear();
            into = &name;
        } else {
            *into += c;
        }
    }
    return plan;
}

// Stores what GetRun needs to rebuild the run in a recovery. The "run." prefix keeps these names
// apart from the ones each road adds, and from kStampingSerie.
void PutRun(TRecordPlan& plan, const TIssueRun& run) {
    plan.PutNumber("run.issueTime", run.issueTime);
    plan.Put("run.issueDateText", run.issueDateText);
    plan.Put("run.displayDateText", run.displayDateText);
    plan.Put("run.currencyCode", run.currencyCode);
    plan.PutInt("run.currencyKind", int(run.currencyKind));
    plan.Put("run.rateText", run.rateText);
    plan.PutNumber("run.usdSale", run.options.usdSale);
    plan.PutNumber("run.eurSale", run.options.eurSale);
    plan.PutNumber("run.usdPurchase", run.options.usdPurchase);
    plan.Put("run.seal", run.seal);
    plan.Put("run.cadena", run.cadena);
}

void GetRun(const TRecordPlan& plan, TIssueRun& run) {
    run.issueTime = plan.Number("run.issueTime");
    run.issueDateText = plan.Get("run.issueDateText");
    run.displayDateText = plan.Get("run.displayDateText");
    run.currencyCode = plan.Get("run.currencyCode");
    // The kind travels as its integer value, written by PutInt in PutRun.
    run.currencyKind = CurrencyKind(plan.Int("run.currencyKind"));
    run.rateText = plan.Get("run.rateText");
    run.options.usdSale = plan.Number("run.usdSale");
    run.options.eurSale = plan.Number("run.eurSale");
    run.options.usdPurchase = plan.Number("run.usdPurchase");
    run.seal = plan.Get("run.seal");
    run.cadena = plan.Get("run.cadena");
}

TAttempt::TAttempt(const TIssueCompany& company, const std::string& branch, const std::string& serie,
                   const std::string& kind)
    : m_company(company), m_branch(branch), m_serie(serie), m_kind(kind) {
    // The tables and the owner lock come before the reservation, so any row this program writes
    // already has a lock file behind it.
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    PrepareTables(session, key);
    HoldOwnerLock(company.programFolder);
    {
        const RelaxedSync relaxed(session);
        // The lookup and the insert sit in one immediate transaction, so two programs cannot pick
        // the same folio.
        TransactionGuard transaction(session); // BEGIN IMMEDIATE: no other program interleaves
        int folio = 0;
        {
            TQuery q(session);
            // The lowest handed-back folio of the serie is used again, unless the folio control
            // already lists it.
            q.SQL.Add("select min(folio) from " + EntryTable(key) +
                      " where serie = :serie and estado = :estado and folio not in (select folio from " +
                      Quoted(key, "ctr_folios") + " where serie = :serie2)");
            q.ParamByName("serie").SetAsString(serie);
            q.ParamByName("estado").SetAsString(kHandedBack);
            q.ParamByName("serie2").SetAsString(serie);
            OpenGuard open(q);
            if (!q.Eof() && !q.Fields[0].IsNull())
                folio = q.Fields[0].AsInteger();
        }
        // When nothing was handed back, the folio comes from the folio control, but never at or
        // below a folio still in the journal. If AssignFolio gives 10 while the journal holds 12,
        // the folio becomes 13.
        if (folio == 0) {
            folio = IssueFiling::AssignFolio(session, key, branch, serie);
            TQuery q(session);
            q.SQL.Add("select max(folio) from " + EntryTable(key) + " where serie = :serie");
            q.ParamByName("serie").SetAsString(serie);
            OpenGuard open(q);
            if (!q.Eof() && !q.Fields[0].IsNull())
                folio = std::max(folio, q.Fields[0].AsInteger() + 1);
        }
        TQuery put(session);
        // The upsert turns a handed-back row into this program's reservation, with a fresh owner,
        // branch and date.
        put.SQL.Add("insert into " + EntryTable(key) +
                    " (serie, folio, estado, dueno, sucursal, fecha) values (:serie, :folio, :estado, :dueno,"
                    " :sucursal, :fecha) on conflict (serie, folio) do update set estado = excluded.estado,"
                    " dueno = excluded.dueno, sucursal = excluded.sucursal, fecha = excluded.fecha");
        put.ParamByName("serie").SetAsString(serie);
        put.ParamByName("folio").SetAsInteger(folio);
        put.ParamByName("estado").SetAsString(kReserved);
        put.ParamByName("dueno").SetAsString(Token());
        put.ParamByName("sucursal").SetAsString(branch);
        put.ParamByName("fecha").SetAsString(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
        put.ExecSQL();
        transaction.Commit();
        m_folio = folio;
    }
    // The sealed file of this attempt alone.
    static unsigned counter = 0;
    const std::string work = WorkFolder(company.programFolder);
    for (int tries = 0; tries < 100 && m_sealedPath.empty(); ++tries) {
        const std::string path = (fs::path(work) / (Token() + "." + serie + std::to_string(m_folio) + "-" +
                                                    std::to_string(++counter) + ".xml"))
                                     .string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_sealedPath = path;
        } else if (errno != EEXIST) {
            const std::string why = std::strerror(errno);
            try {
                HandBack(session, key, serie, m_folio, Token());
            } catch (...) {
                WriteCause("IssueJournal: hand back");
            }
            throw Exception("No se pudo crear el archivo de sellado " + path + ": " + why);
        }
    }
}

void TAttempt::Refused(const std::string& error) {
    // Only a lasting refusal marks the attempt as refused. After a transient one, the destructor
    // keeps the entry open for the recovery.
    m_refused = !TransientRefusal(error);
}

TAttempt::~TAttempt() {
    std::error_code ec;
    // The destructor decides the folio's fate. It stays in the journal when the document was
    // stamped, or was opened and not clearly refused. Otherwise it is handed back.
    if (m_stamped || (m_opened && !m_refused)) {
        // Stamped, or maybe stamped: the entry holds the sealed text, and stays open for the
        // recovery unless the filing closed it.
        fs::remove(m_sealedPath, ec);
        return;
    }
    try {
        HandBack(*m_company.session, m_company.companyKey, m_serie, m_folio, Token());
    } catch (...) {
        // The row stays this program's: the recovery hands it back once the program is gone.
        WriteCause("IssueJournal: hand back of " + m_serie + std::to_string(m_folio));
    }
    fs::remove(m_sealedPath, ec);
}

bool TAttempt::Open(const std::string& addenda, const TRecordPlan& plan, std::string& why,
                    const std::function<void()>& withEntry) {
    // The caller must have written the sealed text to m_sealedPath first. The entry keeps a copy,
    // because the destructor removes the file.
    const std::optional<std::string> sealed = ReadFileContents(m_sealedPath);
    if (!sealed || sealed->empty()) {
        why = "no se pudo leer el documento sellado " + m_sealedPath;
        return false;
    }
    try {
        TSession& session = *m_company.session;
        TransactionGuard transaction(session);
        TQuery q(session);
        // The owner and reserved conditions make sure the reservation is still this program's and
        // not already opened. Otherwise RowsAffected differs from 1 and Open fails.
        q.SQL.Add("update " + EntryTable(m_company.companyKey) +
                  " set estado = :estado, clase = :clase, sellado = :sellado, resumen = :resumen,"
                  " solicitud = :solicitud, addenda = :addenda, registro = :registro where serie = :serie and"
                  " folio = :folio and dueno = :dueno and estado = :reservado");
        q.ParamByName("estado").SetAsString(kStamping);
        q.ParamByName("clase").SetAsString(m_kind);
        q.ParamByName("sellado").SetAsString(m_sealedPath);
        // A SHA-256 digest of the sealed text is saved along with the text itself.
        q.ParamByName("resumen").SetAsString(DigestHex(DigestAlgorithm::Sha256, *sealed));
        q.ParamByName("solicitud").SetAsString(*sealed);
        q.ParamByName("addenda").SetAsString(addenda);
        q.ParamByName("registro").SetAsString(plan.Text());
        q.ParamByName("serie").SetAsString(m_serie);
        q.ParamByName("folio").SetAsInteger(m_folio);
        q.ParamByName("dueno").SetAsString(Token());
        q.ParamByName("reservado").SetAsString(kReserved);
        q.ExecSQL();
        if (q.RowsAffected() != 1)
            throw Exception("la reserva del folio " + m_serie + std::to_string(m_folio) +
                            " ya no es de este programa");
        // Whoever ties itself to the document does it here: a program stopped at any moment
        // leaves both or neither.
        if (withEntry)
            withEntry();
        // This is a synchronous commit, so from here on a crash leaves an entry that Recover can
        // finish.
        transaction.Commit();
    } catch (const std::exception& e) {
        why = std::string("no se pudo registrar el documento antes de timbrarlo: ") + e.what();
        return false;
    }
    // Set only after the commit: with an open entry, the destructor no longer hands the folio
    // back.
    m_opened = true;
    return true;
}

TSent TAttempt::Send(const std::string& stampingSerie, const std::string& addenda, TRecordPlan plan,
                     const std::function<void()>& withEntry) {
    TSent out;
    // The recovery asks the service under the serie the road asked it.
    if (stampingSerie != m_serie)
        plan.Put(kStampingSerie, stampingSerie);
    if (!Open(addenda, plan, out.error, withEntry))
        return out;
    // sent tells the caller that the entry is open and the service may have been asked.
    out.sent = true;
    IssueStamping::TStampOutcome stamp;
    try {
        // A throw here leaves m_opened set and m_refused clear, so the destructor keeps the entry
        // for the recovery.
        stamp = IssueStamping::StampDocument(m_company, stampingSerie, m_sealedPath, addenda);
    } catch (const std::exception& e) {
        // Nobody knows whether the service stamped it: the entry stays open.
        out.raised = true;
        out.error = e.what();
        return out;
    }
    if (!stamp.error.empty()) {
        Refused(stamp.error);
        out.error = stamp.error;
        return out;
    }
    // Stamped() marks the attempt so the destructor keeps the entry; the filing must close it with
    // CloseEntry.
    Stamped();
    out.stamped = stamp.stamped;
    return out;
}

TStored StoreStamped(const std::string& programFolder, const std::string& issuerRfc, const std::string& serie,
                     int folio, const std::string& uuid, const std::string& text) {
    TStored stored;
    // Only a well-formed serie and UUID name a file.
    const std::string name = (IssueFiling::ValidSerie(serie) ? serie : std::string()) +
                             std::to_string(folio) + "-" +
                             (IssueFiling::ValidUuid(uuid) ? uuid : std::string("SINUUID")) + ".xml";
    const std::string issued = (fs::path(programFolder) / "xmlexped" / issuerRfc).string();
    std::string error;
    if (WriteDurably(issued, name, text, error)) {
        stored.written = true;
        stored.path = (fs::path(issued) / name).string();
        return stored;
    }
    stored.error = error;
    // When xmlexped cannot be written, the text goes to pendientes. written is then true and
    // pending tells the caller where the file went.
    const std::string pending = PendingFolder(programFolder, issuerRfc);
    std::string pendingError;
    if (WriteDurably(pending, name, text, pendingError)) {
        stored.written = true;
        stored.pending = true;
        stored.path = (fs::path(pending) / name).string();
        return stored;
    }
    // When neither folder can be written, both errors are reported and written stays false.
    stored.error += "; " + pendingError;
    return stored;
}

void CloseEntry(TSession& session, const std::string& key, const std::string& serie, int folio) {
    // Used by the filing, inside its transaction, to end the entry of this program's stamped
    // document. It throws when the entry was taken meanwhile, which makes the caller's transaction
    // fail.
    if (!TakeEntry(session, key, serie, folio, Token()))
        throw Exception("el documento " + serie + std::to_string(folio) +
                        " ya no está abierto en el diario de timbrado");
}

void RegisterKind(const std::string& kind, RecordFn record) {
    // A later registration for the same kind replaces the earlier one.
    std::lock_guard<std::mutex> lock(Guard());
    Kinds()[kind] = std::move(record);
}

TRecovery Recover(const TIssueCompany& company) {
    TRecovery out;
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string work = WorkFolder(company.programFolder);
    PrepareTables(session, key);

    struct TRow {
        std::string serie;
        int folio;
        std::string estado, dueno, sucursal, clase, solicitud, addenda, registro;
    };
    std::vector<TRow> rows;
    {
        TQuery q(session);
        // Rows are copied out first, so the query is closed before each row changes the table in
        // its own transaction.
        q.SQL.Add("select serie, folio, estado, dueno, sucursal, clase, solicitud, addenda, registro from " +
                  EntryTable(key) + " where estado <> :devuelto order by serie, folio");
        q.ParamByName("devuelto").SetAsString(kHandedBack);
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            rows.push_back({q.Fields[0].AsString(), q.Fields[1].AsInteger(), q.Fields[2].AsString(),
                            q.Fields[3].AsString(), q.Fields[4].AsString(), q.Fields[5].AsString(),
                            q.Fields[6].AsString(), q.Fields[7].AsString(), q.Fields[8].AsString()});
    }
    std::map<std::string, bool> alive;
    // Each owner's lock is checked once per recovery, and the same answer is used for the rows and
    // for clearing files.
    const auto isAlive = [&](const std::string& token) {
        const auto it = alive.find(token);
        if (it != alive.end())
            return it->second;
        return alive[token] = OwnerAlive(work, token);
    };
    for (const TRow& row : rows) {
        if (isAlive(row.dueno))
            continue;
        const std::string name = row.serie + std::to_string(row.folio);
        try {
            // A row that was reserved but never opened had no request sent, so its folio is simply
            // given back.
            if (row.estado != kStamping) {
                TransactionGuard transaction(session);
                if (HandBack(session, key, row.serie, row.folio, row.dueno))
                    out.handedBack.push_back(name);
                transaction.Commit();
                continue;
            }
            // The stamped text, on disk already or asked of the service again.
            const std::string seal = SealOf(row.solicitud);
            // The stamped file is searched in xmlexped first, then in pendientes, where
            // StoreStamped puts it when xmlexped fails.
            std::optional<std::pair<std::string, std::string>> found =
                FindStamped((fs::path(company.programFolder) / "xmlexped" / company.issuerRfc).string(),
                            row.serie, row.folio, seal);
            if (!found)
                found = FindStamped(PendingFolder(company.programFolder, company.issuerRfc), row.serie,
                                    row.folio, seal);
            std::string stamped;
            std::string path;
            if (found) {
                path = found->first;
                stamped = found->second;
            } else {
                const std::string asking = TRecordPlan::Parse(row.registro).Get(kStampingSerie);
                // The request goes under the serie the road used, when the plan recorded one.
                const TAsked asked = AskAgain(company, asking.empty() ? row.serie : asking, row.solicitud);
                if (!asked.stamped) {
                    if (asked.transient) {
                        out.problems.push_back(name + ": el servicio de timbrado no respondió (" +
                                               asked.error + "); se intentará de nuevo");
                        continue;
                    }
                    // Refused: nothing was stamped, so the folio goes back.
                    TransactionGuard transaction(session);
                    if (HandBack(session, key, row.serie, row.folio, row.dueno))
                        out.handedBack.push_back(name);
                    transaction.Commit();
                    continue;
                }
                // The service returns the document without its root's end tag, so appending the
                // stored addenda completes the text.
                stamped = asked.text + row.addenda;
                const TStored stored = StoreStamped(company.programFolder, company.issuerRfc, row.serie,
                                                    row.folio, IssueFiling::UuidOf(stamped), stamped);
                // When the text cannot be saved, the entry stays open, and the next recovery finds
                // it already stamped or asks again.
                if (!stored.written) {
                    out.problems.push_back(name + ": no se pudo guardar el documento timbrado (" +
                                           stored.error + "); se intentará de nuevo");
                    continue;
                }
                path = stored.path;
            }
            TIssueRun run;
            const TRecordPlan plan = TRecordPlan::Parse(row.registro);
            GetRun(plan, run);
            run.serie = row.serie;
            run.folio = row.folio;
            run.stamped = stamped;
            run.uuid = IssueFiling::UuidOf(stamped);
            run.xmlPath = path;
            // The idfact is drawn fresh from the issue time, since the plan does not keep it.
            run.idfact = IssueFiling::DrawIdFact(run.issueTime);
            RecordFn record;
            {
                std::lock_guard<std::mutex> lock(Guard());
                const auto it = Kinds().find(row.clase);
                if (it != Kinds().end())
                    record = it->second;
            }
            // Without its records the document is not finished: the entry waits, its file kept.
            if (!record) {
                out.problems.push_back(name + ": no se conocen los registros de un documento de tipo \"" +
                                       row.clase + "\" (archivo " + path + ")");
                continue;
            }
            {
                // Closing the entry, consuming the folio and writing the kind's records share one
                // transaction, so a failure leaves the entry open for the next recovery.
                TransactionGuard transaction(session);
                // Another program's recovery may have finished it meanwhile.
                if (!TakeEntry(session, key, row.serie, row.folio, row.dueno))
                    continue;
                IssueFiling::ConsumeFolio(session, key, row.sucursal, row.serie, row.folio);
                record(plan, run, company);
                transaction.Commit();
            }
            out.filed.push_back({row.serie, row.folio, run.uuid, path});
        } catch (const std::exception& e) {
            // A failing row is logged and reported, and the loop goes on with the next one.
            WriteCause("IssueJournal: recovery of " + name, e.what());
            out.problems.push_back(name + ": " + e.what());
        }
    }

    // Files of programs that are gone: their sealed files, passing files and locks.
    const auto clear = [&](const std::string& folder, bool locks) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            return;
        std::vector<fs::path> gone;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            const std::string file = e.path().filename().string();
            // Only files whose name yields the token of a program no longer running are removed.
            const std::string token = TokenOfFile(file);
            if (token.empty() || isAlive(token))
                continue;
            // Lock files are removed only in the work folder; the other folders pass false.
            const bool lock = e.path().extension() == ".lock";
            // A lock under its passing name belongs to a program that is starting.
            if ((lock && !locks) || e.path().extension() == ".new")
                continue;
            gone.push_back(e.path());
        }
        // Locks go last: a lock names its program as gone only while it exists unlocked.
        std::stable_partition(gone.begin(), gone.end(),
                              [](const fs::path& p) { return p.extension() != ".lock"; });
        for (const fs::path& p : gone)
            fs::remove(p, ec);
    };
    clear((fs::path(company.programFolder) / "xmlexped" / company.issuerRfc).string(), false);
    clear(PendingFolder(company.programFolder, company.issuerRfc), false);
    clear(work, true);
    return out;
}

std::string RecoveryMessage(const TRecovery& r) {
    // Handed-back folios are not reported, so a recovery that only gave folios back shows no
    // message.
    if (r.filed.empty() && r.problems.empty())
        return {};
    std::string text;
    if (!r.filed.empty()) {
        text = "Se registraron documentos timbrados que una sesión anterior no terminó de guardar:";
        for (const TRecovered& d : r.filed)
            text += "\n- " + d.serie + std::to_string(d.folio) + " con UUID " + d.uuid + " (archivo " +
                    d.path + ")";
    }
    if (!r.problems.empty()) {
        if (!text.empty())
            text += "\n";
        text += "Quedan pendientes:";
        for (const std::string& p : r.problems)
            text += "\n- " + p;
    }
    return text;
}

} // namespace IssueJournal

namespace IssueJournal {

void RecoverOpenCompany() {
    // Nothing is recovered when Data or its QNTDB is null.
    if (!Data || !Data->QNTDB)
        return;
    // A warning is shown only when the recovery filed a document or left something pending.
    const std::string text = RecoveryMessage(Recover(OpenIssueCompany()));
    if (!text.empty())
        Dialogs().MessageBox(std::string(ProductName) + " Timbrado", text, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace IssueJournal
