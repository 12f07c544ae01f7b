#include "IssueJournalKinds.h"

#include "InvoiceFiling.h"
#include "IssueFiling.h"
#include "ReceiptFiling.h"
#include "RecordPlanFields.h"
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

// What every kind records: the branch, the receiver, the terms.
template <class Io, class Snapshot> void CommonFields(Io& io, Snapshot& s) {
    io.Text("branchText", s.branchText);
    io.Text("receptorRfc", s.receptorRfc);
    io.Flag("credit", s.credit);
    io.Number("dueDate", s.dueDate);
}

// The invoice and the waybill: the document's nature and its totals.
template <class Io, class Snapshot> void GoodsFields(Io& io, Snapshot& s) {
    CommonFields(io, s);
    io.Flag("creditNote", s.creditNote);
    io.Flag("ivaExempt", s.ivaExempt);
    io.Flag("retainIva", s.retainIva);
    auto& t = s.totals;
    io.Number("total", t.total);
    io.Number("iva", t.iva);
    io.Number("retainedIva", t.retainedIva);
    io.Number("isn", t.isn);
    io.Number("issh", t.issh);
    io.Number("localRetainedTotal", t.localRetainedTotal);
    io.Number("localTransferredTotal", t.localTransferredTotal);
}

template <class Io, class Snapshot> void InvoiceFields(Io& io, Snapshot& s) {
    GoodsFields(io, s);
    io.Text("initialIvaText", s.initialIvaText);
}

template <class Io, class Snapshot> void WaybillFields(Io& io, Snapshot& s) {
    GoodsFields(io, s);
    io.Text("tipoIva", s.tipoIva);
}

template <class Io, class Snapshot> void ReceiptFields(Io& io, Snapshot& s) {
    CommonFields(io, s);
    io.Text("ivaRate", s.ivaRate);
    io.Choice("ivaKind", s.ivaKind);
    io.Text("localRetainedName", s.localRetainedName);
    io.Text("localTransferredName", s.localTransferredName);
    auto& t = s.totals;
    io.Number("total", t.total);
    io.Number("iva", t.iva);
    io.Number("ivaRetained", t.ivaRetained);
    io.Number("isrRetained", t.isrRetained);
    io.Number("localTransferred", t.localTransferred);
    io.Number("localRetained", t.localRetained);
}

void RecordInvoice(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TIssueSnapshot snap;
    const TPlanReader io(plan);
    InvoiceFields(io, snap);
    TCustomsLists customs;
    for (int i = 0; i < 3; ++i)
        SplitList(plan.Get("customs" + std::to_string(i)), customs[size_t(i)]);
    InvoiceFiling::RecordIssuedDocument(snap, run, company, customs);
}

void RecordReceipt(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TReceiptSnapshot snap;
    const TPlanReader io(plan);
    ReceiptFields(io, snap);
    ReceiptFiling::RecordIssuedDocument(snap, run, company);
}

void RecordWaybill(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TWaybillSnapshot snap;
    const TPlanReader io(plan);
    WaybillFields(io, snap);
    WaybillFiling::RecordIssuedDocument(snap, run, company);
}

// The plan of a document: the run's values, then the kind's fields.
template <class Snapshot>
TRecordPlan PlanOf(const TIssueRun& run, const Snapshot& snap,
                   void (*fields)(TPlanWriter&, const Snapshot&)) {
    TRecordPlan plan;
    PutRun(plan, run);
    TPlanWriter io(plan);
    fields(io, snap);
    return plan;
}

} // namespace

TRecordPlan ReceiptPlan(const TReceiptSnapshot& snap, const TIssueRun& run) {
    return PlanOf(run, snap, ReceiptFields<TPlanWriter, const TReceiptSnapshot>);
}

TRecordPlan WaybillPlan(const TWaybillSnapshot& snap, const TIssueRun& run) {
    return PlanOf(run, snap, WaybillFields<TPlanWriter, const TWaybillSnapshot>);
}

TRecordPlan InvoicePlan(const TIssueSnapshot& snap, const TIssueRun& run, const TCustomsLists& customs) {
    TRecordPlan plan = PlanOf(run, snap, InvoiceFields<TPlanWriter, const TIssueSnapshot>);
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
