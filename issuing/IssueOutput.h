#pragma once
// The printed forms every document kind's road gives a filed document: its till ticket, and the
// company's logo and the document's own QR code on the PDF viewer.

#include "EditorRecords.h"
#include "IssueRun.h"
#include "PrinterSettings.h"
#include "TicketContent.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TCFDViewer;
class TForm;
class TXMLDocument;

// The company's logo on the viewer when its file exists, and the QR code of the viewer's own
// document, made from its XML into a private bitmap that lives with the viewer: the issuer's
// certikey bitmap may meanwhile hold another document's code. Throws when the QR cannot be made.
void LogoAndQr(TCFDViewer& viewer, const TIssueCompany& company);

// The company's own layout pair of the PDF renderer; used when `uses` and both files exist.
struct TPdfLayout {
    bool uses = false;
    std::string templateFile;
    std::string formatFile;
};

// The renderer's PDF of the filed document at `xmlPath`: the default layout, or the own `layout`
// written to `pdfPath`. A failure of the own layout calls `formatFailed`, or throws the format
// message when there is none (the recovery).
void MakeRendererPdf(const TIssueCompany& company, const std::string& xmlPath, const std::string& pdfPath,
                     const TPdfLayout& layout, bool globalSale, TForm* owner,
                     const std::function<void()>& formatFailed = {});

// What a ticket shows of the editor: its enabled additional fields, the total and the currency box's
// text (its code, up to the first blank, gives the amount in words).
InvoiceWindowData TicketWindow(const TAditionalInfo& info, double total, const std::string& currencyText);

// The till ticket of the filed document at `xmlPath`, in `mode` (1: through the printer driver)
// on `port`, with printers.ini's line advance and QR size, and the editor's data when given.
void PrintTicket(uint8_t mode, const std::string& port, TXMLDocument& document, const std::string& xmlPath,
                 const PrinterSettings& printer,
                 const std::optional<InvoiceWindowData>& window = std::nullopt);
