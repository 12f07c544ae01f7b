/*
 * Records one issued waybill under the caller's session. Total, VAT and retained VAT are converted
 * by the run's sale rate. The code then writes, in order, a report row, a month row, the currency
 * row, a movement in the company's books and the sale posting, each built from the same branch,
 * receptor and converted figures.
 */
#include "WaybillFiling.h"

#include "CompanyTables.h"
#include "Format.h"
#include "IssueFiling.h"
#include "Postings.h"
#include "QuoteIdent.h"
#include "TQuery.h"

#include <cmath>

namespace WaybillFiling {

namespace {

// Every row this file writes carries this type.
constexpr int kWaybillType = 3;

std::string Money(double v) {
    // Two decimals and no thousands separator, so that StrToCurr can read the text back.
    return FormatFloat("########0.00", v);
}

} // namespace

void RecordIssuedDocument(const TWaybillSnapshot& snap, const TIssueRun& run, const TIssueCompany& company) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string branch = Trim(snap.branchText);
    const double rate = run.SaleRate();
    const double total = snap.totals.total * rate;
    const double iva = snap.totals.iva * rate;
    const double retainedIva = snap.totals.retainedIva * rate;
    const bool credit = snap.credit;
    {
        IssueFiling::TReportRow row = IssueFiling::ReportRowOf(run, branch, snap.receptorRfc);
        row.ivaType = snap.tipoIva;
        row.total = StrToCurr(Money(total));
        row.iva = StrToCurr(Money(iva));
        row.creditNote = snap.creditNote;
        row.rate = Currency::FromDouble(rate);
        row.tipo = kWaybillType;
        row.cxc = credit;
        // A credit waybill goes to receivables unpaid; any other is marked as paid.
        row.pagada = !credit;
        // 0 when the waybill is VAT-exempt, 1 otherwise.
        row.ivaex = snap.ivaExempt ? 0 : 1;
        IssueFiling::RecordReportRows(session, key, row);
    }
    {
        const double locret = snap.totals.localRetainedTotal;
        const double loctra = snap.totals.localTransferredTotal;
        IssueFiling::TMonthRow row;
        row.names = IssueFiling::DocumentNamesOf(run, branch, snap.receptorRfc);
        row.total = Money(total);
        row.iva = Money(iva);
        row.tipo = kWaybillType;
        // -1 stands for "none". Retained VAT is written only when VAT is retained, and each local
        // total only when it is non-zero.
        row.ivaret = snap.retainIva ? retainedIva : -1;
        row.locret = locret != 0 ? locret : -1;
        row.loctra = loctra != 0 ? loctra : -1;
        row.ivaExempt = snap.ivaExempt;
        row.credit = credit;
        IssueFiling::RecordMonthRow(session, key, row);
    }
    IssueFiling::RecordCurrencyRow(session, key, IssueFiling::CurrencyRowOf(run, branch, rate));
    Postings::TBooks(session, key, company.openingMonth, company.openingYear)
        .AppendMovement(branch, run.issueTime,
                        std::string(snap.creditNote ? "NC" : "V") + (credit ? "C" : ""),
                        IssueFiling::ConceptText(run, snap.receptorRfc), Currency::FromDouble(total), 0);
    IssueFiling::PostSale({branch, snap.receptorRfc, credit, snap.creditNote, snap.dueDate}, run, company,
                          total);
}

} // namespace WaybillFiling
