#pragma once
// What the stamp journal's parts share: the entry states, this program's owner name and lock, and
// the entry table's small steps that both an attempt and the recovery take.

#include "DatabaseCause.h"
#include "IssueJournal.h"

class TQuery;

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TSession;

namespace IssueJournal {

inline constexpr const char* kReserved = "reservado";
inline constexpr const char* kHandedBack = "devuelto";
inline constexpr const char* kStamping = "timbrando";
// The records are in; the entry closes once the document's outputs are made.
inline constexpr const char* kRecorded = "registrado";
// The owner of an entry that its road left to others: a recorded one whose outputs it could not
// make, or one sent to stamping whose stamp it left unknown or could not record. No lock file bears
// this name, so any recovery, and any road before its next folio, takes the entry over, that of the
// same program included.
inline constexpr const char* kReleased = "liberado";
// The plan's name of the serie the service was asked under, when it is not the document's.
inline constexpr const char* kStampingSerie = "timbrado.serie";

// Guards this process's shared state of the journal (locks held, tables prepared, kinds).
std::mutex& Guard();

// Registers `step` under `name` in `steps`, in place of one of that name; under the guard.
template <class Step>
void RegisterNamed(std::vector<std::pair<std::string, Step>>& steps, const std::string& name, Step step) {
    std::lock_guard<std::mutex> lock(Guard());
    for (auto& [known, registered] : steps)
        if (known == name) {
            registered = std::move(step);
            return;
        }
    steps.emplace_back(name, std::move(step));
}

// This program's name in the rows and files it owns: its process id and random digits.
const std::string& Token();
// Where this program runs for the person using it: the system user, the machine and the desktop
// session's runtime folder. With nobody logged in, a program opened again there is the person who
// left a document, so what it settles of that document it tells by itself; a login is told at his
// own press instead.
std::string Seat();
// The program user of a program where nobody is logged in, as every program is when the program
// folder has no users. A login's name is upper case, so no login bears it.
inline constexpr const char* kNoLogin = "Default";
// The program's login (users and rights) as the users table names it, or kNoLogin. A notice of what
// became of a document left by a login goes to that login, at its first press in any program; one
// left with nobody logged in goes to the program that left it, or once it is gone to the next
// opening of the company.
std::string ProgramUser();
// The lock this program holds in the work folder for as long as it runs.
void HoldOwnerLock(const std::string& programFolder);
// Whether the program of `token` still runs: its lock file exists and is locked.
bool OwnerAlive(const std::string& work, const std::string& token);
// The owner token a file of the work folder or a passing file begins with.
std::string TokenOfFile(const std::string& name);
// The process number an owner token bears; 0 for another text.
int ProcessOfToken(const std::string& token);

// The text under `name` in `folder` (made when missing), durably and never over another file, through
// a passing file of this program; the same text already under the name counts as written. False
// with `error` (the path and the reason) otherwise.
bool WriteDurably(const std::string& folder, const std::string& name, const std::string& text,
                  std::string& error);

// Removes the pending copy of the issued document `issuedPath` when it holds the same `text`: what a
// move cut short left.
void RemovePendingCopy(const TIssueCompany& company, const std::string& issuedPath, const std::string& text);

// A table or index name of the company.
std::string Quoted(const std::string& companyKey, const char* base);
// Hands the folio back when the entry is still the owner's; false when it is not.
bool HandBack(TSession& session, const std::string& key, const std::string& serie, int folio,
              const std::string& owner);
// Runs `action` ("delete from <table>" or "update <table> set ...", its own parameters bound by
// `bind`) on the entry of `serie` and `folio` while `owner` holds it in `state`; the rows touched.
int OnOwnedEntry(TSession& session, const std::string& action, const std::string& serie, int folio,
                 const std::string& owner, const std::string& state,
                 const std::function<void(TQuery&)>& bind = {});
// Marks the owner's stamping entry recorded, and tells its outcome steps (RegisterOutcomeStep);
// false when it is no longer open under that owner (another recovery finished it).
bool TakeEntry(TSession& session, const std::string& key, const std::string& serie, int folio,
               const std::string& owner);

// Whether an attempt of this process still works on the company's serie and folio: its entry is
// under way, not left to anybody.
bool UnderWay(const TIssueCompany& company, const std::string& serie, int folio);
// Leaves this program's entry sent to stamping, and not recorded, to whoever settles it first
// (kReleased), marked as a stamp not known (the `incierto` column); false when it is not this
// program's any more. `told` when the user was told that its stamp is not known: the entry then
// names this program, its seat and its program user (`dejo`, `usuario`, `usuario_programa`), and
// whoever settles it without showing them leaves them a notice of what became of it (the notices'
// table, NoticeTable).
bool LeaveUnknown(TSession& session, const std::string& key, const std::string& serie, int folio, bool told);
// The company's notices of documents left unknown and settled without showing whoever left them: what
// is still to be told to the login that left them, or with nobody logged in to the program that left
// them, or once it is gone to the next opening (to its seat, for a notice of an earlier version that
// names no program user); and to the program that promised to tell what became of them (`prometio`),
// whoever settled them, at a press of the login that left them.
std::string NoticeTable(const std::string& companyKey);

// The entries sent to stamping whose stamp a road left unknown or could not record ("A12"), settled
// by nobody yet or being settled by a program now.
std::vector<std::string> LeftUnknownNames(TSession& session, const std::string& key);
// "A1", "A1 y A2", "A1, A2 y A3".
std::string NameList(const std::vector<std::string>& names);
// What a road says when documents of the company stay unknown (`unknown`) or another program asks
// the service about them now (`asked`; `own`: those that this program left unknown, or the earlier
// program of its program user at its seat):
// no new document is made until they are settled.
std::string StillUnknownMessage(const std::vector<std::string>& unknown,
                                const std::vector<std::string>& asked,
                                const std::vector<std::string>& own = {});
// The title notice of a road's wait for the stamping service (StampWaitNotice); empty when over.
void Notice(const std::string& text);

// The seal of a sealed text.
std::string SealOf(const std::string& sealedText);
// A file of `folder` named for the serie and folio whose text carries the seal: its path and text.
std::optional<std::pair<std::string, std::string>>
FindStamped(const std::string& folder, const std::string& serie, int folio, const std::string& seal);

} // namespace IssueJournal
