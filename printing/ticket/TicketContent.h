#pragma once
// What a till ticket shows, read from a stamped CFDI and from the window that prints it. It needs
// no window and no printer: the text ticket and the driver ticket lay the same content out.
// Every text is UTF-8.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TCFDReader;

// What the invoice editor adds to its ticket: its six additional information pairs (label, value),
// the total as its window shows it and the text of its currency choice ("MXN Moneda Nacional ...").
struct InvoiceWindowData {
    std::array<std::pair<std::string, std::string>, 6> additionalInfo;
    std::string displayedTotal;
    std::string currencyText;
};

struct TicketConcept {
    std::string quantity, description, price, amount;
    std::vector<std::string> customsLines; // three lines when the concept has customs data
};

struct TicketTotalLine {
    std::string label, value;
};

struct TicketAddress {
    std::string line1, line2;
};

struct TicketContent {
    std::vector<std::string> additionalLines; // label + ":", then value, for each complete pair
    std::string issuerName, issuerRfc;
    TicketAddress issuerAddress, issuedAt;
    std::string receiverName, receiverRfc;
    TicketAddress receiverAddress;
    std::string uuid, satCertificate, stampDate;
    std::string folio, certificate, date; // "FOLIO:" + serie + folio, "No.Cert:" + ..., "Fecha:" + ...
    std::vector<TicketConcept> concepts;
    std::vector<TicketTotalLine> totals; // the totals block without its last line
    std::string totalLabel;              // "TOTAL " + currency + ":"
    std::string textTotal;               // the text ticket's total value
    std::string documentTotal;           // the driver ticket's: the attribute as written
    std::string paymentForm;             // "Forma de pago: " + formaDePago
    std::optional<std::string> amountInWords;
    std::vector<std::string> exchangeLines;
    std::string sealCfd, sealSat, cadenaOriginal;
};

// Reads the ticket of the reader's document. Without window data the ticket has no additional
// lines, the attribute total and no amount in words. Throws EConvertError for an amount that is not
// a number.
TicketContent ReadTicketContent(TCFDReader& reader, const std::optional<InvoiceWindowData>& window);

// The totals block's retention label for a retained amount on a subtotal; `ivaTransfer` is the
// amount of the document's last IVA transfer.
std::string RetentionLabel(const std::string& tax, const std::string& rate, const std::string& retained,
                           const std::string& subTotal, const std::string& ivaTransfer);
