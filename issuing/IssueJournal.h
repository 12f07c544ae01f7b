#pragma once
// The stamp journal of a company: what keeps every stamped document filed once and every folio used
// once, through crashes, several programs on one company and full or read-only disks.
//
// - A folio is reserved in one short write transaction (BEGIN IMMEDIATE) in the company's issuing
//   table `<key>ctr_emision`, one row per serie and folio. A document that fails before its stamp
//   hands its folio back, and the next document of the serie takes the lowest folio handed back.
//   A folio that was sent to stamping is never handed out again unless the service refused it.
// - Each attempt seals into a file of its own, created exclusively in the work folder
//   (<program folder>/trabajo), never a name another program can touch.
// - Before the stamping call the row records, in one synchronous commit, what is about to be
//   stamped: the kind of document, the sealed file, the sealed text and its digest, the addenda
//   and what the records need (TRecordPlan). Without that record nothing is sent.
// - The stamped text is written and synced under its UUID name (StoreStamped) before anything
//   else; the folio control, the rows and the postings then commit in one transaction that also
//   marks the row recorded (MarkRecorded); the row is closed once the document's outputs are made
//   (CloseEntry). A road that cannot make them all leaves the row to the recovery with those it
//   made (ReleaseEntry's `done`), which the recovery leaves as they are.
// - An answer that leaves the stamp unknown (no reply, an error of the service, a client that
//   raised) is settled while the user waits by asking the service again for the same sealed text
//   (StampPatience); one still unknown leaves the row open, and the road says that the document may
//   be stamped (UnsettledMessage) instead of inviting the same sale again. The row names the program,
//   its seat (the user's desktop session) and its program user (the login). Whoever settles it keeps
//   a notice of what became of it: for a login, unless his own press settled it, said once at his
//   first press in any program (SettleUnknownStamps); with nobody logged in, unless that program or
//   its person's program opened again settled it, said by that program before its next document or,
//   once it is gone, at the next opening of the company (Recover). A program that promised its user,
//   while another program asked about the document, to say first what became of it is kept a notice
//   of its own, whoever settles it, said at the next press there of the user it promised it to.
// - Recover() finishes, when a company is opened, every row left open by a program that is gone:
//   a stamped text found on disk is recorded; a stamp that never reached the disk is asked of the
//   stamping service again, which gives back the stamp of a sealed text it already stamped; a
//   recorded row whose outputs were not made gets them (JournalOutputs.h).
//
// A program is known alive by a lock it holds on its own file in the work folder for as long as it
// runs; rows and files of programs whose lock is free belong to the recovery.

#include "Exceptions.h"
#include "IssueRun.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TSession;

namespace IssueJournal {

// <program folder>/trabajo: the sealed files of the attempts under way.
std::string WorkFolder(const std::string& programFolder);
// <program folder>/pendientes/<issuer RFC>: stamped texts that the issued documents' folder did not
// take.
std::string PendingFolder(const std::string& programFolder, const std::string& issuerRfc);
// The name of the company's issuing table.
std::string EntryTable(const std::string& companyKey);

// The issuing table and the unique key of the folio control; made once per company and process.
void PrepareTables(TSession& session, const std::string& companyKey);

// The folio the next document of the serie takes, as far as this moment knows, when the series
// table holds `stored` as its next: a folio handed back, or past those sent to stamping and not yet
// filed, and past those whose stamped documents the issuer's folders hold (FiledFolios.h). What the
// windows show beside the serie. `noneLeft`: passing over those documents takes the serie past the
// Folio Final of its range at `branch`, so a press issues nothing ("No quedan folios de la serie").
struct TNextFolio {
    int folio = 0;
    bool noneLeft = false;
};
TNextFolio NextFolio(TSession& session, const std::string& companyKey, const std::string& branch,
                     const std::string& serie, int stored, const std::string& programFolder,
                     const std::string& issuerRfc);

// A folio a reservation passed over: a stamped document of it is filed (`path`), and the database
// does not hold it; `cause` says why the file could not be read, when it could not.
struct TPassedFolio {
    int folio = 0;
    std::string path;
    std::string cause;
};
// "el folio A3 ya es de un documento timbrado que la base de datos de la empresa no registra
// (<path>)", for the folios of the serie passed over.
std::string PassedOverText(const std::string& serie, const std::vector<TPassedFolio>& passed);

// What a document's records need to be written again by the recovery, as named texts.
class TRecordPlan {
public:
    void Put(const std::string& name, const std::string& value) { m_values[name] = value; }
    void PutNumber(const std::string& name, double value);
    void PutInt(const std::string& name, long long value) { Put(name, std::to_string(value)); }
    void PutBool(const std::string& name, bool value) { Put(name, value ? "1" : "0"); }
    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    double Number(const std::string& name) const;
    long long Int(const std::string& name) const;
    bool Bool(const std::string& name) const { return Get(name) == "1"; }

    std::string Text() const;
    static TRecordPlan Parse(const std::string& text);

private:
    std::map<std::string, std::string> m_values;
};

// The run's values the records of every kind take (serie, folio, times, currency, rates).
void PutRun(TRecordPlan& plan, const TIssueRun& run);
void GetRun(const TRecordPlan& plan, TIssueRun& run);

// What sending an attempt's sealed file to stamping gave.
struct TSent {
    bool sent = false; // false: the entry could not be recorded and nothing went (`error` says why)
    // Not sent because another program held the company database longer than the busy wait: no fault
    // of the document, which can be issued once the database is free.
    bool busy = false;
    bool raised = false; // the stamping client raised `error` at the last request
    // Asked again within the patience, the service still gave no answer that settles the stamp: the
    // document may have been stamped, its entry stays open and the next opening of the program
    // finishes it or hands its folio back.
    bool unsettled = false;
    std::string error;   // the service's refusal or failure; empty when stamped
    std::string stamped; // the stamped document followed by the addenda
};

// The pauses before each new request of a sealed document whose stamp an answer left unknown: the
// service answers it with the stamp it gave that text, or stamps it once. Tests shorten them.
std::vector<std::chrono::milliseconds>& StampPatience();
// What runs every few tens of milliseconds while a road waits for the stamping service (each request
// runs on a thread of its own) and during those pauses: the program handles its windows' events
// (painting, the window manager's questions), while the road's hold keeps the user's input and
// closes away from the document on its way; nothing unless the program sets it.
std::function<void()>& WhileStampWaits();
// What the road's window says while it waits for the stamping service, and for which document;
// empty when the wait is over. Nothing unless the program sets it.
std::function<void(const std::string&)>& StampWaitNotice();

// What a road tells when the stamp of the document `name` ("A12") stayed unknown (TSent::unsettled).
std::string UnsettledMessage(const std::string& name, const TSent& sent);

// Thrown instead of making a new document while documents of the company hold the next folio: sent
// to stamping and still unknown, stamped and not yet recorded, or asked about by another program
// now. No fault of the new document: a bridge keeps its sale for when they are settled.
class EFolioHeld : public Exception {
public:
    EFolioHeld(const std::string& message, std::vector<std::string> documents)
        : Exception(message), m_documents(std::move(documents)) {}
    // The documents that hold it ("A12"); empty when they were settled meanwhile.
    const std::vector<std::string>& Documents() const { return m_documents; }

private:
    std::vector<std::string> m_documents;
};
// Thrown by an unattended road when the stamping service could not use its ledger and stamped
// nothing (CouldNotLook at the first request): no fault of the document, and the same for every
// document until the ledger is set right, so a bridge keeps its sale for then and stops.
class EServiceCannotStamp : public Exception {
public:
    using Exception::Exception;
};
// The documents of the company that hold the next folio now, as EFolioHeld names them.
std::vector<std::string> DocumentsHoldingFolio(const TIssueCompany& company);

// One document on its way from its folio to its filing. The constructor reserves the folio; the
// destructor hands it back unless the document was sent to stamping and not refused.
class TAttempt {
public:
    // `kind` names the document kind whose records the recovery writes ("factura", "recibo",
    // "carta porte"). Throws when the folio cannot be reserved.
    TAttempt(const TIssueCompany& company, const std::string& branch, const std::string& serie,
             const std::string& kind);
    ~TAttempt();
    TAttempt(const TAttempt&) = delete;
    TAttempt& operator=(const TAttempt&) = delete;

    int Folio() const { return m_folio; }
    const std::string& Serie() const { return m_serie; }
    // The attempt's own sealed file, made exclusively (empty) in the work folder.
    const std::string& SealedPath() const { return m_sealedPath; }
    // The folios the reservation passed over because their stamped documents are filed, and the
    // database does not hold them; the serie's Folio Final is never crossed for them (the
    // constructor throws instead).
    const std::vector<TPassedFolio>& PassedOver() const { return m_passed; }

    // Records durably what is about to be stamped: the sealed file's text, the addenda and the plan,
    // and in the same transaction whatever `withEntry` writes (a caller's own tie to the document).
    // False, with the reason, when it cannot be recorded: then nothing may be sent.
    bool Open(const std::string& addenda, const TRecordPlan& plan, std::string& why,
              const std::function<void()>& withEntry = {});
    // The service stamped it: the folio stays the document's, whatever happens next.
    void Stamped() { m_stamped = true; }

    // The road's stamping step: records the entry (Open, with `withEntry`) and sends the sealed file
    // under `stampingSerie` (the serie the service counts the stamp to). A refusal hands the folio
    // back and a stamp keeps it; an answer that leaves the stamp unknown is asked again within
    // StampPatience, and one still unknown leaves the entry open for the recovery.
    TSent Send(const std::string& stampingSerie, const std::string& addenda, TRecordPlan plan,
               const std::function<void()>& withEntry = {});

private:
    void Reserve(const std::string& branch, const std::string& serie);

    TIssueCompany m_company;
    std::string m_branch;
    std::string m_serie;
    std::string m_kind;
    int m_folio = 0;
    std::vector<TPassedFolio> m_passed;
    std::string m_sealedPath;
    bool m_opened = false;
    bool m_stamped = false;
    bool m_refused = false;
    bool m_left = false;     // its stamp left unknown and its entry left to whoever settles it
    bool m_openBusy = false; // Open failed on a busy database
};

// Whether a stamping error says the service did not answer (the document may have been stamped).
bool TransientRefusal(const std::string& error);
// Whether it says the service could not look at its stamps at all: a plain refusal of a document
// never sent before, but no answer about one that an earlier request may have stamped.
bool CouldNotLook(const std::string& error);

// Where a stamped text went.
struct TStored {
    bool written = false;
    bool pending = false; // in the pending folder: the issued documents' folder refused it
    std::string path;
    std::string error; // why the issued documents' folder (and the pending one) refused it
};
// Writes the stamped text under <serie><folio>-<UUID>.xml in the issuer's folder of xmlexped,
// synced with its folder before it takes the name, never over another file (the same text already
// there counts as written); when that folder refuses, in the pending folder.
TStored StoreStamped(const std::string& programFolder, const std::string& issuerRfc, const std::string& serie,
                     int folio, const std::string& uuid, const std::string& text);

// Whether the entry of the serie and folio is still open under this program: false once another
// program's recovery took it over or finished it.
bool HoldsEntry(TSession& session, const std::string& companyKey, const std::string& serie, int folio);
// Marks this program's entry of the serie and folio recorded: inside the transaction that records
// the document. The entry stays open until its outputs are made (JournalOutputs.h).
void MarkRecorded(TSession& session, const std::string& companyKey, const std::string& serie, int folio);
// The steps after the stamp that a road keeps in its entry as made when it leaves the entry open
// (the `hecho` column): the recovery makes only the others, and leaves to the user only what was
// never put to him. An entry that keeps none (of an earlier version, or of a program stopped before
// the end of its filing) gets every output again.
inline constexpr const char* kDoneInstallments = "parcialidades"; // the installment record
inline constexpr const char* kDoneQr = "qr";                      // the company's QR bitmap
inline constexpr const char* kDoneTxt = "txt";                    // the TXT export
inline constexpr const char* kDonePdf = "pdf";
inline constexpr const char* kDonePrintCopy = "copia"; // the ODBC sale's print copy
inline constexpr const char* kDoneTicket = "ticket";   // the till ticket printed
inline constexpr const char* kDoneMail = "correo";     // the send-by-mail window shown
inline constexpr const char* kDoneOffer = "pregunta";  // the question whether to see and print it put
// The column's text of the steps made: "|qr|txt|pdf|", "|" when none.
std::string DoneText(const std::vector<std::string>& steps);
// Whether the column's text `done` keeps `step` as made; false when it keeps nothing.
bool DoneAtPress(const std::string& done, const char* step);
// Hands this program's recorded entry of the serie and folio to the recovery, which makes the
// outputs the road could not; `done` (DoneText) keeps what the road made.
void ReleaseEntry(TSession& session, const std::string& companyKey, const std::string& serie, int folio,
                  const std::string& done);
// Keeps `done` (DoneText) in this program's entry of the serie and folio still sent to stamping
// (its records could not be written): whoever records it makes only the other outputs.
void KeepDone(TSession& session, const std::string& companyKey, const std::string& serie, int folio,
              const std::string& done);
// Closes this program's recorded entry of the serie and folio once its outputs are made.
void CloseEntry(TSession& session, const std::string& companyKey, const std::string& serie, int folio);

// What a caller that tied itself to a document as its entry opened (Open's `withEntry`) keeps of
// that document's fate: `step` runs inside the transaction that marks the entry recorded, by its road
// or by a recovery (`recorded`), or that hands its folio back after the service refused it, with the
// seal of its sealed text. Its failure fails that transaction.
using OutcomeStep = std::function<void(TSession& session, const std::string& serie, int folio,
                                       const std::string& seal, bool recorded)>;
void RegisterOutcomeStep(const std::string& name, OutcomeStep step);

// Writes the records of a recovered document of the plan's kind (inside the caller's transaction);
// the run holds the serie, folio, UUID and document key.
using RecordFn = std::function<void(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company)>;
// The kinds the recovery knows: each document kind registers its own from its folder (the
// editors' RegisterBuiltInKinds, the sales bridges' RegisterBridgeKinds), and the program does so
// before it opens a company. An entry of a kind nobody registered stays open.
void RegisterKind(const std::string& kind, RecordFn record);

struct TRecovered {
    std::string serie;
    int folio = 0;
    std::string uuid;
    std::string path;
    // Its stamp came from asking the service during this recovery, not from a file on disk.
    bool asked = false;
    // The sale it holds: "para CLIENTE SA DE CV (RFC ...), por un total de 116.00 MXN"; empty when
    // its sealed text does not say.
    std::string sale;
};
// A stamped document that waited in the pending folder and is now in the issued documents' one.
struct TMovedDocument {
    std::string name; // serie and folio: "A12"
    std::string from; // the pending copy, removed
    std::string to;   // the issued document
};
// A document whose outputs the recovery made, and what of them needs a person and was not done.
struct TOutputsMade {
    std::string serie;
    int folio = 0;
    std::string uuid;
    std::string path;
    std::vector<std::string> leftToUser;
    // What the recovery made of them ("el registro de parcialidades", "el código QR", "el PDF"), not
    // what its road had made already.
    std::vector<std::string> made;
};
struct TRecovery {
    std::vector<TRecovered> filed;       // stamps found or asked again, now recorded
    std::vector<TMovedDocument> moved;   // documents of closed entries moved out of the pending folder
    std::vector<TOutputsMade> outputs;   // recorded documents given their outputs
    std::vector<std::string> handedBack; // folios handed back: "A12"
    std::vector<std::string> refused;    // of those, documents the service refused now: "A12: why"
    std::vector<std::string> problems;   // entries left open for the next recovery, with the reason
    // What became of documents left unknown with nobody logged in by this program, or by a program
    // gone, settled by another program since; and of those the ones told stamped ("A12").
    std::vector<std::string> told;
    std::vector<std::string> toldStamped;
    // Who left the documents ("A12") whose program is not gone: "otro programa de esta empresa", or
    // "este programa"; a document not named here was left by an earlier session.
    std::map<std::string, std::string> leftBy;
    bool serviceSilent = false; // the stamping service gave no answer: no more entries asked
};
// A step of its own that the recovery runs after the entries (a bridge's claims on documents now
// filed): it adds what it filed and what it could not do. A problem is said once per program.
using RecoveryStep = std::function<void(const TIssueCompany& company, TRecovery& recovery)>;
void RegisterRecoveryStep(const std::string& name, RecoveryStep step);
// A folder of the program folder (`folder` below it) where a document kind or a bridge writes
// through passing files (ReplaceFileContents): the recovery clears those of killed programs.
void RegisterPassingFolder(const std::string& folder);

// Finishes the entries left by programs that are gone (see above), as their owner while it runs:
// an entry passes to this program in one transaction before anything of it is written, so another
// recovery at the same time leaves it alone. Then moves the documents of the pending folder into
// the issued documents' one (MovePendingDocuments), runs the registered steps and clears the files
// of the programs that are gone: the folders of the outputs are listed only once a gone program's
// lock, files or entry shows. A reason that keeps an entry open is said once, not at every
// recovery; a stamped entry whose records wait still has its folio consumed, and a document that
// still waits in the pending folder is named at every recovery.
TRecovery Recover(const TIssueCompany& company);

// The entries this program sent to stamping and whose stamped text it stored, but whose records it
// could not write (another program held the company database, say), that no attempt of it works on
// now: recorded as the recovery records them and given their outputs, what was done added to
// `recovery`. A program that issues unattended (the TXT bridge) finishes them so before its next
// document needs their folio. A stamp this program left unknown is settled before its next document
// (SettleUnknownStamps), not here. Returns how many still wait: the database still held, or their
// records still refused (said once, as the recovery says it).
int FinishOwnStamped(const TIssueCompany& company, TRecovery& recovery);

// Moves the stamped document `pendingPath` of the issuer's pending folder into xmlexped/<RFC>/
// under its name: written there and synced (never over another file; the same text there already
// counts), and only then removed from the pending folder. False while the issued documents' folder
// refuses it or another text holds the name, with `why` (when given) saying where it waits and
// why, or when another program moved it meanwhile (only the program that removes the pending copy
// says it moved it; `why` stays empty).
bool MovePendingDocument(const TIssueCompany& company, const std::string& pendingPath, TMovedDocument& moved,
                         std::string* why = nullptr);
// Moves every document of the issuer's pending folder but those whose names begin with one of
// `busy` (the documents of open entries, which their entries' finishing moves), adding them to
// `recovery.moved`, and those that still wait, with the reason, to `recovery.problems`.
void MovePendingDocuments(const TIssueCompany& company, const std::vector<std::string>& busy,
                          TRecovery& recovery);
// The one message of a recovery that found something; empty when there is nothing to say.
std::string RecoveryMessage(const TRecovery& recovery);
// The same for an unattended bridge's log: what happened, without the advice to whoever types a
// sale again not to issue the stamped documents' sales twice.
std::string RecoveryLog(const TRecovery& recovery);

// Before a road takes a new folio of the company: first the notices of documents this program's login
// left unknown (with nobody logged in: this program, or a gone program) settled since; then the company's
// documents sent to stamping and not recorded that no running program holds (left by a road of this
// program or another, or by a program that is gone) are settled as the recovery does: the stamp
// found on disk or asked of the service again is stored and recorded, and given its outputs; a
// refusal hands the folio back. The message says what came of each (a stamped one with the sale it
// holds, its receptor and total, lest the same sale be issued again) and that the new document was
// not made, or which documents still hold the next folio and why (`holds`, when given, says so: no
// new document of the company is made while one does; of one this program left that another asks
// about now, that the next press says first what became of it); empty when there were none, and the
// road goes on.
std::string SettleUnknownStamps(const TIssueCompany& company, bool* holds = nullptr);
// A message of the journal without its last line, which tells a person at a window what to do next
// (try again, or generate the new document again): an unattended road or bridge goes on by itself.
// A message of one line stays whole.
std::string WithoutClosingLine(const std::string& text);

// The recovery of the open company, its message shown when it found something.
void RecoverOpenCompany();

// Tests: this program's rows and files are left as a program that ended would leave them, and it
// goes on under a new name.
void EndProgramForTesting();

} // namespace IssueJournal
