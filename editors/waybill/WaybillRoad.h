#pragma once
// The issuing road of the waybill window ("Generar Carta Porte"): options, confirmation,
// validation, branch and certificate, folio and assembly, then the stages every document kind
// shares (the sealing of IssueSealing with the invoice's plan, the stamping of IssueStamping, the
// filing order of IssueFiling) with the waybill's texts, records and printed form, and last the
// reset of the window. It runs on a snapshot of the window; the window (TWaybillHost) only shows
// what the road decides, so the road also runs without one. Every message is a box.
//
// Up to the stamp every failure, or an error raised by a library or a table, is shown and leaves
// the waybill on screen; once stamped the waybill is issued whatever the filing gives after it: a
// later failure is reported with the UUID and the file's path and undoes nothing, and the window
// is cleared for the next waybill.

#include "DialogService.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssuePdf.h"
#include "IssueRun.h"
#include "JournalOutputs.h"
#include "RoadHost.h"
#include "WaybillSnapshot.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The labels the validation turns red.
enum class WaybillLabel { Rfc, Address };

// What the road asks of the waybill window beyond every road's: its options are its donee
// settings; Label1 to Label3 black again, or one of them red; "Generar Carta Porte" and "Limpiar
// Campos" off while it runs and back with the RFC box and the focus on "Generar Carta Porte"; the
// window cleared of concepts, totals, receptor and header options, the document kind back to item 0.
class TWaybillHost : public TRoadHost {
public:
    virtual void MarkLabel(WaybillLabel) {}
    // The end step: the payment form back to item 0 and the installment labels emptied.
    virtual void ResetPaymentForm() {}
};

struct TWaybillSettings {
    bool output = true; // print the ticket or make the PDF
    TPdfCall pdf;       // empty: the PDF library
};

class TWaybillRoad {
public:
    TWaybillRoad(const TIssueCompany& company, TWaybillHost& host, TWaybillSettings settings);

    // Nothing started (also a second click while a road runs), failed before the stamp, or issued.
    enum class Outcome { NotStarted, Failed, Issued };
    Outcome Run(const TWaybillSnapshot& snapshot);

    const TIssueRun& LastRun() const { return m_run; }
    // What went wrong after the stamp, one text per failed step.
    const std::vector<std::string>& FilingProblems() const { return m_problems; }

private:
    void Say(const std::string& context, const std::string& text, MsgIcon icon);
    Outcome Issue(const TWaybillSnapshot& snap);
    bool Validate(const TWaybillSnapshot& snap);
    bool LoadBranchAndCertificate(const TWaybillSnapshot& snap);
    bool SealDocument();
    void FileStamped(const TWaybillSnapshot& snap, const std::string& stamped, int64_t clickTime,
                     IssueJournal::TAttempt& attempt);
    // The ticket or the PDF; then, for a PDF, the question whether to see and print it.
    void PrintOrRender(const TWaybillSnapshot& snap, int64_t clickTime);
    void OfferPdf(const TWaybillSnapshot& snap);
    // What PrintOrRender and OfferPdf make of the filed waybill, for the stamp journal's plan.
    IssueJournal::TOutputChoice OutputChoice(const TWaybillSnapshot& snap) const;

    TIssueCompany m_company;
    TWaybillHost& m_host;
    TWaybillSettings m_settings;
    TIssueRun m_run;
    std::vector<std::string> m_problems;
};

// "Generar Carta Porte": the road over the company open in the data module, with the window as
// its host.
TWaybillRoad::Outcome IssueWaybill(const TWaybillSnapshot& snapshot, TWaybillHost& window);
