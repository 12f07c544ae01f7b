/*
 * Builds the text ticket as one byte string. EscPosTicket appends the printer command constants
 * and Windows-1252 lines in a fixed order from a TicketContent. The two column helpers place the
 * concept and total fields into a line of 40 blanks through InsertAt, whose 50-character cap
 * bounds every such line.
 */
#include "EscPosTicket.h"

#include "CodePage.h"
#include "Format.h"
#include "TicketContent.h"

namespace {

constexpr size_t kMaxLine = 50;

const std::string kInit = "\x1B@";
const std::string kCentre = "\x1B"
                            "a\x01";
// Built with an explicit length because its last byte is zero, as kFontA, kCut and kDrawer also
// need. A std::string made from the literal alone stops at the first zero byte.
const std::string kLeft = std::string("\x1B"
                                      "a\x00",
                                      3);
const std::string kFontA = std::string("\x1B!\x00", 3);
const std::string kFontB = "\x1B!\x01";
const std::string kDoubleHeight = "\x1B!\x11";
const std::string kFeedTwo = "\x1B"
                             "d\x02";
const std::string kCut = std::string("\x1DVB\x00", 4);
const std::string kDrawer = std::string("\x1Bp\x00\x3C\x78", 5);
const std::string kRule = std::string(40, '=') + "\n";

std::string Ansi(const std::string& utf8) {
    return Utf8ToAnsiCp1252(utf8, '?');
}

// Inserts `text` at the 1-based `position` of a line that holds at most 50 characters: a position
// below 1 counts as 1, one past the end appends, and what passes the limit is lost.
void InsertAt(std::string& line, int position, const std::string& text) {
    const size_t at = position < 1 ? 0 : std::min(static_cast<size_t>(position - 1), line.size());
    line.insert(at, text);
    if (line.size() > kMaxLine)
        line.resize(kMaxLine);
}

int Length(const std::string& s) {
    return static_cast<int>(s.size());
}

std::string Line(const std::string& utf8) {
    return Ansi(utf8) + "\n";
}

void AddAddress(std::string& out, const TicketAddress& address) {
    out += Line(address.line1) + Line(address.line2);
}

} // namespace

std::string EscPosConceptLine(const std::string& quantity, const std::string& description,
                              const std::string& price, const std::string& amount) {
    // Fields go in from left to right at fixed positions, and inserting pushes the blanks right,
    // so an earlier field that fits before a later position never moves it. Example: quantity
    // "2.00", description "PAN", price "$12.50" at 31 - 6 = 25 and amount "$25.00" at 35 put the
    // price in columns 25 to 30 and the amount in 35 to 40, and the surplus blanks are cut at 50.
    std::string line(40, ' ');
    InsertAt(line, 1, quantity);
    InsertAt(line, 7, description);
    InsertAt(line, 31 - Length(price), price);
    InsertAt(line, 41 - Length(amount), amount);
    return Trim(line) + "\n";
}

std::string EscPosTotalLine(const std::string& label, const std::string& value) {
    std::string line(40, ' ');
    InsertAt(line, 21 - Length(label), label);
    InsertAt(line, 41 - Length(value), value);
    // TrimRight keeps the blanks before the label that make it end at column 20.
    return TrimRight(line) + "\n";
}

std::string EscPosTicket(const TicketContent& t) {
    // The title goes out centred at double height, then alignment and font are set before the
    // first rule. The additional lines follow between two rules.
    std::string out = kInit + kCentre + kDoubleHeight + "Factura\n\n" + kLeft + kFontA + kFontB + kRule;
    for (const auto& line : t.additionalLines)
        out += Line(line);
    out += kRule;

    out += Line(t.issuerName) + Line(t.issuerRfc) + kFontB;
    AddAddress(out, t.issuerAddress);
    out += Line("Expedido en:");
    AddAddress(out, t.issuedAt);
    out += kRule + Line(t.receiverName) + Line(t.receiverRfc) + kFontB;
    AddAddress(out, t.receiverAddress);
    out += kRule;

    out += Line("Folio Fiscal:") + Line(t.uuid) + Line("No. de Serie del Certificado del SAT:") +
           Line(t.satCertificate) + Line("Fecha y hora de la certificación:") + Line(t.stampDate) + kRule;
    out += kFontA + Line(t.folio) + Line(t.certificate) + kLeft + Line(t.date) + kLeft + kFontB + kRule;

    out += Line("Cant  Descripcion       Precio   importe") + kRule;
    for (const auto& c : t.concepts) {
        // Each field is converted to Windows-1252 before placement, so every character is one byte
        // and the column positions count characters. In UTF-8 an accented letter would take two
        // bytes.
        out += EscPosConceptLine(Ansi(c.quantity), Ansi(c.description), Ansi(c.price), Ansi(c.amount));
        for (const auto& customs : c.customsLines)
            out += Line(customs);
    }
    out += kRule;

    for (const auto& total : t.totals)
        out += EscPosTotalLine(Ansi(total.label), Ansi(total.value));
    // The last totals line uses textTotal, which may be the window's displayed total, rather than
    // documentTotal.
    out += EscPosTotalLine(Ansi(t.totalLabel), Ansi(t.textTotal));
    out += kRule + Line(t.paymentForm) + kRule;
    if (t.amountInWords)
        out += Line(*t.amountInWords);
    for (const auto& line : t.exchangeLines)
        out += Line(line);

    out += kFeedTwo + kFontB + kRule + Line("ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI") +
           kRule + Line("Sello del CFDI:") + kRule + Line(t.sealCfd) + kRule + Line("Sello del SAT:") +
           kRule + Line(t.sealSat) + kRule +
           Line("Cadena Original del Complemento de certificación del SAT:") + kRule +
           Line(t.cadenaOriginal) + kRule;
    out += kCentre + kDoubleHeight + Line("***GRACIAS POR SU COMPRA***") + kCut + kDrawer;
    return out;
}
