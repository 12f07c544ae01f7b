/*
 * Issues one CFDI for an SAE sale in a single click. Run checks the sale, reserves a folio through
 * an IssueJournal::TAttempt, builds the document text, validates, seals and stamps it, then
 * FileStamped hands the stamped text to IssueFiling with the records and outputs described as
 * steps. The click's state lives in m_issue, which Run clears and then fills in order:
 * ConfirmIssue sets the moment, the attempt the folio, AssembleCfdi the text, SealDocument the
 * seal, and RenameByUuid the uuid and paths. RecordRecovered and MakeRecoveredOutputs rebuild a
 * road around a given issue, so that a recovery writes the same records and parent record as the
 * click.
 */
#include "SaeRoad.h"

#include "ControlCharacters.h"
#include "IssueChecks.h"
#include "SaeSaleCheck.h"
#include "SaleTotalsCheck.h"

#include "BridgeJournalKinds.h"
#include "CFDRender.h"
#include "CFDViewer.h"
#include "CompanyInstallmentFile.h"
#include "CompanyTables.h"
#include "DialogService.h"
#include "EditorRules.h"
#include "ErrorCause.h"
#include "Format.h"
#include "IssueBranch.h"
#include "IssueFiling.h"
#include "IssueFilingSteps.h"
#include "IssueJournal.h"
#include "IssueOutput.h"
#include "IssuePdf.h"
#include "IssueSealing.h"
#include "IssueStamping.h"
#include "Pelvora.h"
#include "Postings.h"
#include "Program.h"
#include "QrBitmap.h"
#include "QuoteIdent.h"
#include "RoadScopes.h"
#include "SaeRecords.h"
#include "TQuery.h"
#include "TSession.h"
#include "TimbradoZLQ.h"
#include "XMLDocument.h"
#include "XMLFile.h"
#include "bstr.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;
using Factura_BQNT::EscapeCfdiText;
using Factura_BQNT::RowValue;

namespace {

// A customer with this RFC gets the generic receptor. Such a sale gets no sae_ctr control row, no
// sae_ctr columns in the check and no parent record.
constexpr const char* kGenericRfc = "XAXX010101000";

std::string Title(const std::string& context) {
    return std::string(ProductName) + context;
}

// Two decimals and no thousands separator, with the leading 0 kept. For example, 1234.5 gives
// "1234.50" and 0 gives "0.00". The checked columns and the written rows both go through this, so
// they carry the same text.
std::string Money(double v) {
    return FormatFloat("########0.00", v);
}

// Written and recorded without the blanks around it.
std::string CustomerRfc(const TSaeSnapshot& snap) {
    return Trim(RowValue(snap.customer, "RFC"));
}

// Why the customer has no country, naming the sale: the search found no customer of that RFC (the
// window keeps the RFC typed) or its address query gave none.
std::string MissingCountry(const TSaeSnapshot& snap) {
    const std::string rfc = CustomerRfc(snap);
    return "Venta " + snap.docKey + ", columna PAIS del cliente" +
           (rfc.empty() ? ": vacía; la venta no tiene cliente, búsquelo por su RFC."
                        : " \"" + rfc + "\": vacía; el cliente no se encontró o no tiene país.");
}

// What the shared postings read of the click.
TIssueRun PostingRun(const TSaeIssue& issue) {
    TIssueRun run;
    run.serie = issue.serie;
    run.folio = issue.folio;
    run.issueTime = issue.issueMoment;
    run.idfact = issue.idfact;
    return run;
}

} // namespace

// A replaceable static hook that defaults to ClientConfirm. RenameByUuid and RecordRecovered both
// call through it, so swapping it changes the click and the recovery alike.
TSaeRoad::ConfirmCall TSaeRoad::Confirm = TSaeRoad::ClientConfirm;

// Hands the company key, serie and uuid to confirma as bstr::Owned values and never reads the
// reply. Nothing is caught here: RecordRecovered logs a throw, while RenameByUuid lets it reach
// the filing.
void TSaeRoad::ClientConfirm(const std::string& companyKey, const std::string& serie,
                             const std::string& uuid) {
    const bstr::Owned key(companyKey);
    const bstr::Owned series(serie);
    const bstr::Owned id(uuid);
    bstr::Owned reply;
    confirma(reply.Out(), key.Get(), series.Get(), id.Get());
}

// Returns the message for the first control character found, or empty when there is none. The
// search order is the customer row, then the sale values, then each line numbered from 1, then the
// name, mail and account boxes. Run refuses the sale when the result is not empty.
std::string ControlCharacterIn(const TSaeSnapshot& snap) {
    const auto inRow = [](const Factura_BQNT::TSaeRow& row, const std::string& where) -> std::string {
        for (const auto& [column, value] : row)
            if (const size_t at = ControlCharacters::Find(value); at != std::string::npos)
                return "El dato " + column + " " + where + " contiene un " +
                       ControlCharacters::Describe(value, at) + ".";
        return {};
    };
    std::string found = inRow(snap.customer, "del cliente");
    if (found.empty())
        found = inRow(snap.saleValues, "de la venta");
    // The loop stops at the first line that yields a message, so only one place is ever named.
    for (size_t i = 0; found.empty() && i < snap.lines.size(); ++i)
        found = inRow(snap.lines[i], "de la partida " + std::to_string(i + 1));
    // Each box is tested only while nothing has been found yet, so an earlier find is never
    // overwritten.
    for (const std::string* box : {&snap.customerName, &snap.customerMail, &snap.account})
        if (const size_t at = ControlCharacters::Find(*box); found.empty() && at != std::string::npos)
            found = "Un dato del cliente contiene un " + ControlCharacters::Describe(*box, at) + ".";
    return found;
}

// Company and host are held by reference and must outlive the road; the settings are moved in.
TSaeRoad::TSaeRoad(const TIssueCompany& company, TSaeHost& host, TSaeSettings settings)
    : m_company(company), m_host(host), m_settings(std::move(settings)) {}

// Returns NotStarted for every stop before the user says yes, Failed for a stop after that, and
// Issued once the document is stamped. The snapshot is copied because its subtotal, total and iva
// are replaced by the written figures.
SaeOutcome TSaeRoad::Run(const TSaeSnapshot& given) {
    // The sale as the document writes it, once it is checked: its records take the figures written.
    TSaeSnapshot snap = given;
    // Clearing both values keeps one click from seeing the last one's issue; m_problems is filled
    // again only by FileStamped.
    m_issue = TSaeIssue{};
    m_problems.clear();
    TSaeIssue& issue = m_issue;
    SaeOutcome outcome = SaeOutcome::NotStarted;
    // The sale-line buffer is closed on every normal end of the click.
    struct CloseLines {
        TSaeHost& host;
        ~CloseLines() { host.CloseLines(); }
    } closeLines{m_host};

    // The options are read and the layout applied before any check, so even a click that stops at
    // the serie choice has already changed the layout.
    ReadDocumentOptions(snap);
    if (!snap.serieChosen)
        return outcome;
    issue.serie = IssueFiling::SerieOfItem(snap.serieItem);
    // The missing country is only noted here. It is told after the confirmation and the branch
    // load, so a missing branch is reported first.
    issue.customerHasCountry = !Trim(RowValue(snap.customer, "PAIS")).empty();
    if (snap.branchListEmpty)
        return outcome;
    // A serie names the document's files.
    if (!IssueFiling::ValidSerie(issue.serie)) {
        Dialogs().MessageBox(Title(" Facturación"),
                             "La serie \"" + issue.serie +
                                 "\" no es válida: solo admite letras A a Z, Ñ y dígitos.",
                             MsgIcon::Warning, MsgButtons::Ok);
        return outcome;
    }
    // A control character in the sale's data belongs in no document: the sale is not issued.
    if (const std::string control = ControlCharacterIn(snap); !control.empty()) {
        Dialogs().MessageBox(Title(" Facturación"), control, MsgIcon::Warning, MsgButtons::Ok);
        return outcome;
    }
    // A sale whose figures do not add up as the document would carry them takes no folio.
    if (const std::vector<std::string> faults = SaeSaleRules::CheckSale(snap); !faults.empty()) {
        Dialogs().MessageBox(Title(IssueValidation::kCheckTitle), BridgeSale::MessageOf(faults),
                             MsgIcon::Warning, MsgButtons::Ok);
        return outcome;
    }
    // The records take the document's own figures, parsed back from its text. That way Money() of
    // subtotal, total and iva gives the same two-decimal text that the CFDI carries.
    const SaeSaleRules::TSaeDocumentFigures written =
        SaeSaleRules::DocumentFigures(snap.lines, snap.taxRows, snap.taxes);
    snap.subtotal = StrToFloat(written.subTotal);
    snap.total = StrToFloat(written.total);
    snap.iva = StrToFloat(written.traslados.iva.Text(2));
    // Answering No leaves the outcome NotStarted. Answering Yes sets the issue moment and dates,
    // and from here on any stop counts as Failed.
    if (!ConfirmIssue())
        return outcome;
    outcome = SaeOutcome::Failed;
    const BusyScope<TSaeHost> busy(m_host);
    issue.branchName = snap.branchText;
    // goOn is false when no branch is registered, but the country check below is told first.
    issue.goOn = LoadBranchAndCertificate(snap);
    if (!issue.customerHasCountry) {
        Dialogs().MessageBox(std::string(ProductName) + " Error de extracción de datos ODBC",
                             "Datos incompletos o faltantes, revice sus consultas SQL y lea el manual\n" +
                                 MissingCountry(snap),
                             MsgIcon::Warning, MsgButtons::Ok);
        return outcome;
    }
    if (!issue.goOn)
        return outcome;
    // A document of the company whose stamp stayed unknown is settled before a new folio.
    if (const std::string settled = IssueJournal::SettleUnknownStamps(m_company); !settled.empty()) {
        Dialogs().MessageBox(Title(" Firmado"), settled, MsgIcon::Warning, MsgButtons::Ok);
        return outcome;
    }
    // AssignFolio: reserved now, handed back unless the document goes to stamping.
    IssueJournal::TAttempt attempt(m_company, Trim(snap.branchText), issue.serie, IssueJournal::kSaeSaleKind);
    issue.folio = attempt.Folio();
    // The folio has to be set before assembly, since slot 8 of the head writes it.
    AssembleCfdi(snap);
    issue.sealedPath = attempt.SealedPath();
    // CheckDocument, its figures and the columns its records fill: a document that fails is neither
    // sealed nor stamped and its folio is handed back; the sale stays in the window.
    const IssueValidation::TDocumentCheck check =
        IssueValidation::CheckForIssue(m_company.programFolder, issue.cfdiText, {}, RecordedColumns(snap));
    if (!check.valid) {
        Dialogs().MessageBox(Title(IssueValidation::kCheckTitle),
                             BridgeSale::NamingSale(snap.docKey, check.message), MsgIcon::Warning,
                             MsgButtons::Ok);
        return outcome;
    }
    // On a failed seal the grid regains focus and the window is reset.
    if (!SealDocument()) {
        m_host.FocusGrid();
        m_host.ResetWindow();
        return outcome;
    }
    std::string stamped;
    // StampDocument has already shown why it stopped.
    if (!StampDocument(snap, attempt, stamped))
        return outcome;
    // Issued is set before filing. From this point, problems of the filing come back through
    // m_problems or the tell hook rather than as Failed.
    outcome = SaeOutcome::Issued;
    FileStamped(snap, stamped, attempt);
    m_host.ResetWindow();
    return outcome;
}

// Describes the filing as steps for FileStampedDocument: naming by uuid, consuming the folio,
// writing the records, then the outputs in the order they are pushed. The lambdas capture snap,
// issue, choice and pdfMade by reference, which holds only because FileStampedDocument runs them
// before it returns.
void TSaeRoad::FileStamped(const TSaeSnapshot& snap, const std::string& stamped,
                           IssueJournal::TAttempt& attempt) {
    TSaeIssue& issue = m_issue;
    // The idfact is drawn from the issue moment before any record that carries it is written.
    issue.idfact = IssueFiling::DrawIdFact(issue.issueMoment);
    IssueFiling::TFilingSteps steps;
    steps.company = m_company;
    steps.attempt = &attempt;
    steps.serie = issue.serie;
    steps.folio = issue.folio;
    steps.sealedPath = issue.sealedPath;
    // RenameByUuid stores the uuid and paths that the QR, PDF and mail steps read later.
    steps.named = [this](const std::string& uuid, const std::string& xmlPath) {
        RenameByUuid(uuid, xmlPath);
    };
    steps.consumeFolio = [&] {
        IssueFiling::ConsumeFolio(*m_company.session, m_company.companyKey, snap.branchText, issue.serie,
                                  issue.folio);
    };
    // The rows, the postings and the SAE sale's control row go together.
    steps.records = [&] { WriteRecords(snap); };
    // The parent record follows the rows and needs no file; a program stopped before it leaves it to
    // the recovery's outputs step, which saves it when it is missing.
    if (CustomerRfc(snap) != kGenericRfc)
        steps.outputs.push_back({.failure = "no se pudo guardar el registro del comprobante padre",
                                 .make = [&] { SaveParentRecord(snap); },
                                 .needsFile = false,
                                 .needsRecords = true,
                                 .done = IssueJournal::kDoneInstallments});
    // Told once the document is filed and recorded: a program stopped while the message waits for
    // its click has lost nothing.
    steps.outputs.push_back({.failure = {},
                             .make =
                                 [this] {
                                     Dialogs().MessageBox(Title(" Timbrado"), "Timbrado exitoso.",
                                                          MsgIcon::Warning, MsgButtons::Ok);
                                 },
                             .needsFile = false});
    // The QR bitmap is drawn from issue.xmlPath, which the naming step set.
    steps.outputs.push_back({.failure = IssueFiling::kQrFailure,
                             .make = [&] { IssueFiling::WriteQrBitmap(m_company, issue.xmlPath); },
                             .done = IssueJournal::kDoneQr});
    // The choice is the same one StampDocument gave to SaeSalePlan, so the journal's plan and
    // these steps agree.
    const IssueJournal::TOutputChoice choice = OutputChoice(snap);
    // The PDF step sets this flag; the mail step reads it, and so does the step's made check.
    bool pdfMade = false;
    // A ticket asks whether to print it again: what failed is told before.
    steps.outputs.push_back({.failure = "no se pudo imprimir o generar el PDF",
                             .make = [&] { pdfMade = PrintOrSend(snap); },
                             .asks = choice.ticket,
                             .done = choice.ticket ? IssueJournal::kDoneTicket : IssueJournal::kDonePdf,
                             .made = [&] { return pdfMade || choice.ticket; }});
    // The mail window and the question both hand over the PDF: without it neither comes.
    steps.outputs.push_back({.failure = "no se pudo mostrar el documento",
                             .make =
                                 [&] {
                                     if (pdfMade)
                                         MailOrOffer(snap);
                                 },
                             .byPerson = true,
                             .needsPrevious = true,
                             .asks = choice.mail || choice.offer,
                             .done = choice.mail ? IssueJournal::kDoneMail : IssueJournal::kDoneOffer});
    // For example, serie "A" and folio 15 give "La factura A15 fue timbrada".
    const std::string lead = "La factura " + issue.serie + std::to_string(issue.folio) + " fue timbrada";
    steps.tell = [&](const IssueFiling::TFilingOutcome& untold) {
        Dialogs().MessageBox(Title(" Facturación"), IssueFiling::FilingReport(lead, untold, "y guardada en"),
                             MsgIcon::Warning, MsgButtons::Ok);
    };
    // The outcome's problems are kept first. A failure of the tell step itself is then rethrown,
    // so Run ends by throwing even though the document is stamped.
    const IssueFiling::TFilingOutcome outcome = IssueFiling::FileStampedDocument(stamped, steps);
    m_problems = outcome.problems;
    if (outcome.tellFailure)
        std::rethrow_exception(outcome.tellFailure);
}

// Advanced options, when the company has them, replace the snapshot's layout. The options stay in
// m_issue, where RecordIssuedDocument reads usdPurchase.
void TSaeRoad::ReadDocumentOptions(const TSaeSnapshot& snap) {
    m_issue.options = ::ReadDocumentOptions(m_company.programFolder, m_company.companyKey);
    const TDocumentOptions& o = m_issue.options;
    if (o.hasAdvanced)
        m_host.ApplyLayout(o.advanced.uses, o.advanced.templateFile, o.advanced.invoiceFormat);
    else
        m_host.ApplyLayout(snap.useOwnLayout, snap.templateFile, snap.invoiceFormatFile);
}

// Only a Yes stamps the moment. It is written in two forms: fecha with a "T", used by the document
// and the control row, and fechaRegistro with a space, used by the report rows. The folio goes
// back to 0 until the attempt assigns one.
bool TSaeRoad::ConfirmIssue() {
    if (Dialogs().MessageBox(Title(" Facturación"), "Está apunto de facturar,¿Desea generar la factura?",
                             MsgIcon::Question, MsgButtons::YesNo) != ModalResult::Yes)
        return false;
    TSaeIssue& issue = m_issue;
    issue.issueMoment = Now();
    issue.fecha = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", issue.issueMoment);
    issue.fechaRegistro = FormatDateTime("yyyy-mm-dd\" \"hh:nn:ss", issue.issueMoment);
    issue.folio = 0;
    issue.goOn = true;
    return true;
}

// The branch address is loaded even when no branch was found. Only the finding decides the result.
bool TSaeRoad::LoadBranchAndCertificate(const TSaeSnapshot& snap) {
    TBranchData& b = m_issue.branch;
    const bool found = IssueBranch::LoadBranch(m_company, snap.branchText, b);
    if (!found)
        Dialogs().MessageBox(Title(" Sucursal/Matriz"),
                             "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales "
                             "Digitales.",
                             MsgIcon::Warning, MsgButtons::Ok);
    IssueBranch::LoadBranchAddress(m_company, snap.branchText, b);
    return found;
}

// Builds the text from its parts in order: the comprobante attributes from slots s, then the
// emisor, receptor, conceptos and impuestos, then the closing tag. Slots that are never set are
// left at their initial value.
void TSaeRoad::AssembleCfdi(const TSaeSnapshot& snap) {
    TSaeIssue& issue = m_issue;
    const TBranchData& b = issue.branch;
    using namespace Factura_BQNT;

    TSaeSlots s{};
    s[1] = b.certificateNumber;
    s[2] = EscapeCfdiText(snap.account);
    s[3] = EscapeCfdiText(b.pais);
    s[4] = issue.fecha;
    // These are the same lines and taxes Run figured, so the written subtotal and total match the
    // snapshot values.
    const SaeSaleRules::TSaeDocumentFigures figures =
        SaeSaleRules::DocumentFigures(snap.lines, snap.taxRows, snap.taxes);
    s[5] = figures.subTotal;
    s[6] = figures.total;
    s[7] = issue.serie;
    s[8] = std::to_string(issue.folio);
    s[9] = EscapeCfdiText(ReglasFactura::CodigosMetodosPago(snap.paymentMethods));
    // A due date is written only for a credit sale that has one.
    s[10] = snap.credit && !snap.dueDate.empty() ? snap.dueDate : std::string();
    s[12] = figures.descuento;
    s[13] = snap.category == 2 ? "egreso" : snap.category == 1 ? "ingreso" : "";
    s[14] = m_company.issuerName;
    // For example, installment 2 of 5 gives "PARCIALIDAD 2 DE 5" and also fills the original uuid,
    // amount and date. An amount of "$1,234.50" is written as "1234.50".
    switch (snap.paymentForm) {
    case 1:
        s[15] = "PAGO EN UNA SOLA EXHIBICION";
        break;
    case 2:
        s[15] = "PARCIALIDADES " + snap.installments;
        break;
    case 3:
        s[15] = "PARCIALIDAD " + snap.installmentX + " DE " + snap.installmentY;
        s[21] = snap.originalUuid;
        s[22] = Trim(StringReplaceAll(StringReplaceAll(snap.originalAmount, "$", ""), ",", ""));
        s[23] = snap.originalDate;
        break;
    default:
        break;
    }
    s[18] = EscapeCfdiText(b.muni);
    s[19] = "MXN";
    s[20] = "1.00";
    // The legend takes the city as it is and escapes it once.
    std::string text = WriteComprobanteAttributes(s, {snap.pagare, snap.interest, b.muni});

    // Slots 1 to 11 are the company and its fiscal address, 12 to 20 the branch address, and 21
    // the regime. The postal code in slot 7 is the only one not escaped.
    const TDomicilioEmisor& a = m_company.address;
    TSaeSlots e{};
    e[1] = EscapeCfdiText(m_company.issuerRfc);
    e[2] = EscapeCfdiText(m_company.issuerName);
    e[3] = EscapeCfdiText(AddressValue(a.calle));
    e[4] = EscapeCfdiText(AddressValue(a.noExterior));
    e[5] = EscapeCfdiText(AddressValue(a.noInterior));
    e[6] = EscapeCfdiText(AddressValue(a.colonia));
    e[7] = AddressValue(a.cp);
    e[8] = EscapeCfdiText(AddressValue(a.localidad));
    e[9] = EscapeCfdiText(AddressValue(a.municipio));
    e[10] = EscapeCfdiText(AddressValue(a.estado));
    e[11] = EscapeCfdiText(AddressValue(a.pais));
    e[12] = EscapeCfdiText(AddressValue(b.pais));
    e[13] = EscapeCfdiText(AddressValue(b.local));
    e[14] = EscapeCfdiText(AddressValue(b.muni));
    e[15] = EscapeCfdiText(AddressValue(b.edo));
    e[16] = EscapeCfdiText(AddressValue(b.direccion));
    e[17] = EscapeCfdiText(AddressValue(b.noe));
    e[18] = EscapeCfdiText(AddressValue(b.noi));
    e[19] = EscapeCfdiText(AddressValue(b.colonia));
    e[20] = EscapeCfdiText(AddressValue(b.cp));
    e[21] = EscapeCfdiText(m_company.regime);
    text += WriteEmisor(e);

    TSaeSlots r{};
    // names[k] fills r[k+1]: RFC and name as given, then the address columns with "N/A" dropped.
    static const char* const names[] = {"RFC", "RAZON",     "CALLE", "NEXT", "NINT", "COL",
                                        "CP",  "LOCALIDAD", "MUNI",  "EDO",  "PAIS"};
    // The address (from CALLE on) drops the "N/A" placeholder.
    for (int k = 0; k < 11; ++k)
        r[k + 1] = EscapeCfdiText(k == 0   ? CustomerRfc(snap)
                                  : k == 1 ? RowValue(snap.customer, names[k])
                                           : AddressValue(RowValue(snap.customer, names[k])));
    text += CustomerRfc(snap) == kGenericRfc ? WriteGenericReceptor(r) : WriteReceptor(r);

    text += WriteConceptos(snap.lines);

    // The transferred total fills both slot 1 and slot 2; slot 3 takes the tax lines.
    TSaeSlots t{};
    t[1] = figures.traslados.transferred.Text(2);
    t[2] = t[1];
    t[3] = figures.traslados.lines;
    // Kept for the report row, which writes "---" when this is empty.
    issue.tipoIva = figures.traslados.tipoIva;
    text += WriteImpuestos(t);

    // headSlots keeps the head values for later steps that read the issue.
    issue.cfdiText = text + "</cfdi:Comprobante>";
    issue.headSlots = s;
}

IssueSealing::TSealPlan TSaeRoad::SealPlan() {
    IssueSealing::TSealPlan plan = IssueSealing::TSealPlan::Invoice(Title(" Firmado"));
    plan.attemptPauseMs = kAttemptPauseMs;
    plan.failedCyclePauseMs = kFailedRoundPauseMs;
    plan.pauseAfterRefusal = true;
    return plan;
}

// The seal and cadena are stored whatever the result. The hooks let sealing show its own messages,
// pump window messages and sleep through the settings' pause between attempts.
bool TSaeRoad::SealDocument() {
    TSaeIssue& issue = m_issue;
    const TBranchData& b = issue.branch;
    IssueSealing::TSealHooks hooks;
    hooks.say = [](const std::string& title, const std::string& text) {
        Dialogs().MessageBox(title, text, MsgIcon::Warning, MsgButtons::Ok);
    };
    hooks.processMessages = [this] { m_host.ProcessMessages(); };
    hooks.sleep = m_settings.pause;
    const IssueSealing::TSealResult result = IssueSealing::SealDocument(
        SealPlan(), {b.certificateFile, b.keyFile, b.keyPassword, issue.sealedPath, issue.cfdiText}, hooks);
    issue.seal = result.seal;
    issue.cadena = result.cadena;
    return result.sealed;
}

bool TSaeRoad::StampDocument(const TSaeSnapshot& snap, IssueJournal::TAttempt& attempt,
                             std::string& stamped) {
    const TSaeIssue& issue = m_issue;
    const IssueJournal::TSent sent = attempt.Send(issue.serie, issue.addendaText,
                                                  IssueJournal::SaeSalePlan(snap, issue, OutputChoice(snap)));
    // A document that was sent but came back with an error is refused, or still unsettled, and is
    // not stamped here.
    if (!sent.sent || !sent.error.empty()) {
        Dialogs().MessageBox(
            Title(" Firmado"),
            !sent.sent       ? "No se envió el documento a timbrar: " + sent.error
            : sent.unsettled ? IssueJournal::UnsettledMessage(issue.serie + std::to_string(issue.folio), sent)
                             : IssueStamping::RefusalMessage(sent.error),
            MsgIcon::Warning, MsgButtons::Ok);
        // It may be stamped: the sale leaves the window, so that it is not issued again as if
        // nothing had been sent.
        if (sent.unsettled)
            m_host.ResetWindow();
        return false;
    }
    stamped = sent.stamped;
    return true;
}

// Report and month rows, then postings, then the control row. The recovery runs the same order
// through RecordRecovered.
void TSaeRoad::WriteRecords(const TSaeSnapshot& snap) {
    RecordIssuedDocument(snap);
    PostSaleAccounting(snap);
    SaveInstallmentRecords(snap);
}

// Builds a road over a default host and empty settings and copies the issue into it, so the rows
// match what the click would have written. Confirm runs only after the records.
void TSaeRoad::RecordRecovered(const TIssueCompany& company, const TSaeSnapshot& snap,
                               const TSaeIssue& issue) {
    TSaeHost none;
    TSaeRoad road(company, none, {});
    road.m_issue = issue;
    road.WriteRecords(snap);
    // What the road does after its records, outside the company's tables: a failure is logged and
    // keeps nothing from being recorded, as on the road. The parent record is an output.
    try {
        Confirm(company.companyKey, issue.serie, issue.uuid);
    } catch (const std::exception& e) {
        WriteCause("SAE recovery of " + issue.serie + std::to_string(issue.folio), e.what());
    }
}

// Returns true only when it saved the parent record here. The PDF is made only when asked.
bool TSaeRoad::MakeRecoveredOutputs(const TIssueCompany& company, const TSaeSnapshot& snap,
                                    const TSaeIssue& issue, bool pdf) {
    bool saved = false;
    if (CustomerRfc(snap) != kGenericRfc) {
        // The look-up reads the file, which a save cut short may have left without its tables.
        CompanyInstallmentFile::Make(company.companyKey, company.companyFolder);
        const bstr::Owned key(company.companyKey);
        const bstr::Owned folder(company.companyFolder);
        const bstr::Owned uuid(issue.uuid);
        // The returned record is owned and freed here; a null or an empty uuid both mean the store
        // lacks the document.
        const std::unique_ptr<TComprobantePadre> there(
            getComprobantePadreByUUID(key.Get(), folder.Get(), uuid.Get()));
        // The store gives an empty record for a UUID it does not hold.
        if (!there || bstr::Text(there->uuid).empty()) {
            TSaeHost none;
            TSaeRoad road(company, none, {});
            road.m_issue = issue;
            road.SaveParentRecord(snap);
            saved = true;
        }
    }
    if (pdf)
        MakePdf(company, snap, issue.xmlPath, issue.pdfPath, nullptr);
    return saved;
}

// The uuid is stored before Confirm runs. An empty xmlPath leaves pdfPath as it was.
void TSaeRoad::RenameByUuid(const std::string& uuid, const std::string& xmlPath) {
    TSaeIssue& issue = m_issue;
    issue.uuid = uuid;
    issue.xmlPath = xmlPath;
    Confirm(m_company.companyKey, issue.serie, issue.uuid);
    // Nothing stored, no PDF to name: the recovery files the document.
    if (!xmlPath.empty())
        issue.pdfPath = render::PdfPathForXml(xmlPath);
}

// These are the values the records will write, given to the pre-seal check: cfd and CFD_Reports
// rows, the posting concept, and the sae_ctr row unless the customer is the generic public.
std::vector<IssueValidation::TColumnValue> TSaeRoad::RecordedColumns(const TSaeSnapshot& snap) const {
    const TSaeIssue& issue = m_issue;
    const std::string branch = Trim(issue.branchName);
    const std::string rfc = CustomerRfc(snap);
    std::vector<IssueValidation::TColumnValue> values = {
        {"cfd", "total", Money(snap.total)},
        {"cfd", "imp", Money(snap.iva)},
        {"CFD_Reports", "folio", std::to_string(issue.folio)},
        {"CFD_Reports", "fecha", issue.fechaRegistro},
        {"MovTos", "concep", IssueFiling::ConceptText(PostingRun(issue), rfc)},
    };
    for (const char* table : {"cfd", "CFD_Reports"}) {
        values.push_back({table, "rfc_fac", rfc});
        values.push_back({table, "serie", issue.serie});
        values.push_back({table, "sucname", branch});
    }
    // The SAE sale's control row (SaveInstallmentRecords), which the generic public gets none of.
    if (rfc != kGenericRfc)
        for (const IssueValidation::TColumnValue& v :
             std::vector<IssueValidation::TColumnValue>{{"sae_ctr", "tip_doc", snap.docType},
                                                        {"sae_ctr", "clv_doc", snap.docKey},
                                                        {"sae_ctr", "serie", issue.serie},
                                                        {"sae_ctr", "montoTot", Money(snap.total)},
                                                        {"sae_ctr", "uuidOrig", snap.originalUuid}})
            values.push_back(v);
    return values;
}

// Writes the report rows, the month row, the currency row and one book movement, all under the
// issue's branch, serie and folio.
void TSaeRoad::RecordIssuedDocument(const TSaeSnapshot& snap) {
    TSession& session = *m_company.session;
    const std::string& key = m_company.companyKey;
    const TSaeIssue& issue = m_issue;
    const std::string branch = Trim(issue.branchName);
    const bool creditNote = snap.category == 2;
    // A credit note is a document of kind 2 in the report and month tables.
    const int tipo = creditNote ? 2 : 1;
    const IssueFiling::TDocumentNames names{branch,           issue.idfact,      issue.serie,
                                            issue.folio,      issue.issueMoment, issue.fechaRegistro,
                                            CustomerRfc(snap)};
    {
        IssueFiling::TReportRow row;
        row.names = names;
        row.uuid = issue.uuid;
        row.ivaType = issue.tipoIva.empty() ? std::string("---") : issue.tipoIva;
        row.total = StrToCurr(Money(snap.total));
        row.iva = StrToCurr(Money(snap.iva));
        // creditNote is left untouched for a sale of category 0.
        if (snap.category != 0)
            row.creditNote = creditNote;
        row.tipo = tipo;
        // Each row is recorded as a receivable that is not yet paid.
        row.cxc = true;
        row.pagada = false;
        row.ivaex = 0;
        IssueFiling::RecordReportRows(session, key, row);
    }
    {
        IssueFiling::TMonthRow row;
        row.names = names;
        row.total = Money(snap.total);
        row.iva = Money(snap.iva);
        row.tipo = tipo;
        IssueFiling::RecordMonthRow(session, key, row);
    }
    // Sales of SAE are in pesos: the row stores the inverse of the dollar's purchase rate.
    IssueFiling::RecordCurrencyRow(
        session, key,
        {branch, issue.serie, issue.folio,
         Currency::FromDouble(std::round(10000 / issue.options.usdPurchase) / 10000), 1, 2});
    // The movement kind is "NC" for a credit note, "V" for a sale, and empty otherwise.
    Postings::TBooks(session, key, m_company.openingMonth, m_company.openingYear)
        .AppendMovement(branch, issue.issueMoment,
                        creditNote           ? "NC"
                        : snap.category == 1 ? "V"
                                             : "",
                        IssueFiling::ConceptText(PostingRun(issue), CustomerRfc(snap)),
                        Currency::FromDouble(snap.total), 0);
}

// Only categories 1 and 2 are posted.
void TSaeRoad::PostSaleAccounting(const TSaeSnapshot& snap) {
    if (snap.category != 1 && snap.category != 2)
        return;
    // The bridge posts every sale as a cash sale and writes no receivable.
    IssueFiling::PostSale({Trim(m_issue.branchName), CustomerRfc(snap), false, snap.category == 2, 0},
                          PostingRun(m_issue), m_company, snap.total);
}

void TSaeRoad::SaveInstallmentRecords(const TSaeSnapshot& snap) {
    // Sales to the generic public are not tied to their SAE sale: they may be invoiced again.
    if (CustomerRfc(snap) == kGenericRfc)
        return;
    SaeRecords::TSaeControlRecord r;
    r.idfact = m_issue.idfact;
    r.tipDoc = snap.docType;
    r.clvDoc = snap.docKey;
    r.serie = m_issue.serie;
    r.folio = std::to_string(m_issue.folio);
    r.mes = snap.searchMonth;
    r.ano = snap.searchYear;
    r.total = Money(snap.total);
    r.fecha = m_issue.fecha;
    r.uuid = m_issue.uuid;
    r.uuidOrig = snap.originalUuid;
    r.installments = snap.installments;
    // The control row records the day it was written, not the issue moment.
    r.written = Date();
    switch (snap.paymentForm) {
    case 1:
        r.form = SaeRecords::SaePaymentForm::Single;
        break;
    case 2:
        r.form = SaeRecords::SaePaymentForm::Parent;
        break;
    case 3:
        r.form = SaeRecords::SaePaymentForm::Installment;
        // The installment paid is taken from installmentX without blanks, so " 2 " becomes 2.
        r.installment = StrToInt(Trim(snap.installmentX));
        break;
    default:
        r.form = SaeRecords::SaePaymentForm::None;
    }
    SaeRecords::InsertControlRow(*m_company.session, m_company.companyKey, r);
}

// Only installments, total, fecha and uuid are filled; the store reads the rest from nowhere here.
void TSaeRoad::SaveParentRecord(const TSaeSnapshot& snap) {
    SaeRecords::TSaeControlRecord record;
    record.installments = snap.installments;
    record.total = Money(snap.total);
    record.fecha = m_issue.fecha;
    record.uuid = m_issue.uuid;
    SaeRecords::SaveParentRecord(m_company.companyKey, m_company.companyFolder, record);
}

// Uses the snapshot's layout, not the advanced options that ReadDocumentOptions may have applied
// to the window.
void TSaeRoad::MakePdf(const TIssueCompany& company, const TSaeSnapshot& snap, const std::string& xmlPath,
                       const std::string& pdfPath, TForm* owner, const std::function<void()>& formatFailed) {
    MakeRendererPdf(company, xmlPath, pdfPath, {snap.useOwnLayout, snap.templateFile, snap.invoiceFormatFile},
                    false, owner, formatFailed);
}

// With an always-on printer and output on, the choice is only a ticket. Without one and with
// output on, it is a PDF, offered after it is made unless the sale goes by mail. Mail needs only
// the printer not to be always-on.
IssueJournal::TOutputChoice TSaeRoad::OutputChoice(const TSaeSnapshot& snap) const {
    IssueJournal::TOutputChoice choice;
    const bool always = m_settings.printer && m_settings.printer->always;
    choice.ticket = always && m_settings.output;
    choice.pdf = choice.offer = !always && m_settings.output;
    choice.mail = !always && snap.sendByMail;
    choice.offer = choice.offer && !snap.sendByMail;
    return choice;
}

// Returns true only when a PDF file now exists at pdfPath; a ticket or no output returns false, so
// the mail step does nothing.
bool TSaeRoad::PrintOrSend(const TSaeSnapshot& snap) {
    const TSaeIssue& issue = m_issue;
    if (m_settings.printer && m_settings.printer->always) {
        if (m_settings.output) {
            const PrinterSettings& p = *m_settings.printer;
            TXMLDocument document;
            PrintTicket(p.EscPos() ? 1 : 0, p.port, document, issue.xmlPath, p);
        }
        return false;
    }
    if (!m_settings.output)
        return false;
    MakePdf(m_company, snap, issue.xmlPath, issue.pdfPath, m_host.Window(), [this] {
        Dialogs().MessageBox(Title(" Facturas"), kPdfFormatMessage, MsgIcon::Warning, MsgButtons::Ok);
    });
    return !issue.pdfPath.empty() && fs::exists(issue.pdfPath);
}

// The mail window or the preview opens only after the host window is minimized.
void TSaeRoad::MailOrOffer(const TSaeSnapshot& snap) {
    const TSaeIssue& issue = m_issue;
    if (snap.sendByMail) {
        m_host.Minimize();
        m_host.ShowMail(snap.customerMail, snap.customerName, issue.xmlPath);
    } else if (Dialogs().MessageBox(Title(" Imprimiendo"),
                                    "La factura fue generada, la puede consultar en reporte mensual, ¿Desea "
                                    "imprimirla ahora?",
                                    MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes) {
        m_host.Minimize();
        m_host.ShowPreview(issue.pdfPath);
    }
}
