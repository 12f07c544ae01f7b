#pragma once
// What each document kind's road records in the stamp journal for its records (IssueJournal.h),
// and how the recovery writes those records again from it.

#include "InvoiceAssembly.h"
#include "InvoiceSnapshot.h"
#include "IssueJournal.h"

struct TReceiptSnapshot;
struct TWaybillSnapshot;

namespace IssueJournal {

inline constexpr const char* kInvoiceKind = "factura";
inline constexpr const char* kReceiptKind = "recibo";
inline constexpr const char* kWaybillKind = "carta porte";

TRecordPlan InvoicePlan(const TIssueSnapshot& snapshot, const TIssueRun& run, const TCustomsLists& customs);
TRecordPlan ReceiptPlan(const TReceiptSnapshot& snapshot, const TIssueRun& run);
TRecordPlan WaybillPlan(const TWaybillSnapshot& snapshot, const TIssueRun& run);

// The recovery's records of the invoice, the receipt and the waybill (RegisterKind); once per run.
void RegisterBuiltInKinds();

} // namespace IssueJournal
