#pragma once
// TCFDPrinting: the till ticket of one stamped CFDI, which the editors and the bridges print in
// place of a PDF when the mini-printer settings (printers.ini, read by the caller) say so.
//
//   TCFDPrinting ticket(settings.EscPos() ? 1 : 0, settings.port, document, xmlPath);
//   ticket.LineAdvance = settings.interlineado;
//   ticket.QrHeight = settings.alto;
//   ticket.QrWidth = settings.ancho;
//   ticket.InvoiceWindow = ...;   // the invoice editor only: its additional data, total, currency
//   ticket.Print();
//
// A non-zero mode writes the ESC/POS text ticket to the port; 0 prints the driver ticket on the
// printer, with the document's QR code at its end. After each printing the user is asked whether
// to print it again. Every failure reaches the caller.

#include "Currency.h"
#include "TicketContent.h"

#include <cstdint>
#include <optional>
#include <string>

class TBitmap;
class TXMLDocument;

class TCFDPrinting {
public:
    TCFDPrinting(uint8_t mode, const std::string& port, TXMLDocument& xmlDocument,
                 const std::string& xmlPath);
    TCFDPrinting(const TCFDPrinting&) = delete;
    TCFDPrinting& operator=(const TCFDPrinting&) = delete;

    uint8_t Mode;              // non-zero: the text ticket to Port; 0: the driver ticket
    std::string Port;          // device, file or printer queue of the text ticket
    TXMLDocument& XmlDocument; // the caller's; the document is read into it
    std::string XmlFile;       // the stamped CFDI
    int32_t LineAdvance = 0;   // printer pixels from one line of the driver ticket to the next
    int32_t QrHeight = 0;      // the QR bitmap's size in pixels
    int32_t QrWidth = 0;
    // What the invoice editor's window adds to its own documents' tickets; without it the ticket
    // has no additional lines, shows the document's total and no amount in words.
    std::optional<InvoiceWindowData> InvoiceWindow;

    // Prints the ticket, and again for as long as the user answers Yes to the question.
    void Print();

    // The ticket's amount in words (AmountInWords::ForTicket).
    std::string AmountInWords(int16_t language, int16_t gender, Currency amount,
                              const std::string& currencyWord);
    // The text ticket's line builders (EscPosTicket.h), in Windows-1252 bytes.
    static std::string EscPosConceptLine(const std::string& quantity, const std::string& description,
                                         const std::string& price, const std::string& amount);
    static std::string EscPosTotalLine(const std::string& label, const std::string& value);

private:
    void PrintEscPosTicket();
    void PrintDriverTicket();
    // The document's own QR bitmap, drawn privately as the QR library draws QBX.bmp (which it
    // writes anew as well); throws when the document gives no code.
    TBitmap QrBitmap() const;

    // Driver ticket lines at the line position y, which each moves down by LineAdvance.
    void CanvasLine(int& y, const std::string& text);
    void CanvasConceptLine(int& y, const TicketConcept& item);
    void CanvasTotalLine(int& y, const std::string& label, const std::string& value);
    void DrawTicket(const TicketContent& ticket, int& y);
};
