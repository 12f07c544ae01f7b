#pragma once
// The records of an issued waybill, booked like a sale of type 3: IVAComprobante, the report
// table, the issue month's document table (made when missing), the exchange-rate row, the movement
// of the month of opening and the sale's posting through the one posting routine of IssueFiling
// (with the receivable of a credit waybill, or the credit note row when the document kind says
// so). It writes no customs row. Runs inside the caller's one transaction.
//
// Total, VAT and retained VAT of a waybill in dollars or euros are recorded in pesos; its local
// totals stay in the document's currency, as the invoice's do.

#include "IssueRun.h"
#include "WaybillSnapshot.h"

namespace WaybillFiling {

void RecordIssuedDocument(const TWaybillSnapshot& snapshot, const TIssueRun& run,
                          const TIssueCompany& company);

} // namespace WaybillFiling
