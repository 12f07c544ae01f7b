#include "IssueOutput.h"

#include "CFDPrinting.h"
#include "CFDViewer.h"
#include "Format.h"
#include "XMLDocument.h"

#include <filesystem>

namespace fs = std::filesystem;

void LogoAndQr(TCFDViewer& viewer, const TIssueCompany& company) {
    const fs::path logo = fs::path(company.programFolder) / "db" / (company.companyKey + "dimage.bmp");
    if (fs::exists(logo))
        viewer.SetLogoFile(logo.string());
    viewer.UseDocumentQr();
}

InvoiceWindowData TicketWindow(const TAditionalInfo& info, double total, const std::string& currencyText) {
    InvoiceWindowData window;
    for (size_t k = 0; k < 6; ++k)
        if (info.Enabled[k])
            window.additionalInfo[k] = {info.Labels[k], info.Values[k]};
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
