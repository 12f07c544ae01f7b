/*
 * Defines, for each document kind, what goes into its stamp-journal record plan and how recovery
 * turns that plan back into a filed record and output files. The field templates are written once
 * and called with a TPlanWriter when the plan is built and a const TPlanReader when it is read
 * back, so both sides use the same keys. PlanOf puts the run values, the installment record, the
 * kind's fields, its output fields and the output choice into the plan; the invoice also adds its
 * customs lists and its concept grid. The Record* functions refile a document and the *Outputs
 * functions make its files, and RegisterBuiltInKinds registers both under the kind names.
 */
#include "IssueJournalKinds.h"

#include "DocumentOptions.h"
#include "InvoiceFiling.h"
#include "InvoiceOutput.h"
#include "IssueFiling.h"
#include "IssuePdf.h"
#include "JournalOutputs.h"
#include "ReceiptFiling.h"
#include "RecordPlanFields.h"
#include "WaybillFiling.h"

#include <mutex>

namespace IssueJournal {

namespace {

// Items are joined with this single control character, and SplitList cuts at every occurrence of
// it, so an item that holds it comes back as two items.
constexpr char kItemSeparator = '\x1f';

// Example: {"A","B"} gives "A", separator, "B"; one item gives that item unchanged; an empty list
// gives "".
std::string JoinList(const TStringList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += (i ? std::string(1, kItemSeparator) : std::string()) + list.Strings(i);
    return out;
}

// Appends to `list` without clearing it. An empty text adds nothing, so an empty list round-trips,
// while a text ending in the separator gives a last empty item.
void SplitList(const std::string& text, TStringList& list) {
    if (text.empty())
        return;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(kItemSeparator, from);
        // When no separator follows, substr with npos takes the rest of the text, so the last item
        // is always added before the loop stops.
        list.Add(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
}

// What every kind records: the branch, the receiver, the terms.
template <class Io, class Snapshot> void CommonFields(Io& io, Snapshot& s) {
    // Each key names one value in the plan. The same template reads and writes, so renaming a key
    // here changes both sides, but plans already written under the old name will no longer read
    // back.
    io.Text("branchText", s.branchText);
    io.Text("receptorRfc", s.receptorRfc);
    io.Flag("credit", s.credit);
    io.Number("dueDate", s.dueDate);
}

// The invoice and the waybill: the document's nature and its totals.
template <class Io, class Snapshot> void GoodsFields(Io& io, Snapshot& s) {
    // The invoice and the waybill share these fields, so their plans hold the same keys for them.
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

// The invoice adds only its initial VAT text to the shared goods fields.
template <class Io, class Snapshot> void InvoiceFields(Io& io, Snapshot& s) {
    GoodsFields(io, s);
    io.Text("initialIvaText", s.initialIvaText);
}

template <class Io, class Snapshot> void WaybillFields(Io& io, Snapshot& s) {
    GoodsFields(io, s);
    io.Text("tipoIva", s.tipoIva);
}

// The receipt shares only the common fields and keeps its own set of totals under its own key
// names.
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

// What the invoice's TXT export and PDF take of the editor besides its records' fields.
template <class Io, class Snapshot> void InvoiceOutputFields(Io& io, Snapshot& s) {
    io.Flag("globalSale", s.globalSale);
    io.Text("ivaRate", s.ivaRate);
    io.Text("subtotalCaption", s.subtotalCaption);
    io.Text("ivaCaption", s.ivaCaption);
    io.Text("iepsCaption", s.iepsCaption);
}

// The receipt's TXT export.
template <class Io, class Snapshot> void ReceiptOutputFields(Io& io, Snapshot& s) {
    io.Text("conceptText", s.conceptText);
    io.Text("amountText", s.amountText);
    io.Text("ivaRate", s.ivaRate);
    io.Text("isrRate", s.isrRate);
    io.Text("localRetainedRate", s.localRetainedRate);
    io.Text("subtotalCaption", s.subtotalCaption);
    io.Text("ivaCaption", s.ivaCaption);
    io.Text("retainedIvaCaption", s.retainedIvaCaption);
    io.Text("retainedIsrCaption", s.retainedIsrCaption);
    io.Text("localRetainedCaption", s.localRetainedCaption);
}

// The waybill's PDF option.
template <class Io, class Snapshot> void WaybillOutputFields(Io& io, Snapshot& s) {
    io.Text("currencyItemText", s.currencyItemText);
}

// The invoice's concept rows as its detail TXT lines take them: unit, description and unit price.
constexpr int kGridColumns[] = {0, 1, 3};

// Keys follow "concept<i>.<column>": the first row's unit price is "concept0.3". The row count
// goes under "concepts" so that GetConceptGrid knows how many rows to read.
void PutConceptGrid(TRecordPlan& plan, const std::vector<TIssueConcept>& concepts) {
    plan.PutInt("concepts", static_cast<long long>(concepts.size()));
    for (size_t i = 0; i < concepts.size(); ++i)
        for (int column : kGridColumns)
            plan.Put("concept" + std::to_string(i) + "." + std::to_string(column),
                     concepts[i].grid[size_t(column)]);
}

void GetConceptGrid(const TRecordPlan& plan, std::vector<TIssueConcept>& concepts) {
    // Only columns 0, 1 and 3 are filled in; the other grid cells of each recovered concept keep a
    // new TIssueConcept's value.
    concepts.resize(size_t(plan.Int("concepts")));
    for (size_t i = 0; i < concepts.size(); ++i)
        for (int column : kGridColumns)
            concepts[i].grid[size_t(column)] =
                plan.Get("concept" + std::to_string(i) + "." + std::to_string(column));
}

void RecordInvoice(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TIssueSnapshot snap;
    const TPlanReader io(plan);
    InvoiceFields(io, snap);
    TCustomsLists customs;
    // The keys "customs0" to "customs2" match the ones InvoicePlan writes, and each text is split
    // back into its list.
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

// The outputs of a recovered document of the editors, as their roads make them (the installment
// record and the QR bitmap come first, for every kind).
std::vector<std::string> InvoiceOutputs(const TRecordPlan& plan, TIssueRun& run,
                                        const TIssueCompany& company) {
    TIssueSnapshot snap;
    const TPlanReader io(plan);
    InvoiceFields(io, snap);
    InvoiceOutputFields(io, snap);
    GetConceptGrid(plan, snap.concepts);
    // The choice is the one recorded with the plan, so recovery makes the same outputs the road
    // had chosen.
    const TOutputChoice choice = OutputChoiceOf(plan);
    InvoiceFiling::ExportTxt(snap, run, company, choice.txt);
    if (choice.pdf) {
        // The document options are read again from the company's folder, and only the advanced
        // settings are copied into the run. Every other run value stays as it was recorded.
        const TDocumentOptions now = ReadDocumentOptions(company.programFolder, company.companyKey);
        run.options.hasAdvanced = now.hasAdvanced;
        run.options.advanced = now.advanced;
        MakeInvoicePdf(snap.globalSale, run, company, nullptr);
    }
    return MadeFiles(choice);
}

std::vector<std::string> ReceiptOutputs(const TRecordPlan& plan, TIssueRun& run,
                                        const TIssueCompany& company) {
    TReceiptSnapshot snap;
    const TPlanReader io(plan);
    ReceiptFields(io, snap);
    ReceiptOutputFields(io, snap);
    const TOutputChoice choice = OutputChoiceOf(plan);
    ReceiptFiling::ExportTxt(snap, run, company, choice.txt);
    if (choice.pdf)
        MakePdfSince(company, {}, run.xmlPath, run.pdfPath, "", FileClockNow());
    return MadeFiles(choice);
}

std::vector<std::string> WaybillOutputs(const TRecordPlan& plan, TIssueRun& run,
                                        const TIssueCompany& company) {
    TWaybillSnapshot snap;
    const TPlanReader io(plan);
    // Only the PDF option is read, because making the waybill's outputs needs none of its record
    // fields.
    WaybillOutputFields(io, snap);
    TOutputChoice choice = OutputChoiceOf(plan);
    if (choice.pdf)
        MakePdfSince(company, {}, run.xmlPath, run.pdfPath, snap.currencyItemText, FileClockNow());
    // Emptying the TXT choice keeps MadeFiles from listing a TXT file for the waybill.
    choice.txt = {}; // a waybill exports no TXT
    return MadeFiles(choice);
}

// The plan of a document: the run's values and installment record, the kind's fields and what its
// outputs take.
template <class Snapshot>
TRecordPlan PlanOf(const TIssueRun& run, const Snapshot& snap, void (*fields)(TPlanWriter&, const Snapshot&),
                   void (*outputFields)(TPlanWriter&, const Snapshot&), const TOutputChoice& choice) {
    // Each part goes into the same plan under its own keys, so a kind adds more keys after this
    // returns, as InvoicePlan does.
    TRecordPlan plan;
    PutRun(plan, run);
    PutInstallments(plan, run);
    TPlanWriter io(plan);
    fields(io, snap);
    outputFields(io, snap);
    PutOutputChoice(plan, choice);
    return plan;
}

} // namespace

TRecordPlan ReceiptPlan(const TReceiptSnapshot& snap, const TIssueRun& run, const TOutputChoice& choice) {
    // The templates are instantiated with a const snapshot type, so when writing the field
    // functions can only read the snapshot.
    return PlanOf(run, snap, ReceiptFields<TPlanWriter, const TReceiptSnapshot>,
                  ReceiptOutputFields<TPlanWriter, const TReceiptSnapshot>, choice);
}

TRecordPlan WaybillPlan(const TWaybillSnapshot& snap, const TIssueRun& run, const TOutputChoice& choice) {
    return PlanOf(run, snap, WaybillFields<TPlanWriter, const TWaybillSnapshot>,
                  WaybillOutputFields<TPlanWriter, const TWaybillSnapshot>, choice);
}

TRecordPlan InvoicePlan(const TIssueSnapshot& snap, const TIssueRun& run, const TCustomsLists& customs,
                        const TOutputChoice& choice) {
    // The customs lists and the concept grid go in after the common plan; RecordInvoice and
    // InvoiceOutputs read them back under the same keys.
    TRecordPlan plan = PlanOf(run, snap, InvoiceFields<TPlanWriter, const TIssueSnapshot>,
                              InvoiceOutputFields<TPlanWriter, const TIssueSnapshot>, choice);
    for (int i = 0; i < 3; ++i)
        plan.Put("customs" + std::to_string(i), JoinList(customs[size_t(i)]));
    PutConceptGrid(plan, snap.concepts);
    return plan;
}

void RegisterBuiltInKinds() {
    static std::once_flag once;
    // With call_once the registrations happen a single time, even if several threads call this. If
    // the lambda throws, a later call runs it again.
    std::call_once(once, [] {
        RegisterKind(kInvoiceKind, RecordInvoice);
        RegisterKind(kReceiptKind, RecordReceipt);
        RegisterKind(kWaybillKind, RecordWaybill);
        RegisterOutputs(kInvoiceKind, InvoiceOutputs);
        RegisterOutputs(kReceiptKind, ReceiptOutputs);
        RegisterOutputs(kWaybillKind, WaybillOutputs);
    });
}

} // namespace IssueJournal
