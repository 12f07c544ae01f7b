// The recovery: finishes the entries of programs that are gone and clears their files.

#include "JournalInternal.h"

#include "DialogService.h"
#include "EDatabaseError.h"
#include "ErrorCause.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueFiling.h"
#include "IssueStamping.h"
#include "JournalOutputs.h"
#include "OpenGuard.h"
#include "Program.h"
#include "ReceptorAndTotal.h"
#include "StoredDocumentPath.h"
#include "TQuery.h"
#include "TSession.h"
#include "TransactionGuard.h"
#include "Unit9.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace IssueJournal {

namespace {

std::map<std::string, RecordFn>& Kinds() {
    static std::map<std::string, RecordFn> kinds;
    return kinds;
}

// The reply of the stamping service for a sealed text, as the roads read it.
struct TAsked {
    bool stamped = false;
    bool transient = false; // the service did not answer: ask again later
    std::string text;       // the stamped document without its root's end tag
    std::string error;
};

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
            // The entry was sent before: a service that cannot look at its stamps settles nothing.
            asked.transient = TransientRefusal(out.error) || CouldNotLook(out.error);
        }
    } catch (const std::exception& e) {
        asked.error = e.what();
        asked.transient = true;
    }
    return asked;
}

// The registered steps that follow the entries, and what each said already in this process.
std::vector<std::pair<std::string, RecoveryStep>>& Steps() {
    static std::vector<std::pair<std::string, RecoveryStep>> steps;
    return steps;
}

// An open row of the issuing table.
struct TEntry {
    std::string serie;
    int folio = 0;
    std::string estado, dueno, sucursal, clase, solicitud, addenda, registro, aviso;
    bool incierto = false;       // its stamp was left unknown
    std::string dejo, usuario;   // the program that left it unknown, and its seat
    std::string usuarioPrograma; // and its program user; empty in an entry of an earlier version
    bool tell = false;           // settled here, it leaves them a notice of what became of it
    std::string sellado;         // the attempt's sealed file, named for the program that made it
    std::string hecho;           // the outputs its road made (DoneText); empty when it kept none
    std::string Name() const { return serie + std::to_string(folio); }
};

std::vector<TEntry> OpenEntries(TSession& session, const std::string& key) {
    std::vector<TEntry> rows;
    TQuery q(session);
    q.SQL.Add("select serie, folio, estado, dueno, sucursal, clase, solicitud, addenda, registro, aviso, "
              "incierto, dejo, usuario, usuario_programa, sellado, hecho from " +
              EntryTable(key) + " where estado <> :devuelto order by serie, folio");
    q.ParamByName("devuelto").SetAsString(kHandedBack);
    OpenGuard open(q);
    for (; !q.Eof(); q.Next())
        rows.push_back({q.Fields[0].AsString(), q.Fields[1].AsInteger(), q.Fields[2].AsString(),
                        q.Fields[3].AsString(), q.Fields[4].AsString(), q.Fields[5].AsString(),
                        q.Fields[6].AsString(), q.Fields[7].AsString(), q.Fields[8].AsString(),
                        q.Fields[9].AsString(), !q.Fields[10].IsNull(), q.Fields[11].AsString(),
                        q.Fields[12].AsString(), q.Fields[13].AsString(), false, q.Fields[14].AsString(),
                        q.Fields[15].AsString()});
    return rows;
}

// Whether the owners of the rows and files are alive, each asked once per recovery.
class TOwners {
public:
    explicit TOwners(std::string work) : m_work(std::move(work)) {}
    bool Alive(const std::string& token) {
        const auto it = m_alive.find(token);
        if (it != m_alive.end())
            return it->second;
        return m_alive[token] = OwnerAlive(m_work, token);
    }

private:
    std::string m_work;
    std::map<std::string, bool> m_alive;
};

// Changes the owner of an entry in one transaction; false when `from` no longer holds it open. An
// entry sent to stamping is marked as one whose stamp is not known: while it is open, whoever holds
// it, it holds the company's next folio.
bool ChangeOwner(TSession& session, const std::string& key, const TEntry& entry, const std::string& from,
                 const std::string& to) {
    TransactionGuard transaction(session);
    const std::string mark = entry.estado == kStamping ? ", incierto = 1" : "";
    const bool changed = OnOwnedEntry(session, "update " + EntryTable(key) + " set dueno = :a" + mark,
                                      entry.serie, entry.folio, from, entry.estado,
                                      [&to](TQuery& q) { q.ParamByName("a").SetAsString(to); }) == 1;
    transaction.Commit();
    return changed;
}

// A gone program's entry, or one left to anybody, becomes this program's before anything of it is
// written, so another recovery leaves it and the files written for it alone.
bool TakeOver(TSession& session, const std::string& key, const TEntry& entry) {
    return ChangeOwner(session, key, entry, entry.dueno, Token());
}

// An entry this recovery could not finish goes back to its gone owner: the next recovery, of any
// program, tries it again.
void GiveBack(TSession& session, const std::string& key, const TEntry& entry) {
    try {
        ChangeOwner(session, key, entry, Token(), entry.dueno);
    } catch (const std::exception& e) {
        // It stays this program's until it ends; then it is gone again.
        WriteCause("IssueJournal: give back of " + entry.Name(), e.what());
    }
}

// What keeps an entry open, said once: the same reason again goes neither to the message nor to
// the log.
void Note(TSession& session, const std::string& key, const TEntry& entry, const std::string& why,
          TRecovery& out) {
    if (why == entry.aviso)
        return;
    WriteCause("IssueJournal: recovery of " + entry.Name(), why);
    out.problems.push_back(entry.Name() + ": " + why);
    try {
        TQuery q(session);
        q.SQL.Add("update " + EntryTable(key) +
                  " set aviso = :aviso where serie = :serie and folio = :folio");
        q.ParamByName("aviso").SetAsString(why);
        q.ParamByName("serie").SetAsString(entry.serie);
        q.ParamByName("folio").SetAsInteger(entry.folio);
        q.ExecSQL();
    } catch (const std::exception& e) {
        WriteCause("IssueJournal: note of " + entry.Name(), e.what());
    }
}

// Whether the entry was left unknown from this seat by this program user: this program is then the
// person's own program opened again.
bool LeftFromHere(const TEntry& entry) {
    return entry.usuario == Seat() &&
           (entry.usuarioPrograma.empty() || entry.usuarioPrograma == ProgramUser());
}

// Whether a program user names a login: with users set up, the person who left a document is that
// login wherever he logs in, not the program or seat where he left it.
bool IsLogin(const std::string& programUser) {
    return !programUser.empty() && programUser != kNoLogin;
}

// Whether this program, settling the entry, leaves a notice of what became of it to whoever left its
// stamp unknown. A login is told unless this settling is shown to him (his own press, here): an
// opening runs before anybody logs in. Left with nobody logged in, the program that left it, when it
// is this one, and its person's program opened again from the same seat, once it is gone, are told
// by the message of this settling itself.
bool LeavesNotice(const std::string& work, const TEntry& entry, bool atPress) {
    if (entry.dejo.empty())
        return false;
    if (IsLogin(entry.usuarioPrograma))
        return !atPress || entry.usuarioPrograma != ProgramUser();
    if (entry.dejo == Token())
        return false;
    return !LeftFromHere(entry) || OwnerAlive(work, entry.dejo);
}

// The program that promised its user, while another program asked about the entry, to say first at
// its next press what became of it (SettleIn); empty when none did. Read inside the transaction that
// settles the entry, after any promise made while this program asked: a promise made later finds
// the entry settled and is not made.
std::string PromiserOf(TSession& session, const std::string& key, const TEntry& entry) {
    TQuery q(session);
    q.SQL.Add("select prometio from " + EntryTable(key) + " where serie = :serie and folio = :folio");
    q.ParamByName("serie").SetAsString(entry.serie);
    q.ParamByName("folio").SetAsInteger(entry.folio);
    OpenGuard open(q);
    return q.Eof() ? std::string() : q.Fields[0].AsString();
}

// Whether this program, settling the entry, keeps the program that promised to tell what became of
// it a notice of its own: whoever settled it, and whether or not the login that left it was shown it
// elsewhere. Not when this program is that one, or its person's program opened again once it is
// gone: the message of this settling tells it.
bool KeepsPromise(const std::string& work, const TEntry& entry, const std::string& promiser) {
    return !promiser.empty() && promiser != Token() && !(LeftFromHere(entry) && !OwnerAlive(work, promiser));
}

// One notice of the entry; `promiser`, when given, is the one program it goes to.
void KeepNotice(TSession& session, const std::string& key, const TEntry& entry, const std::string& text,
                bool handedBack, const std::string& promiser) {
    TQuery q(session);
    q.SQL.Add(
        "insert into " + NoticeTable(key) +
        " (serie, folio, dejo, usuario, usuario_programa, dicho, texto, fecha, devuelto, prometio) values"
        " (:serie, :folio, :dejo, :usuario, :programa, :dicho, :texto, :fecha, :devuelto, :prometio)");
    q.ParamByName("serie").SetAsString(entry.serie);
    q.ParamByName("folio").SetAsInteger(entry.folio);
    q.ParamByName("dejo").SetAsString(entry.dejo);
    q.ParamByName("usuario").SetAsString(entry.usuario);
    // An entry of an earlier version names its seat alone: the notice then goes to the seat.
    if (entry.usuarioPrograma.empty())
        q.ParamByName("programa").Clear();
    else
        q.ParamByName("programa").SetAsString(entry.usuarioPrograma);
    q.ParamByName("dicho").SetAsString(Token());
    q.ParamByName("texto").SetAsString(text);
    q.ParamByName("fecha").SetAsString(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
    q.ParamByName("devuelto").SetAsInteger(handedBack ? 1 : 0);
    if (promiser.empty())
        q.ParamByName("prometio").Clear();
    else
        q.ParamByName("prometio").SetAsString(promiser);
    q.ExecSQL();
}

// Inside the transaction that settles the entry: the settling and its notices, all or none. One for
// whoever left it (LeavesNotice), and one for the program that promised to tell it. Both may reach
// the same program, which tells them once (TakeNotices).
void KeepNotices(const TIssueCompany& company, const TEntry& entry, const std::string& promiser,
                 const std::string& text, bool handedBack) {
    if (entry.tell)
        KeepNotice(*company.session, company.companyKey, entry, text, handedBack, {});
    if (KeepsPromise(WorkFolder(company.programFolder), entry, promiser))
        KeepNotice(*company.session, company.companyKey, entry, text, handedBack, promiser);
}

// What a message that names stamped documents says lest their sales be issued again, to a user who
// `has` a sale ("tiene capturado", "va a capturar"); empty without any.
std::string SameSaleLine(const std::vector<std::string>& stamped, const std::string& has) {
    if (stamped.empty())
        return {};
    return "Si lo que " + has + " es lo mismo que " +
           (stamped.size() == 1 ? "el documento " : "uno de los documentos ") + NameList(stamped) +
           " (el mismo receptor y total), no lo emita de nuevo: ya quedó timbrado.";
}

// " Es para CLIENTE SA DE CV (RFC ...), por un total de 116.00 MXN.": which sale the document holds.
std::string HoldsSale(const std::string& sealedText, const char* verb = "Es") {
    const std::string sale = ReceptorAndTotal(sealedText);
    return sale.empty() ? std::string() : std::string(" ") + verb + " " + sale + ".";
}

std::string FiledNotice(const TEntry& entry, const std::string& uuid, const std::string& path) {
    return "El documento " + entry.Name() +
           ", del que no se supo si quedó timbrado, quedó timbrado con UUID " + uuid + " (archivo " + path +
           "); lo registró otro programa de esta empresa." + HoldsSale(entry.solicitud);
}

std::string RefusedNotice(const TEntry& entry, const std::string& refusal) {
    return "El documento " + entry.Name() +
           ", del que no se supo si quedó timbrado, no quedó timbrado: el servicio de timbrado lo rechazó "
           "cuando otro programa de esta empresa le preguntó de nuevo (" +
           refusal + "), y se devolvió su folio." + HoldsSale(entry.solicitud, "Era");
}

bool FolioConsumed(TSession& session, const std::string& key, const std::string& serie, int folio) {
    TQuery q(session);
    q.SQL.Add("select 1 from " + Quoted(key, "ctr_folios") +
              " where serie = :serie and folio = :folio limit 1");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    OpenGuard open(q);
    return !q.Eof();
}

// Whether a folio handed back is another document's now: taken by a reservation since, on its way
// to stamping, or issued.
bool FolioTakenAgain(TSession& session, const std::string& key, const std::string& serie, int folio) {
    TQuery q(session);
    q.SQL.Add("select 1 from " + EntryTable(key) +
              " where serie = :serie and folio = :folio and estado <> :devuelto limit 1");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("devuelto").SetAsString(kHandedBack);
    OpenGuard open(q);
    return !q.Eof() || FolioConsumed(session, key, serie, folio);
}

// A notice told now: its text, and the document it names when that document was stamped.
struct TTold {
    std::string text;
    std::string stamped; // "A12"; empty when its folio was handed back (or a notice of an earlier version)
};

// How a notice names the program that settled its document: as its kept text says, or as this
// program when it is the one that tells it now.
const std::string kOtherProgram = "otro programa de esta empresa";
std::string AsToldHere(std::string text, const std::string& saidBy) {
    if (saidBy == Token())
        for (size_t at = text.find(kOtherProgram); at != std::string::npos; at = text.find(kOtherProgram, at))
            text.replace(at, kOtherProgram.size(), "este programa");
    return text;
}

// The notices this program is to be told: those of the documents its login left, in any program,
// the one that settled them included; with nobody logged in, those of its own documents, and, once
// the program that left them is gone, those of nobody's login, wherever it runs, that this program
// did not settle itself (a notice of an earlier version names only its seat); and those kept for it
// as the program that promised to tell them, or once it is gone for its person's program opened
// again (the same seat and program user), at a press of the login they were promised to. Taken away
// as they are read: each is told once, and a document named by two of them once.
std::vector<TTold> TakeNotices(const TIssueCompany& company) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string work = WorkFolder(company.programFolder);
    struct TRow {
        long long id = 0;
        std::string serie;
        int folio = 0;
        std::string text;
        int handedBack = -1; // -1: not known (an earlier version's notice)
        std::string saidBy;
    };
    const auto read = [&] {
        std::vector<TRow> rows;
        TQuery q(session);
        q.SQL.Add(
            "select rowid, dejo, dicho, texto, serie, folio, devuelto, usuario_programa, prometio from " +
            NoticeTable(key) +
            " where (prometio is null and (dejo = :dejo or usuario_programa = :programa or"
            " (usuario_programa is null and usuario = :usuario))) or prometio = :dejo or"
            " (prometio is not null and usuario = :usuario and (usuario_programa is null or"
            " usuario_programa = :programa)) order by rowid");
        q.ParamByName("dejo").SetAsString(Token());
        q.ParamByName("programa").SetAsString(ProgramUser());
        q.ParamByName("usuario").SetAsString(Seat());
        OpenGuard open(q);
        for (; !q.Eof(); q.Next()) {
            const std::string dejo = q.Fields[1].AsString(), dicho = q.Fields[2].AsString(),
                              programa = q.Fields[7].AsString(), promiser = q.Fields[8].AsString();
            // A login's notice is his alone, that of a promise too: it was made to him (SettleIn), and
            // waits in the program that made it while another login uses it.
            if (IsLogin(programa) && programa != ProgramUser())
                continue;
            if (!promiser.empty()
                    ? promiser == Token() || !OwnerAlive(work, promiser)
                    : IsLogin(programa) || dejo == Token() || (dicho != Token() && !OwnerAlive(work, dejo)))
                rows.push_back({q.Fields[0].AsLargeInt(), q.Fields[4].AsString(), q.Fields[5].AsInteger(),
                                q.Fields[3].AsString(), q.Fields[6].IsNull() ? -1 : q.Fields[6].AsInteger(),
                                dicho});
        }
        return rows;
    };
    // Most presses find none: no write then.
    if (read().empty())
        return {};
    TransactionGuard transaction(session);
    std::vector<TTold> told;
    std::set<std::string> said; // the notices of one settling kept for two of this program's reasons
    for (const TRow& row : read()) {
        TQuery q(session);
        q.SQL.Add("delete from " + NoticeTable(key) + " where rowid = :id");
        q.ParamByName("id").SetAsLargeInt(row.id);
        q.ExecSQL();
        const std::string name = row.serie + std::to_string(row.folio);
        if (!said.insert(name + "\n" + row.saidBy + "\n" + row.text).second)
            continue;
        // Named by its folio alone, a refused document would pass for the one that holds it now.
        const std::string taken =
            row.handedBack == 1 && FolioTakenAgain(session, key, row.serie, row.folio)
                ? " El folio " + name +
                      " ya es de otro documento, hecho después: el rechazado no existe, y si todavía hace "
                      "falta hay que generarlo de nuevo."
                : std::string();
        told.push_back(
            {AsToldHere(row.text, row.saidBy) + taken, row.handedBack == 0 ? name : std::string()});
    }
    transaction.Commit();
    return told;
}

// The program that left an entry to the recovery: its owner, or, once left to anybody, the program
// that left its stamp unknown or else made its sealed file; empty when nothing names it.
std::string LeaverOf(const TEntry& entry) {
    if (entry.dueno != kReleased)
        return entry.dueno;
    return !entry.dejo.empty() ? entry.dejo : TokenOfFile(fs::path(entry.sellado).filename().string());
}

// Hands a gone program's folio back; `notice`, when given, is kept for whoever is to be told of it
// (KeepNotices).
bool HandBackGone(const TIssueCompany& company, const TEntry& entry, TRecovery& out,
                  const std::string& notice = {}) {
    TSession& session = *company.session;
    TransactionGuard transaction(session);
    // Read before the hand back, which clears the entry's row.
    const std::string promiser =
        notice.empty() ? std::string() : PromiserOf(session, company.companyKey, entry);
    const bool handed = HandBack(session, company.companyKey, entry.serie, entry.folio, entry.dueno);
    if (handed) {
        out.handedBack.push_back(entry.Name());
        if (!notice.empty())
            KeepNotices(company, entry, promiser, notice, true);
    }
    transaction.Commit();
    return handed;
}

// A stamped document whose records the tables refuse still used its folio: the folio control and
// the serie's next folio follow it while the entry waits.
void ConsumeWaitingFolio(TSession& session, const std::string& key, const TEntry& entry) {
    try {
        if (!FolioConsumed(session, key, entry.serie, entry.folio))
            IssueFiling::ConsumeFolio(session, key, entry.sucursal, entry.serie, entry.folio);
    } catch (const std::exception& e) {
        WriteCause("IssueJournal: folio of " + entry.Name(), e.what());
    }
}

// The stamped document of an entry: its file, in the issued documents' folder (moved there from the
// pending one when it takes it now), or asked of the service again and stored.
struct TStampedFile {
    enum class State : uint8_t { Found, Waits, HandedBack } state = State::Waits;
    std::string text;
    std::string path;
    bool asked = false;   // the stamp came from asking the service now
    bool stamped = false; // it waits, stamped: its stamped text could not be stored
    std::string why;      // what keeps it waiting
    std::string answer;   // the service's own answer, when it gave no definite one
    static TStampedFile Of(State state, std::string text = {}, std::string path = {}, bool asked = false) {
        TStampedFile file;
        file.state = state;
        file.text = std::move(text);
        file.path = std::move(path);
        file.asked = asked;
        return file;
    }
};
TStampedFile StampedFileOf(const TIssueCompany& company, const TEntry& entry, TRecovery& out) {
    TSession& session = *company.session;
    const std::string seal = SealOf(entry.solicitud);
    const std::string issued = StoredDocumentPath::IssuedFolder(company.programFolder, company.issuerRfc);
    if (auto found = FindStamped(issued, entry.serie, entry.folio, seal)) {
        RemovePendingCopy(company, found->first, found->second);
        return TStampedFile::Of(TStampedFile::State::Found, found->second, found->first);
    }
    if (auto found = FindStamped(PendingFolder(company.programFolder, company.issuerRfc), entry.serie,
                                 entry.folio, seal)) {
        TStampedFile file = TStampedFile::Of(TStampedFile::State::Found, found->second, found->first);
        TMovedDocument moved;
        if (MovePendingDocument(company, file.path, moved))
            file.path = moved.to;
        return file;
    }
    // A service that gave no answer for one document is not asked for the others meanwhile: each
    // request may wait for it for seconds, while the user waits for the opening or the road.
    if (out.serviceSilent) {
        TStampedFile waits;
        waits.why = "el servicio de timbrado no respondió por otro documento; no se le preguntó por este";
        Note(session, company.companyKey, entry, waits.why + "; se intentará de nuevo", out);
        return waits;
    }
    const std::string asking = TRecordPlan::Parse(entry.registro).Get(kStampingSerie);
    const TAsked asked = AskAgain(company, asking.empty() ? entry.serie : asking, entry.solicitud);
    out.serviceSilent = out.serviceSilent || asked.transient;
    if (!asked.stamped && !asked.transient) {
        // Refused: nothing was stamped, so the folio goes back.
        const std::string refusal = IssueStamping::RefusalMessage(asked.error);
        if (HandBackGone(company, entry, out, RefusedNotice(entry, refusal)))
            out.refused.push_back(entry.Name() + ": " + refusal);
        return TStampedFile::Of(TStampedFile::State::HandedBack);
    }
    if (!asked.stamped) {
        TStampedFile waits;
        waits.why = "el servicio de timbrado no respondió (" + asked.error + ")";
        waits.answer = asked.error;
        Note(session, company.companyKey, entry, waits.why + "; se intentará de nuevo", out);
        return waits;
    }
    const std::string stamped = asked.text + entry.addenda;
    const TStored stored = StoreStamped(company.programFolder, company.issuerRfc, entry.serie, entry.folio,
                                        IssueFiling::UuidOf(stamped), stamped);
    if (!stored.written) {
        TStampedFile waits;
        waits.stamped = true;
        waits.why = "no se pudo guardar el documento timbrado (" + stored.error + ")";
        Note(session, company.companyKey, entry, waits.why + "; se intentará de nuevo", out);
        return waits;
    }
    return TStampedFile::Of(TStampedFile::State::Found, stamped, stored.path, true);
}

RecordFn KindOf(const std::string& kind) {
    std::lock_guard<std::mutex> lock(Guard());
    const auto it = Kinds().find(kind);
    return it == Kinds().end() ? RecordFn() : it->second;
}

// Writes the records of an entry this program took over and marks it recorded; false when it waits,
// with the reason in `why`.
bool RecordTaken(const TIssueCompany& company, const TEntry& entry, const TStampedFile& file, TRecovery& out,
                 std::string& why) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    TIssueRun run;
    const TRecordPlan plan = TRecordPlan::Parse(entry.registro);
    GetRun(plan, run);
    run.serie = entry.serie;
    run.folio = entry.folio;
    run.stamped = file.text;
    run.uuid = IssueFiling::UuidOf(file.text);
    run.xmlPath = file.path;
    run.idfact = IssueFiling::DrawIdFact(run.issueTime);
    // Without its records the document is not finished: the entry waits, its file kept.
    const RecordFn record = KindOf(entry.clase);
    if (!record) {
        why = "no se conocen los registros de un documento de tipo \"" + entry.clase + "\" (archivo " +
              file.path + ")";
        Note(session, key, entry, why, out);
        return false;
    }
    try {
        TransactionGuard transaction(session);
        if (!TakeEntry(session, key, entry.serie, entry.folio, Token()))
            return true; // nobody else may close it: it is this program's
        if (!FolioConsumed(session, key, entry.serie, entry.folio))
            IssueFiling::ConsumeFolio(session, key, entry.sucursal, entry.serie, entry.folio);
        record(plan, run, company);
        KeepNotices(company, entry, PromiserOf(session, key, entry), FiledNotice(entry, run.uuid, file.path),
                    false);
        transaction.Commit();
    } catch (const std::exception& e) {
        ConsumeWaitingFolio(session, key, entry);
        why = e.what();
        Note(session, key, entry, why, out);
        return false;
    }
    out.filed.push_back(
        {entry.serie, entry.folio, run.uuid, file.path, file.asked, ReceptorAndTotal(entry.solicitud)});
    return true;
}

// Makes the outputs of a recorded entry this program holds and closes it; when they wait, the
// entry goes back to `owner` for the next recovery.
void FinishRecorded(const TIssueCompany& company, TEntry entry, const std::string& owner, TRecovery& out) {
    entry.estado = kRecorded;
    entry.dueno = Token();
    std::string why;
    try {
        if (MakeRecordedOutputs(
                company,
                {entry.serie, entry.folio, entry.clase, entry.solicitud, entry.registro, entry.hecho}, out,
                why))
            return;
    } catch (const std::exception& e) {
        why = e.what();
    }
    // Named at every opening until its outputs are made.
    if (!why.empty()) {
        WriteCause("IssueJournal: outputs of " + entry.Name(), why);
        out.problems.push_back(entry.Name() + ": " + why);
    }
    entry.dueno = owner;
    GiveBack(*company.session, company.companyKey, entry);
}

// Makes the outputs of a gone program's recorded entry, as its own.
void FinishOutputs(const TIssueCompany& company, const TEntry& gone, TRecovery& out) {
    if (TakeOver(*company.session, company.companyKey, gone))
        FinishRecorded(company, gone, gone.dueno, out);
}

// What came of an entry sent to stamping that this program settled.
struct TSettled {
    enum class State : uint8_t { Other, Recorded, HandedBack, Waits } state = State::Other;
    TStampedFile file;   // its stamped file, or what keeps it waiting
    std::string failure; // what failed in this program (not the service's answer) and left it waiting
    // It waits stamped: its stamped text could not be stored, or stored it could not be recorded.
    bool Stamped() const { return file.stamped || file.state == TStampedFile::State::Found; }
};

// Finishes an entry sent to stamping whose owner is gone (or left it to anybody), as its own: its
// stamp found on disk or asked of the service again, and recorded, or its folio handed back. One
// that waits goes back to `giveBackTo`. `atPress`: what came of it is shown to the login of a press.
TSettled FinishStamping(const TIssueCompany& company, const TEntry& gone, const std::string& giveBackTo,
                        bool atPress, TRecovery& out) {
    TSession& session = *company.session;
    TSettled settled;
    if (!TakeOver(session, company.companyKey, gone))
        return settled; // another recovery has it
    TEntry entry = gone;
    entry.dueno = Token();
    entry.tell = LeavesNotice(WorkFolder(company.programFolder), gone, atPress);
    try {
        const TStampedFile file = StampedFileOf(company, entry, out);
        settled.file = file;
        if (file.state == TStampedFile::State::HandedBack)
            settled.state = TSettled::State::HandedBack;
        else if (file.state == TStampedFile::State::Found &&
                 RecordTaken(company, entry, file, out, settled.file.why))
            settled.state = TSettled::State::Recorded;
        else
            settled.state = TSettled::State::Waits;
    } catch (const std::exception& e) {
        settled.state = TSettled::State::Waits;
        settled.file.why = e.what();
        settled.failure = e.what();
        Note(session, company.companyKey, entry, e.what(), out);
    }
    // Recorded: its outputs follow, and the next recovery makes them when they fail.
    if (settled.state == TSettled::State::Recorded) {
        FinishRecorded(company, entry, kReleased, out);
    } else if (settled.state == TSettled::State::Waits) {
        entry.dueno = giveBackTo;
        GiveBack(session, company.companyKey, entry);
    }
    return settled;
}

// The folders of the program folder, besides the work folder and the issued and pending documents'
// ones, that the program writes through passing files (ReplaceFileContents) and that grow with the
// documents issued: named by the bridges (RegisterPassingFolder) and below.
std::vector<std::string>& RegisteredPassingFolders() {
    static std::vector<std::string> folders;
    return folders;
}

std::vector<fs::path> OutputFolders(const TIssueCompany& company) {
    const fs::path program(company.programFolder);
    std::vector<fs::path> folders = {program / "pdfexped" / company.issuerRfc,
                                     program / "xmlImpresion" / company.issuerRfc, program / "txtexped"};
    std::lock_guard<std::mutex> lock(Guard());
    for (const std::string& name : RegisteredPassingFolders())
        folders.push_back(program / name);
    return folders;
}

// What programs that are gone left in the work folder: their sealed files and the passing names of
// their locks (a program killed before it renamed its lock), and their locks.
struct TGoneWork {
    std::vector<fs::path> files;
    std::vector<std::pair<fs::path, std::string>> locks; // with their owners
    bool Empty() const { return files.empty() && locks.empty(); }
};

TGoneWork GoneInWorkFolder(const std::string& work, TOwners& owners) {
    TGoneWork gone;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(work, ec)) {
        const std::string file = e.path().filename().string();
        const std::string token = TokenOfFile(file);
        if (token.empty())
            continue;
        // Not locked yet, so known gone by its process alone: one that runs may be renaming it.
        if (e.path().extension() == ".new") {
            if (ProcessGone(ProcessOfToken(token)))
                gone.files.push_back(e.path());
        } else if (!owners.Alive(token)) {
            if (e.path().extension() == ".lock")
                gone.locks.emplace_back(e.path(), token);
            else
                gone.files.push_back(e.path());
        }
    }
    return gone;
}

// The journal's own passing files (WriteDurably) of owners that are gone.
void ClearGoneOwnersFiles(const std::string& folder, TOwners& owners) {
    std::error_code ec;
    std::vector<fs::path> gone;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string token = TokenOfFile(e.path().filename().string());
        if (!token.empty() && !owners.Alive(token))
            gone.push_back(e.path());
    }
    for (const fs::path& p : gone)
        fs::remove(p, ec);
}

// Clears what programs that are gone left: their sealed files, their passing files and then their
// locks. The few fixed folders that any program writes, its lock held or not (the program's settings
// and the companies' ones in db/, the keys and certificates, the stamping library's files), are
// looked at every time. The others grow with the documents issued and only a program that holds its
// lock writes there, so they are listed only once a gone program shows: by its lock or its files in
// the work folder (a program that ends removes its lock; a killed one leaves it), or by an entry of
// the journal. Its lock goes last, so that a recovery cut short finds it again; it stays while a
// process of its number runs, which keeps passing files of that number.
void ClearGoneFiles(const TIssueCompany& company, TOwners& owners, bool goneEntry) {
    const fs::path program(company.programFolder);
    for (const fs::path& folder : {program, program / "db", program / "certikey", program / "Lib"})
        RemovePassingFilesOfGoneWriters(folder.string());
    const TGoneWork gone = GoneInWorkFolder(WorkFolder(company.programFolder), owners);
    if (gone.Empty() && !goneEntry)
        return;
    ClearGoneOwnersFiles(StoredDocumentPath::IssuedFolder(company.programFolder, company.issuerRfc), owners);
    ClearGoneOwnersFiles(PendingFolder(company.programFolder, company.issuerRfc), owners);
    std::set<pid_t> kept;
    for (const fs::path& folder : OutputFolders(company))
        RemovePassingFilesOfGoneWriters(folder.string(), &kept);
    std::error_code ec;
    for (const fs::path& file : gone.files)
        fs::remove(file, ec);
    for (const auto& [lock, token] : gone.locks)
        if (!kept.count(ProcessOfToken(token)))
            fs::remove(lock, ec);
}

// The registered steps, each problem said once in this process.
void RunSteps(const TIssueCompany& company, TRecovery& out) {
    std::vector<std::pair<std::string, RecoveryStep>> steps;
    {
        std::lock_guard<std::mutex> lock(Guard());
        steps = Steps();
    }
    static std::set<std::string> said;
    for (const auto& [name, step] : steps) {
        TRecovery own;
        try {
            step(company, own);
        } catch (const std::exception& e) {
            own.problems.push_back(name + ": " + e.what());
        }
        out.filed.insert(out.filed.end(), own.filed.begin(), own.filed.end());
        std::lock_guard<std::mutex> lock(Guard());
        for (const std::string& p : own.problems)
            if (said.insert(company.programFolder + "|" + company.companyKey + "|" + p).second) {
                WriteCause("IssueJournal: " + name, p);
                out.problems.push_back(p);
            }
    }
}

} // namespace

std::string SealOf(const std::string& sealedText) {
    return IssueFiling::AttributeText(sealedText, "sello");
}

std::optional<std::pair<std::string, std::string>>
FindStamped(const std::string& folder, const std::string& serie, int folio, const std::string& seal) {
    std::error_code ec;
    if (seal.empty() || !fs::is_directory(folder, ec))
        return std::nullopt;
    const std::string prefix = serie + std::to_string(folio) + "-";
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || e.path().extension() != ".xml")
            continue;
        const std::optional<std::string> text = ReadFileContents(e.path().string());
        if (text && text->find("sello=\"" + seal + "\"") != std::string::npos &&
            text->find("TimbreFiscalDigital") != std::string::npos)
            return std::make_pair(e.path().string(), *text);
    }
    return std::nullopt;
}

void RegisterKind(const std::string& kind, RecordFn record) {
    std::lock_guard<std::mutex> lock(Guard());
    Kinds()[kind] = std::move(record);
}

void RegisterPassingFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(Guard());
    auto& folders = RegisteredPassingFolders();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

void RegisterRecoveryStep(const std::string& name, RecoveryStep step) {
    RegisterNamed(Steps(), name, std::move(step));
}

TRecovery Recover(const TIssueCompany& company) {
    TRecovery out;
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string work = WorkFolder(company.programFolder);
    // What the recovery writes is this program's, as an attempt's is: alive while it runs. Taken
    // first, so that a program that goes on after a failed recovery (the TXT bridge) writes nothing
    // without it.
    HoldOwnerLock(company.programFolder);
    PrepareTables(session, key);
    try {
        for (const TTold& told : TakeNotices(company)) {
            out.told.push_back(told.text);
            if (!told.stamped.empty())
                out.toldStamped.push_back(told.stamped);
        }
    } catch (const std::exception& e) {
        // Kept for the next opening or press.
        out.problems.push_back(
            std::string("no se pudo leer qué pasó con documentos que otro programa de esta "
                        "empresa terminó: ") +
            e.what());
    }

    TOwners owners(work);
    const std::vector<TEntry> entries = OpenEntries(session, key);
    // The pending documents of open entries are their entries' own: the attempt or the
    // recovery that finishes an entry moves its file.
    std::vector<std::string> entryFiles;
    bool goneEntry = false;
    for (const TEntry& entry : entries) {
        entryFiles.push_back(entry.Name() + "-");
        if (owners.Alive(entry.dueno))
            continue;
        goneEntry = true;
        const std::string leaver = LeaverOf(entry);
        if (!leaver.empty() && owners.Alive(leaver))
            out.leftBy[entry.Name()] = leaver == Token() ? "este programa" : kOtherProgram;
        try {
            if (entry.estado == kRecorded)
                FinishOutputs(company, entry, out);
            else if (entry.estado != kStamping)
                HandBackGone(company, entry, out);
            else
                FinishStamping(company, entry, entry.dueno, false, out);
        } catch (const std::exception& e) {
            Note(session, key, entry, e.what(), out);
        }
    }
    MovePendingDocuments(company, entryFiles, out);
    RunSteps(company, out);

    ClearGoneFiles(company, owners, goneEntry);
    return out;
}

namespace {

// The stamped file of an entry, looked for without taking the entry: empty when none is on disk.
std::string StampedFileOnDisk(const TIssueCompany& company, const TEntry& entry) {
    const std::string seal = SealOf(entry.solicitud);
    for (const std::string& folder :
         {StoredDocumentPath::IssuedFolder(company.programFolder, company.issuerRfc),
          PendingFolder(company.programFolder, company.issuerRfc)})
        if (auto found = FindStamped(folder, entry.serie, entry.folio, seal))
            return found->first;
    return {};
}

std::string SettleIn(const TIssueCompany& company, bool* holds);

// Before this program promises its user, of a document it left that another program asks about now,
// to say first at its next press what became of it: the entry names this program, so that whoever
// settles it keeps this program a notice (KeepNotices). A login's document is promised to him alone
// (SettleIn), so the notice, which names the login that left the document, waits here for him.
// False when it was settled meanwhile: nothing is kept for this program then, and nothing is
// promised.
bool Promise(TSession& session, const std::string& key, const TEntry& entry) {
    TQuery q(session);
    q.SQL.Add("update " + EntryTable(key) +
              " set prometio = :prometio where serie = :serie and folio = :folio and estado = :estado");
    q.ParamByName("prometio").SetAsString(Token());
    q.ParamByName("serie").SetAsString(entry.serie);
    q.ParamByName("folio").SetAsInteger(entry.folio);
    q.ParamByName("estado").SetAsString(kStamping);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

} // namespace

std::string SettleUnknownStamps(const TIssueCompany& company, bool* holds) {
    try {
        return SettleIn(company, holds);
    } catch (const EDatabaseError& e) {
        // What the database could not take, and that nothing was issued: the table layer's own words
        // name no step a user knows.
        throw e.Reworded(CompanyDatabaseFailure("No se pudieron revisar los documentos enviados a timbrar",
                                                *company.session, e) +
                         ". No se emitió el documento.");
    }
}

int FinishOwnStamped(const TIssueCompany& company, TRecovery& recovery) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    PrepareTables(session, key);
    int waiting = 0;
    for (const TEntry& entry : OpenEntries(session, key)) {
        // Its stamped text on disk tells that the service stamped it: only its records are missing.
        if (entry.estado != kStamping || entry.dueno != Token() ||
            UnderWay(company, entry.serie, entry.folio) || StampedFileOnDisk(company, entry).empty())
            continue;
        recovery.leftBy[entry.Name()] = "este programa";
        try {
            if (FinishStamping(company, entry, Token(), false, recovery).state == TSettled::State::Waits)
                ++waiting;
        } catch (const std::exception& e) {
            // The entry could not be taken: nothing of it was written. A database held by another
            // program is tried again at the next look, unsaid.
            ++waiting;
            if (!DatabaseBusy(e))
                Note(session, key, entry, e.what(), recovery);
        }
    }
    return waiting;
}

namespace {

// What SettleUnknownStamps does; it names a failure of the database as a step of the press.
std::string SettleIn(const TIssueCompany& company, bool* holds) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    PrepareTables(session, key);
    // What this program takes over is its own while it settles it, as in the recovery: alive to
    // every other program, whose recovery then leaves it alone.
    HoldOwnerLock(company.programFolder);
    TOwners owners(WorkFolder(company.programFolder));
    TRecovery out;
    std::vector<std::string> waiting, asked, own, lines;
    bool stampedWaits = false;
    bool ownWaits = false; // one that waits is this program's own
    // The stamped documents this message names, and the sealed text of each entry, read for the sale
    // of those that turn out stamped: the window may hold the same sale typed again.
    std::vector<std::string> stamped;
    std::map<std::string, std::string> sealed;
    // Documents this program, or its program user, left unknown and another program settled since.
    std::string text;
    for (const TTold& told : TakeNotices(company)) {
        text += told.text + "\n";
        if (!told.stamped.empty())
            stamped.push_back(told.stamped);
    }
    for (const TEntry& entry : OpenEntries(session, key)) {
        if (entry.estado != kStamping || UnderWay(company, entry.serie, entry.folio))
            continue;
        // Left unknown by this program, or by its person's program that is gone: its user was told so.
        // A login's is his alone: another login here is not the person told.
        const bool ours = !entry.dejo.empty() &&
                          (!IsLogin(entry.usuarioPrograma) || entry.usuarioPrograma == ProgramUser()) &&
                          (entry.dejo == Token() || (LeftFromHere(entry) && !owners.Alive(entry.dejo)));
        const size_t waitingBefore = waiting.size();
        sealed[entry.Name()] = entry.solicitud;
        // Another program sending it now, or asking about it now.
        if (entry.dueno != Token() && owners.Alive(entry.dueno)) {
            if (entry.incierto) {
                asked.push_back(entry.Name());
                if (ours && Promise(session, key, entry))
                    own.push_back(entry.Name());
            }
            continue;
        }
        // Left by a road of this program or of any other, or by a program that is gone: settled here
        // as the recovery does.
        Notice("Preguntando de nuevo al servicio de timbrado por el documento " + entry.Name());
        TSettled settled;
        try {
            settled = FinishStamping(company, entry, kReleased, true, out);
        } catch (const std::exception& e) {
            // Its entry could not be taken: nothing was asked or written of it.
            settled.state = TSettled::State::Waits;
            settled.failure = e.what();
        }
        Notice(std::string());
        const std::string retry =
            ". Se intentará de nuevo antes del siguiente documento de esta empresa, o al abrirla.";
        if (settled.state == TSettled::State::Other) {
            asked.push_back(entry.Name()); // another program took it over meanwhile
            if (ours && Promise(session, key, entry))
                own.push_back(entry.Name());
        } else if (settled.state == TSettled::State::Waits && settled.Stamped()) {
            lines.push_back("El documento " + entry.Name() + " quedó timbrado, pero " +
                            (settled.file.path.empty() ? settled.file.why
                                                       : "no quedó registrado (" + settled.file.why +
                                                             "); su archivo es " + settled.file.path) +
                            retry);
            waiting.push_back(entry.Name());
            stampedWaits = true;
        } else if (settled.state == TSettled::State::Waits && !settled.failure.empty()) {
            // Not the service's silence: what failed here, and what the disk already shows of it.
            waiting.push_back(entry.Name());
            const std::string file = StampedFileOnDisk(company, entry);
            if (!file.empty()) {
                lines.push_back("El documento " + entry.Name() + " quedó timbrado (su archivo es " + file +
                                "), pero no se pudo terminar de registrar: " + settled.failure + retry);
                stampedWaits = true;
            } else {
                lines.push_back("No se pudo revisar si el documento " + entry.Name() +
                                " quedó timbrado: " + settled.failure + retry);
            }
        } else if (settled.state == TSettled::State::Waits) {
            waiting.push_back(entry.Name());
            lines.push_back(
                "Aún no se sabe si el documento " + entry.Name() +
                " quedó timbrado: el servicio de timbrado sigue sin dar una respuesta definitiva" +
                (!settled.file.answer.empty() ? " (" + settled.file.answer + ")"
                 : settled.file.why.empty()   ? std::string()
                                              : " (" + settled.file.why + ")") +
                ".");
        }
        ownWaits = ownWaits || (ours && waiting.size() > waitingBefore);
    }
    for (const TRecovered& d : out.filed) {
        const std::string name = d.serie + std::to_string(d.folio);
        text += "El documento " + name +
                " quedó timbrado: el servicio de timbrado lo confirmó al preguntarle de nuevo, y quedó "
                "registrado con UUID " +
                d.uuid + " (archivo " + d.path + ")." + HoldsSale(sealed[name]) + "\n";
        stamped.push_back(name);
    }
    // Not issued again by one more press: the window still holds what the user typed.
    const std::string sameSale = SameSaleLine(stamped, "tiene capturado");
    for (const std::string& refused : out.refused)
        text += "El servicio de timbrado rechazó al preguntarle de nuevo el documento " + refused +
                "\nNo quedó timbrado y su folio se devolvió.\n";
    if (const std::string made =
            OutputsMessage(out.outputs, "Se hicieron sus salidas que no necesitan a una persona:");
        !made.empty())
        text += made + "\n";
    // What keeps a document waiting is said with it below.
    for (const std::string& p : out.problems)
        if (std::none_of(waiting.begin(), waiting.end(),
                         [&p](const std::string& name) { return p.rfind(name + ": ", 0) == 0; }))
            text += "Queda pendiente: " + p + "\n";
    for (const std::string& line : lines)
        text += line + "\n";
    if (holds)
        *holds = !waiting.empty() || !asked.empty();
    if (!waiting.empty() || !asked.empty()) {
        std::string closing = !asked.empty()
                                  ? StillUnknownMessage({}, asked, own)
                                  // The opening asks the service again, as a press does. The program that
                                  // left a document was told that its opening would; to another program
                                  // closing changes nothing.
                                  : "No se emitirá otro documento de esta empresa hasta " +
                                        std::string(!stampedWaits         ? "saberlo"
                                                    : waiting.size() == 1 ? "terminar de guardarlo"
                                                                          : "terminar de guardarlos") +
                                        ": vuelva a intentarlo más tarde" +
                                        (ownWaits ? ", o cierre y abra de nuevo el programa." : ".");
        // On the closing line, which speaks to the person at the window: an unattended road logs the
        // message without that line.
        if (!sameSale.empty()) {
            const size_t end = closing.find_last_not_of('\n');
            const size_t line = end == std::string::npos ? std::string::npos : closing.rfind('\n', end);
            closing.insert(line == std::string::npos ? 0 : line + 1, sameSale + " ");
        }
        return text + closing;
    }
    if (!text.empty())
        text += sameSale.empty()
                    ? "No se generó el documento nuevo: revise si todavía hace falta y vuelva a generarlo."
                    : "No se generó el documento nuevo. " + sameSale +
                          " Si no, revise si todavía hace falta y vuelva a generarlo.";
    return text;
}

// A heading and its lines ("- ..."), after what the message already says; nothing without lines.
void AddSection(std::string& text, const std::string& heading, const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    if (!text.empty())
        text += "\n";
    text += heading;
    for (const std::string& line : lines)
        text += "\n- " + line;
}

// The recovery's message; `toPerson` adds what a person who types sales is to do about the stamped
// documents it names.
std::string RecoveryText(const TRecovery& r, bool toPerson) {
    std::string text;
    AddSection(text,
               "Otro programa de esta empresa terminó documentos de los que aquí no se supo si quedaron "
               "timbrados:",
               r.told);
    // Who left each document: an earlier session, or a program that still runs, as a notice says.
    const std::string earlier = "una sesión anterior";
    const auto leftBy = [&r, &earlier](const std::string& name) {
        const auto it = r.leftBy.find(name);
        return it == r.leftBy.end() ? earlier : it->second;
    };
    const std::vector<std::string> origins = {earlier, kOtherProgram, "este programa"};
    // A section of the documents of each origin, `heading` naming it; `lines` with their documents.
    const auto byOrigin = [&](const std::function<std::string(const std::string&)>& heading,
                              const std::vector<std::pair<std::string, std::string>>& lines) {
        for (const std::string& origin : origins) {
            std::vector<std::string> own;
            for (const auto& [name, line] : lines)
                if (leftBy(name) == origin)
                    own.push_back(line);
            AddSection(text, heading(origin), own);
        }
    };
    // A stamp asked of the service now may be one it gave that session or one it gave now: the
    // message says only what the recovery knows. Each names its sale, which may be typed again.
    std::vector<std::pair<std::string, std::string>> found, asked;
    std::vector<std::string> stamped = r.toldStamped;
    for (const TRecovered& d : r.filed) {
        const std::string name = d.serie + std::to_string(d.folio);
        (d.asked ? asked : found)
            .emplace_back(name, name + " con UUID " + d.uuid + " (archivo " + d.path + ")" +
                                    (d.sale.empty() ? std::string() : ". Es " + d.sale));
        stamped.push_back(name);
    }
    byOrigin(
        [](const std::string& who) {
            return "Se registraron documentos timbrados que " + who + " no terminó de guardar:";
        },
        found);
    byOrigin(
        [](const std::string& who) {
            return "Se pidió de nuevo al servicio de timbrado el timbre de documentos que " + who +
                   " envió a timbrar y no guardó timbrados; quedaron timbrados y registrados:";
        },
        asked);
    std::vector<std::pair<std::string, std::string>> refused;
    for (const std::string& line : r.refused)
        refused.emplace_back(line.substr(0, line.find(':')), line);
    byOrigin(
        [](const std::string& who) {
            return "Se devolvieron los folios de documentos que " + who +
                   " envió a timbrar y que el servicio de timbrado rechazó al pedírselos de nuevo; no "
                   "quedaron timbrados:";
        },
        refused);
    std::vector<std::string> moved;
    for (const TMovedDocument& d : r.moved)
        moved.push_back(d.name + " (archivo " + d.to + ")");
    AddSection(text, "Pasaron de la carpeta de pendientes a la de documentos emitidos:", moved);
    for (const std::string& origin : origins) {
        std::vector<TOutputsMade> made;
        for (const TOutputsMade& d : r.outputs)
            if (leftBy(d.serie + std::to_string(d.folio)) == origin)
                made.push_back(d);
        const std::string finished =
            OutputsMessage(made, "Se terminaron documentos que " + origin + " no terminó:");
        if (!finished.empty())
            text += (text.empty() ? "" : "\n") + finished;
    }
    AddSection(text, "Quedan pendientes:", r.problems);
    // The user types the sales of the documents left unknown again: not issued twice.
    const std::string sameSale = toPerson ? SameSaleLine(stamped, "va a capturar") : std::string();
    if (!sameSale.empty())
        text += "\n" + sameSale;
    return text;
}

} // namespace

std::string RecoveryMessage(const TRecovery& recovery) {
    return RecoveryText(recovery, true);
}

std::string RecoveryLog(const TRecovery& recovery) {
    return RecoveryText(recovery, false);
}

void RecoverOpenCompany() {
    if (!Data || !Data->QNTDB)
        return;
    std::string text;
    try {
        text = RecoveryMessage(Recover(OpenIssueCompany()));
    } catch (const std::exception& e) {
        // A work folder that cannot be made, a journal that cannot be read: the company opens all
        // the same and the next opening tries again.
        text = std::string("No se pudo revisar el diario de timbrado: ") + e.what();
    }
    if (!text.empty())
        Dialogs().MessageBox(std::string(ProductName) + " Timbrado", text, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace IssueJournal
