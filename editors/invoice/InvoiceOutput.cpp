#include "InvoiceOutput.h"

#include "CFDViewer.h"
#include "IssueOutput.h"
#include "SmallDialogs.h"
#include "XMLDocument.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormatMessage =
    "Error de formato, verifique que el formato de los archivos \"Formato, Template\" esten correctos.";

void PrintInvoiceTicket(const TIssueSnapshot& snap, const TIssueRun& run, const PrinterSettings& printer) {
    TXMLDocument document;
    PrintTicket(printer.EscPos() ? 1 : 0, printer.port, document, run.xmlPath, printer,
                TicketWindow(snap.additionalInfo, snap.totals.total, snap.currencyText));
}

void RenderPdf(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
               TIssueHost& host) {
    TXMLDocument document;
    document.LoadFromFile(run.xmlPath);
    const AdvancedSettings& view = run.options.advanced;
    const bool ownLayout = run.options.hasAdvanced && view.uses && fs::exists(view.templateFile) &&
                           fs::exists(view.invoiceFormat);
    TCFDViewer viewer(run.xmlPath, document, host.Window());
    viewer.GlobalSale = snap.globalSale;
    LogoAndQr(viewer, company);
    if (!ownLayout) {
        viewer.GeneratePdf();
        return;
    }
    try {
        viewer.GeneratePdfFromTemplate(run.pdfPath, view.templateFile, view.invoiceFormat);
    } catch (const std::exception&) {
        Dialogs().MessageBox(TituloEditor(" Facturas"), kFormatMessage, MsgIcon::Warning, MsgButtons::Ok);
    }
}

} // namespace

void PrintOrSend(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
                 const TIssueSettings& settings, TIssueHost& host) {
    if (!settings.silent)
        Dialogs().MessageBox(TituloEditor(" Timbrado"), "Timbrado exitoso.", MsgIcon::Warning,
                             MsgButtons::Ok);
    if (settings.printer && settings.printer->always) {
        if (settings.output)
            PrintInvoiceTicket(snap, run, *settings.printer);
        return;
    }
    if (settings.output)
        RenderPdf(snap, run, company, host);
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
