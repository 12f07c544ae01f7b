#include "IssueJournalKinds.h"

#include "InvoiceFiling.h"
#include "IssueFiling.h"
#include "ReceiptFiling.h"
#include "WaybillFiling.h"

#include <mutex>

namespace IssueJournal {

namespace {

constexpr char kItemSeparator = '\x1f';

std::string JoinList(const TStringList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += (i ? std::string(1, kItemSeparator) : std::string()) + list.Strings(i);
    return out;
}

void SplitList(const std::string& text, TStringList& list) {
    if (text.empty())
        return;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(kItemSeparator, from);
        list.Add(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
}

void PutTotals(TRecordPlan& plan, const TIssueTotals& t) {
    plan.PutNumber("total", t.total);
    plan.PutNumber("iva", t.iva);
    plan.PutNumber("retainedIva", t.retainedIva);
    plan.PutNumber("isn", t.isn);
    plan.PutNumber("issh", t.issh);
    plan.PutNumber("localRetainedTotal", t.localRetainedTotal);
    plan.PutNumber("localTransferredTotal", t.localTransferredTotal);
}

void GetTotals(const TRecordPlan& plan, TIssueTotals& t) {
    t.total = plan.Number("total");
    t.iva = plan.Number("iva");
    t.retainedIva = plan.Number("retainedIva");
    t.isn = plan.Number("isn");
    t.issh = plan.Number("issh");
    t.localRetainedTotal = plan.Number("localRetainedTotal");
    t.localTransferredTotal = plan.Number("localTransferredTotal");
}

void RecordInvoice(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TIssueSnapshot snap;
    snap.branchText = plan.Get("branchText");
    snap.receptorRfc = plan.Get("receptorRfc");
    snap.initialIvaText = plan.Get("initialIvaText");
    snap.creditNote = plan.Bool("creditNote");
    snap.credit = plan.Bool("credit");
    snap.ivaExempt = plan.Bool("ivaExempt");
    snap.retainIva = plan.Bool("retainIva");
    snap.dueDate = plan.Number("dueDate");
    GetTotals(plan, snap.totals);
    TCustomsLists customs;
    for (int i = 0; i < 3; ++i)
        SplitList(plan.Get("customs" + std::to_string(i)), customs[size_t(i)]);
    InvoiceFiling::RecordIssuedDocument(snap, run, company, customs);
}

void RecordReceipt(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TReceiptSnapshot snap;
    snap.branchText = plan.Get("branchText");
    snap.receptorRfc = plan.Get("receptorRfc");
    snap.ivaRate = plan.Get("ivaRate");
    snap.credit = plan.Bool("credit");
    snap.dueDate = plan.Number("dueDate");
    snap.ivaKind = ReceiptIvaKind(plan.Int("ivaKind"));
    snap.localRetainedName = plan.Get("localRetainedName");
    snap.localTransferredName = plan.Get("localTransferredName");
    TTotalesRecibo& t = snap.totals;
    t.total = plan.Number("total");
    t.iva = plan.Number("iva");
    t.ivaRetained = plan.Number("ivaRetained");
    t.isrRetained = plan.Number("isrRetained");
    t.localTransferred = plan.Number("localTransferred");
    t.localRetained = plan.Number("localRetained");
    ReceiptFiling::RecordIssuedDocument(snap, run, company);
}

void RecordWaybill(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TWaybillSnapshot snap;
    snap.branchText = plan.Get("branchText");
    snap.receptorRfc = plan.Get("receptorRfc");
    snap.tipoIva = plan.Get("tipoIva");
    snap.creditNote = plan.Bool("creditNote");
    snap.credit = plan.Bool("credit");
    snap.ivaExempt = plan.Bool("ivaExempt");
    snap.retainIva = plan.Bool("retainIva");
    snap.dueDate = plan.Number("dueDate");
    GetTotals(plan, snap.totals);
    WaybillFiling::RecordIssuedDocument(snap, run, company);
}

} // namespace

TRecordPlan ReceiptPlan(const TReceiptSnapshot& snap, const TIssueRun& run) {
    TRecordPlan plan;
    PutRun(plan, run);
    plan.Put("branchText", snap.branchText);
    plan.Put("receptorRfc", snap.receptorRfc);
    plan.Put("ivaRate", snap.ivaRate);
    plan.PutBool("credit", snap.credit);
    plan.PutNumber("dueDate", snap.dueDate);
    plan.PutInt("ivaKind", int(snap.ivaKind));
    plan.Put("localRetainedName", snap.localRetainedName);
    plan.Put("localTransferredName", snap.localTransferredName);
    const TTotalesRecibo& t = snap.totals;
    plan.PutNumber("total", t.total);
    plan.PutNumber("iva", t.iva);
    plan.PutNumber("ivaRetained", t.ivaRetained);
    plan.PutNumber("isrRetained", t.isrRetained);
    plan.PutNumber("localTransferred", t.localTransferred);
    plan.PutNumber("localRetained", t.localRetained);
    return plan;
}

TRecordPlan WaybillPlan(const TWaybillSnapshot& snap, const TIssueRun& run) {
    TRecordPlan plan;
    PutRun(plan, run);
    plan.Put("branchText", snap.branchText);
    plan.Put("receptorRfc", snap.receptorRfc);
    plan.Put("tipoIva", snap.tipoIva);
    plan.PutBool("creditNote", snap.creditNote);
    plan.PutBool("credit", snap.credit);
    plan.PutBool("ivaExempt", snap.ivaExempt);
    plan.PutBool("retainIva", snap.retainIva);
    plan.PutNumber("dueDate", snap.dueDate);
    PutTotals(plan, snap.totals);
    return plan;
}

TRecordPlan InvoicePlan(const TIssueSnapshot& snap, const TIssueRun& run, const TCustomsLists& customs) {
    TRecordPlan plan;
    PutRun(plan, run);
    plan.Put("branchText", snap.branchText);
    plan.Put("receptorRfc", snap.receptorRfc);
    plan.Put("initialIvaText", snap.initialIvaText);
    plan.PutBool("creditNote", snap.creditNote);
    plan.PutBool("credit", snap.credit);
    plan.PutBool("ivaExempt", snap.ivaExempt);
    plan.PutBool("retainIva", snap.retainIva);
    plan.PutNumber("dueDate", snap.dueDate);
    PutTotals(plan, snap.totals);
    for (int i = 0; i < 3; ++i)
        plan.Put("customs" + std::to_string(i), JoinList(customs[size_t(i)]));
    return plan;
}

void RegisterBuiltInKinds() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterKind(kInvoiceKind, RecordInvoice);
        RegisterKind(kReceiptKind, RecordReceipt);
        RegisterKind(kWaybillKind, RecordWaybill);
    });
}

} // namespace IssueJournal
