#include "WaybillRoad.h"

#include "DocumentSlots.h"
#include "Format.h"
#include "IssueBranch.h"
#include "IssueChecks.h"
#include "IssueFilingSteps.h"
#include "IssueJournalKinds.h"
#include "IssueOutput.h"
#include "IssueSealing.h"
#include "IssueStamping.h"
#include "PrinterSettings.h"
#include "Program.h"
#include "ReceptorCheck.h"
#include "RoadScopes.h"
#include "SmallDialogs.h"
#include "WaybillAssembly.h"
#include "WaybillFiling.h"
#include "XMLDocument.h"

namespace {

// Set while a road runs: the windows' pending messages are processed while sealing, and a second
// click on "Generar Carta Porte" must not start a second road.
bool Running = false;

} // namespace

TWaybillRoad::TWaybillRoad(const TIssueCompany& company, TWaybillHost& host, TWaybillSettings settings)
    : m_company(company), m_host(host), m_settings(std::move(settings)) {}

void TWaybillRoad::Say(const std::string& context, const std::string& text, MsgIcon icon) {
    Dialogs().MessageBox(TituloEditor(context), text, icon, MsgButtons::Ok);
}

TWaybillRoad::Outcome TWaybillRoad::Run(const TWaybillSnapshot& snap) {
    if (Running)
        return Outcome::NotStarted;
    Running = true;
    const AtScopeEnd running([] { Running = false; });
    const AtScopeEnd endStep([this] { m_host.ResetPaymentForm(); });
    m_run = TIssueRun{};
    m_problems.clear();
    return Issue(snap);
}

TWaybillRoad::Outcome TWaybillRoad::Issue(const TWaybillSnapshot& snap) {
    TIssueRun& run = m_run;
    const int64_t click = FileClockNow();

    // ReadDocumentOptions (the totals were recalculated when the snapshot was taken).
    run.options = ReadDocumentOptions(m_company.programFolder, m_company.companyKey);
    m_host.ApplyOptions(run.options);
    if (!snap.serieChosen) {
        Say(" Firmado", "Seleccione una matriz/sucursal para poder facturar", MsgIcon::Warning);
        return Outcome::NotStarted;
    }
    run.serie = IssueFiling::SerieOfItem(snap.serieItem);
    m_host.LabelsBlack();

    // ConfirmIssue
    const int64_t free = m_host.FreeMemoryMB();
    if (free > 0 && free < 128)
        Say(" Memoria RAM Inapropiada",
            "Su equipo posee menos de 128 MB de memoria libres, puede presentar dificultades al firmar",
            MsgIcon::Warning);
    run.TakeIssueTime(Now());
    if (snap.branchListEmpty)
        return Outcome::NotStarted;
    // A serie names the waybill's files.
    if (!IssueFiling::ValidSerie(run.serie)) {
        Say(" Facturación", IssueFiling::InvalidSerieText(run.serie), MsgIcon::Warning);
        return Outcome::NotStarted;
    }
    if (Dialogs().MessageBox(TituloEditor(" Facturación"),
                             "Está apunto de generar la carta porte con fecha " + run.displayDateText +
                                 ",¿Desea generar la carta porte?",
                             MsgIcon::Question, MsgButtons::YesNo) != ModalResult::Yes)
        return Outcome::NotStarted;

    const BusyScope<TWaybillHost> busy(m_host);
    bool stamped = false;
    try {
        // ValidateDocument
        if (!Validate(snap)) {
            Dialogs().MessageBox(ProductName, "¡Llene los campos correctamente!", MsgIcon::Information,
                                 MsgButtons::Ok);
            return Outcome::Failed;
        }
        // LoadBranchAndCertificate, AssignFolio (reserved, handed back unless stamped)
        // The national currency's text is the window's suffix setting.
        run.TakeCurrency(snap.currency, snap.currencySuffix, "1");
        if (!LoadBranchAndCertificate(snap))
            return Outcome::Failed;
        // A document of the company whose stamp stayed unknown is settled before a new folio.
        if (const std::string settled = IssueJournal::SettleUnknownStamps(m_company); !settled.empty()) {
            Say(" Firmado", settled, MsgIcon::Warning);
            return Outcome::Failed;
        }
        IssueJournal::TAttempt attempt(m_company, Trim(snap.branchText), Trim(run.serie),
                                       IssueJournal::kWaybillKind);
        run.folio = attempt.Folio();
        // AssembleCfdi
        const TAssembledWaybill assembled = AssembleWaybill(snap, run, m_company);
        run.document = assembled.document;
        run.addenda = assembled.addenda;
        run.sealedPath = attempt.SealedPath();
        // CheckDocument, its figures and its columns: a document that fails is neither sealed nor
        // stamped, and its folio is handed back.
        IssueValidation::TFigureRules rules;
        rules.localRates = LocalRatesOf(snap);
        const IssueValidation::TDocumentCheck check = IssueValidation::CheckForIssue(
            m_company.programFolder, run.document, rules,
            IssueValidation::RecordedColumns(run, Trim(snap.branchText), snap.receptorRfc, snap.totals.total,
                                             snap.totals.iva));
        if (!check.valid) {
            Say(IssueValidation::kCheckTitle, check.message, MsgIcon::Warning);
            return Outcome::Failed;
        }
        // SealDocument
        if (!SealDocument())
            return Outcome::Failed;
        // StampDocument, once what is sent is in the journal: a stamp left unknown may be given,
        // and the window is cleared so that the same waybill is not issued again as if nothing had
        // been sent; the recovery finishes it.
        const IssueJournal::TSent sent =
            attempt.Send(run.serie, run.addenda, IssueJournal::WaybillPlan(snap, run, OutputChoice(snap)));
        if (!sent.sent) {
            Say(" Firmado", "No se envió el documento a timbrar: " + sent.error, MsgIcon::Warning);
            return Outcome::Failed;
        }
        if (sent.unsettled) {
            Say(" Firmado", IssueJournal::UnsettledMessage(run.serie + std::to_string(run.folio), sent),
                MsgIcon::Warning);
            m_host.ClearDocument();
            return Outcome::Failed;
        }
        if (!sent.error.empty()) {
            Say(" Firmado", IssueStamping::RefusalMessage(sent.error), MsgIcon::Warning);
            return Outcome::Failed;
        }
        stamped = true;
        // RenameByUuid, SaveInstallmentRecords, RecordIssuedDocument, PostSaleAccounting,
        // PrintOrSend, then ResetEditor.
        FileStamped(snap, sent.stamped, click, attempt);
        m_host.ClearDocument();
    } catch (const std::exception& e) {
        // Before the stamp nothing is kept and the waybill stays on screen to be tried again;
        // after it the filing has reported its own failures.
        if (stamped)
            throw;
        Dialogs().MessageBox(ProductName, e.what(), MsgIcon::Error, MsgButtons::Ok);
        return Outcome::Failed;
    }
    return Outcome::Issued;
}

bool TWaybillRoad::Validate(const TWaybillSnapshot& snap) {
    bool valid = true;
    if (snap.ivaExempt && snap.retainIva) {
        Say(" Facturación", "No le pueden reter IVA si no es causante del mismo, verifique.",
            MsgIcon::Warning);
        valid = false;
    }
    if (Utf8Length(snap.receptorRfc) < 12) {
        m_host.MarkLabel(WaybillLabel::Rfc);
        valid = false;
    }
    if (!ReceptorAddressComplete(snap.receptorRfc, snap.receptor)) {
        m_host.MarkLabel(WaybillLabel::Address);
        valid = false;
    }
    if (snap.conceptCount <= 0)
        valid = false;
    return valid;
}

bool TWaybillRoad::LoadBranchAndCertificate(const TWaybillSnapshot& snap) {
    TIssueRun& run = m_run;
    // A branch that is not in the table (even when others are) has no seal to issue with.
    if (!IssueBranch::LoadBranch(m_company, snap.branchText, run.branch)) {
        Say(" Sucursal/Matriz",
            "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales Digitales.",
            MsgIcon::Warning);
        return false;
    }
    if (IssueBranch::CertificateExpired(run.branch.certificateFile)) {
        Say(" Facturación", "Su certificado ya ha caducado, ¡Use alguno válido!", MsgIcon::Information);
        return false;
    }
    IssueBranch::LoadBranchAddress(m_company, snap.branchText, run.branch);
    return true;
}

bool TWaybillRoad::SealDocument() {
    IssueSealing::TSealHooks hooks;
    hooks.say = [this](const std::string& title, const std::string& text) {
        Say(title, text, MsgIcon::Warning);
    };
    hooks.processMessages = [this] { m_host.ProcessMessages(); };
    return IssueSealing::SealRun(IssueSealing::TSealPlan::Invoice(" Firmado"), hooks, m_run);
}

void TWaybillRoad::FileStamped(const TWaybillSnapshot& snap, const std::string& stamped, int64_t click,
                               IssueJournal::TAttempt& attempt) {
    TIssueRun& run = m_run;
    IssueFiling::TFilingSteps steps =
        IssueFiling::StampedSteps(m_company, run, stamped, snap.branchText, IssueFiling::PdfPath::WithName);
    steps.attempt = &attempt;
    steps.records = [&] { WaybillFiling::RecordIssuedDocument(snap, run, m_company); };
    using IssueFiling::TFilingOutput;
    const IssueJournal::TOutputChoice choice = OutputChoice(snap);
    steps.outputs.insert(
        steps.outputs.end(),
        {TFilingOutput{.failure = {},
                       .make = [this] { Say(" Timbrado", "Timbrado exitoso.", MsgIcon::Warning); }},
         // A ticket asks whether to print it again: what failed is told before.
         TFilingOutput{.failure = "no se pudo imprimir o generar el PDF",
                       .make = [&] { PrintOrRender(snap, click); },
                       .asks = choice.ticket,
                       .done = choice.ticket ? IssueJournal::kDoneTicket : IssueJournal::kDonePdf},
         TFilingOutput{.failure = "no se pudo mostrar el documento",
                       .make = [&] { OfferPdf(snap); },
                       .byPerson = true,
                       .needsPrevious = true,
                       .asks = choice.offer,
                       .done = IssueJournal::kDoneOffer}});
    const std::string lead = "La carta porte " + run.serie + std::to_string(run.folio) + " fue timbrada";
    steps.tell = [&](const IssueFiling::TFilingOutcome& untold) {
        Say(" Facturación", IssueFiling::FilingReport(lead, untold), MsgIcon::Warning);
    };
    const IssueFiling::TFilingOutcome outcome = IssueFiling::FileStampedDocument(stamped, steps);
    m_problems = outcome.problems;
    if (outcome.tellFailure)
        std::rethrow_exception(outcome.tellFailure);
}

IssueJournal::TOutputChoice TWaybillRoad::OutputChoice(const TWaybillSnapshot& snap) const {
    IssueJournal::TOutputChoice choice;
    choice.ticket = m_settings.output && snap.ticketAlways;
    choice.pdf = choice.offer = m_settings.output && !snap.ticketAlways;
    return choice;
}

void TWaybillRoad::PrintOrRender(const TWaybillSnapshot& snap, int64_t click) {
    const TIssueRun& run = m_run;
    if (!m_settings.output)
        return;
    // The renderer's waybill switch is left alone: the PDF library sets its own for a "traslado"
    // document, and the ticket does not read it.
    if (snap.ticketAlways) {
        TXMLDocument document;
        PrintTicket(snap.miniprinterDriver == 1 ? 1 : 0, snap.miniprinterPort, document, run.xmlPath,
                    PrinterSettings::Read(m_company.programFolder),
                    TicketWindow(snap.additionalFieldsEnabled ? snap.additionalInfo : TAditionalInfo{},
                                 snap.totals.total, run.currencyCode));
        return;
    }
    MakePdfSince(m_company, m_settings.pdf, run.xmlPath, run.pdfPath, snap.currencyItemText, click);
}

void TWaybillRoad::OfferPdf(const TWaybillSnapshot& snap) {
    const TIssueRun& run = m_run;
    if (!m_settings.output || snap.ticketAlways)
        return;
    if (Dialogs().MessageBox(TituloEditor(" Imprimiendo"),
                             "La factura fue generada, la puede consultar en reporte mensual, ¿Desea "
                             "imprimirla ahora?",
                             MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes) {
        m_host.Minimize();
        m_host.ShowPreview(run.pdfPath);
    }
}

TWaybillRoad::Outcome IssueWaybill(const TWaybillSnapshot& snapshot, TWaybillHost& window) {
    return TWaybillRoad(OpenIssueCompany(), window, TWaybillSettings{}).Run(snapshot);
}
