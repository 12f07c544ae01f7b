// TCFDPrinting as the editors and the bridges call it: the text ticket through a printer queue, the
// driver ticket through the printer (set to a PDF file) with the document's QR code, and the
// question after each printing.

#include "CFDPrinting.h"
#include "CFDReader.h"
#include "Exceptions.h"
#include "LpStandIn.h"
#include "RenderFixture.h"
#include "ScriptedDialogs.h"
#include "ShellCommand.h"
#include "TempFolder.h"
#include "TicketDocument.h"
#include "TicketPort.h"
#include "XMLDocument.h"
#include "cadena_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

using namespace tickettest;

namespace {

// The exact text of the reprint question; every message checked in these tests must match it.
const char* const kQuestion =
    "Verifique que el ticket este completo y bien impreso, ¿Desea imprimirlo nuevamente?";

// The golden ticket's document, and one with a concept with customs data and a long cadena.
Doc CustomsDocument() {
    // The default document except that the first concept holds customs data as a child element, so
    // the driver ticket must print the Aduana, Pedimento and Fecha lines under it.
    Doc d;
    d.concepts =
        R"(<cfdi:Concepto cantidad="2" unidad="PZA" descripcion="TORNILLO" valorUnitario="250.00" importe="500.00">)"
        R"(<cfdi:InformacionAduanera numero="10 47 3807 0001234" fecha="2026-01-02" aduana="VERACRUZ"/></cfdi:Concepto>)"
        R"(<cfdi:Concepto cantidad="1" unidad="PZA" descripcion="TUERCA" valorUnitario="500" importe="500"/>)";
    return d;
}

class TicketPrinterTest : public ::testing::Test {
protected:
    // The test is skipped without the stylesheet. Otherwise the home folder becomes the current
    // folder, QUENTHORA_HOME points at it and QUENTHORA_PRINTER_PDF points at ticket.pdf inside
    // it. Pdf and Qbx then name the files that the driver tests check.
    void SetUp() override {
        if (!InstallOstring(home.Path()))
            GTEST_SKIP() << "no cadena stylesheet available";
        here = std::make_unique<CurrentFolder>(home.Path());
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        setenv("QUENTHORA_PRINTER_PDF", Pdf().c_str(), 1);
    }
    // Both variables are unset after each test so that they do not carry over to later tests in
    // the same process.
    void TearDown() override {
        unsetenv("QUENTHORA_HOME");
        unsetenv("QUENTHORA_PRINTER_PDF");
    }

    std::string Write(const Doc& doc) {
        // Every call writes the same ticket.xml, so a second call within one test replaces the
        // first document.
        const std::string path = home.File("ticket.xml");
        WriteTextFile(path, Xml(doc));
        return path;
    }
    std::string Pdf() const { return home.File("ticket.pdf"); }
    std::string Qbx() const { return home.File("QBX.bmp"); }

    // A driver ticket with 14-pixel lines and a 150-pixel code.
    std::unique_ptr<TCFDPrinting> DriverTicket(const std::string& xml) {
        // Built with 0 and an empty port, where the text ticket tests pass 1 and a port name.
        // LineAdvance and the QR size are set before Print, and the 150 is the width and height
        // the pdfimages check expects.
        auto ticket = std::make_unique<TCFDPrinting>(0, "", document, xml);
        ticket->LineAdvance = 14;
        ticket->QrHeight = 150;
        ticket->QrWidth = 150;
        ticket->InvoiceWindow = Window("$  1,160.00", "MXN Moneda Nacional (Peso Mexicano)");
        return ticket;
    }

    TempFolder home;
    std::unique_ptr<CurrentFolder> here;
    TXMLDocument document;
    ScriptedDialogs dialogs;
};

// Whether `expected` appear in `lines` in this order, each as a whole line.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
    // at only moves forward, so each expected line must come after the previous match. A repeated
    // line such as a rule uses up one occurrence for each time it is expected.
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want)
            ++at;
        if (at == lines.size()) {
            std::string all;
            for (const auto& l : lines)
                all += l + "\n";
            // On failure the message holds the missing line and the whole page text, so the place
            // where the order broke can be seen.
            return ::testing::AssertionFailure() << "missing or out of order: " << want << "\n" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TicketPrinterTest, TextTicketGoesToTheQueueAgainForEveryYes) {
    const std::string golden = ReadTextFile(std::string(TICKET_GOLDEN_DIR) + "/two_concepts_iva.escpos");
    const struct {
        std::vector<ModalResult> answers;
        int copies;
    } cases[] = {{{ModalResult::No}, 1}, {{ModalResult::Yes, ModalResult::Yes, ModalResult::No}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        // A new LpStandIn is made for each case, so its args and input files hold only this case's
        // calls; the dialog calls are cleared for the same reason.
        LpStandIn lp;
        dialogs.ClearCalls();
        for (ModalResult answer : c.answers)
            dialogs.AnswerMessage(answer);
        // Type 1 with the queue name MINI: the name is neither a device nor a path, so the bytes
        // go to lp as -d MINI -o raw.
        TCFDPrinting ticket(1, "MINI", document, Write(Doc{}));
        ticket.InvoiceWindow = Window("$  1,160.00", "MXN Moneda Nacional (Peso Mexicano)");
        ticket.Print();

        // Doc{} and this window match the two_concepts_iva golden case, so the queue's input must
        // be that file's bytes repeated once per copy.
        std::string expected;
        for (int i = 0; i < c.copies; ++i)
            expected += golden;
        EXPECT_EQ(ReadTextFile(lp.Input()), expected);
        EXPECT_EQ(ReadTextFile(lp.Arguments()), "-d\nMINI\n-o\nraw\n");
        const auto messages = dialogs.Messages();
        // One question is asked for each scripted answer; AllAnswered then confirms that no answer
        // was left unused.
        ASSERT_EQ(messages.size(), c.answers.size());
        for (const auto& m : messages) {
            EXPECT_EQ(m.caption, "Imprimiendo");
            EXPECT_EQ(m.text, kQuestion);
            EXPECT_EQ(m.icon, MsgIcon::Question);
            EXPECT_EQ(m.buttons, MsgButtons::YesNo);
        }
        EXPECT_TRUE(dialogs.AllAnswered());
    }
}

TEST_F(TicketPrinterTest, TextTicketPortFailureReachesTheCallerWithoutTheQuestion) {
    // The port lies under a missing folder, so the write throws; the exception reaches the caller
    // and no question is asked.
    TCFDPrinting ticket(1, home.File("missing/LPT"), document, Write(Doc{}));
    EXPECT_THROW(ticket.Print(), EInOutError);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(TicketPrinterTest, DriverTicketPrintsItsLinesInOrderWithTheQrAtItsSize) {
    dialogs.AnswerMessage(ModalResult::No);
    const std::string xml = Write(CustomsDocument());
    DriverTicket(xml)->Print();
    ASSERT_TRUE(SoundPdf(Pdf()));
    EXPECT_EQ(PageCount(Pdf()), 1);

    const std::vector<std::string> lines = Lines(Pdf(), 1);
    // Rules of 33 and 30 '=' characters separate the sections, and a rule of 32 ends the window's
    // additional info.
    const std::string rule33(33, '='), rule30(30, '=');
    // Only the Pedido and Caja pairs are expected because Vendedor has an empty value. Each label
    // and each value comes out as a separate text line.
    EXPECT_TRUE(InOrder(lines, {rule33,
                                "FACTURA",
                                rule33,
                                "Pedido:",
                                "PO-77",
                                "Caja:",
                                "3",
                                std::string(32, '='),
                                "PEÑA & HIJOS SA DE CV",
                                "PEÑ010101AB1",
                                "JUÁREZ 5 CENTRO 76000",
                                "QUERÉTARO QUERÉTARO MÉXICO",
                                "Expedido en:",
                                "MADERO 10",
                                "MÉXICO",
                                rule33,
                                "PÚBLICO EN GENERAL",
                                "XAXX010101000",
                                "MÉXICO",
                                rule30,
                                "Folio Fiscal:",
                                "6F1D2B3A-0000-4000-8000-000000000001",
                                "No. de Serie del Certificado del SAT:",
                                "20001000000100003992",
                                "Fecha y hora de la certificación:",
                                "2026-12-13T09:01:00",
                                rule30,
                                "FOLIO:T12",
                                "No.Cert:20001000000300022815",
                                "Fecha:2026-12-13T09:00:00",
                                rule30,
                                "Cant Descripcion Precio Imp",
                                rule30,
                                "2.00 TORNILLO $250.00 $500.00",
                                "Aduana:VERACRUZ",
                                "Pedimento:10 47 3807 0001234",
                                "Fecha:2026-01-02",
                                "1.00 TUERCA $500.00 $500.00",
                                rule30,
                                "Sub-Total: 1000.00",
                                "IVA 16.00%: $160.00",
                                "TOTAL MXN: 1160.00", // the document's total, not the window's
                                rule30,
                                "Forma de pago: PAGO EN UNA SOLA EXHIBICION",
                                rule30,
                                "ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI",
                                rule30,
                                "Sello del CFDI:",
                                rule30,
                                "U0VMTE8=",
                                rule30,
                                "Sello del SAT:",
                                rule30,
                                "U0FU",
                                rule30,
                                "Cadena Original del Complemento de certificación del SAT:",
                                rule30,
                                "GRACIAS POR SU COMPRA",
                                rule30}));
    // No amount in words and no exchange lines on the driver ticket.
    for (const auto& line : lines)
        EXPECT_EQ(line.find("PESOS"), std::string::npos) << line;

    // The cadena original is wider than the page: it continues on as many lines as it needs, and
    // nothing of it is lost (the words of its lines, blanks aside, are the cadena).
    TXMLDocument own;
    // The reader's own cadena is the reference. heading + 2 skips the heading and the rule under
    // it, and the lines up to the next 30-character rule must equal the cadena once blanks are
    // removed from both.
    std::string cadena = TCFDReader(xml, own).CadenaOriginal;
    const auto heading =
        std::find(lines.begin(), lines.end(), "Cadena Original del Complemento de certificación del SAT:");
    ASSERT_NE(heading, lines.end());
    std::string joined;
    int cadenaLines = 0;
    for (auto line = heading + 2; line != lines.end() && *line != rule30; ++line, ++cadenaLines)
        joined += *line;
    // At least three lines, so the wrapping is really exercised and not a single line that happens
    // to fit.
    EXPECT_GE(cadenaLines, 3);
    std::erase(joined, ' ');
    std::erase(cadena, ' ');
    EXPECT_EQ(joined, cadena);
    // 612 points plus half a point of slack: no word may end past the right edge of the page.
    const std::vector<PdfWord> words = Words(Pdf());
    for (const PdfWord& w : words)
        EXPECT_LE(w.xMax, 612.5) << w.text;

    // The columns: description from 70, price ending at 325 and amount at 425; label ending at 100
    // and value at 200.
    const PdfWord tornillo = Find(words, "TORNILLO"), price = Find(words, "$250.00");
    EXPECT_NEAR(tornillo.xMin, 70, 1);
    EXPECT_NEAR(price.xMax, 325, 1);
    EXPECT_NEAR(price.yMax, tornillo.yMax, 0.5);
    EXPECT_NEAR(Find(words, "$160.00").xMax, 200, 1);
    EXPECT_NEAR(Find(words, "16.00%:").xMax, 100, 1);
    // $500.00 appears three times, as TORNILLO's amount and as TUERCA's price and amount. Only the
    // one on TORNILLO's line is taken, so the check is of the amount column.
    double amountEdge = 0;
    for (const PdfWord& w : words)
        if (w.text == "$500.00" && std::abs(w.yMax - tornillo.yMax) < 0.5)
            amountEdge = w.xMax;
    EXPECT_NEAR(amountEdge, 425, 1);

    // The QR code is the one picture, kept pixel for pixel at its size, and it is this document's.
    const ShellCommandResult images = RunShellCommand("pdfimages -list '" + Pdf() + "'");
    ASSERT_TRUE(images.Succeeded());
    // Matches the pdfimages rows for page 1 and captures width, height and encoding. Exactly one
    // row must match, so the QR code is the only picture.
    const std::regex row("\\n\\s*1\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)\\s+\\w+\\s+\\d+\\s+\\d+\\s+(\\w+)");
    std::vector<std::smatch> rows;
    for (auto it = std::sregex_iterator(images.output.begin(), images.output.end(), row);
         it != std::sregex_iterator(); ++it)
        rows.push_back(*it);
    ASSERT_EQ(rows.size(), 1u) << images.output;
    EXPECT_EQ(rows[0][1], "150");
    EXPECT_EQ(rows[0][2], "150");
    // Any encoding but jpeg, so the pixels are not recompressed with loss.
    EXPECT_NE(rows[0][3], "jpeg");
    // Decoding is checked only where zbarimg is installed. The page is rendered to a PNG, and the
    // decoded text must carry the receiver's RFC, the total 1160.00 and this document's UUID.
    if (RunShellCommand("command -v zbarimg").Succeeded()) {
        const std::string png = home.File("page");
        ASSERT_TRUE(RunShellCommand("pdftoppm -r 72 -H 1250 -png -singlefile '" + Pdf() + "' '" + png + "'")
                        .Succeeded());
        const ShellCommandResult qr = RunShellCommand("zbarimg -q '" + png + ".png'");
        EXPECT_NE(qr.output.find("&rr=XAXX010101000&tt=1160.00&id=6F1D2B3A-0000-4000-8000-000000000001"),
                  std::string::npos)
            << qr.output;
    }
    // "Times New Roman" is Liberation Serif here.
    const ShellCommandResult fonts = RunShellCommand("pdffonts '" + Pdf() + "'");
    EXPECT_NE(fonts.output.find("LiberationSerif"), std::string::npos) << fonts.output;
    // The QR bitmap is still in the home folder after printing.
    EXPECT_TRUE(FileExists(Qbx()));
}

TEST_F(TicketPrinterTest, DriverTicketPrintsTheWholeTicketAgainForYes) {
    std::vector<std::string> printed;
    // Runs while each question is open: it keeps the PDF printed so far and removes it, so the
    // next print writes a fresh file and each copy is checked on its own.
    dialogs.WhileMessageOpen = [&](const DialogCall&) {
        printed.push_back(FileExists(Pdf()) ? ReadTextFile(Pdf()) : "");
        std::filesystem::remove(Pdf());
    };
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    DriverTicket(Write(Doc{}))->Print();
    ASSERT_EQ(printed.size(), 2u);
    for (const std::string& pdf : printed) {
        // Each saved copy is written back to the Pdf path so that Lines can read it.
        WriteTextFile(Pdf(), pdf);
        const auto lines = Lines(Pdf(), 1);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(InOrder(lines, {"FACTURA", "TOTAL MXN: 1160.00", "GRACIAS POR SU COMPRA"}));
    }
}

// A document whose stamp has no UUID gets no QR bitmap: the ticket fails naming the document,
// prints nothing and asks nothing, and an older document's bitmap is not printed in its place.
TEST_F(TicketPrinterTest, DriverTicketWithoutANewQrFailsAndPrintsNothing) {
    std::string xml = Xml(Doc{});
    const std::string uuid = R"(UUID="6F1D2B3A-0000-4000-8000-000000000001" )";
    // Erasing the attribute together with its trailing space leaves the XML well formed, with the
    // stamp lacking only the UUID.
    xml.erase(xml.find(uuid), uuid.size());
    const std::string path = home.File("unstamped.xml");
    WriteTextFile(path, xml);
    // A QBX.bmp left over from earlier must be removed, not printed in place of the new code.
    WriteTextFile(Qbx(), "an older document's bitmap");
    try {
        DriverTicket(path)->Print();
        FAIL() << "printed without a code";
    } catch (const Exception& e) {
        // The error message must contain the document's path.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // Nothing was printed, the old bitmap is gone and no question was asked.
    EXPECT_FALSE(FileExists(Pdf()));
    EXPECT_FALSE(FileExists(Qbx()));
    EXPECT_TRUE(dialogs.Messages().empty());
}
