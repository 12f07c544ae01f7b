#pragma once
// The invoice's own filing steps on the stages every document kind shares (IssueFiling.h): its
// table rows and postings, and the TXT export of the sale.

#include "CfdiFragments.h"
#include "ColumnCheck.h"
#include "InvoiceSnapshot.h"
#include "IssueFiling.h"
#include "IssueRun.h"

#include <string>
#include <vector>

namespace InvoiceFiling {

// Every table row of the issued document and its postings, in one transaction: IVAComprobante,
// the report table, the issue month's document table (created when missing), customs, exchange
// rate, the movement of the month of opening, the postings and the credit note row. The amounts
// of a foreign-currency document are taken in national currency.
void RecordIssuedDocument(const TIssueSnapshot& snapshot, const TIssueRun& run, const TIssueCompany& company,
                          const TCustomsLists& customs);
// The customs row's texts: the offices (without their quotes), the document numbers, the dates.
struct TCustomsRow {
    std::string nombre, pedimento, fechap;
};
TCustomsRow CustomsRowOf(const TCustomsLists& customs);

// What RecordIssuedDocument will write into text columns, for the column check before the folio.
std::vector<IssueValidation::TColumnValue>
RecordedColumns(const TIssueSnapshot& snapshot, const TIssueRun& run, const TCustomsLists& customs);

// IssueFiling::PostSale with the snapshot's values.
void PostSaleAccounting(const TIssueSnapshot& snapshot, const TIssueRun& run, const TIssueCompany& company,
                        double nationalTotal);

// txtexped/CFD<RFC><serie><folio>.txt (two lines) and DetalleCFD<RFC><serie><folio>.txt (a line
// per concept), as the switches ask.
void ExportTxt(const TIssueSnapshot& snapshot, const TIssueRun& run, const TIssueCompany& company,
               const IssueFiling::TTxtExport& txt);

} // namespace InvoiceFiling
