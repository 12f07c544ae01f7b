#pragma once
// What each document kind's road records in the stamp journal for its records and outputs
// (IssueJournal.h), and how the recovery writes those records and makes those outputs from it.

#include "InvoiceAssembly.h"
#include "InvoiceSnapshot.h"
#include "IssueJournal.h"
#include "JournalOutputs.h"

struct TReceiptSnapshot;
struct TWaybillSnapshot;

namespace IssueJournal {

inline constexpr const char* kInvoiceKind = "factura";
inline constexpr const char* kReceiptKind = "recibo";
inline constexpr const char* kWaybillKind = "carta porte";

// `choice`: what the road makes of the filed document, for the recovery to make what needs no person.
TRecordPlan InvoicePlan(const TIssueSnapshot& snapshot, const TIssueRun& run, const TCustomsLists& customs,
                        const TOutputChoice& choice);
TRecordPlan ReceiptPlan(const TReceiptSnapshot& snapshot, const TIssueRun& run, const TOutputChoice& choice);
TRecordPlan WaybillPlan(const TWaybillSnapshot& snapshot, const TIssueRun& run, const TOutputChoice& choice);

} // namespace IssueJournal
