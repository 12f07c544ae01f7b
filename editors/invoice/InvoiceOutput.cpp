/*
 * Makes the outputs of a filed invoice: a till ticket when the printer settings ask for one every
 * time, otherwise the PDF, then the mail window or the offer to preview it. InvoiceOutputChoice
 * repeats the branches of PrintOrRender and MailOrOffer, so a change to either needs the same
 * change there.
 */
#include "InvoiceOutput.h"

#include "IssueOutput.h"
#include "IssuePdf.h"
#include "SmallDialogs.h"
#include "XMLDocument.h"

namespace {

void PrintInvoiceTicket(const TIssueSnapshot& snap, const TIssueRun& run, const PrinterSettings& printer) {
    TXMLDocument document;
    // The first argument is 1 for an ESC/POS printer, else 0; the ticket is read from the run's
    // XML path.
    PrintTicket(printer.EscPos() ? 1 : 0, printer.port, document, run.xmlPath, printer,
                TicketWindow(snap.additionalInfo, snap.totals.total, snap.currencyText));
}

} // namespace

void MakeInvoicePdf(bool globalSale, const TIssueRun& run, const TIssueCompany& company, TForm* owner,
                    const std::function<void()>& formatFailed) {
    const AdvancedSettings& view = run.options.advanced;
    // The company's own layout is used only when the options carry advanced settings and those say
    // to use it.
    MakeRendererPdf(company, run.xmlPath, run.pdfPath,
                    {run.options.hasAdvanced && view.uses, view.templateFile, view.invoiceFormat}, globalSale,
                    owner, formatFailed);
}

IssueJournal::TOutputChoice InvoiceOutputChoice(const TIssueSnapshot& snap, const TIssueSettings& settings) {
    IssueJournal::TOutputChoice choice;
    // With an always-printing printer and output on, only ticket (and txt) are set; mail and offer
    // need the printer not to be always-printing, and offer also needs no mail.
    const bool always = settings.printer && settings.printer->always;
    choice.ticket = always && settings.output;
    choice.pdf = !always && settings.output;
    choice.mail = !always && snap.sendByMail;
    choice.offer = !always && !snap.sendByMail && (settings.printAlert || !settings.silent);
    choice.txt = settings.txt;
    return choice;
}

void SayStamped(const TIssueSettings& settings) {
    if (!settings.silent)
        Dialogs().MessageBox(TituloEditor(" Timbrado"), "Timbrado exitoso.", MsgIcon::Warning,
                             MsgButtons::Ok);
}

bool PrintOrRender(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
                   const TIssueSettings& settings, TIssueHost& host) {
    if (settings.printer && settings.printer->always) {
        if (settings.output)
            PrintInvoiceTicket(snap, run, *settings.printer);
        return true;
    }
    // Stays true when output is off or the layout works; only the failure callback clears it,
    // before its message.
    bool made = true;
    if (settings.output)
        MakeInvoicePdf(snap.globalSale, run, company, host.Window(), [&made] {
            made = false;
            Dialogs().MessageBox(TituloEditor(" Facturas"), kPdfFormatMessage, MsgIcon::Warning,
                                 MsgButtons::Ok);
        });
    return made;
}

void MailOrOffer(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueSettings& settings,
                 TIssueHost& host) {
    // The ticket case ends here, matching the ticket-only choice above.
    if (settings.printer && settings.printer->always)
        return;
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
