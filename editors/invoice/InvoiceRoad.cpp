#include "InvoiceRoad.h"

#include "DocumentSlots.h"
#include "EDatabaseError.h"
#include "EditorRules.h"
#include "ExceptionLog.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "IepsCalculation.h"
#include "InvoiceAssembly.h"
#include "InvoiceFiling.h"
#include "InvoiceOutput.h"
#include "InvoiceTotals.h"
#include "IssueBranch.h"
#include "IssueChecks.h"
#include "IssueFilingSteps.h"
#include "IssueJournalKinds.h"
#include "IssueOutput.h"
#include "IssueSealing.h"
#include "IssueStamping.h"
#include "Program.h"
#include "ReceptorCheck.h"
#include "RoadScopes.h"
#include "SmallDialogs.h"
#include "Unit8State.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// What the invoice counts in its figures its own way: the calculator's fuel rows by the price file,
// the services amount in the total, and the local taxes' rates.
IssueValidation::TFigureRules FigureRules(const TIssueSnapshot& snap, const std::string& programFolder) {
    IssueValidation::TFigureRules rules;
    for (const TIssueConcept& c : snap.concepts)
        if (TTotalesFactura::LineaPrecioCombustible(c.descripcion) >= 0) {
            rules.fuels = CalculoIEPS::ImportesPorLitro(CalculoIEPS::LeeOCrea(
                (std::filesystem::path(programFolder) / CalculoIEPS::kArchivo).string()));
            break;
        }
    if (snap.servicesEnabled)
        rules.services = std::round(snap.servicesAmount * 100) / 100;
    rules.localRates = LocalRatesOf(snap);
    return rules;
}

} // namespace

TIssueRoad::TIssueRoad(const TIssueCompany& company, TIssueHost& host, TIssueSettings settings)
    : m_company(company), m_host(host), m_settings(std::move(settings)) {}

void TIssueRoad::Say(const std::string& context, const std::string& text, MsgIcon icon, Kind kind) {
    if (kind == Kind::Logged && m_settings.silent) {
        Unit8::LogException(text);
        return;
    }
    Dialogs().MessageBox(TituloEditor(context), text, icon, MsgButtons::Ok);
}

IssueOutcome TIssueRoad::Run(const TIssueSnapshot& snap) {
    m_run = TIssueRun{};
    m_problems.clear();
    TIssueRun& run = m_run;

    // ReadDocumentOptions
    run.options = ReadDocumentOptions(m_company.programFolder, m_company.companyKey);
    m_host.ApplyOptions(run.options);
    if (!snap.serieChosen)
        return IssueOutcome::NotStarted;
    run.serie = IssueFiling::SerieOfItem(snap.serieItem);
    m_host.LabelsBlack();
    // A serie names the document's files.
    if (!IssueFiling::ValidSerie(run.serie)) {
        Say(" Facturación", IssueFiling::InvalidSerieText(run.serie), MsgIcon::Warning, Kind::Logged);
        return IssueOutcome::NotStarted;
    }
    if (!m_settings.silent) {
        const int64_t free = m_host.FreeMemoryMB();
        if (free > 0 && free < 128)
            Dialogs().MessageBox(
                TituloEditor(" Memoria RAM Inapropiada"),
                "Su equipo posee menos de 128 MB de memoria libres, puede presentar dificultades "
                "al firmar",
                MsgIcon::Warning, MsgButtons::Ok);
    }
    run.TakeIssueTime(Now());
    if (snap.branchListEmpty) {
        Say(" Firmado", "Seleccione una matriz/sucursal para poder facturar", MsgIcon::Warning, Kind::Logged);
        return IssueOutcome::NotStarted;
    }
    // ConfirmIssue
    if (!m_settings.silent || m_settings.generationAlert) {
        if (Dialogs().MessageBox(TituloEditor(" Facturación"),
                                 "Está apunto de facturar con fecha " + run.displayDateText +
                                     ",¿Desea generar la factura?",
                                 MsgIcon::Question, MsgButtons::YesNo) != ModalResult::Yes)
            return IssueOutcome::NotStarted;
    }

    bool issued = false;
    bool unsettled = false;
    {
        const BusyScope<TIssueHost> busy(m_host);
        try {
            const bool valid = Validate(snap);
            if (!valid) {
                if (m_settings.silent)
                    Unit8::LogException("¡Llene los campos correctamente!");
                else
                    Dialogs().MessageBox(ProductName, "¡Llene los campos correctamente!",
                                         MsgIcon::Information, MsgButtons::Ok);
            }
            // Currency of the document.
            run.TakeCurrency(snap.currency, run.options.NationalCode(), "1");
            const bool goOn = LoadBranchAndCertificate(snap);
            if (valid && goOn && NoUnknownStamps()) {
                // AssignFolio: reserved now, handed back unless the document goes to stamping.
                IssueJournal::TAttempt attempt(m_company, Trim(snap.branchText), run.serie,
                                               IssueJournal::kInvoiceKind);
                run.folio = attempt.Folio();
                const TAssembledCfdi assembled = AssembleCfdi(
                    snap, run, m_company,
                    run.options.donataria ? ReglasFactura::NodoDonatarias(run.options.advanced.nautorizacion,
                                                                          run.options.advanced.fautorizacion)
                                          : std::string());
                m_host.CustomsListed(assembled.customs);
                run.document = assembled.document;
                run.addenda = assembled.addenda;
                run.sealedPath = attempt.SealedPath();
                // CheckDocument, its figures and its columns: a document that fails is neither
                // sealed nor stamped and its folio is handed back; it stays on screen.
                const IssueValidation::TDocumentCheck check = IssueValidation::CheckForIssue(
                    m_company.programFolder, run.document, FigureRules(snap, m_company.programFolder),
                    InvoiceFiling::RecordedColumns(snap, run, assembled.customs));
                if (!check.valid)
                    Say(IssueValidation::kCheckTitle, check.message, MsgIcon::Warning, Kind::Logged);
                else if (SealDocument()) {
                    const IssueJournal::TSent sent =
                        attempt.Send(run.serie, run.addenda,
                                     IssueJournal::InvoicePlan(snap, run, assembled.customs,
                                                               InvoiceOutputChoice(snap, m_settings)),
                                     [&] {
                                         if (m_settings.beforeStamp)
                                             m_settings.beforeStamp(run.serie, run.folio);
                                     });
                    if (!sent.sent && sent.busy && m_settings.silent) {
                        // Unattended, a database another program held is no fault of the sale: the
                        // TXT bridge keeps it for when the database is free.
                        throw EDatabaseError::OfEngine(SQLITE_BUSY, {},
                                                       "No se envió el documento a timbrar: " + sent.error);
                    } else if (!sent.sent) {
                        Say(" Firmado", "No se envió el documento a timbrar: " + sent.error, MsgIcon::Warning,
                            Kind::Logged);
                    } else if (sent.unsettled) {
                        const std::string text =
                            IssueJournal::UnsettledMessage(run.serie + std::to_string(run.folio), sent);
                        // Unattended, a failure keeps the TXT bridge's claim on the sale while the
                        // document's entry is open.
                        if (m_settings.silent)
                            throw Exception(text);
                        Say(" Firmado", text, MsgIcon::Warning, Kind::Box);
                        unsettled = true;
                    } else if (!sent.error.empty() && m_settings.silent &&
                               IssueJournal::CouldNotLook(sent.error)) {
                        throw IssueJournal::EServiceCannotStamp(IssueStamping::RefusalMessage(sent.error));
                    } else if (!sent.error.empty()) {
                        Dialogs().MessageBox(TituloEditor(" Firmado"),
                                             IssueStamping::RefusalMessage(sent.error), MsgIcon::Warning,
                                             MsgButtons::Ok);
                    } else {
                        issued = true;
                        FileStamped(snap, assembled, sent.stamped, attempt);
                    }
                }
            }
        } catch (...) {
            // Up to the stamp nothing is kept: the document stays on screen to be tried again
            // (unattended, the next file comes), and the failure is shown by the caller.
            if (m_settings.silent)
                m_host.ClearDocument();
            throw;
        }
        // ResetEditor; also after a stamp left unknown, so that the same sale is not issued again
        // as if nothing had been sent.
        if (issued || unsettled || m_settings.silent)
            m_host.ClearDocument();
    }
    return issued ? IssueOutcome::Issued : IssueOutcome::Failed;
}

bool TIssueRoad::Validate(const TIssueSnapshot& snap) {
    bool valid = true;
    if (snap.ivaExempt && snap.retainIva) {
        Say(" Facturación", "No le pueden reter IVA si no es causante del mismo, verifique.",
            MsgIcon::Warning, Kind::Logged);
        valid = false;
    }
    if (Utf8Length(snap.receptorRfc) < 12) {
        m_host.MarkRfcLabel();
        valid = false;
    }
    const size_t account = Utf8Length(snap.accountNumber);
    if (account >= 1 && account <= 3) {
        Dialogs().MessageBox(ProductName, "El número de cuenta de pago debe ser mayor de 3 caracteres.",
                             MsgIcon::None, MsgButtons::Ok);
        valid = false;
    }
    if (!ReceptorAddressComplete(snap.receptorRfc, snap.receptor)) {
        m_host.MarkAddressLabel();
        valid = false;
    }
    // Said in its own words: unattended, the summary alone would not tell what is missing.
    if (snap.concepts.empty()) {
        Say(" Facturación", "¡La factura no tiene conceptos!", MsgIcon::Warning, Kind::Logged);
        valid = false;
    }
    return valid;
}

bool TIssueRoad::NoUnknownStamps() {
    bool holds = false;
    const std::string settled = IssueJournal::SettleUnknownStamps(m_company, &holds);
    if (settled.empty())
        return true;
    if (m_settings.silent) {
        // Unattended, each file is a sale of its own, claimed once: an earlier document settled now
        // is another sale's, and this one goes on. One that still holds the next folio makes the
        // sale wait, claimed by its bridge, for when it is settled.
        if (holds)
            throw IssueJournal::EFolioHeld(settled, IssueJournal::DocumentsHoldingFolio(m_company));
        // Its last line would tell a person that the new document was not made: here it is made now.
        Say(" Firmado", IssueJournal::WithoutClosingLine(settled) + "\nSe sigue con el documento nuevo.",
            MsgIcon::Warning, Kind::Logged);
        return true;
    }
    Say(" Firmado", settled, MsgIcon::Warning, Kind::Logged);
    return false;
}

bool TIssueRoad::LoadBranchAndCertificate(const TIssueSnapshot& snap) {
    bool goOn = true;
    if (!IssueBranch::LoadBranch(m_company, snap.branchText, m_run.branch)) {
        Say(" Sucursal/Matriz",
            "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales Digitales.",
            MsgIcon::Warning, Kind::Logged);
        goOn = false;
    } else {
        if (IssueBranch::CertificateExpired(m_run.branch.certificateFile)) {
            Say(" Facturación", "Su certificado ya ha caducado, ¡Use alguno válido!", MsgIcon::Information,
                Kind::Logged);
            goOn = false;
        }
    }
    IssueBranch::LoadBranchAddress(m_company, snap.branchText, m_run.branch);
    return goOn;
}

bool TIssueRoad::SealDocument() {
    IssueSealing::TSealPlan plan = IssueSealing::TSealPlan::Invoice(" Firmado");
    plan.cycles = kCycles;
    plan.attempts = kAttempts;
    plan.minimumSeal = kMinimumSeal;
    IssueSealing::TSealHooks hooks;
    hooks.say = [this](const std::string& title, const std::string& text) {
        Say(title, text, MsgIcon::Warning, Kind::Logged);
    };
    hooks.processMessages = [this] { m_host.ProcessMessages(); };
    return IssueSealing::SealRun(plan, hooks, m_run);
}

void TIssueRoad::FileStamped(const TIssueSnapshot& snap, const TAssembledCfdi& assembled,
                             const std::string& stamped, IssueJournal::TAttempt& attempt) {
    TIssueRun& run = m_run;
    Unit8::GenerationResult = true;
    IssueFiling::TFilingSteps steps =
        IssueFiling::StampedSteps(m_company, run, stamped, snap.branchText, IssueFiling::PdfPath::WithName);
    steps.attempt = &attempt;
    steps.records = [&] { InvoiceFiling::RecordIssuedDocument(snap, run, m_company, assembled.customs); };
    // The company's own layout that fails is told by its own message and makes no PDF to offer.
    bool pdfMade = false;
    const IssueJournal::TOutputChoice choice = InvoiceOutputChoice(snap, m_settings);
    using IssueFiling::TFilingOutput;
    steps.outputs.insert(
        steps.outputs.end(),
        {TFilingOutput{.failure = "no se pudo exportar el archivo TXT",
                       .make = [&] { InvoiceFiling::ExportTxt(snap, run, m_company, m_settings.txt); },
                       .needsFile = false,
                       .done = IssueJournal::kDoneTxt},
         TFilingOutput{.failure = {}, .make = [&] { SayStamped(m_settings); }},
         // A ticket asks whether to print it again: what failed is told before.
         TFilingOutput{.failure = "no se pudo imprimir o generar el PDF",
                       .make = [&] { pdfMade = PrintOrRender(snap, run, m_company, m_settings, m_host); },
                       .asks = choice.ticket,
                       .done = choice.ticket ? IssueJournal::kDoneTicket : IssueJournal::kDonePdf,
                       .made = [&] { return pdfMade; }},
         // The mail window and the question both hand over the PDF: without it neither comes.
         TFilingOutput{.failure = "no se pudo mostrar el documento",
                       .make = [&] { MailOrOffer(snap, run, m_settings, m_host); },
                       .byPerson = true,
                       .needsPrevious = true,
                       .asks = choice.mail || choice.offer,
                       .done = choice.mail ? IssueJournal::kDoneMail : IssueJournal::kDoneOffer}});
    const std::string lead = "La factura " + run.serie + std::to_string(run.folio) + " fue timbrada";
    steps.tell = [&](const IssueFiling::TFilingOutcome& untold) {
        const std::string text = IssueFiling::FilingReport(lead, untold);
        // Unattended, nobody is there to click a box, which would hold the bridge's cycle: the log says
        // it, as it says the road's messages before the stamp.
        if (m_settings.silent) {
            Unit8::LogException(text);
            return;
        }
        Dialogs().MessageBox(TituloEditor(" Facturación"), text, MsgIcon::Warning, MsgButtons::Ok);
    };
    const IssueFiling::TFilingOutcome outcome = IssueFiling::FileStampedDocument(stamped, steps);
    m_problems = outcome.problems;
    if (outcome.tellFailure)
        std::rethrow_exception(outcome.tellFailure);
}
