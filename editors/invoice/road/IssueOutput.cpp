/*
 * Turns a freshly stamped invoice into its output. PrintOrSend is the entry point: it announces
 * success unless the run is silent. It then either prints only a till ticket, when the printer
 * settings ask for every document, or renders the PDF and goes on to the mail window or a question
 * offering the preview. RenderPdf loads the document from run.xmlPath and the ticket is given that
 * same path, so it must already name the final stamped file. LogoAndQr and TicketWindow are shared
 * helpers that attach the company's bitmaps and the editor's extra fields.
 */
#include "IssueOutput.h"

#include "CFDPrinting.h"
#include "CFDViewer.h"
#include "DialogosPequenos.h"
#include "Format.h"
#include "Program.h"
#include "XMLDocument.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormatMessage =
    "Error de formato, verifique que el formato de los archivos \"Formato, Template\" esten correctos.";

void PrintInvoiceTicket(const TIssueSnapshot& snap, const TIssueRun& run, const PrinterSettings& printer) {
    TXMLDocument document;
    // EscPos() selects mode 1 and anything else mode 0; the editor's additional fields, the total
    // and the run's currency code go along as the ticket's window data.
    PrintTicket(printer.EscPos() ? 1 : 0, printer.port, document, run.xmlPath, printer,
                TicketWindow(snap.additionalInfo, snap.totals.total, run.currencyCode));
}

void RenderPdf(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
               TIssueHost& host) {
    TXMLDocument document;
    document.LoadFromFile(run.xmlPath);
    const AdvancedSettings& view = run.options.advanced;
    // The company's own layout is used only when the options carry an advanced section, it is
    // switched on, and both the template and the format file exist on disk; if any one is missing,
    // the default PDF is generated instead.
    const bool ownLayout = run.options.hasAdvanced && view.uses && fs::exists(view.templateFile) &&
                           fs::exists(view.invoiceFormat);
    TCFDViewer viewer(run.xmlPath, document, host.Window());
    viewer.GlobalSale = snap.globalSale;
    LogoAndQr(viewer, company);
    if (!ownLayout) {
        viewer.GeneratePdf();
        return;
    }
    // A template or format that fails to render is reported as a format warning instead of
    // propagating, so PrintOrSend still goes on to the mail window or the preview question.
    try {
        viewer.GeneratePdfFromTemplate(run.pdfPath, view.templateFile, view.invoiceFormat);
    } catch (const std::exception&) {
        Dialogs().MessageBox(TituloEditor(" Facturas"), kFormatMessage, MsgIcon::Warning, MsgButtons::Ok);
    }
}

} // namespace

void LogoAndQr(TCFDViewer& viewer, const TIssueCompany& company) {
    // Both bitmaps live under the program folder: the logo in db, named by the company key, and
    // the QR in certikey, named by the issuer RFC; a missing file is simply skipped.
    const fs::path logo = fs::path(company.programFolder) / "db" / (company.companyKey + "dimage.bmp");
    const fs::path qr = fs::path(company.programFolder) / "certikey" / ("CFD" + company.issuerRfc + ".bmp");
    if (fs::exists(logo))
        viewer.SetLogoFile(logo.string());
    if (fs::exists(qr))
        viewer.SetQrFile(qr.string());
}

InvoiceWindowData TicketWindow(const TAditionalInfo& info, double total, const std::string& currency) {
    InvoiceWindowData window;
    // Only the six slots whose Enabled flag is set are filled; disabled slots keep
    // InvoiceWindowData's default.
    for (size_t k = 0; k < 6; ++k)
        if (info.Enabled[k])
            window.additionalInfo[k] = {info.Labels[k], info.Values[k]};
    // With this pattern a total of 1234567.5 shows as 1,234,567.50.
    window.displayedTotal = FormatFloat("###,###,##0.00", total);
    window.currencyText = currency;
    return window;
}

void PrintTicket(uint8_t mode, const std::string& port, TXMLDocument& document, const std::string& xmlPath,
                 const PrinterSettings& printer, const std::optional<InvoiceWindowData>& window) {
    TCFDPrinting ticket(mode, port, document, xmlPath);
    ticket.LineAdvance = printer.interlineado;
    ticket.QrHeight = printer.alto;
    ticket.QrWidth = printer.ancho;
    ticket.InvoiceWindow = window;
    ticket.Print();
}

void PrintOrSend(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
                 const TIssueSettings& settings, TIssueHost& host) {
    if (!settings.silent)
        Dialogs().MessageBox(TituloEditor(" Timbrado"), "Timbrado exitoso.", MsgIcon::Warning,
                             MsgButtons::Ok);
    // An always-on printer setting replaces the PDF, the mail window and the print question
    // entirely; with output off as well, nothing is produced at all.
    if (settings.printer && settings.printer->always) {
        if (settings.output)
            PrintInvoiceTicket(snap, run, *settings.printer);
        return;
    }
    if (settings.output)
        RenderPdf(snap, run, company, host);
    // Mailing takes precedence over the preview question, which appears only when a print alert is
    // configured or the run is not silent.
    if (snap.sendByMail) {
        host.Minimize();
        host.ShowMail(snap.receptor.mail, snap.receptorName, run.xmlPath);
    } else if (settings.printAlert || !settings.silent) {
        if (Dialogs().MessageBox(
                TituloEditor(" Imprimiendo"),
                "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla "
                "ahora?",
                MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes) {
            host.Minimize();
            host.ShowPreview(run.pdfPath);
        }
    }
}
