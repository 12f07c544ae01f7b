#pragma once
// The printed form of a filed invoice: the till ticket when printers.ini asks for it for every
// document, else the PDF (with the company's own layout pair when set), then the mail window or
// the question whether to see the PDF.

#include "IssueRoad.h"
#include "TicketContent.h"

#include <cstdint>
#include <optional>

class TCFDViewer;
class TXMLDocument;

// The company's logo and QR bitmap on the viewer, each when its file exists.
void LogoAndQr(TCFDViewer& viewer, const TIssueCompany& company);

// What a ticket shows of the editor: its enabled additional fields, the total and the currency.
InvoiceWindowData TicketWindow(const TAditionalInfo& info, double total, const std::string& currency);

// The till ticket of the filed document at `xmlPath`, in `mode` (1: through the printer driver)
// on `port`, with printers.ini's line advance and QR size, and the editor's data when given.
void PrintTicket(uint8_t mode, const std::string& port, TXMLDocument& document, const std::string& xmlPath,
                 const PrinterSettings& printer,
                 const std::optional<InvoiceWindowData>& window = std::nullopt);

void PrintOrSend(const TIssueSnapshot& snapshot, const TIssueRun& run, const TIssueCompany& company,
                 const TIssueSettings& settings, TIssueHost& host);
