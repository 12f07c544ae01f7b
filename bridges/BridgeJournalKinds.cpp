#include "BridgeJournalKinds.h"

#include "BridgeRoad.h"
#include "SaeRoad.h"

#include <mutex>

namespace IssueJournal {

namespace {

// The issue time goes where the recovery reads it for the document key.
void PutIssueTime(TRecordPlan& plan, TDateTime issueTime) {
    TIssueRun run;
    run.issueTime = issueTime;
    PutRun(plan, run);
}

void RecordOdbcSale(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    BridgeODBC::TSaleFacts facts;
    facts.kind = plan.Get("kind");
    facts.receptorRfc = plan.Get("receptorRfc");
    facts.moneda = plan.Get("moneda");
    facts.tipoCambio = plan.Get("tipoCambio");
    BridgeODBC::TSaleFigures f;
    f.total = plan.Number("total");
    f.rate = plan.Number("rate");
    f.ivaSum = plan.Get("ivaSum");
    f.tipoIVA = plan.Get("tipoIVA");
    f.cfdImp = plan.Get("cfdImp");
    f.ivaret = plan.Number("ivaret");
    f.isrret = plan.Number("isrret");
    f.locret = plan.Number("locret");
    f.loctra = plan.Number("loctra");
    f.credit = plan.Bool("credit");
    const BridgeODBC::TIssuedSale issued{plan.Get("branch"), run.serie,  run.folio,
                                         run.issueTime,      run.idfact, run.uuid};
    BridgeODBC::RecordIssuedSale(company, facts, issued, f);
}

void RecordSaeSale(const TRecordPlan& plan, TIssueRun& run, const TIssueCompany& company) {
    TSaeSnapshot snap;
    snap.customer = {{"RFC", plan.Get("rfc")}};
    snap.category = int(plan.Int("category"));
    snap.total = plan.Number("total");
    snap.iva = plan.Number("iva");
    snap.docType = plan.Get("docType");
    snap.docKey = plan.Get("docKey");
    snap.searchMonth = int(plan.Int("searchMonth"));
    snap.searchYear = int(plan.Int("searchYear"));
    snap.originalUuid = plan.Get("originalUuid");
    snap.installments = plan.Get("installments");
    snap.installmentX = plan.Get("installmentX");
    snap.paymentForm = int(plan.Int("paymentForm"));
    TSaeIssue issue;
    issue.branchName = plan.Get("branch");
    issue.issueMoment = run.issueTime;
    issue.fecha = plan.Get("fecha");
    issue.fechaRegistro = plan.Get("fechaRegistro");
    issue.tipoIva = plan.Get("tipoIva");
    issue.options.usdPurchase = plan.Number("usdPurchase");
    issue.serie = run.serie;
    issue.folio = run.folio;
    issue.idfact = run.idfact;
    issue.uuid = run.uuid;
    issue.xmlPath = run.xmlPath;
    TSaeRoad::RecordRecovered(company, snap, issue);
}

} // namespace

TRecordPlan OdbcSalePlan(const BridgeODBC::TSaleFacts& facts, const BridgeODBC::TIssuedSale& issued,
                         const BridgeODBC::TSaleFigures& f) {
    TRecordPlan plan;
    PutIssueTime(plan, issued.issueTime);
    plan.Put("branch", issued.branch);
    plan.Put("kind", facts.kind);
    plan.Put("receptorRfc", facts.receptorRfc);
    plan.Put("moneda", facts.moneda);
    plan.Put("tipoCambio", facts.tipoCambio);
    plan.PutNumber("total", f.total);
    plan.PutNumber("rate", f.rate);
    plan.Put("ivaSum", f.ivaSum);
    plan.Put("tipoIVA", f.tipoIVA);
    plan.Put("cfdImp", f.cfdImp);
    plan.PutNumber("ivaret", f.ivaret);
    plan.PutNumber("isrret", f.isrret);
    plan.PutNumber("locret", f.locret);
    plan.PutNumber("loctra", f.loctra);
    plan.PutBool("credit", f.credit);
    return plan;
}

TRecordPlan SaeSalePlan(const TSaeSnapshot& snap, const TSaeIssue& issue) {
    TRecordPlan plan;
    PutIssueTime(plan, issue.issueMoment);
    plan.Put("branch", issue.branchName);
    plan.Put("fecha", issue.fecha);
    plan.Put("fechaRegistro", issue.fechaRegistro);
    plan.Put("tipoIva", issue.tipoIva);
    plan.PutNumber("usdPurchase", issue.options.usdPurchase);
    plan.Put("rfc", Factura_BQNT::RowValue(snap.customer, "RFC"));
    plan.PutInt("category", snap.category);
    plan.PutNumber("total", snap.total);
    plan.PutNumber("iva", snap.iva);
    plan.Put("docType", snap.docType);
    plan.Put("docKey", snap.docKey);
    plan.PutInt("searchMonth", snap.searchMonth);
    plan.PutInt("searchYear", snap.searchYear);
    plan.Put("originalUuid", snap.originalUuid);
    plan.Put("installments", snap.installments);
    plan.Put("installmentX", snap.installmentX);
    plan.PutInt("paymentForm", snap.paymentForm);
    return plan;
}

void RegisterBridgeKinds() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterKind(kOdbcSaleKind, RecordOdbcSale);
        RegisterKind(kSaeSaleKind, RecordSaeSale);
    });
}

} // namespace IssueJournal
