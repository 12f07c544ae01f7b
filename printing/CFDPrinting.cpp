/*
 * Prints a stamped CFDI's till ticket, either as ESC/POS text to a port or through the printer
 * driver with a QR bitmap at its end, and repeats while the user asks for another copy. Both paths
 * first read the document into a TicketContent; the driver path also builds the QR bitmap before
 * the printer document begins. DrawTicket then lays out the lines through CanvasLine,
 * CanvasConceptLine and CanvasTotalLine, which share the vertical position y and move it down by
 * LineAdvance. PrintDocument aborts the printer document when drawing throws.
 */
#include "CFDPrinting.h"

#include "AmountInWords.h"
#include "CFDReader.h"
#include "DialogService.h"
#include "EscPosTicket.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Printers.h"
#include "PrivateMemoryFile.h"
#include "ProgramFolder.h"
#include "QBX.h"
#include "QbxText.h"
#include "TicketPort.h"
#include "Utf8.h"
#include "XMLDocument.h"
#include "bstr.h"

#include <filesystem>

namespace {

const char* const kAgain =
    "Verifique que el ticket este completo y bien impreso, ¿Desea imprimirlo nuevamente?";

// A separator of `length` equal signs.
std::string Rule(int length) {
    return std::string(length, '=');
}

// Runs `print` and, when it throws, drops the document begun so that nothing half drawn prints.
template <class F> void PrintDocument(TPrinter& printer, F print) {
    // EndDoc is reached only when `print` returns normally.
    printer.BeginDoc();
    try {
        print();
    } catch (...) {
        printer.Abort();
        // The exception is rethrown after the abort, so the caller still sees the failure.
        throw;
    }
    printer.EndDoc();
}

} // namespace

TCFDPrinting::TCFDPrinting(uint8_t mode, const std::string& port, TXMLDocument& xmlDocument,
                           const std::string& xmlPath)
    : Mode(mode), Port(port), XmlDocument(xmlDocument), XmlFile(xmlPath) {}

void TCFDPrinting::Print() {
    // The loop body runs before the first question, so the ticket always prints at least once.
    do {
        if (Mode != 0)
            PrintEscPosTicket();
        else
            PrintDriverTicket();
    } while (Dialogs().MessageBox("Imprimiendo", kAgain, MsgIcon::Question, MsgButtons::YesNo) ==
             ModalResult::Yes);
}

std::string TCFDPrinting::AmountInWords(int16_t language, int16_t gender, Currency amount,
                                        const std::string& currencyWord) {
    std::string words;
    AmountInWords::ForTicket(language, gender, amount, currencyWord, words);
    return words;
}

std::string TCFDPrinting::EscPosConceptLine(const std::string& quantity, const std::string& description,
                                            const std::string& price, const std::string& amount) {
    // The global qualifier picks the free function; the unqualified name would call this static
    // member again.
    return ::EscPosConceptLine(quantity, description, price, amount);
}

std::string TCFDPrinting::EscPosTotalLine(const std::string& label, const std::string& value) {
    // The global qualifier picks the free function, not this member.
    return ::EscPosTotalLine(label, value);
}

void TCFDPrinting::PrintEscPosTicket() {
    TCFDReader reader(XmlFile, XmlDocument);
    // When InvoiceWindow is empty the ticket gets no additional lines and shows the document's own
    // total.
    WriteTicket(Port, EscPosTicket(ReadTicketContent(reader, InvoiceWindow)));
}

TBitmap TCFDPrinting::QrBitmap() const {
    // QBX.bmp is still written in the program folder for whatever reads it there, removed first so
    // that it never holds an older document's code. The ticket draws its own document's code from
    // a private bitmap: another process may be rewriting QBX.bmp meanwhile.
    const std::string shared = (std::filesystem::path(ProgramFolder()) / "QBX.bmp").string();
    // The error_code overload keeps a missing or locked QBX.bmp from throwing.
    std::error_code ignored;
    std::filesystem::remove(shared, ignored);
    bstr::Owned file(XmlFile), result;
    GeneraQBX(result.Out(), file.Get(), QrHeight, QrWidth);

    // The code text comes from a fresh, local load of the file, which leaves the caller's
    // XmlDocument as it is.
    TXMLDocument document;
    document.LoadFromFile(XmlFile);
    const std::optional<std::string> text = QbxText(document);
    // `picture` stays in scope until the bitmap has been loaded from its path.
    const PrivateMemoryFile picture("QBX.bmp");
    const std::string& path = picture.Path();
    // A document with no code text and a failed drawing both give the same exception, naming the
    // file.
    if (!text || !DrawQbx(*text, QrHeight, QrWidth, path))
        throw Exception("No se generó el código QR del documento " + XmlFile + ".");
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    return bitmap;
}

void TCFDPrinting::PrintDriverTicket() {
    // Everything that can fail comes before the printer's document begins.
    TCFDReader reader(XmlFile, XmlDocument);
    const TicketContent ticket = ReadTicketContent(reader, InvoiceWindow);
    // Like ReadTicketContent above, this may throw; both run before BeginDoc, so a failure leaves
    // no printer document behind.
    const TBitmap qr = QrBitmap();
    TPrinter& printer = *Printer();
    PrintDocument(printer, [&] {
        printer.Canvas().Font().SetName("Times New Roman");
        printer.Canvas().Font().SetSize(10);
        // y is the line position that each drawing call moves down.
        int y = 1;
        DrawTicket(ticket, y);
        // The QR code goes one pixel below the position after the last line.
        printer.Canvas().Draw(0, y + 1, qr);
    });
}

void TCFDPrinting::DrawTicket(const TicketContent& t, int& y) {
    CanvasLine(y, Rule(33));
    CanvasLine(y, "FACTURA");
    CanvasLine(y, Rule(33));
    for (const auto& line : t.additionalLines)
        CanvasLine(y, line + "\n");
    CanvasLine(y, Rule(32) + "\n");

    // Each line is wrapped to the page width; an empty one, such as a missing address line, draws
    // nothing and does not move y.
    for (const std::string& line : {t.issuerName,
                                    t.issuerRfc,
                                    t.issuerAddress.line1,
                                    t.issuerAddress.line2,
                                    std::string("Expedido en:"),
                                    t.issuedAt.line1,
                                    t.issuedAt.line2,
                                    Rule(33),
                                    t.receiverName,
                                    t.receiverRfc,
                                    t.receiverAddress.line1,
                                    t.receiverAddress.line2,
                                    Rule(30),
                                    std::string("Folio Fiscal:"),
                                    t.uuid,
                                    std::string("No. de Serie del Certificado del SAT:"),
                                    t.satCertificate,
                                    std::string("Fecha y hora de la certificación:"),
                                    t.stampDate,
                                    Rule(30),
                                    t.folio,
                                    t.certificate,
                                    t.date,
                                    Rule(30),
                                    std::string("Cant    Descripcion              Precio       Imp"),
                                    Rule(30)})
        CanvasLine(y, line);

    // Each concept is followed by its own customs lines.
    for (const auto& item : t.concepts) {
        CanvasConceptLine(y, item);
        for (const auto& customs : item.customsLines)
            CanvasLine(y, customs);
    }
    CanvasLine(y, Rule(30));
    for (const auto& total : t.totals)
        CanvasTotalLine(y, total.label, total.value);
    // The document total comes after the other totals, in the same two columns.
    CanvasTotalLine(y, t.totalLabel, t.documentTotal);

    // The two closing lines of 30 blanks are not empty, so they still move y and leave blank space
    // at the end of the ticket.
    for (const std::string& line : {Rule(30),
                                    t.paymentForm,
                                    Rule(30),
                                    std::string("ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI"),
                                    Rule(30),
                                    std::string("Sello del CFDI:"),
                                    Rule(30),
                                    t.sealCfd,
                                    Rule(30),
                                    std::string("Sello del SAT:"),
                                    Rule(30),
                                    t.sealSat,
                                    Rule(30),
                                    std::string("Cadena Original del Complemento de certificación del SAT:"),
                                    Rule(30),
                                    t.cadenaOriginal,
                                    Rule(30),
                                    std::string("GRACIAS POR SU COMPRA"),
                                    Rule(30),
                                    std::string(30, ' '),
                                    std::string(30, ' ')})
        CanvasLine(y, line);
}

// Character by character: a character that would pass the page's right edge starts the next line.
void TCFDPrinting::CanvasLine(int& y, const std::string& text) {
    TCanvas& canvas = Printer()->Canvas();
    const int pageWidth = Printer()->PageWidth();
    std::string line;
    for (size_t at = 0; at < text.size();) {
        // The step is one whole UTF-8 character, so a multibyte character such as "ó" is never
        // split across two lines.
        const size_t length = utf8::Decode(text, at).length;
        const std::string next = line + text.substr(at, length);
        if (!line.empty() && canvas.TextWidth(next) > pageWidth) {
            canvas.TextOut(0, y, line);
            y += LineAdvance;
            line = text.substr(at, length);
        } else {
            line = next;
        }
        at += length;
    }
    // An empty text draws nothing and leaves y unchanged.
    if (!line.empty()) {
        canvas.TextOut(0, y, line);
        y += LineAdvance;
    }
}

// Quantity at 0, description at 70, price ending at 325 and amount at 425; nothing is wrapped.
void TCFDPrinting::CanvasConceptLine(int& y, const TicketConcept& item) {
    TCanvas& canvas = Printer()->Canvas();
    canvas.TextOut(0, y, item.quantity);
    canvas.TextOut(70, y, item.description);
    // Price and amount are right-aligned: a price 40 pixels wide is drawn from 285 so that it ends
    // at 325.
    canvas.TextOut(325 - canvas.TextWidth(item.price), y, item.price);
    canvas.TextOut(425 - canvas.TextWidth(item.amount), y, item.amount);
    y += LineAdvance;
}

// The label ending at 100 and the value at 200.
void TCFDPrinting::CanvasTotalLine(int& y, const std::string& label, const std::string& value) {
    TCanvas& canvas = Printer()->Canvas();
    // The label is right-aligned at 100 and the value at 200.
    canvas.TextOut(100 - canvas.TextWidth(label), y, label);
    canvas.TextOut(200 - canvas.TextWidth(value), y, value);
    y += LineAdvance;
}
