#pragma once
// The sealing stage of every issuing road (invoice, receipt, waybill, bridges): up to `cycles`
// signers, each making up to `attempts` attempts, until the seal is long enough.
//
// Another document kind uses it by filling a TSealPlan with its own limits, pauses and texts
// (TSealPlan::Invoice() is the invoice's), a TSealInput with its branch's seal material, the
// sealed-file path and the document text, and TSealHooks with its message sink; then it calls
// IssueSealing::SealDocument and goes on to the stamp only when `sealed` is set. Tests give
// hooks whose sleep does nothing.
//
// A key that does not open leaves the seal empty after the sealer's own message: trying again
// only repeats it, so the cycles end at once. A sealer failure that is not a key that does not open
// (a full disk, a read-only folder, a key or certificate that cannot be read, a key too short for a
// seal, a missing stylesheet, a text that is not a well-formed CFDI) is
// said with what failed and where, in place of the plan's errorText, which speaks of the key's
// password. The short-seal text, which asks the user to wait and try again, is said only when the
// cycles end without a long enough seal and without such a cause: waiting mends none of those.

#include <cstddef>
#include <functional>
#include <string>

struct TIssueRun;

namespace IssueSealing {

struct TSealPlan {
    int cycles = 10;
    int attempts = 25; // counted afresh in every cycle
    int attemptPauseMs = 0;
    int failedCyclePauseMs = 0; // after a cycle that ended without a seal, when another follows
    size_t minimumSeal = 150;
    std::string title;                // caption of both messages
    std::string errorText;            // a sealer operation that failed, the sealer giving no cause
    std::string shortSealText;        // the cycles ended without a long enough seal, for no known cause
    bool pauseAfterRefusal = false;   // the attempt's pause also follows an attempt the sealer refused
    bool pauseAfterLastCycle = false; // the failed cycle's pause also follows the last cycle

    // The invoice's: 10 × 25 without pauses.
    static TSealPlan Invoice(const std::string& title);
};

struct TSealInput {
    std::string certificateFile;
    std::string keyFile;
    std::string keyPassword; // never shown or logged
    std::string sealedPath;  // the sealer writes the sealed document here
    std::string document;    // the CFDI text
};

struct TSealHooks {
    // Shows (or logs) one of the plan's texts under its title.
    std::function<void(const std::string& title, const std::string& text)> say;
    std::function<void()> processMessages;
    std::function<void(int ms)> sleep; // empty: no pause
};

struct TSealResult {
    bool sealed = false;
    std::string seal;
    std::string cadena;
    int attempts = 0; // sealing attempts made
    int cycles = 0;   // signers created
};

TSealResult SealDocument(const TSealPlan& plan, const TSealInput& input, const TSealHooks& hooks);

// An issuing road's sealing: the run's document under its branch's seal material, written to its
// sealed path; the seal and the cadena are kept in the run. True when sealed.
bool SealRun(const TSealPlan& plan, const TSealHooks& hooks, TIssueRun& run);

// A real pause of `ms` milliseconds.
void SleepMs(int ms);

} // namespace IssueSealing
