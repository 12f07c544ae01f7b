/*
 * Translates the ODBC and SAE sale roads' data into journal record plans and back again.
 * OdbcSalePlan and SaeSalePlan write the issue time, the branch and each sale field into a plan
 * through TPlanWriter. The recovery functions read the same keys back through TPlanReader, and
 * they use the same field templates, so every key and value kind matches in both directions.
 * RegisterBridgeKinds uses std::call_once to bind each kind name to its record and outputs
 * functions, along with the TXT bridge's steps and the passing folders, once per process.
 */
#include "BridgeJournalKinds.h"

#include "BridgeRoad.h"
#include "BridgeTXT.h"
#include "RecordPlanFields.h"
#include "SaeRoad.h"

#include <mutex>

namespace IssueJournal {

namespace {

// The issue time goes where the recovery reads it for the document key.
void PutIssueTime(TRecordPlan& plan, TDateTime issueTime) {
    // Only issueTime is set; every other field of the run keeps its default when PutRun writes it.
    TIssueRun run;
    run.issueTime = issueTime;
    PutRun(plan, run);
}

// The ODBC sale's facts and figures as the records need them.
template <class Io, class Facts, class Figures> void OdbcSaleFields(Io& io, Facts& facts, Figures& f) {
    // The writer and the reader share this template, so a field added here is written into the
    // plan and read back by the recovery under the same key and kind. A field left out here would
    // be missing from the recovered record.
    io.Text("kind", facts.kind);
    io.Text("receptorRfc", facts.receptorRfc);
    io.Text("moneda", facts.moneda);
    io.Text("tipoCambio", facts.tipoCambio);
    io.Number("total", f.total);
    io.Number("rate", f.rate);
    io.Text("ivaSum", f.ivaSum);
    io.Text("tipoIVA", f.tipoIVA);
    io.Text("cfdImp", f.cfdImp);
    io.Number("ivaret", f.ivaret);
    io.Number("isrret", f.isrret);
    io.Number("locret", f.locret);
    io.Number("loctra", f.loctra);
    io.Flag("credit", f.credit);
}

// The SAE sale as its records need it, besides the branch and the customer's RFC.
template <class Io, class Snapshot, class Issue> void SaeSaleFields(Io& io, Snapshot& snap, Issue& issue) {
    io.Text("fecha", issue.fecha);
    io.Text("fechaRegistro", issue.fechaRegistro);
    io.Text("tipoIva", issue.tipoIva);
    io.Number("usdPurchase", issue.options.usdPurchase);
    io.Choice("category", snap.category);
    io.Number("total", snap.total);
    io.Number("iva", snap.iva);
    io.Text("docType", snap.docType);
    io.Text("docKey", snap.docKey);
    io.Choice("searchMonth", snap.searchMonth);
    io.Choice("searchYear", snap.searchYear);
    io.Text("originalUuid", snap.originalUuid);
    io.Text("installments", snap.installments);
    io.Text("installmentX", snap.installmentX);
    io.Choice("paymentForm", snap.paymentForm);
}

// The SAE sale's own layout pair for its PDF.
template <class Io, class Snapshot> void SaeOutputFields(Io& io, Snapshot& snap) {
    io.Flag("useOwnLayout", snap.useOwnLayout);
    io.Text("templateFile", snap.templateFile);
    io.Text("invoiceFormatFile", snap.invoiceFormatFile);
}

void RecordOdbcSale(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    // The facts and figures start out default and are filled only from the plan. A key missing
    // from the plan leaves its field as TPlanReader reads it.
    BridgeODBC::TSaleFacts facts;
    BridgeODBC::TSaleFigures f;
    const TPlanReader io(plan);
    OdbcSaleFields(io, facts, f);
    // The issued sale combines the plan's branch with the serie, folio, time, idfact and uuid held
    // in the recovered run.
    const BridgeODBC::TIssuedSale issued{plan.Get("branch"), run.serie,  run.folio,
                                         run.issueTime,      run.idfact, run.uuid};
    BridgeODBC::RecordIssuedSale(company, facts, issued, f);
}

std::vector<std::string> OdbcSaleOutputs(const TRecordPlan& plan, TIssueRun& run,
                                         const TIssueCompany& company) {
    // The idfact is left empty here; only RecordOdbcSale passes the run's idfact.
    const BridgeODBC::TIssuedSale issued{plan.Get("branch"), run.serie, run.folio,
                                         run.issueTime,      {},        run.uuid};
    const TOutputChoice choice = OutputChoiceOf(plan);
    std::vector<std::string> made;
    // The print copy's label goes first in the list, and only when MakeRecoveredSaleOutputs
    // returns true. It receives the plan's done entry through DoneAtPress with the print-copy
    // mark, the PDF choice, the addenda and the personalization.
    if (BridgeODBC::MakeRecoveredSaleOutputs(company, issued, run.xmlPath, run.stamped, plan.Get("adenda"),
                                             DoneAtPress(plan.Get(kDoneInPlan), kDonePrintCopy), choice.pdf,
                                             plan.Get("personalizacion")))
        made.push_back("la copia de impresión");
    // Then every file that MadeFiles lists for the plan's output choice follows, whether or not
    // the print copy was made.
    for (const std::string& file : MadeFiles(choice))
        made.push_back(file);
    return made;
}

// The SAE sale of a recovered document, as its records and outputs take it.
void SaeSaleOf(const TRecordPlan& plan, const TIssueRun& run, TSaeSnapshot& snap, TSaeIssue& issue) {
    const TPlanReader io(plan);
    SaeSaleFields(io, snap, issue);
    SaeOutputFields(io, snap);
    // The customer row holds only the RFC, because SaeSalePlan stores no other customer field.
    snap.customer = {{"RFC", plan.Get("rfc")}};
    issue.branchName = plan.Get("branch");
    // Everything about the issue itself (time, serie, folio, idfact, uuid, XML and PDF paths)
    // comes from the run rather than from the plan.
    issue.issueMoment = run.issueTime;
    issue.serie = run.serie;
    issue.folio = run.folio;
    issue.idfact = run.idfact;
    issue.uuid = run.uuid;
    issue.xmlPath = run.xmlPath;
    issue.pdfPath = run.pdfPath;
}

void RecordSaeSale(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TSaeSnapshot snap;
    TSaeIssue issue;
    // SaeSaleOf fills both structures before TSaeRoad records the recovered sale the way the road
    // itself would.
    SaeSaleOf(plan, run, snap, issue);
    TSaeRoad::RecordRecovered(company, snap, issue);
}

std::vector<std::string> SaeSaleOutputs(const TRecordPlan& plan, TIssueRun& run,
                                        const TIssueCompany& company) {
    TSaeSnapshot snap;
    TSaeIssue issue;
    SaeSaleOf(plan, run, snap, issue);
    const TOutputChoice choice = OutputChoiceOf(plan);
    std::vector<std::string> made;
    // The parent record's label is added only when MakeRecoveredOutputs returns true, and then the
    // chosen files follow, as in OdbcSaleOutputs.
    if (TSaeRoad::MakeRecoveredOutputs(company, snap, issue, choice.pdf))
        made.push_back("el registro del comprobante padre");
    for (const std::string& file : MadeFiles(choice))
        made.push_back(file);
    return made;
}

} // namespace

TRecordPlan OdbcSalePlan(const BridgeODBC::TSaleFacts& facts, const BridgeODBC::TIssuedSale& issued,
                         const BridgeODBC::TSaleFigures& f, const std::string& addenda,
                         const TOutputChoice& choice, const std::string& personalization) {
    TRecordPlan plan;
    PutIssueTime(plan, issued.issueTime);
    // The branch and the issue time are written outside the templates; the recovery reads the
    // branch with plan.Get("branch") and the time from the run.
    plan.Put("branch", issued.branch);
    TPlanWriter writer(plan);
    OdbcSaleFields(writer, facts, f);
    plan.Put("adenda", addenda);
    plan.Put("personalizacion", personalization);
    PutOutputChoice(plan, choice);
    return plan;
}

TRecordPlan SaeSalePlan(const TSaeSnapshot& snap, const TSaeIssue& issue, const TOutputChoice& choice) {
    TRecordPlan plan;
    PutIssueTime(plan, issue.issueMoment);
    plan.Put("branch", issue.branchName);
    // Only the customer's RFC is kept, under "rfc". SaeSaleOf later rebuilds a one-entry customer
    // row from it.
    plan.Put("rfc", Factura_BQNT::RowValue(snap.customer, "RFC"));
    TPlanWriter writer(plan);
    SaeSaleFields(writer, snap, issue);
    SaeOutputFields(writer, snap);
    // The output choice is stored last, and OutputChoiceOf reads it back for the outputs step.
    PutOutputChoice(plan, choice);
    return plan;
}

void RegisterBridgeKinds() {
    // Because of call_once, repeated calls, even from several threads, register each kind, step
    // and folder only once.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterKind(kOdbcSaleKind, RecordOdbcSale);
        RegisterOutputs(kOdbcSaleKind, OdbcSaleOutputs);
        RegisterKind(kSaeSaleKind, RecordSaeSale);
        RegisterOutputs(kSaeSaleKind, SaeSaleOutputs);
        RegisterRecoveryStep("tomas del puente TXT", BridgeTXT::CierraTomasArchivadas);
        RegisterOutcomeStep("tomas del puente TXT", BridgeTXT::DesenlaceDeToma);
        // The ODBC sale's print copy under its first name, and where the TXT bridge copies or moves
        // the files it took.
        for (const char* folder : {"xmlImpresion", "ignorados", "procesados", "repetidos", "excepciones"})
            RegisterPassingFolder(folder);
    });
}

} // namespace IssueJournal
