#pragma once
// What the sales bridges' roads (ODBC and SAE) record in the stamp journal for their records and
// outputs (IssueJournal.h), and how the recovery writes those records and makes those outputs from
// it.

#include "IssueJournal.h"
#include "JournalOutputs.h"

struct TSaeSnapshot;
struct TSaeIssue;

namespace BridgeODBC {
struct TSaleFacts;
struct TIssuedSale;
struct TSaleFigures;
} // namespace BridgeODBC

namespace IssueJournal {

inline constexpr const char* kOdbcSaleKind = "venta odbc";
inline constexpr const char* kSaeSaleKind = "venta sae";

// `addenda`: the bridge's additional data, which only the print copy holds; `choice` and
// `personalization`: what the road makes of the filed sale.
TRecordPlan OdbcSalePlan(const BridgeODBC::TSaleFacts& facts, const BridgeODBC::TIssuedSale& issued,
                         const BridgeODBC::TSaleFigures& figures, const std::string& addenda,
                         const TOutputChoice& choice, const std::string& personalization);
TRecordPlan SaeSalePlan(const TSaeSnapshot& snapshot, const TSaeIssue& issue, const TOutputChoice& choice);

// The recovery's records and outputs of the ODBC and SAE sales (RegisterKind), the TXT bridge's
// claims step and the folders where the bridges write through passing files; once per run.
void RegisterBridgeKinds();

} // namespace IssueJournal
