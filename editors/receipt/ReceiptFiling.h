#pragma once
// The records of an issued receipt: its rows in the company's tables, the movement and the
// postings (the shared sale posting of IssueFiling), all inside the caller's one transaction, and
// the TXT export of the bridge's switches.
//
// The amounts recorded are in pesos: a receipt in dollars or euros is converted at the sale rate,
// its local taxes included, so that the whole month row is in one currency.

#include "IssueFiling.h"
#include "IssueRun.h"
#include "ReceiptSnapshot.h"

namespace ReceiptFiling {

// The receipt's totals in pesos (step 3 of the recording).
TTotalesRecibo National(const TTotalesRecibo& totals, const TIssueRun& run);

// IVAComprobante, CFD_Reports, the issue month's cfd row (its table made when missing), the
// movement "V" or "VC", the sale's posting and the receivable of a credit receipt. Runs inside the
// caller's transaction.
void RecordIssuedDocument(const TReceiptSnapshot& snapshot, const TIssueRun& run,
                          const TIssueCompany& company);

// txtexped/CFD<RFC><serie><folio>.txt (two lines) and DetalleCFD<RFC><serie><folio>.txt (one
// line), as the switches ask.
void ExportTxt(const TReceiptSnapshot& snapshot, const TIssueRun& run, const TIssueCompany& company,
               const IssueFiling::TTxtExport& txt);

} // namespace ReceiptFiling
