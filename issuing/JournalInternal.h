#pragma once
// What the stamp journal's parts share: the entry states, this program's owner name and lock, and
// the entry table's small steps that both an attempt and the recovery take.

#include "IssueJournal.h"

class TQuery;

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class TSession;

namespace IssueJournal {

inline constexpr const char* kReserved = "reservado";
inline constexpr const char* kHandedBack = "devuelto";
inline constexpr const char* kStamping = "timbrando";
// The records are in; the entry closes once the document's outputs are made.
inline constexpr const char* kRecorded = "registrado";
// The owner of a recorded entry whose road could not make all its outputs: no lock file bears this
// name, so any recovery takes the entry over, that of the same program included.
inline constexpr const char* kReleased = "liberado";
// The plan's name of the serie the service was asked under, when it is not the document's.
inline constexpr const char* kStampingSerie = "timbrado.serie";

// Guards this process's shared state of the journal (locks held, tables prepared, kinds).
std::mutex& Guard();

// This program's name in the rows and files it owns: its process id and random digits.
const std::string& Token();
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
// Marks the owner's stamping entry recorded; false when it is no longer open under that owner
// (another recovery finished it).
bool TakeEntry(TSession& session, const std::string& key, const std::string& serie, int folio,
               const std::string& owner);

// Whether an ended attempt of this process left the stamp of the company's serie and folio
// unknown (TSent::unsettled), and nothing settled it since.
bool StampLeftUnknown(const TIssueCompany& company, const std::string& serie, int folio);
void StampSettled(const TIssueCompany& company, const std::string& serie, int folio);

// The seal of a sealed text.
std::string SealOf(const std::string& sealedText);
// A file of `folder` named for the serie and folio whose text carries the seal: its path and text.
std::optional<std::pair<std::string, std::string>>
FindStamped(const std::string& folder, const std::string& serie, int folio, const std::string& seal);

} // namespace IssueJournal
