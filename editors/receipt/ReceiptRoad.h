#pragma once
// The issuing road of the receipt editor ("Generar Recibo"): options, confirmation, validation,
// branch and certificate, folio, assembly, then the stages every document kind shares (sealing,
// stamping, filing) with the receipt's texts, pauses and records, then the PDF and the reset of
// the window. It runs on a snapshot of the window; the window (TReceiptHost) only shows what the
// road decides, so the road also runs without one.
//
// Up to the stamp a failure, or an error raised by a library, is shown and leaves the receipt on
// screen; once stamped the receipt is issued whatever the filing gives after it: a later failure
// is reported with the UUID and the file's path and undoes nothing, and the window is cleared.

#include "DialogService.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssuePdf.h"
#include "IssueRun.h"
#include "IssueSealing.h"
#include "JournalOutputs.h"
#include "ReceiptSnapshot.h"
#include "RoadHost.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The labels the validation turns red.
enum class ReceiptLabel { Rfc, Address, Amount, Concept, Predial };

// What the road asks of the receipt window beyond every road's: its labels (Label2, Label3,
// Label26, Label15, Label18), "Generar Recibo" and "Limpiar Campos" off while it runs and back with
// the RFC box, and the window cleared with Unit13::ClearReceptor.
class TReceiptHost : public TRoadHost {
public:
    virtual void MarkLabel(ReceiptLabel) {}
    // The payment form back to "PAGO EN UNA SOLA EXHIBICION" and the installment labels emptied.
    virtual void ResetPaymentForm() {}
};

struct TReceiptSettings {
    IssueFiling::TTxtExport txt;
    bool output = true;                                        // make the PDF and offer it
    std::function<void(int ms)> sleep = IssueSealing::SleepMs; // the sealing's pauses; empty: none
    TPdfCall pdf;                                              // empty: the PDF library
};

class TReceiptRoad {
public:
    TReceiptRoad(const TIssueCompany& company, TReceiptHost& host, TReceiptSettings settings);

    // Outcomes as the invoice road's: nothing started, failed before the stamp, or issued.
    enum class Outcome { NotStarted, Failed, Issued };
    Outcome Run(const TReceiptSnapshot& snapshot);

    const TIssueRun& LastRun() const { return m_run; }
    const std::vector<std::string>& FilingProblems() const { return m_problems; }

    // The receipt's sealing: 10 cycles of 25 attempts, 100 ms after an attempt and 5000 ms after a
    // failed cycle, its own texts, and no short-seal message after a sealer error.
    static IssueSealing::TSealPlan SealPlan();

private:
    void Say(const std::string& context, const std::string& text, MsgIcon icon);
    bool Validate(const TReceiptSnapshot& snap);
    bool LoadBranchAndCertificate(const TReceiptSnapshot& snap);
    bool SealDocument();
    void FileStamped(const TReceiptSnapshot& snap, const std::string& stamped, int64_t clickTime,
                     IssueJournal::TAttempt& attempt);
    // The PDF, then the question whether to see and print it.
    void MakePdf(int64_t clickTime);
    void OfferPdf();
    // What MakePdf, OfferPdf and the TXT export make of the filed receipt, for the stamp journal's plan.
    IssueJournal::TOutputChoice OutputChoice() const;

    TIssueCompany m_company;
    TReceiptHost& m_host;
    TReceiptSettings m_settings;
    TIssueRun m_run;
    std::vector<std::string> m_problems;
};
