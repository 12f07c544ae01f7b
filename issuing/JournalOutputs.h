#pragma once
// The outputs of a filed document that need no person (its installment record, the QR bitmap, the
// TXT export, the PDF, the ODBC print copy) belong to finishing it: the road makes them after the
// records, while the journal's entry stays open as recorded, and then closes the entry; the
// recovery makes them for every recorded entry of a program that is gone. Each document kind
// registers its outputs step beside its records step (RegisterKind), and keeps in the plan what
// those outputs need that the filed XML does not hold.

#include "IssueFiling.h"
#include "IssueJournal.h"

#include <functional>
#include <string>
#include <vector>

namespace IssueJournal {

// What a road was asked to make of a filed document, kept in the plan for the recovery.
struct TOutputChoice {
    bool pdf = false;    // the PDF
    bool ticket = false; // the till ticket: needs a person at the printer
    bool mail = false;   // the send-by-mail window
    bool offer = false;  // the question whether to see and print it
    IssueFiling::TTxtExport txt;
};
void PutOutputChoice(TRecordPlan& plan, const TOutputChoice& choice);
TOutputChoice OutputChoiceOf(const TRecordPlan& plan);
// What of `choice` needs a person and is left to the user after a recovery.
std::vector<std::string> LeftToUser(const TOutputChoice& choice);
// The files of `choice` that its outputs step makes: "el PDF", "el archivo TXT".
std::vector<std::string> MadeFiles(const TOutputChoice& choice);
// `choice` without what the road made, or put to its user, as `done` (DoneText) keeps it.
TOutputChoice NotDone(TOutputChoice choice, const std::string& done);

// The run's installment record (parent or installment), kept in the plan so that the recovery
// saves it as the road does.
void PutInstallments(TRecordPlan& plan, const TIssueRun& run);
void GetInstallments(const TRecordPlan& plan, TIssueRun& run);

// A kind's outputs step for a recorded document: `run` holds the serie, folio, UUID, stamped text,
// XML and PDF paths and what GetRun gives. Makes every output of the plan's choice that needs no
// person (the installment record and the QR bitmap are made before it; the choice holds only what
// its road did not make, and the plan's kDoneInPlan what it made) and throws when one fails; says
// what it made ("el PDF").
inline constexpr const char* kDoneInPlan = "salida.hecho";
using OutputsFn = std::function<std::vector<std::string>(const TRecordPlan& plan, TIssueRun& run,
                                                         const TIssueCompany& company)>;
void RegisterOutputs(const std::string& kind, OutputsFn outputs);

// A recorded entry of the journal, as its outputs need it.
struct TRecordedEntry {
    std::string serie;
    int folio = 0;
    std::string kind;
    std::string sealedText;
    std::string plan;
    std::string done; // what its road made (DoneText); empty when it kept nothing
};
// Makes the outputs of a recorded entry this program holds (a recovery took it over, or recorded
// it) that its road did not make, leaving those it made as they are, and closes it; a document
// waiting in the pending folder is moved into xmlexped first when that folder takes it. False when the entry
// stays open for the next recovery, with `why` unless the document only waits in the pending folder.
bool MakeRecordedOutputs(const TIssueCompany& company, const TRecordedEntry& entry, TRecovery& out,
                         std::string& why);
// The message's lines of the documents whose outputs the recovery made, under `heading`, each with
// the files made for it (a till ticket's document has none: its ticket needs a person); then,
// apart, what of each needs a person and is left to the user.
std::string OutputsMessage(const std::vector<TOutputsMade>& made, const std::string& heading);

} // namespace IssueJournal
