/*
 * Takes one receipt from a snapshot of the window to a stamped and filed document. Run resets the
 * run state, reads the options, checks the serie and the branch list and asks for confirmation,
 * then validates, takes the currency, loads branch and certificate, settles unknown stamps,
 * reserves a folio, assembles and checks the text, seals, sends it for stamping and files it. The
 * private steps all work on m_run, and FilingProblems reads m_problems afterwards. Until `stamped`
 * is set, every failure shows a message and returns Failed with the receipt left on screen; after
 * it, exceptions leave Run.
 */
#include "ReceiptRoad.h"

#include "IssueJournalKinds.h"

#include "CFDRender.h"
#include "Exceptions.h"
#include "Format.h"
#include "IssueBranch.h"
#include "IssueChecks.h"
#include "IssueFilingSteps.h"
#include "IssueStamping.h"
#include "Program.h"
#include "ReceiptFiling.h"
#include "ReceiptFragments.h"
#include "ReceptorCheck.h"
#include "RoadScopes.h"
#include "SmallDialogs.h"
#include "TextImport.h"

// The company is copied and the settings are moved in, but the host is only referenced, so the
// window must outlive the road.
TReceiptRoad::TReceiptRoad(const TIssueCompany& company, TReceiptHost& host, TReceiptSettings settings)
    : m_company(company), m_host(host), m_settings(std::move(settings)) {}

IssueSealing::TSealPlan TReceiptRoad::SealPlan() {
    // Starts from the shared invoice plan under the " Firmado" title and replaces only the two
    // pauses and the error text.
    IssueSealing::TSealPlan plan = IssueSealing::TSealPlan::Invoice(" Firmado");
    plan.attemptPauseMs = 100;
    plan.failedCyclePauseMs = 5000;
    plan.errorText =
        "Error:0x001.- Se genero un error al abrir la key, verifique que la contraseña sea correcta";
    return plan;
}

void TReceiptRoad::Say(const std::string& context, const std::string& text, MsgIcon icon) {
    // Every message of the road goes through here: the title comes from TituloEditor(context) and
    // the box has a single OK button.
    Dialogs().MessageBox(TituloEditor(context), text, icon, MsgButtons::Ok);
}

TReceiptRoad::Outcome TReceiptRoad::Run(const TReceiptSnapshot& snap) {
    // Both are reset on every call, so LastRun and FilingProblems describe only this attempt,
    // including one that returns NotStarted.
    m_run = TIssueRun{};
    m_problems.clear();
    TIssueRun& run = m_run;
    // Runs on every return and on a rethrown exception, so the payment form goes back even when
    // nothing was started.
    const AtScopeEnd stage16([this] { m_host.ResetPaymentForm(); });
    // Taken before any dialog, and handed through FileStamped to MakePdf as the time MakePdfSince
    // works from.
    const int64_t click = FileClockNow();

    // 1. ReadDocumentOptions
    run.options = ReadDocumentOptions(m_company.programFolder, m_company.companyKey);
    // The options reach the window before the serie check, so even a NotStarted run leaves them
    // applied; Validate later reads run.options.donataria from here.
    m_host.ApplyOptions(run.options);
    // With no serie chosen the road returns quietly, without any message.
    if (!snap.serieChosen)
        return Outcome::NotStarted;
    run.serie = IssueFiling::SerieOfItem(snap.serieItem);
    // 2.
    m_host.LabelsBlack();
    const int64_t free = m_host.FreeMemoryMB();
    // A free amount of 0 or less is taken as unknown and not warned about. For example, 100 MB
    // warns and 128 MB does not, and in either case the run continues.
    if (free > 0 && free < 128)
        Say(" Memoria RAM Inapropiada",
            "Su equípo posee menos de 128 MB de memoria libres, puede presentar dificultades al firmar",
            MsgIcon::Warning);
    // 3. The totals were recalculated when the snapshot was taken.
    run.TakeIssueTime(Now());
    // 4. ConfirmIssue
    if (snap.branchListEmpty) {
        // This stops before the confirmation question, while nothing has been reserved yet.
        Say(" Firmado", "Seleccione una matriz/sucursal para poder facturar", MsgIcon::Warning);
        return Outcome::NotStarted;
    }
    // A serie names the receipt's files.
    if (!IssueFiling::ValidSerie(run.serie)) {
        // The serie is checked before the question, so an invalid one never reaches the folio or
        // the file names.
        Say(" Recibos", IssueFiling::InvalidSerieText(run.serie), MsgIcon::Warning);
        return Outcome::NotStarted;
    }
    // Any answer other than Yes, including closing the box, returns NotStarted.
    if (Dialogs().MessageBox(TituloEditor(" Recibos"),
                             "Está a punto de crear un recibo con fecha " + run.displayDateText +
                                 ", ¿Desea crearlo?",
                             MsgIcon::Question, MsgButtons::YesNo) != ModalResult::Yes)
        return Outcome::NotStarted;

    // Keeps the host busy until Run leaves by any path, including an exception.
    const BusyScope<TReceiptHost> stage15(m_host);
    // Decides in the catch whether an exception is shown as a failure before the stamp or
    // rethrown.
    bool stamped = false;
    try {
        // 5. ValidateDocument
        if (!Validate(snap)) {
            // Validate has already marked the wrong labels and shown its own IVA warning; this
            // message comes on top of those.
            Dialogs().MessageBox(ProductName, "¡Llene los campos correctamente!", MsgIcon::Information,
                                 MsgButtons::Ok);
            return Outcome::Failed;
        }
        // 6. Currency
        run.TakeCurrency(snap.currency, snap.currencySuffix, "1.00");
        // 7, 8. LoadBranchAndCertificate, AssignFolio (reserved, handed back unless stamped)
        if (!LoadBranchAndCertificate(snap))
            return Outcome::Failed;
        // A document of the company whose stamp stayed unknown is settled before a new folio.
        if (const std::string settled = IssueJournal::SettleUnknownStamps(m_company); !settled.empty()) {
            // Returns before the attempt is built, so no folio is reserved while an older stamp is
            // unsettled.
            Say(" Firmado", settled, MsgIcon::Warning);
            return Outcome::Failed;
        }
        // The folio comes from this attempt, which lives until the try block ends; every return
        // inside the block leaves it there.
        IssueJournal::TAttempt attempt(m_company, Trim(snap.branchText), run.serie,
                                       IssueJournal::kReceiptKind);
        run.folio = attempt.Folio();
        // 9. AssembleCfdi
        const TAssembledReceipt assembled = AssembleReceipt(snap, run, m_company);
        run.document = assembled.document;
        run.addenda = assembled.addenda;
        // SealDocument writes the sealed file to this path, so it is set before sealing.
        run.sealedPath = attempt.SealedPath();
        // CheckDocument, its figures and its columns: a document that fails is neither sealed nor
        // stamped, and its folio is handed back.
        const IssueValidation::TDocumentCheck check = IssueValidation::CheckForIssue(
            m_company.programFolder, run.document, {},
            IssueValidation::RecordedColumns(run, Trim(snap.branchText), snap.receptorRfc, snap.totals.total,
                                             snap.totals.iva));
        // The check runs before sealing, so a document that fails it costs neither a seal nor a
        // stamp.
        if (!check.valid) {
            Say(IssueValidation::kCheckTitle, check.message, MsgIcon::Warning);
            return Outcome::Failed;
        }
        // 10. SealDocument
        if (!SealDocument())
            return Outcome::Failed;
        // 11. StampDocument, once what is sent is in the journal
        const IssueJournal::TSent sent =
            attempt.Send(run.serie, run.addenda, IssueJournal::ReceiptPlan(snap, run, OutputChoice()));
        // When nothing was sent, the error text is shown after a fixed prefix.
        if (!sent.sent) {
            Say(" Firmado", "No se envió el documento a timbrar: " + sent.error, MsgIcon::Warning);
            return Outcome::Failed;
        }
        // It may be stamped: the window is cleared, so that the same receipt is not issued again
        // as if nothing had been sent.
        if (sent.unsettled) {
            // The serie and the folio are joined with no separator: serie "A" and folio 12 give
            // "A12".
            Say(" Firmado", IssueJournal::UnsettledMessage(run.serie + std::to_string(run.folio), sent),
                MsgIcon::Warning);
            m_host.ClearDocument();
            return Outcome::Failed;
        }
        // The service answered but refused: the receipt stays on screen and the attempt is left by
        // returning.
        if (!sent.error.empty()) {
            Say(" Firmado", IssueStamping::RefusalMessage(sent.error), MsgIcon::Warning);
            return Outcome::Failed;
        }
        // Set before filing, so any exception the filing raises is rethrown instead of being
        // reported as a failure before the stamp.
        stamped = true;
        // 12 to 14, then the window cleared for the next receipt.
        FileStamped(snap, sent.stamped, click, attempt);
        // Reached only when FileStamped returns normally.
        m_host.ClearDocument();
    } catch (const std::exception& e) {
        // Before the stamp nothing is kept and the receipt stays on screen to be tried again;
        // after it the filing has reported its own failures.
        if (stamped)
            throw;
        // The text of any library error is shown under the product name; by now stack unwinding
        // has already left the attempt.
        Dialogs().MessageBox(ProductName, e.what(), MsgIcon::Error, MsgButtons::Ok);
        return Outcome::Failed;
    }
    // Issued even if some filing steps failed; their texts are in m_problems.
    return Outcome::Issued;
}

bool TReceiptRoad::Validate(const TReceiptSnapshot& snap) {
    // Every rule is checked without stopping early, so all wrong labels turn red at once; only the
    // IVA rule shows a message.
    bool valid = true;
    // An exempt receipt with either retention button checked fails.
    if (snap.Exempt() && (snap.twoThirds || snap.allIva)) {
        Say(" Recibos", "No le pueden reter IVA si no es causante del mismo, verifique.", MsgIcon::Warning);
        valid = false;
    }
    // An RFC of 11 characters, for example, marks the Rfc label; 12 or more passes this check.
    if (Utf8Length(snap.receptorRfc) < 12) {
        m_host.MarkLabel(ReceiptLabel::Rfc);
        valid = false;
    }
    if (!ReceptorAddressComplete(snap.receptorRfc, snap.receptor)) {
        m_host.MarkLabel(ReceiptLabel::Address);
        valid = false;
    }
    // An amount below 1 (say 0.50) fails unless the company's options mark it donataria; this
    // relies on Run having read the options first.
    if (snap.totals.amount < 1 && !m_run.options.donataria) {
        m_host.MarkLabel(ReceiptLabel::Amount);
        valid = false;
    }
    // A concept of blanks alone is none.
    if (Unit8::IsBlankDescription(snap.conceptText)) {
        m_host.MarkLabel(ReceiptLabel::Concept);
        valid = false;
    }
    // Only a lease needs the cuenta predial; a fee receipt may leave it empty.
    if (snap.kind == ReceiptKind::Lease && snap.cuentaPredial.empty()) {
        m_host.MarkLabel(ReceiptLabel::Predial);
        valid = false;
    }
    return valid;
}

bool TReceiptRoad::LoadBranchAndCertificate(const TReceiptSnapshot& snap) {
    TIssueRun& run = m_run;
    // Fills run.branch; the certificate check below reads its certificateFile.
    if (!IssueBranch::LoadBranch(m_company, snap.branchText, run.branch)) {
        Dialogs().MessageBox("Sucursal/Matriz",
                             "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales "
                             "Digitales.",
                             MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    // An expired certificate stops the run before the address is loaded.
    if (IssueBranch::CertificateExpired(run.branch.certificateFile)) {
        Say(" Facturación", "Su certificado ya ha caducado, ¡Use alguno válido!", MsgIcon::Information);
        return false;
    }
    // The result of this call is not checked, so the step succeeds whatever the address load
    // gives.
    IssueBranch::LoadBranchAddress(m_company, snap.branchText, run.branch);
    return true;
}

bool TReceiptRoad::SealDocument() {
    // The hooks let the sealing loop warn under the road's titles, keep the window responsive
    // between attempts and pause through settings.sleep; SealRun works on m_run, which must
    // already hold the document and sealedPath.
    IssueSealing::TSealHooks hooks;
    hooks.say = [this](const std::string& title, const std::string& text) {
        Say(title, text, MsgIcon::Warning);
    };
    hooks.processMessages = [this] { m_host.ProcessMessages(); };
    hooks.sleep = m_settings.sleep;
    return IssueSealing::SealRun(SealPlan(), hooks, m_run);
}

void TReceiptRoad::FileStamped(const TReceiptSnapshot& snap, const std::string& stamped, int64_t click,
                               IssueJournal::TAttempt& attempt) {
    TIssueRun& run = m_run;
    // The shared stamped steps, with the PDF path left for later, which MakePdf sets.
    IssueFiling::TFilingSteps steps =
        IssueFiling::StampedSteps(m_company, run, stamped, snap.branchText, IssueFiling::PdfPath::Later);
    // Only a raw pointer: the attempt belongs to Run and is valid only during this call.
    steps.attempt = &attempt;
    // This lambda and those below capture locals by reference, which works because
    // FileStampedDocument runs them before this function returns.
    steps.records = [&] { ReceiptFiling::RecordIssuedDocument(snap, run, m_company); };
    using IssueFiling::TFilingOutput;
    // The TXT export is always the first output and needs no file of its own.
    steps.outputs.push_back({.failure = "no se pudo exportar el archivo TXT",
                             .make = [&] { ReceiptFiling::ExportTxt(snap, run, m_company, m_settings.txt); },
                             .needsFile = false,
                             .done = IssueJournal::kDoneTxt});
    // With output off, neither PDF step is added; OutputChoice reports the same choice to the
    // journal.
    if (m_settings.output)
        steps.outputs.insert(steps.outputs.end(), {TFilingOutput{.failure = "no se pudo generar el PDF",
                                                                 .make = [&] { MakePdf(click); },
                                                                 .done = IssueJournal::kDonePdf},
                                                   TFilingOutput{.failure = "no se pudo mostrar el PDF",
                                                                 .make = [&] { OfferPdf(); },
                                                                 .byPerson = true,
                                                                 .needsPrevious = true,
                                                                 .asks = true,
                                                                 .done = IssueJournal::kDoneOffer}});
    // For example "El recibo A12 fue timbrado", the lead of every filing report.
    const std::string lead = "El recibo " + run.serie + std::to_string(run.folio) + " fue timbrado";
    steps.tell = [&](const IssueFiling::TFilingOutcome& untold) {
        Say(" Recibos", IssueFiling::FilingReport(lead, untold), MsgIcon::Warning);
    };
    const IssueFiling::TFilingOutcome outcome = IssueFiling::FileStampedDocument(stamped, steps);
    // The problems are stored before any rethrow, so FilingProblems lists them even when the
    // report itself failed.
    m_problems = outcome.problems;
    if (outcome.tellFailure)
        std::rethrow_exception(outcome.tellFailure);
}

IssueJournal::TOutputChoice TReceiptRoad::OutputChoice() const {
    IssueJournal::TOutputChoice choice;
    // The PDF and the offer both follow the single `output` flag, matching the outputs FileStamped
    // adds.
    choice.pdf = choice.offer = m_settings.output;
    choice.txt = m_settings.txt;
    return choice;
}

void TReceiptRoad::MakePdf(int64_t click) {
    TIssueRun& run = m_run;
    // Only the folder and the extension change, so the stamped XML is never the PDF's path.
    run.pdfPath = render::PdfPathForXml(run.xmlPath);
    MakePdfSince(m_company, m_settings.pdf, run.xmlPath, run.pdfPath, "", click);
}

void TReceiptRoad::OfferPdf() {
    const TIssueRun& run = m_run;
    // Yes minimizes the window and then previews run.pdfPath; No does nothing, and the step still
    // counts as done.
    if (Dialogs().MessageBox(TituloEditor(" Imprimiendo"),
                             "El comprobante fue generado, la puede consultar en reporte mensual, ¿Desea "
                             "imprimirla ahora?",
                             MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes) {
        m_host.Minimize();
        m_host.ShowPreview(run.pdfPath);
    }
}
