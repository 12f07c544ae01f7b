/*
 * Drives one invoice from the editor's snapshot to a stamped, filed document. Run reads the
 * options and checks the serie, the branch and the user's confirmation. Under a busy scope it then
 * validates, picks the currency, loads the branch and certificate, assembles and seals the CFDI,
 * and hands it to stamping. All steps share m_run, which Run resets first, and m_problems, which
 * collects failures after the stamp. FileStamped files the stamped XML and runs each bookkeeping
 * and output step in isolation, so one failure is reported without stopping the rest.
 */
#include "IssueRoad.h"

#include "CFDRender.h"
#include "CompanyTables.h"
#include "DialogosPequenos.h"
#include "ExceptionLog.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueOutput.h"
#include "IssueStamping.h"
#include "OpenGuard.h"
#include "Program.h"
#include "QrBitmap.h"
#include "QuoteIdent.h"
#include "ReglasFactura.h"
#include "SelloSucursal.h"
#include "Signer.h"
#include "TQuery.h"
#include "Unit8State.h"

#include <cstring>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGenericRfc = "XAXX010101000";
constexpr const char* kKeyMessage =
    "Se genero un error al abrir la key, verifíque que la contraseña sea correcta";
constexpr const char* kShortSealMessage =
    "No se pudo firmar, espere unos minutos y vuelva intentar, si continua el problema cierre la aplicación";

// The window's buttons come back on every exit, whatever leaves the road.
class BusyScope {
public:
    explicit BusyScope(TIssueHost& host) : m_host(host) { m_host.SetBusy(true); }
    ~BusyScope() { m_host.SetBusy(false); }
    // Copying is deleted so the SetBusy(true) and SetBusy(false) pair runs exactly once per scope.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TIssueHost& m_host;
};

// Keeps the text before the first "->": "A->12" gives "A", and an item without an arrow is
// returned whole.
std::string SerieOfItem(const std::string& item) {
    const size_t arrow = item.find("->");
    return arrow == std::string::npos ? item : item.substr(0, arrow);
}

std::string Field(TQuery& q, const char* name) {
    return q.FieldByName(name).AsString();
}

} // namespace

TIssueRoad::TIssueRoad(const TIssueCompany& company, TIssueHost& host, TIssueSettings settings)
    : m_company(company), m_host(host), m_settings(std::move(settings)) {}

// Only Logged messages in a silent run go to the exception log; every other case shows a dialog,
// even when silent.
void TIssueRoad::Say(const std::string& context, const std::string& text, MsgIcon icon, Kind kind) {
    if (kind == Kind::Logged && m_settings.silent) {
        Unit8::LogException(text);
        return;
    }
    Dialogs().MessageBox(TituloEditor(context), text, icon, MsgButtons::Ok);
}

IssueOutcome TIssueRoad::Run(const TIssueSnapshot& snap) {
    // Clearing the run and the problem list first keeps nothing from a previous invoice in m_run
    // or in the summary FileStamped builds.
    m_run = TIssueRun{};
    m_problems.clear();
    TIssueRun& run = m_run;

    // ReadDocumentOptions
    run.options = ReadDocumentOptions(m_company.programFolder, m_company.companyKey);
    // Options are applied to the host before the serie check, so even a run that returns
    // NotStarted updates the window.
    m_host.ApplyOptions(run.options);
    // Every NotStarted return comes before the busy scope, so nothing has been sealed, stamped or
    // given a folio.
    if (!snap.serieChosen)
        return IssueOutcome::NotStarted;
    run.serie = SerieOfItem(snap.serieItem);
    m_host.LabelsBlack();
    // A serie names the document's files.
    if (!IssueFiling::ValidSerie(run.serie)) {
        Say(" Facturación",
            "La serie \"" + run.serie + "\" no es válida: solo admite letras A a Z, Ñ y dígitos.",
            MsgIcon::Warning, Kind::Logged);
        return IssueOutcome::NotStarted;
    }
    if (!m_settings.silent) {
        const int64_t free = m_host.FreeMemoryMB();
        // A non-positive reading gives no warning; 100 MB warns and 128 does not.
        if (free > 0 && free < 128)
            Dialogs().MessageBox(
                TituloEditor("Memoria RAM Inapropiada"),
                "Su equipo posee menos de 128 MB de memoria libres, puede presentar dificultades "
                "al firmar",
                MsgIcon::Warning, MsgButtons::Ok);
    }
    // One captured time is formatted twice: a date-T-time form and a day/month/year form, the
    // second being the one shown in the confirmation below.
    run.issueTime = Now();
    run.issueDateText = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", run.issueTime);
    run.displayDateText = FormatDateTime("dd/mm/yyyy\" \"hh:nn:ss", run.issueTime);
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
    {
        const BusyScope busy(m_host);
        try {
            // A failed validation does not stop the currency choice or the branch lookup below; it
            // only keeps the document from being assembled, so the run ends as Failed.
            const bool valid = Validate(snap);
            if (!valid) {
                if (m_settings.silent)
                    Unit8::LogException("¡Llene los campos correctamente!");
                else
                    Dialogs().MessageBox(ProductName, "¡Llene los campos correctamente!",
                                         MsgIcon::Information, MsgButtons::Ok);
            }
            // Currency of the document.
            if (snap.currency == 1) {
                // Currency 1 is USD and 2 is EUR, each with its configured sale rate; any other
                // value uses the national code with rate "1".
                run.currencyCode = "USD";
                run.currencyKind = CurrencyKind::USD;
                run.rateText = FloatToStr(run.options.usdSale);
            } else if (snap.currency == 2) {
                run.currencyCode = "EUR";
                run.currencyKind = CurrencyKind::EUR;
                run.rateText = FloatToStr(run.options.eurSale);
            } else {
                run.currencyCode = run.options.NationalCode();
                run.currencyKind = CurrencyKind::MXN;
                run.rateText = "1";
            }
            // goOn is false when the branch or its seal is missing or the certificate has expired;
            // a certificate whose expiry cannot be read throws instead.
            const bool goOn = LoadBranchAndCertificate(snap);
            if (valid && goOn) {
                // The donataria node is built only when the options mark the company as donataria;
                // otherwise an empty string is passed.
                const TAssembledCfdi assembled = AssembleCfdi(
                    snap, run, m_company,
                    run.options.donataria ? ReglasFactura::NodoDonatarias(run.options.advanced.nautorizacion,
                                                                          run.options.advanced.fautorizacion)
                                          : std::string());
                m_host.CustomsListed(assembled.customs);
                run.document = assembled.document;
                run.addenda = assembled.addenda;
                // The sealed file is named from serie and folio, so the folio must already have
                // been assigned by LoadBranchAndCertificate.
                run.sealedPath = IssueFiling::SealedPath(m_company, run.serie, run.folio);
                if (SealDocument()) {
                    const IssueStamping::TStampOutcome stamp =
                        IssueStamping::StampDocument(m_company, run.serie, run.sealedPath, run.addenda);
                    // A non-empty error means the stamp was refused; the run returns Failed, and
                    // the editor is cleared only when silent.
                    if (!stamp.error.empty()) {
                        Dialogs().MessageBox(TituloEditor(" Firmado"),
                                             IssueStamping::RefusalMessage(stamp.error), MsgIcon::Warning,
                                             MsgButtons::Ok);
                    } else {
                        issued = true;
                        FileStamped(snap, assembled, stamp.stamped);
                    }
                }
            }
        } catch (...) {
            // Up to the stamp nothing is kept: the document stays on screen to be tried again
            // (unattended, the next file comes), and the failure is shown by the caller.
            if (m_settings.silent)
                m_host.ClearDocument();
            // The rethrow lets BusyScope restore the window before the caller sees the exception.
            throw;
        }
        // ResetEditor
        if (issued || m_settings.silent)
            m_host.ClearDocument();
    }
    return issued ? IssueOutcome::Issued : IssueOutcome::Failed;
}

bool TIssueRoad::Validate(const TIssueSnapshot& snap) {
    // Checks do not stop at the first failure, so each faulty label is marked in the same pass.
    bool valid = true;
    if (snap.ivaExempt && snap.retainIva) {
        Say(" Facturación", "No le pueden reter IVA si no es causante del mismo, verifique.",
            MsgIcon::Warning, Kind::Logged);
        valid = false;
    }
    // An RFC shorter than 12 characters by Utf8Length marks the RFC label.
    if (Utf8Length(snap.receptorRfc) < 12) {
        m_host.MarkRfcLabel();
        valid = false;
    }
    const TReceptorCliente& r = snap.receptor;
    // The generic RFC skips the street, number, neighbourhood, locality, municipality and state
    // checks; the country check applies to every receptor.
    const bool generic = snap.receptorRfc == kGenericRfc;
    const auto shorter = [](const std::string& text, size_t n) { return Utf8Length(text) < n; };
    bool address = true;
    if (!generic && (shorter(r.direccion, 3) || r.noe.empty() || r.noi.empty() || shorter(r.colonia, 3)))
        address = false;
    const size_t account = Utf8Length(snap.accountNumber);
    // An empty account number is allowed; 1 to 3 characters are rejected and 4 or more pass.
    if (account >= 1 && account <= 3) {
        Dialogs().MessageBox(ProductName, "El número de cuenta de pago debe ser mayor de 3 caracteres.",
                             MsgIcon::None, MsgButtons::Ok);
        valid = false;
    }
    if (!generic && (shorter(r.loc, 3) || shorter(r.mun, 3) || shorter(r.edo, 3)))
        address = false;
    if (shorter(r.pais, 3))
        address = false;
    if (!address) {
        m_host.MarkAddressLabel();
        valid = false;
    }
    // No concepts marks no label and shows nothing here; Run's general fill-in message covers it.
    if (snap.concepts.empty())
        valid = false;
    return valid;
}

bool TIssueRoad::LoadBranchAndCertificate(const TIssueSnapshot& snap) {
    TSession& session = *m_company.session;
    TBranchData& b = m_run.branch;
    // The trimmed name is used for the branch query, the seal lookup and the folio; the address
    // query below binds snap.branchText as given.
    const std::string branch = Trim(snap.branchText);
    TSelloSucursal seal;
    bool found = false;
    {
        TQuery q(session);
        // Ordering by rowid with limit 1 takes the earliest matching row when branch names repeat.
        q.SQL.Add("select sucname, local, muni, edo, pais, tel, mail from " +
                  QuoteIdent(CompanyTableName("dbsucursales", m_company.companyKey)) +
                  " where sucname = :sucname collate ES_CI order by rowid limit 1");
        q.ParamByName("sucname").SetAsString(branch);
        OpenGuard open(q);
        if (!q.Eof()) {
            found = true;
            b.name = Field(q, "sucname");
            b.local = Field(q, "local");
            b.muni = Field(q, "muni");
            b.edo = Field(q, "edo");
            b.pais = Field(q, "pais");
            b.tel = Field(q, "tel");
            b.mail = Field(q, "mail");
        }
    }
    bool goOn = true;
    // The seal is read only when the branch row exists; a missing row and a missing seal both end
    // in the same registration message.
    if (found)
        found = SelloSucursal::LeeSelloSucursal(session, m_company.companyKey, branch, seal,
                                                (fs::path(m_company.programFolder) / "certikey").string());
    if (!found) {
        Say(" Sucursal/Matriz",
            "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales Digitales.",
            MsgIcon::Warning, Kind::Logged);
        goOn = false;
    } else {
        b.certificateNumber = seal.numeroCertificado;
        b.certificateFile = seal.certificado;
        b.keyFile = seal.llave;
        b.keyPassword = seal.password;
        TSigner signer;
        std::string expiry;
        // Failing to open the certificate or read its expiry throws, leaving Run's catch to clear
        // the editor when silent and rethrow.
        if (signer.SetCertificateFile(b.certificateFile) != SignerOk ||
            signer.GetCertificateExpiry(expiry) != SignerOk)
            throw Exception("No se pudo leer la vigencia del certificado " + b.certificateFile);
        // An unreadable certificate was reported by the sealer; the sealing reports it again.
        TDateTime end = 0;
        // Truncating end to a whole day makes the certificate count as expired from the start of
        // its expiry day; an empty or unparseable expiry is not treated as expired.
        if (!expiry.empty() && TryStrToDateTime(expiry, end) && Date() >= TDateTime(int(end))) {
            Say(" Facturación", "Su certificado ya ha caducado, ¡Use alguno válido!", MsgIcon::Information,
                Kind::Logged);
            goOn = false;
        }
        // The folio is assigned once a branch and its seal are found; it names the sealed file
        // later.
        m_run.folio = IssueFiling::AssignFolio(session, m_company.companyKey, branch, m_run.serie);
    }
    {
        // The address query runs whether or not the branch was found; with no row, the address
        // fields keep the values TIssueRun{} gave them in Run.
        TQuery q(session);
        q.SQL.Add("select direccion, noe, noi, colonia, cp from " +
                  QuoteIdent(CompanyTableName("dbdirsuc", m_company.companyKey)) +
                  " where sucname = :sucname collate ES_CI order by rowid limit 1");
        q.ParamByName("sucname").SetAsString(snap.branchText);
        OpenGuard open(q);
        if (!q.Eof()) {
            b.direccion = Field(q, "direccion");
            b.noe = Field(q, "noe");
            b.noi = Field(q, "noi");
            b.colonia = Field(q, "colonia");
            b.cp = Field(q, "cp");
        }
    }
    return goOn;
}

bool TIssueRoad::SealDocument() {
    TIssueRun& run = m_run;
    // Only a file this sealing writes is sent: an earlier attempt's file of the same folio goes.
    std::error_code ignored;
    // Errors from creating the folder or removing the old file are ignored; the exists check at
    // the end decides success.
    fs::create_directories(fs::path(run.sealedPath).parent_path(), ignored);
    fs::remove(run.sealedPath, ignored);
    run.seal.clear();
    run.cadena.clear();
    const auto check = [](int32_t status) {
        if (status != SignerOk)
            throw Exception("El sellador no pudo completar la operación");
    };
    try {
        bool refused = false;
        // Each cycle uses a fresh signer and each attempt re-feeds every input; looping stops once
        // the seal reaches kMinimumSeal, when the attempts and cycles run out, or when a seal
        // comes back empty.
        for (int cycle = 0; cycle < kCycles && run.seal.size() < kMinimumSeal && !refused; ++cycle) {
            TSigner signer;
            for (int attempt = 0; attempt < kAttempts && run.seal.size() < kMinimumSeal; ++attempt) {
                check(signer.SetCertificateFile(run.branch.certificateFile));
                check(signer.SetKeyFile(run.branch.keyFile));
                check(signer.SetKeyPassword(run.branch.keyPassword));
                check(signer.SetXmlFile(run.sealedPath));
                check(signer.SetXmlText(run.document));
                // Any status other than SignerOk throws to the catch below, which reports a key
                // problem and clears the seal, so the short-seal message then follows as well.
                check(signer.Sign(0));
                check(signer.GetSello(run.seal));
                check(signer.GetCadenaOriginal(run.cadena));
                // Processing messages between attempts and cycles keeps the window responsive
                // during repeated signing.
                m_host.ProcessMessages();
                // No seal at all: the key or the certificate did not open, and the sealer said so;
                // trying again only repeats its message.
                if (run.seal.empty()) {
                    refused = true;
                    break;
                }
            }
            m_host.ProcessMessages();
        }
    } catch (const std::exception&) {
        Say(" Firmado", kKeyMessage, MsgIcon::Warning, Kind::Logged);
        run.seal.clear();
    }
    // A long enough seal is not sufficient: the signer must also have left the file at sealedPath,
    // which stamping then reads.
    if (run.seal.size() < kMinimumSeal || !fs::exists(run.sealedPath)) {
        Say(" Firmado", kShortSealMessage, MsgIcon::Warning, Kind::Logged);
        return false;
    }
    return true;
}

void TIssueRoad::Problem(const std::string& what, const std::string& error) {
    // An empty error adds just the description; otherwise the line reads "what: error".
    m_problems.push_back(what + (error.empty() ? std::string() : ": " + error));
}

void TIssueRoad::FileStamped(const TIssueSnapshot& snap, const TAssembledCfdi& assembled,
                             const std::string& stamped) {
    TIssueRun& run = m_run;
    // GenerationResult is set as soon as a stamp arrives, before any filing step can fail.
    Unit8::GenerationResult = true;
    run.stamped = stamped;
    run.uuid = IssueFiling::UuidOf(stamped);
    // xmlPath starts at the sealed name so later steps have a path even if the rename fails.
    run.xmlPath = run.sealedPath;
    // step runs one filing action and turns a std::exception into a problem line, so the steps
    // after it still run; other exception types are not caught here.
    const auto step = [this](const std::string& what, auto&& action) {
        try {
            action();
        } catch (const std::exception& e) {
            Problem(what, e.what());
        }
    };

    // The stamped document replaces the sealed one, then takes its UUID name.
    const bool written = ReplaceFileContents(run.sealedPath, stamped);
    // A failed write skips the UUID rename, the QR bitmap and the output, since those read the
    // file at xmlPath; errno is read right after the write to describe the failure.
    if (!written)
        Problem("no se pudo escribir el documento timbrado", std::strerror(errno));
    else if (!IssueFiling::ValidUuid(run.uuid))
        Problem("el UUID recibido no es válido; el documento queda con su nombre de sellado", "");
    else {
        const std::string target = IssueFiling::UuidPath(m_company, run.serie, run.folio, run.uuid);
        // On failure the document keeps its sealed name and xmlPath still points there.
        if (IssueFiling::MoveWithoutReplacing(run.sealedPath, target))
            run.xmlPath = target;
        else
            Problem("no se pudo dar al documento el nombre " + target + "; queda con su nombre de sellado",
                    std::strerror(errno));
    }
    // The PDF path follows whichever name the XML ended with.
    run.pdfPath = render::PdfPathForXml(run.xmlPath);

    // ConsumeFolio is reached only on this path, after a stamp has arrived.
    step("no se pudo consumir el folio", [&] {
        IssueFiling::ConsumeFolio(*m_company.session, m_company.companyKey, snap.branchText, run.serie,
                                  run.folio);
    });
    step("no se pudo guardar el registro de parcialidades",
         [&] { IssueFiling::SaveInstallmentRecords(run, m_company); });
    // idfact is drawn before RecordIssuedDocument, which receives run with it set.
    run.idfact = IssueFiling::DrawIdFact(run.issueTime);
    step("no se pudieron escribir los registros ni las pólizas",
         [&] { IssueFiling::RecordIssuedDocument(snap, run, m_company, assembled.customs); });
    if (written)
        step("no se pudo escribir el código QR", [&] {
            std::string uuid;
            // The QR bitmap is written to the same certikey path LogoAndQr reads, so it exists
            // before PrintOrSend renders the PDF.
            BuildQrBitmap(
                run.xmlPath,
                (fs::path(m_company.programFolder) / "certikey" / ("CFD" + m_company.issuerRfc + ".bmp"))
                    .string(),
                uuid);
        });
    step("no se pudo exportar el archivo TXT",
         [&] { IssueFiling::ExportTxt(snap, run, m_company, m_settings.txt); });
    // Output runs last, after every record has been written.
    if (written)
        step("no se pudo imprimir o mostrar el documento",
             [&] { PrintOrSend(snap, run, m_company, m_settings, m_host); });

    if (m_problems.empty())
        return;
    // With serie A, folio 15 and two problems, the text reads "La factura A15 fue timbrada ..."
    // followed by two "- " lines.
    std::string text = "La factura " + run.serie + std::to_string(run.folio) + " fue timbrada con UUID " +
                       (run.uuid.empty() ? std::string("(sin UUID)") : run.uuid) + " y guardada en " +
                       run.xmlPath + ", pero:";
    for (const std::string& p : m_problems)
        text += "\n- " + p;
    // Silent runs log the summary and still show it in a dialog.
    if (m_settings.silent)
        Unit8::LogException(text);
    Dialogs().MessageBox(TituloEditor(" Facturación"), text, MsgIcon::Warning, MsgButtons::Ok);
}
