// The attempt: a document's journal entry from its folio's reservation through its stamp; the
// entry's small steps after it: marked recorded in the transaction that records the document,
// released to the recovery or closed once the outputs are made.

#include "JournalInternal.h"

#include "Digest.h"
#include "EDatabaseError.h"
#include "ErrorCause.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "FiledFolios.h"
#include "Format.h"
#include "IssueFiling.h"
#include "IssueStamping.h"
#include "MissingColumn.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "StoredDocumentPath.h"
#include "TQuery.h"
#include "TSession.h"
#include "TransactionGuard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace IssueJournal {

namespace {

void Exec(TSession& session, const std::string& sql) {
    TQuery q(session);
    q.SQL.Add(sql);
    q.ExecSQL();
}

// A commit that needs no sync of its own: only a crash of the machine loses it, and nothing then
// depends on it yet. A reservation lost that way sent nothing (the entry's opening, which comes
// before anything is sent, is a synchronous commit and puts it on disk), and a close lost leaves a
// recorded entry whose outputs the recovery makes again (CloseEntry).
class RelaxedSync {
public:
    explicit RelaxedSync(TSession& session) : m_session(session) {
        m_session.Execute("PRAGMA synchronous=NORMAL");
    }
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

} // namespace

bool WriteDurably(const std::string& folder, const std::string& name, const std::string& text,
                  std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string target = (fs::path(folder) / name).string();
    const std::string passing = (fs::path(folder) / ("." + Token() + "." + name + ".tmp")).string();
    if (WriteNewFileDurably(target, passing, text))
        return true;
    error = target + ": " + SystemErrorCause(errno);
    return false;
}

std::string Quoted(const std::string& companyKey, const char* base) {
    return QuoteIdent(companyKey + base);
}

namespace {

std::vector<std::pair<std::string, OutcomeStep>>& OutcomeSteps() {
    static std::vector<std::pair<std::string, OutcomeStep>> steps;
    return steps;
}

// The registered outcome steps, copied out of the guard: a step may touch the journal.
std::vector<OutcomeStep> Outcomes() {
    std::lock_guard<std::mutex> lock(Guard());
    std::vector<OutcomeStep> steps;
    for (const auto& [name, step] : OutcomeSteps())
        steps.push_back(step);
    return steps;
}

// The seal of the owner's entry sent to stamping, when outcome steps are there to hear of it.
std::optional<std::string> StampingSeal(TSession& session, const std::string& key, const std::string& serie,
                                        int folio, const std::string& owner,
                                        const std::vector<OutcomeStep>& steps) {
    if (steps.empty())
        return std::nullopt;
    TQuery q(session);
    q.SQL.Add("select coalesce(solicitud, '') from " + EntryTable(key) +
              " where serie = :serie and folio = :folio and dueno = :dueno and estado = :estado");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("dueno").SetAsString(owner);
    q.ParamByName("estado").SetAsString(kStamping);
    OpenGuard open(q);
    if (q.Eof())
        return std::nullopt;
    return SealOf(q.Fields[0].AsString());
}

void TellOutcome(const std::vector<OutcomeStep>& steps, TSession& session, const std::string& serie,
                 int folio, const std::optional<std::string>& seal, bool recorded) {
    if (seal && !seal->empty())
        for (const OutcomeStep& step : steps)
            step(session, serie, folio, *seal, recorded);
}

} // namespace

void RegisterOutcomeStep(const std::string& name, OutcomeStep step) {
    RegisterNamed(OutcomeSteps(), name, std::move(step));
}

// Hands the folio back when the entry is still the owner's; false when it is not. An entry sent to
// stamping is handed back only after the service refused it: its outcome steps hear so in the same
// transaction.
bool HandBack(TSession& session, const std::string& key, const std::string& serie, int folio,
              const std::string& owner) {
    TransactionGuard transaction(session);
    const std::vector<OutcomeStep> steps = Outcomes();
    const std::optional<std::string> seal = StampingSeal(session, key, serie, folio, owner, steps);
    TQuery q(session);
    q.SQL.Add(
        "update " + EntryTable(key) +
        " set estado = :estado, dueno = null, clase = null, sellado = null, resumen = null,"
        " solicitud = null, addenda = null, registro = null, aviso = null, incierto = null, dejo = null,"
        " usuario = null, prometio = null, hecho = null where serie ="
        " :serie and folio = :folio and dueno = :dueno and estado <> :estado2");
    q.ParamByName("estado").SetAsString(kHandedBack);
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("dueno").SetAsString(owner);
    q.ParamByName("estado2").SetAsString(kHandedBack);
    q.ExecSQL();
    const bool handed = q.RowsAffected() == 1;
    if (handed)
        TellOutcome(steps, session, serie, folio, seal, false);
    transaction.Commit();
    return handed;
}

// The entry's row is touched only while `owner` holds it in `state`: another recovery that took it
// over or finished it meanwhile keeps it (no row touched).
int OnOwnedEntry(TSession& session, const std::string& action, const std::string& serie, int folio,
                 const std::string& owner, const std::string& state,
                 const std::function<void(TQuery&)>& bind) {
    TQuery q(session);
    q.SQL.Add(action + " where serie = :serie and folio = :folio and dueno = :dueno and estado = :estado");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("dueno").SetAsString(owner);
    q.ParamByName("estado").SetAsString(state);
    if (bind)
        bind(q);
    q.ExecSQL();
    return q.RowsAffected();
}

bool TakeEntry(TSession& session, const std::string& key, const std::string& serie, int folio,
               const std::string& owner) {
    const std::vector<OutcomeStep> steps = Outcomes();
    const std::optional<std::string> seal = StampingSeal(session, key, serie, folio, owner, steps);
    if (OnOwnedEntry(session, "update " + EntryTable(key) + " set estado = :registrado", serie, folio, owner,
                     kStamping, [](TQuery& q) { q.ParamByName("registrado").SetAsString(kRecorded); }) != 1)
        return false;
    TellOutcome(steps, session, serie, folio, seal, true);
    return true;
}

std::vector<std::chrono::milliseconds>& StampPatience() {
    static std::vector<std::chrono::milliseconds> pauses = {std::chrono::seconds(1), std::chrono::seconds(3),
                                                            std::chrono::seconds(6)};
    return pauses;
}

std::function<void()>& WhileStampWaits() {
    static std::function<void()> hook;
    return hook;
}

namespace {

std::string AttemptKey(const TIssueCompany& company, const std::string& serie, int folio) {
    return company.programFolder + "|" + company.companyKey + "|" + serie + "|" + std::to_string(folio);
}

// The documents of this process's attempts from their reservation to their end.
std::set<std::string>& AttemptsUnderWay() {
    static std::set<std::string> underWay;
    return underWay;
}

} // namespace

bool UnderWay(const TIssueCompany& company, const std::string& serie, int folio) {
    std::lock_guard<std::mutex> lock(Guard());
    return AttemptsUnderWay().count(AttemptKey(company, serie, folio)) != 0;
}

bool LeaveUnknown(TSession& session, const std::string& key, const std::string& serie, int folio, bool told) {
    return OnOwnedEntry(session,
                        "update " + EntryTable(key) + " set dueno = :liberado, incierto = 1" +
                            (told ? ", dejo = :dejo, usuario = :usuario, usuario_programa = :programa" : ""),
                        serie, folio, Token(), kStamping, [told](TQuery& q) {
                            q.ParamByName("liberado").SetAsString(kReleased);
                            if (told) {
                                q.ParamByName("dejo").SetAsString(Token());
                                q.ParamByName("usuario").SetAsString(Seat());
                                q.ParamByName("programa").SetAsString(ProgramUser());
                            }
                        }) == 1;
}

std::function<void(const std::string&)>& StampWaitNotice() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

void Notice(const std::string& text) {
    if (StampWaitNotice())
        StampWaitNotice()(text);
}

// The pause before asking again, in short slices during which the program's windows stay alive.
static void WaitToAskAgain(std::chrono::milliseconds pause) {
    const auto until = std::chrono::steady_clock::now() + pause;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
        if (WhileStampWaits())
            WhileStampWaits()();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(50), until - std::chrono::steady_clock::now()));
    }
}

bool TransientRefusal(const std::string& error) {
    return error.empty() || error.find("Error 900") != std::string::npos ||
           error == IssueStamping::kNoReplyText;
}

bool CouldNotLook(const std::string& error) {
    return error.find("Error 901") != std::string::npos;
}

std::string WorkFolder(const std::string& programFolder) {
    return (fs::path(programFolder) / "trabajo").string();
}

std::string PendingFolder(const std::string& programFolder, const std::string& issuerRfc) {
    return StoredDocumentPath::PendingFolder(programFolder, issuerRfc);
}

std::string EntryTable(const std::string& companyKey) {
    return Quoted(companyKey, "ctr_emision");
}

std::string NoticeTable(const std::string& companyKey) {
    return Quoted(companyKey, "ctr_avisos");
}

void PrepareTables(TSession& session, const std::string& key) {
    static std::set<std::pair<const TSession*, std::string>> prepared;
    {
        std::lock_guard<std::mutex> lock(Guard());
        if (prepared.count({&session, key + "|" + session.DatabasePath()}))
            return;
    }
    Exec(session, "create table if not exists " + EntryTable(key) +
                      " (serie text not null, folio integer not null, estado text not null, dueno text,"
                      " sucursal text, clase text, sellado text, resumen text, solicitud text, addenda text,"
                      " registro text, fecha text, aviso text, incierto integer, dejo text, usuario text,"
                      " usuario_programa text, prometio text, hecho text, primary key (serie, folio))");
    // What the recovery last said of an entry, so that it says it once, and whether its stamp was
    // left unknown: tables of earlier versions get the columns.
    AddMissingColumn(session, key + "ctr_emision", "aviso", "text");
    AddMissingColumn(session, key + "ctr_emision", "incierto", "integer");
    // Who left a stamp unknown after telling its user so: its program, seat and program user.
    AddMissingColumn(session, key + "ctr_emision", "dejo", "text");
    AddMissingColumn(session, key + "ctr_emision", "usuario", "text");
    AddMissingColumn(session, key + "ctr_emision", "usuario_programa", "text");
    // The program that promised its user, while another program asked about the entry, to say first
    // at its next press what became of it.
    AddMissingColumn(session, key + "ctr_emision", "prometio", "text");
    // The outputs a road made before it left its entry open (DoneText).
    AddMissingColumn(session, key + "ctr_emision", "hecho", "text");
    // A folio settled and handed out again has a new entry: what is still to be told of the one
    // settled lives apart, one row each, until its program or program user is told; `devuelto` when
    // the settling handed its folio back, which another document may take before it is told.
    Exec(session, "create table if not exists " + NoticeTable(key) +
                      " (serie text not null, folio integer not null, dejo text not null, usuario text,"
                      " dicho text, texto text not null, fecha text, usuario_programa text, devuelto integer,"
                      " prometio text)");
    AddMissingColumn(session, key + "ctr_avisos", "usuario_programa", "text");
    AddMissingColumn(session, key + "ctr_avisos", "devuelto", "integer");
    // A notice kept for the program that promised to tell it (`prometio`) goes to that program alone.
    AddMissingColumn(session, key + "ctr_avisos", "prometio", "text");
    // One row per serie and folio in the folio control. Older data may hold the same folio twice:
    // the reservation keeps them apart all the same, and the key comes once they are sorted out.
    try {
        Exec(session, "create unique index if not exists " + Quoted(key, "ctr_folios_serie_folio") + " on " +
                          Quoted(key, "ctr_folios") + " (serie, folio)");
    } catch (const std::exception& e) {
        WriteCause("IssueJournal: unique key of the folio control", e.what());
    }
    std::lock_guard<std::mutex> lock(Guard());
    prepared.insert({&session, key + "|" + session.DatabasePath()});
}

namespace {

// The folios of the serie handed back and not used since, lowest first.
std::vector<int> HandedBackFolios(TSession& session, const std::string& key, const std::string& serie) {
    TQuery q(session);
    q.SQL.Add("select folio from " + EntryTable(key) +
              " where serie = :serie and estado = :estado and folio not in (select folio from " +
              Quoted(key, "ctr_folios") + " where serie = :serie2) order by folio");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("estado").SetAsString(kHandedBack);
    q.ParamByName("serie2").SetAsString(serie);
    OpenGuard open(q);
    std::vector<int> folios;
    for (; !q.Eof(); q.Next())
        folios.push_back(q.Fields[0].AsInteger());
    return folios;
}

// The folio after the journal's last of the serie, or `folio` when that is higher.
int PastTheJournal(TSession& session, const std::string& key, const std::string& serie, int folio) {
    TQuery q(session);
    q.SQL.Add("select max(folio) from " + EntryTable(key) + " where serie = :serie");
    q.ParamByName("serie").SetAsString(serie);
    OpenGuard open(q);
    if (!q.Eof() && !q.Fields[0].IsNull())
        folio = std::max(folio, q.Fields[0].AsInteger() + 1);
    return folio;
}

// The lowest folio handed back and not used since, else `next` or the first after it, passing over
// the folios whose stamped documents are filed (`passed` gets them): a database restored from an
// older copy, or that lost the tail of its log, no longer knows documents whose files are there.
int FreeFolio(TSession& session, const std::string& key, const std::string& programFolder,
              const std::string& issuerRfc, const std::string& serie, int next,
              std::vector<TPassedFolio>& passed, const std::function<void(int)>& before = {}) {
    const auto filed = [&](int folio) {
        const FiledFolios::TFiled found = FiledFolios::Find(programFolder, issuerRfc, serie, folio);
        if (!found.path.empty())
            passed.push_back({folio, found.path, found.cause});
        return !found.path.empty();
    };
    for (const int handedBack : HandedBackFolios(session, key, serie))
        if (!filed(handedBack))
            return handedBack;
    int folio = PastTheJournal(session, key, serie, next);
    if (before)
        before(folio);
    while (filed(folio))
        ++folio;
    return folio;
}

// FreeFolio within the serie's range at `branch`: `pastFinal` when passing over filed documents took
// the folio past the Folio Final (`last`), which a reservation refuses. A serie already past its
// range without passing over anything keeps its next folio, as it always has.
struct TRangedFolio {
    int folio = 0;
    int last = 0;
    bool pastFinal = false;
};
TRangedFolio RangedFolio(TSession& session, const std::string& key, const std::string& programFolder,
                         const std::string& issuerRfc, const std::string& branch, const std::string& serie,
                         int next, std::vector<TPassedFolio>& passed) {
    TRangedFolio out;
    out.last = IssueFiling::FinalFolio(session, key, branch, serie);
    bool inRange = false;
    out.folio = FreeFolio(session, key, programFolder, issuerRfc, serie, next, passed,
                          [&](int first) { inRange = out.last > 0 && first <= out.last; });
    out.pastFinal = inRange && out.folio > out.last;
    return out;
}

} // namespace

TNextFolio NextFolio(TSession& session, const std::string& key, const std::string& branch,
                     const std::string& serie, int stored, const std::string& programFolder,
                     const std::string& issuerRfc) {
    PrepareTables(session, key);
    std::vector<TPassedFolio> passed;
    const TRangedFolio ranged =
        RangedFolio(session, key, programFolder, issuerRfc, branch, serie, stored, passed);
    return {ranged.folio, ranged.pastFinal};
}

std::string PassedOverText(const std::string& serie, const std::vector<TPassedFolio>& passed) {
    std::vector<std::string> filed;
    std::vector<std::string> filedPaths;
    std::vector<std::string> unread;
    std::vector<std::string> unreadPaths;
    for (const TPassedFolio& p : passed) {
        (p.cause.empty() ? filed : unread).push_back(serie + std::to_string(p.folio));
        if (p.cause.empty())
            filedPaths.push_back(p.path);
        else
            unreadPaths.push_back(p.path + " (" + p.cause + ")");
    }
    std::string text;
    if (!filed.empty())
        text += filed.size() == 1
                    ? "el folio " + filed[0] +
                          " ya es de un documento timbrado que la base de datos de la empresa no "
                          "registra (" +
                          filedPaths[0] + ")"
                    : "los folios " + NameList(filed) +
                          " ya son de documentos timbrados que la base de datos de la empresa no "
                          "registra (" +
                          NameList(filedPaths) + ")";
    if (!unread.empty())
        text += (text.empty() ? "" : "; ") +
                (unread.size() == 1
                     ? "el folio " + unread[0] + " tiene el archivo " + unreadPaths[0] +
                           ", que no se pudo leer y puede ser un documento timbrado"
                     : "los folios " + NameList(unread) + " tienen los archivos " + NameList(unreadPaths) +
                           ", que no se pudieron leer y pueden ser documentos timbrados");
    return text;
}

namespace {

// The reservation's folio: FreeFolio past the folio control's last. Passing over filed documents
// never takes the serie past the Folio Final of its range; the folios passed over are consumed in
// the folio control, as a stamped document's whose records wait, so that none is offered again.
int FolioToReserve(const TIssueCompany& company, const std::string& branch, const std::string& serie,
                   std::vector<TPassedFolio>& passed) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const TRangedFolio ranged =
        RangedFolio(session, key, company.programFolder, company.issuerRfc, branch, serie,
                    IssueFiling::AssignFolio(session, key, branch, serie), passed);
    if (ranged.pastFinal)
        throw Exception(
            "No quedan folios de la serie " + serie + ": " + PassedOverText(serie, passed) +
            ", y el Folio Final de la serie es " + std::to_string(ranged.last) +
            ". Registre un nuevo rango de folios de la serie en Configuración -> Series y Folios. "
            "No se emitió el documento.");
    for (const TPassedFolio& p : passed) {
        WriteCause("IssueJournal: folio " + serie + std::to_string(p.folio) + " passed over",
                   PassedOverText(serie, {p}));
        IssueFiling::ConsumeFolio(session, key, branch, serie, p.folio);
    }
    return ranged.folio;
}

// The folios this program reserved and could not hand back as their attempts ended (the company
// database busy or failing then) go back: nothing of them was sent. Inside the reservation's
// transaction; the attempts still under way keep theirs.
void HandBackLeftReservations(const TIssueCompany& company) {
    TSession& session = *company.session;
    std::vector<std::pair<std::string, int>> left;
    {
        TQuery q(session);
        q.SQL.Add("select serie, folio from " + EntryTable(company.companyKey) +
                  " where dueno = :dueno and estado = :reservado");
        q.ParamByName("dueno").SetAsString(Token());
        q.ParamByName("reservado").SetAsString(kReserved);
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            left.emplace_back(q.Fields[0].AsString(), q.Fields[1].AsInteger());
    }
    for (const auto& [serie, folio] : left)
        if (!UnderWay(company, serie, folio))
            HandBack(session, company.companyKey, serie, folio, Token());
}

} // namespace

// The folio's reservation: the journal's tables, this program's owner lock, and the entry of the
// serie's next free folio in one transaction.
void TAttempt::Reserve(const std::string& branch, const std::string& serie) {
    TSession& session = *m_company.session;
    const std::string& key = m_company.companyKey;
    PrepareTables(session, key);
    HoldOwnerLock(m_company.programFolder);
    const RelaxedSync relaxed(session);
    TransactionGuard transaction(session); // BEGIN IMMEDIATE: no other program interleaves
    // A stamp left unknown since the road's own look (SettleUnknownStamps) holds the next folio
    // all the same.
    if (const std::vector<std::string> unknown = LeftUnknownNames(session, key); !unknown.empty())
        throw EFolioHeld(StillUnknownMessage(unknown, {}), unknown);
    HandBackLeftReservations(m_company);
    const int folio = FolioToReserve(m_company, branch, serie, m_passed);
    // Under way before the reservation commits: no other attempt of this program takes it for one
    // left behind.
    const std::string underWay = AttemptKey(m_company, serie, folio);
    {
        std::lock_guard<std::mutex> lock(Guard());
        AttemptsUnderWay().insert(underWay);
    }
    try {
        TQuery put(session);
        put.SQL.Add("insert into " + EntryTable(key) +
                    " (serie, folio, estado, dueno, sucursal, fecha) values (:serie, :folio, :estado, :dueno,"
                    " :sucursal, :fecha) on conflict (serie, folio) do update set estado = excluded.estado,"
                    " dueno = excluded.dueno, sucursal = excluded.sucursal, fecha = excluded.fecha,"
                    " hecho = null");
        put.ParamByName("serie").SetAsString(serie);
        put.ParamByName("folio").SetAsInteger(folio);
        put.ParamByName("estado").SetAsString(kReserved);
        put.ParamByName("dueno").SetAsString(Token());
        put.ParamByName("sucursal").SetAsString(branch);
        put.ParamByName("fecha").SetAsString(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
        put.ExecSQL();
        transaction.Commit();
    } catch (...) {
        std::lock_guard<std::mutex> lock(Guard());
        AttemptsUnderWay().erase(underWay);
        throw;
    }
    m_folio = folio;
}

TAttempt::TAttempt(const TIssueCompany& company, const std::string& branch, const std::string& serie,
                   const std::string& kind)
    : m_company(company), m_branch(branch), m_serie(serie), m_kind(kind) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    try {
        Reserve(branch, serie);
    } catch (const EDatabaseError& e) {
        // What the database could not take, and that nothing was issued: the table layer's own words
        // name no step a user knows. Its cause stays told (a busy database is no fault of the sale).
        throw e.Reworded(
            CompanyDatabaseFailure("No se pudo reservar un folio de la serie " + serie, session, e) +
            ". No se emitió el documento.");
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
            const std::string why = SystemErrorCause(errno);
            {
                std::lock_guard<std::mutex> lock(Guard());
                AttemptsUnderWay().erase(AttemptKey(company, serie, m_folio));
            }
            try {
                HandBack(session, key, serie, m_folio, Token());
            } catch (...) {
                WriteCause("IssueJournal: hand back");
            }
            throw Exception("No se pudo crear el archivo de sellado " + path + ": " + why);
        }
    }
}

TAttempt::~TAttempt() {
    {
        std::lock_guard<std::mutex> lock(Guard());
        AttemptsUnderWay().erase(AttemptKey(m_company, m_serie, m_folio));
    }
    std::error_code ec;
    if (m_stamped || (m_opened && !m_refused)) {
        // Stamped, or maybe stamped: the entry holds the sealed text. Unless the filing recorded it,
        // it is left to whoever settles it first, and it holds the company's next folio until then.
        try {
            if (!m_left && HoldsEntry(*m_company.session, m_company.companyKey, m_serie, m_folio))
                LeaveUnknown(*m_company.session, m_company.companyKey, m_serie, m_folio, !m_stamped);
        } catch (...) {
            // It stays this program's: its next road settles it, the recovery once it is gone.
            WriteCause("IssueJournal: entry of " + m_serie + std::to_string(m_folio));
        }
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
    const std::optional<std::string> sealed = ReadFileContents(m_sealedPath);
    if (!sealed || sealed->empty()) {
        why = "no se pudo leer el documento sellado " + m_sealedPath;
        return false;
    }
    try {
        TSession& session = *m_company.session;
        TransactionGuard transaction(session);
        TQuery q(session);
        q.SQL.Add("update " + EntryTable(m_company.companyKey) +
                  " set estado = :estado, clase = :clase, sellado = :sellado, resumen = :resumen,"
                  " solicitud = :solicitud, addenda = :addenda, registro = :registro where serie = :serie and"
                  " folio = :folio and dueno = :dueno and estado = :reservado");
        q.ParamByName("estado").SetAsString(kStamping);
        q.ParamByName("clase").SetAsString(m_kind);
        q.ParamByName("sellado").SetAsString(m_sealedPath);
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
        transaction.Commit();
    } catch (const std::exception& e) {
        why = CompanyDatabaseFailure("no se pudo registrar el documento antes de timbrarlo",
                                     *m_company.session, e);
        m_openBusy = DatabaseBusy(e);
        return false;
    }
    m_opened = true;
    return true;
}

TSent TAttempt::Send(const std::string& stampingSerie, const std::string& addenda, TRecordPlan plan,
                     const std::function<void()>& withEntry) {
    TSent out;
    // What the request needs is read before the entry opens: a sealed file, a stamping account or a
    // test request that cannot be read is a plain failure, nothing was sent and the folio goes back.
    IssueStamping::TRequest request;
    try {
        const std::optional<std::string> sealed = ReadFileContents(m_sealedPath);
        if (!sealed || sealed->empty())
            throw Exception("no se pudo leer el documento sellado " + m_sealedPath);
        request =
            IssueStamping::PrepareRequest(m_company, stampingSerie, IssueStamping::RequestBytes(*sealed));
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
    // The recovery asks the service under the serie the road asked it.
    if (stampingSerie != m_serie)
        plan.Put(kStampingSerie, stampingSerie);
    if (!Open(addenda, plan, out.error, withEntry)) {
        out.busy = m_openBusy;
        return out;
    }
    out.sent = true;
    const std::string name = m_serie + std::to_string(m_folio);
    IssueStamping::TStampOutcome stamp;
    // A second request of the same sealed text cannot make a second stamp: the service gives back
    // the one it gave, or stamps the text once. So an unknown answer is asked again before the user
    // is told anything.
    bool unknown = false;
    bool askedBefore = false; // an earlier answer of this attempt left the stamp unknown
    const size_t asks = StampPatience().size() + 1;
    for (size_t retry = 0;; ++retry) {
        Notice(retry == 0 ? "Esperando al servicio de timbrado: documento " + name
                          : "Preguntando de nuevo al servicio de timbrado por el documento " + name + " (" +
                                std::to_string(retry + 1) + " de " + std::to_string(asks) + ")");
        out.raised = false;
        try {
            stamp = IssueStamping::ReadReply(IssueStamping::SendRequest(request), addenda);
        } catch (const std::exception& e) {
            out.raised = true;
            stamp = {e.what(), {}};
        }
        unknown = out.raised || (!stamp.error.empty() && (TransientRefusal(stamp.error) ||
                                                          (askedBefore && CouldNotLook(stamp.error))));
        askedBefore = askedBefore || unknown;
        if (!unknown || retry + 1 >= asks)
            break;
        Notice("El servicio de timbrado no respondió por el documento " + name +
               "; se le preguntará de nuevo");
        WaitToAskAgain(StampPatience()[retry]);
    }
    Notice(std::string());
    if (stamp.error.empty()) {
        Stamped();
        out.stamped = stamp.stamped;
        return out;
    }
    out.error = stamp.error;
    // A refusal hands the folio back; nobody knows whether the service stamped an unknown one: its
    // entry stays open, and the journal says at once that it holds the company's next folio.
    m_refused = !unknown;
    out.unsettled = unknown;
    if (unknown) {
        try {
            m_left = LeaveUnknown(*m_company.session, m_company.companyKey, m_serie, m_folio, true);
        } catch (const std::exception& e) {
            // Left when the attempt ends, or by this program's next road.
            WriteCause("IssueJournal: entry of " + name, e.what());
        }
    }
    return out;
}

std::vector<std::string> LeftUnknownNames(TSession& session, const std::string& key) {
    std::vector<std::string> names;
    TQuery q(session);
    q.SQL.Add(
        "select serie, folio from " + EntryTable(key) +
        " where estado = :timbrando and (incierto is not null or dueno = :liberado) order by serie, folio");
    q.ParamByName("timbrando").SetAsString(kStamping);
    q.ParamByName("liberado").SetAsString(kReleased);
    OpenGuard open(q);
    for (; !q.Eof(); q.Next())
        names.push_back(q.Fields[0].AsString() + std::to_string(q.Fields[1].AsInteger()));
    return names;
}

std::vector<std::string> DocumentsHoldingFolio(const TIssueCompany& company) {
    PrepareTables(*company.session, company.companyKey);
    return LeftUnknownNames(*company.session, company.companyKey);
}

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " y " : ", ") + names[i];
    return list;
}

std::string StillUnknownMessage(const std::vector<std::string>& unknown,
                                const std::vector<std::string>& asked, const std::vector<std::string>& own) {
    std::string text;
    if (!unknown.empty())
        text += "Aún no se sabe si " +
                std::string(unknown.size() == 1 ? "el documento " : "los documentos ") + NameList(unknown) +
                (unknown.size() == 1 ? " quedó timbrado" : " quedaron timbrados") +
                ": el servicio de timbrado sigue sin dar una respuesta definitiva.\n";
    if (!asked.empty())
        text += "Otro programa de esta empresa está preguntando ahora al servicio de timbrado por " +
                std::string(asked.size() == 1 ? "el documento " : "los documentos ") + NameList(asked) +
                ".\n";
    if (!own.empty()) {
        // The user's own earlier document: pressing again must not be read as issuing it anew.
        const bool one = own.size() == 1;
        return text + "No se emitirá otro documento de esta empresa hasta saberlo. " +
               (one ? "El documento " : "Los documentos ") + NameList(own) +
               (one ? " se envió" : " se enviaron") +
               " a timbrar desde este programa: la próxima vez que intente emitir un documento, primero se "
               "le dirá qué pasó con " +
               (one ? "él" : "ellos") + ", sin emitir nada. " + (one ? "No lo emita" : "No los emita") +
               " de nuevo mientras tanto.";
    }
    // Closing this program changes nothing while another one asks, nor for a document another road
    // left since this road's own look (the opening only asks the service again, as a press does).
    if (!asked.empty())
        return text + "No se emitirá otro documento de esta empresa hasta saberlo: vuelva a intentarlo "
                      "cuando ese programa termine de preguntar.";
    return text +
           "No se emitirá otro documento de esta empresa hasta saberlo: vuelva a intentarlo más tarde.";
}

std::string WithoutClosingLine(const std::string& text) {
    std::string said = text;
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    const size_t last = said.rfind('\n');
    return last == std::string::npos ? said : said.substr(0, last);
}

std::string UnsettledMessage(const std::string& name, const TSent& sent) {
    const std::string cause = sent.raised ? "el cliente de timbrado falló: " + sent.error
                                          : IssueStamping::RefusalMessage(sent.error);
    return "No se sabe si el documento " + name +
           " quedó timbrado: el servicio de timbrado no dio una respuesta definitiva, tampoco al "
           "preguntarle de nuevo (" +
           cause +
           ").\nPuede estar timbrado: no lo emita de nuevo. Antes del siguiente documento de esta empresa "
           "se le preguntará de nuevo al servicio de timbrado (y, si el programa se cierra antes, al "
           "abrirlo): si lo timbró, se terminará de guardar; si no, se devolverá su folio. Mientras no "
           "se sepa, no se emitirá otro documento de esta empresa.";
}

TStored StoreStamped(const std::string& programFolder, const std::string& issuerRfc, const std::string& serie,
                     int folio, const std::string& uuid, const std::string& text) {
    TStored stored;
    // Only a well-formed serie and UUID name a file.
    const std::string name = (IssueFiling::ValidSerie(serie) ? serie : std::string()) +
                             std::to_string(folio) + "-" +
                             (IssueFiling::ValidUuid(uuid) ? uuid : std::string("SINUUID")) + ".xml";
    const std::string issued = StoredDocumentPath::IssuedFolder(programFolder, issuerRfc);
    std::string error;
    if (WriteDurably(issued, name, text, error)) {
        stored.written = true;
        stored.path = (fs::path(issued) / name).string();
        return stored;
    }
    stored.error = error;
    const std::string pending = PendingFolder(programFolder, issuerRfc);
    std::string pendingError;
    if (WriteDurably(pending, name, text, pendingError)) {
        stored.written = true;
        stored.pending = true;
        stored.path = (fs::path(pending) / name).string();
        return stored;
    }
    stored.error += "; " + pendingError;
    return stored;
}

bool HoldsEntry(TSession& session, const std::string& key, const std::string& serie, int folio) {
    TQuery q(session);
    q.SQL.Add("select 1 from " + EntryTable(key) +
              " where serie = :serie and folio = :folio and dueno = :dueno and estado = :estado");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("dueno").SetAsString(Token());
    q.ParamByName("estado").SetAsString(kStamping);
    OpenGuard open(q);
    return !q.Eof();
}

void MarkRecorded(TSession& session, const std::string& key, const std::string& serie, int folio) {
    if (!TakeEntry(session, key, serie, folio, Token()))
        throw Exception("el documento " + serie + std::to_string(folio) +
                        " ya no está abierto en el diario de timbrado");
}

std::string DoneText(const std::vector<std::string>& steps) {
    std::string text = "|";
    for (const std::string& step : steps)
        text += step + "|";
    return text;
}

bool DoneAtPress(const std::string& done, const char* step) {
    return done.find("|" + std::string(step) + "|") != std::string::npos;
}

void ReleaseEntry(TSession& session, const std::string& key, const std::string& serie, int folio,
                  const std::string& done) {
    OnOwnedEntry(session, "update " + EntryTable(key) + " set dueno = :liberado, hecho = :hecho", serie,
                 folio, Token(), kRecorded, [&done](TQuery& q) {
                     q.ParamByName("liberado").SetAsString(kReleased);
                     q.ParamByName("hecho").SetAsString(done);
                 });
}

void KeepDone(TSession& session, const std::string& key, const std::string& serie, int folio,
              const std::string& done) {
    OnOwnedEntry(session, "update " + EntryTable(key) + " set hecho = :hecho", serie, folio, Token(),
                 kStamping, [&done](TQuery& q) { q.ParamByName("hecho").SetAsString(done); });
}

// The close needs no sync of its own (the next synchronous commit puts it on disk): only a crash of
// the machine loses it, and the entry left recorded then has its outputs made again by the
// recovery, whole files written anew and the installment record once.
void CloseEntry(TSession& session, const std::string& key, const std::string& serie, int folio) {
    const RelaxedSync relaxed(session);
    OnOwnedEntry(session, "delete from " + EntryTable(key), serie, folio, Token(), kRecorded);
}

} // namespace IssueJournal
