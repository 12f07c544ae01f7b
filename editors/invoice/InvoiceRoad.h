#pragma once
// The issuing road of the invoice editor ("Generar Factura"): options, confirmation, validation,
// branch and certificate, folio, assembly, sealing, stamping, then filing, records, postings, TXT
// export and the printed form, and last the reset of the editor. It runs on a snapshot of the
// editor; the window it runs for (TIssueHost) only shows what the road decides, so the road also
// runs without one.
//
// Messages go through the dialog service; in silent mode (the TXT bridge) those marked logged go
// to the editor's exception log instead. Up to the stamp a failure leaves the document on screen
// in interactive mode; once a document is stamped it is issued whatever the filing gives after it:
// a later failure is reported with the UUID and the file's path and undoes nothing.
//
// The stages other documents share live apart: sealing in IssueSealing.h, stamping in
// IssueStamping.h, the filing order in IssueFiling.h; this road only gives them the invoice's data.

#include "DialogService.h"
#include "InvoiceSnapshot.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssueRun.h"
#include "PrinterSettings.h"
#include "RoadHost.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TForm;

// What the road asks of the editor window beyond every road's: the customs data of the rows as the
// assembly listed them, the RFC and address labels red, the window for the printed form and the
// mail; "Generar Factura", "Limpiar Campos" and the RFC box off while the road runs; the editor
// cleared of concepts, totals, receptor and header.
class TIssueHost : public TRoadHost {
public:
    virtual void CustomsListed(const TCustomsLists&) {}
    virtual void MarkRfcLabel() {}
    virtual void MarkAddressLabel() {}
    virtual TForm* Window() { return nullptr; }
    virtual void ShowMail(const std::string& /*address*/, const std::string& /*name*/,
                          const std::string& /*xmlPath*/) {}
};

struct TIssueSettings {
    bool silent = false;          // Unit8::SilentMode
    bool generationAlert = false; // the TXT bridge asks the issue question also when silent
    bool printAlert = false;      // ... and the preview question
    IssueFiling::TTxtExport txt;
    std::optional<PrinterSettings> printer; // printers.ini, when it exists
    bool output = true;                     // render or print the document
    // Called with the serie and folio inside the transaction that records the stamp journal's entry,
    // right before the stamping call; when it throws nothing is recorded or sent (the TXT bridge
    // ties its claim on the sale to the document here, so that a stopped program leaves both or
    // neither).
    std::function<void(const std::string& serie, int folio)> beforeStamp;
};

enum class IssueOutcome {
    NotStarted, // ended before the confirmation: nothing changed
    Failed,     // ended after the confirmation without a stamp
    Issued      // stamped (and filed as far as it went)
};

class TIssueRoad {
public:
    TIssueRoad(const TIssueCompany& company, TIssueHost& host, TIssueSettings settings);

    IssueOutcome Run(const TIssueSnapshot& snapshot);

    const TIssueRun& LastRun() const { return m_run; }
    // What went wrong after the stamp, one text per failed step.
    const std::vector<std::string>& FilingProblems() const { return m_problems; }

    // The sealing cycles' limits.
    static constexpr int kCycles = 10;
    static constexpr int kAttempts = 25;
    static constexpr size_t kMinimumSeal = 150;

private:
    enum class Kind { Logged, Box };
    void Say(const std::string& context, const std::string& text, MsgIcon icon, Kind kind);
    bool Validate(const TIssueSnapshot& snap);
    bool LoadBranchAndCertificate(const TIssueSnapshot& snap);
    // Settles this program's documents whose stamp stayed unknown; false (said) when the new
    // document must wait.
    bool NoUnknownStamps();
    bool SealDocument();
    void FileStamped(const TIssueSnapshot& snap, const TAssembledCfdi& assembled, const std::string& stamped,
                     IssueJournal::TAttempt& attempt);

    TIssueCompany m_company;
    TIssueHost& m_host;
    TIssueSettings m_settings;
    TIssueRun m_run;
    std::vector<std::string> m_problems;
};

// Whether "Generar Factura" renders or prints the issued document; tests of the filing switch it
// off.
extern bool IssueRoadOutput;
