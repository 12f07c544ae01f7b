/*
 * Fills the PDF viewer and the till ticket of a filed document. MakeRendererPdf loads the
 * document's XML, puts the logo and QR on the viewer through LogoAndQr, then renders with the
 * default layout or the company's own pair; TicketWindow builds the editor data that PrintTicket
 * hands to the printer.
 */
#include "IssueOutput.h"

#include "CFDPrinting.h"
#include "CFDViewer.h"
#include "Exceptions.h"
#include "Format.h"
#include "IssuePdf.h"
#include "XMLDocument.h"

#include <filesystem>

namespace fs = std::filesystem;

void LogoAndQr(TCFDViewer& viewer, const TIssueCompany& company) {
    // The logo is <program folder>/db/<company key>dimage.bmp; when it is missing the viewer
    // simply gets none.
    const fs::path logo = fs::path(company.programFolder) / "db" / (company.companyKey + "dimage.bmp");
    if (fs::exists(logo))
        viewer.SetLogoFile(logo.string());
    viewer.UseDocumentQr();
}

void MakeRendererPdf(const TIssueCompany& company, const std::string& xmlPath, const std::string& pdfPath,
                     const TPdfLayout& layout, bool globalSale, TForm* owner,
                     const std::function<void()>& formatFailed) {
    TXMLDocument document;
    document.LoadFromFile(xmlPath);
    // Without both files the default layout runs, and `pdfPath` is not used.
    const bool ownLayout = layout.uses && fs::exists(layout.templateFile) && fs::exists(layout.formatFile);
    TCFDViewer viewer(xmlPath, document, owner);
    viewer.GlobalSale = globalSale;
    LogoAndQr(viewer, company);
    if (!ownLayout) {
        viewer.GeneratePdf();
        return;
    }
    try {
        viewer.GeneratePdfFromTemplate(pdfPath, layout.templateFile, layout.formatFile);
    } catch (const std::exception&) {
        if (!formatFailed)
            throw Exception(kPdfFormatMessage);
        formatFailed();
    }
}

InvoiceWindowData TicketWindow(const TAditionalInfo& info, double total, const std::string& currencyText) {
    InvoiceWindowData window;
    // Only the first six fields, and only the enabled ones, are set.
    for (size_t k = 0; k < 6; ++k)
        if (info.Enabled[k])
            window.additionalInfo[k] = {info.Labels[k], info.Values[k]};
    // For example, 1234.5 shows as "1,234.50".
    window.displayedTotal = FormatFloat("###,###,##0.00", total);
    window.currencyText = currencyText;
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
