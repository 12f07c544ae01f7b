// PDFs of documents stamped at test time, with the program folder's layout files and with small
// fixture layouts: pages, texts and their positions as poppler reads them back.

#include "BmpFile.h"
#include "CFDReader.h"
#include "LayoutFile.h"
#include "PdfPicture.h"
#include "RenderFixture.h"
#include "TempFolder.h"
#include "ZlibDeflate.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

// Matches a piece of a line, not a whole line, so a check passes when the text appears anywhere
// inside any line of the page.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Puts each line on its own row; the tests print this after a failed check so the whole page text
// shows in the message.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

} // namespace

// The two payment codes "01,04" turn into words in the payment line, and the total 1234.50 =
// 1000.00 + 160.00 + 74.50 is written out in letters.
TEST_F(RenderTest, OnePageInvoiceWithTheDefaultLayout) {
    StampedDocument doc;
    doc.metodo = "01,04";
    doc.subTotal = "1000.00";
    doc.total = "1234.50";
    doc.concepts = {{"Artículo de diseño", "1000.00"}};
    doc.traslados = {{"IVA", "16.00", "160.00"}, {"IEPS", "8.00", "74.50"}};
    const std::string pdf = RenderDefault(StampedFile(doc));
    ASSERT_TRUE(SoundPdf(pdf));
    EXPECT_EQ(PageCount(pdf), 1);
    const auto lines = Lines(pdf, 1);
    const std::string text = Joined(lines);
    EXPECT_TRUE(HasLine(lines, "FACTURA")) << text;
    EXPECT_TRUE(HasLine(lines, "Página 1 de 1")) << text;
    EXPECT_TRUE(HasLine(lines, "Método de pago: 01 Efectivo, 04 Tarjeta de Crédito")) << text;
    EXPECT_TRUE(HasLine(lines, "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 50/100 MXN")) << text;
    EXPECT_TRUE(HasLine(lines, "ARTÍCULO DE DISEÑO") || HasLine(lines, "Artículo de diseño")) << text;
    EXPECT_TRUE(HasLine(lines, "Cadena original del comprobante")) << text;

    // The column of totals: one step of 10 points a line, the grand total on the next line.
    const auto words = Words(pdf);
    // Find returns the first word equal to the text, so "IVA" and "Total" are the first such words
    // on the page, read in pdftotext's order.
    const PdfWord subtotal = Find(words, "Subtotal"), iva = Find(words, "IVA"), ieps = Find(words, "IEPS");
    const PdfWord total = Find(words, "Total");
    // poppler's y grows downward from the top of the page, so a larger yMax means a lower line.
    EXPECT_NEAR(subtotal.yMax, 515, 2);
    EXPECT_NEAR(iva.yMax - subtotal.yMax, 10, 0.5);
    EXPECT_NEAR(ieps.yMax - iva.yMax, 10, 0.5);
    EXPECT_NEAR(total.yMax - ieps.yMax, 10, 1);
    EXPECT_TRUE(HasLine(lines, "IVA (16.00 %) $ 160.00")) << text;
    EXPECT_TRUE(HasLine(lines, "Total MXN $ 1,234.50")) << text;
}

// The generic public RFC prints its tax lines only when the global-sale flag is passed; the
// subtotal and the total print either way.
TEST_F(RenderTest, GenericPublicRfcPrintsTaxLinesOnlyForAGlobalSale) {
    StampedDocument doc;
    doc.receptorRfc = "XAXX010101000";
    const std::string xml = StampedFile(doc);
    // Both passes render the same XML to the same PDF path, so each pass reads its lines before
    // the next pass writes over the file.
    for (const bool global : {false, true}) {
        const auto lines = Lines(RenderDefault(xml, global), 1);
        EXPECT_EQ(HasLine(lines, "IVA (16.00 %)"), global) << Joined(lines);
        EXPECT_TRUE(HasLine(lines, "Subtotal $ 100.00"));
        EXPECT_TRUE(HasLine(lines, "Total MXN $ 116.00"));
    }
}

TEST_F(RenderTest, OneWithholdingKeepsTheInvoiceLayout) {
    StampedDocument doc;
    doc.retenciones = {{"ISR", "", "10.00"}};
    doc.total = "106.00";
    const auto lines = Lines(RenderDefault(StampedFile(doc)), 1);
    // Only the invoice layout's footer prints the amount in letters, so this line shows that the
    // layout did not change.
    EXPECT_TRUE(HasLine(lines, "Importe con letra")) << Joined(lines); // the footer: the invoice layout
    EXPECT_TRUE(HasLine(lines, "ISR Retenido $ 10.00")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Total MXN $ 106.00")) << Joined(lines);
}

TEST_F(RenderTest, DollarInvoiceShowsItsAmountInPesos) {
    StampedDocument doc;
    doc.moneda = "USD";
    doc.tipoCambio = "13.5";
    doc.addenda =
        "<quenthora:InfoAddons xmlns:quenthora=\"http://quenthora.mx/addenda\"><quenthora:facturaQnt>"
        "<quenthora:viewCoins>TRUE</quenthora:viewCoins></quenthora:facturaQnt></quenthora:InfoAddons>";
    const auto lines = Lines(RenderDefault(StampedFile(doc)), 1);
    const std::string text = Joined(lines);
    // 116.00 USD × 13.5 = 1566.00 MXN; the peso line appears only because the addenda sets
    // viewCoins to TRUE.
    EXPECT_TRUE(HasLine(lines, "Total en MXN $ 1566.00")) << text;
    EXPECT_TRUE(HasLine(lines, "1USD = 13.50 MXN")) << text;
    // The amount in letters stays in the document's own currency, here 116 USD.
    EXPECT_TRUE(HasLine(lines, "CIENTO DIECISEIS 00/100 USD")) << text;
}

TEST_F(RenderTest, ThreePageInvoiceWithItsChainSheet) {
    StampedDocument doc;
    doc.concepts.clear();
    // 30 concepts at 10.00 each give the subtotal 300.00; 16 % of that is 48.00, for a total of
    // 348.00.
    for (int i = 1; i <= 30; ++i)
        doc.concepts.push_back({"Concepto número " + std::to_string(i), "10.00"});
    doc.subTotal = "300.00";
    doc.total = "348.00";
    doc.traslados = {{"IVA", "16.00", "48.00"}};
    const std::string pdf = RenderDefault(StampedFile(doc));
    ASSERT_TRUE(SoundPdf(pdf));
    ASSERT_EQ(PageCount(pdf), 3);
    EXPECT_TRUE(HasLine(Lines(pdf, 1), "Página 1 de 3"));
    const auto second = Lines(pdf, 2);
    EXPECT_TRUE(HasLine(second, "Página 2 de 3")) << Joined(second);
    // 40 rows a page, two a concept: 20 on page 1, the rest and the footer on page 2.
    EXPECT_TRUE(HasLine(Lines(pdf, 1), "Concepto número 20"));
    // The page break falls exactly between concepts 20 and 21.
    EXPECT_FALSE(HasLine(Lines(pdf, 1), "Concepto número 21"));
    EXPECT_TRUE(HasLine(second, "Concepto número 21"));
    EXPECT_TRUE(HasLine(second, "Sello Digital del CFDI"));
    EXPECT_FALSE(HasLine(second, "Cadena original del comprobante")); // the chain is on its own sheet
    const auto sheet = Lines(pdf, 3);
    EXPECT_TRUE(HasLine(sheet, "Página 3 de 3")) << Joined(sheet);
    EXPECT_TRUE(HasLine(sheet, "Cadena Original"));
}

// The default layout prints the comprobante's cadena whole on a one-page invoice of 12 to 20
// concepts of one line each, with long descriptions and large amounts: the cadena's lines, blanks
// aside, are the cadena; they lie below the QR picture (the program's, 119 pixels square), above the
// closing legend and within the page.
TEST_F(RenderTest, OnePageInvoicePrintsItsWholeCadenaWithTheDefaultLayout) {
    // Each pixel of a 24-bit bitmap takes 3 bytes, so a 119 × 119 picture needs 119 × 119 × 3 zero
    // bytes.
    const std::string qr = Folder().File("qr.bmp");
    WriteTextFile(qr, Bmp24(119, 119, std::string(119 * 119 * 3, '\0')));
    for (const int count : {12, 16, 20}) {
        SCOPED_TRACE(count);
        StampedDocument doc;
        doc.concepts.clear();
        for (int i = 1; i <= count; ++i)
            doc.concepts.push_back(
                {"SERVICIO DE MANTENIMIENTO PREVENTIVO A EQUIPO DE CÓMPUTO " + std::to_string(i),
                 "123456.78"});
        // Works in whole cents so no floating-point rounding enters: 12345678 prints as
        // "123456.78".
        const auto amount = [](long long cents) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld.%02lld", cents / 100, cents % 100);
            return std::string(text);
        };
        // IVA is rounded half up by adding 50 before dividing. For 12 concepts: subtotal 148148136
        // cents; IVA (2370370176 + 50) / 100 = 23703702, so "237037.02"; total "1718518.38".
        const long long subtotal = 12345678LL * count, iva = (subtotal * 16 + 50) / 100;
        doc.subTotal = amount(subtotal);
        doc.total = amount(subtotal + iva);
        doc.traslados = {{"IVA", "16.00", amount(iva)}};
        doc.condiciones = "CRÉDITO A 30 DÍAS NATURALES A PARTIR DE LA FECHA DE ESTA FACTURA";
        // Each count gets its own file name (C12, C16, C20), so its stamped XML and its PDF stay
        // apart from the others.
        const std::string xml = StampedFile(doc, "C" + std::to_string(count));
        render::RenderContext context = Context(xml);
        // GeneratePdf is called directly so that the QR picture can be set on the context before
        // rendering.
        context.qrFile = qr;
        render::GeneratePdf(context);
        const std::string pdf = render::PdfPathForXml(xml);
        KeepCopy(pdf, "-" + std::to_string(count));
        ASSERT_TRUE(SoundPdf(pdf));
        ASSERT_EQ(PageCount(pdf), 1);
        const auto lines = Lines(pdf, 1);
        const std::string text = Joined(lines);
        EXPECT_TRUE(HasLine(lines, "SERVICIO DE MANTENIMIENTO PREVENTIVO A EQUIPO DE CÓMPUTO " +
                                       std::to_string(count)))
            << text;

        TXMLDocument own;
        // The expected cadena comes from the stamped XML, read through a document of its own.
        std::string cadena = TCFDReader(xml, own).CadenaOriginal;
        // std::find needs a whole line equal to the heading; a longer line containing it would not
        // count.
        const auto label = std::find(lines.begin(), lines.end(), "Cadena original del comprobante");
        ASSERT_NE(label, lines.end()) << text;
        std::string printed;
        auto line = label + 1;
        // Collects every line after the heading up to the first line that begins with "NOTA:", the
        // closing legend.
        for (; line != lines.end() && line->rfind("NOTA:", 0) != 0; ++line)
            printed += *line;
        ASSERT_NE(line, lines.end()) << "the closing legend follows the cadena\n" << text;
        // Wrapping breaks the cadena at blanks and the lines are joined with no separator, so
        // blanks are dropped on both sides before comparing.
        std::erase(printed, ' ');
        std::erase(cadena, ' ');
        EXPECT_EQ(printed, cadena);
        // The QR picture (the last one placed, after the background) ends above the cadena's heading;
        // nothing of the cadena reaches the legend's line or the page's edge.
        const std::string content = PageContents(pdf)[0];
        // Matches a picture matrix with integer scale values; group 4 is the picture's y offset,
        // which is its bottom edge counted up from the page's foot.
        const std::regex cm("([0-9]+) 0 0 ([0-9]+) ([0-9]+) ([0-9]+) cm");
        int qrBottom = 0;
        // Each match overwrites the last, so qrBottom ends as the bottom of the last picture
        // placed. Subtracting from 792 turns it into a y counted down from the top, like
        // poppler's.
        for (std::sregex_iterator it(content.begin(), content.end(), cm), end; it != end; ++it)
            qrBottom = 792 - std::stoi((*it)[4]);
        const auto words = Words(pdf);
        const PdfWord legend = Find(words, "NOTA:");
        const PdfWord heading = Find(words, "comprobante");
        EXPECT_GT(qrBottom, 680);
        EXPECT_LT(qrBottom, heading.yMin);
        for (const PdfWord& w : words)
            if (w.yMin > heading.yMax && w.yMax < legend.yMin - 0.5) {
                EXPECT_LT(w.xMax, 600) << w.text;
                EXPECT_GT(w.xMin, 10) << w.text;
            }
    }
}

TEST_F(RenderTest, ReceiptLayoutAndItsDescriptionPages) {
    StampedDocument doc;
    doc.concepts = {{"Honorarios por asesoría", "1000.00"}};
    doc.subTotal = "1000.00";
    doc.traslados = {{"IVA", "16.00", "160.00"}};
    doc.retenciones = {{"ISR", "", "100.00"}, {"IVA", "", "106.67"}};
    doc.total = "953.33";
    const std::string xml = StampedFile(doc);
    for (const auto& [count, pages, lastOnSecond] : {std::tuple{51, 3, false}, std::tuple{52, 3, true}}) {
        render::RenderContext context = Context(xml);
        context.descriptionActive = true;
        for (int i = 1; i <= count; ++i)
            context.descriptionLines.push_back("línea " + std::to_string(i));
        bool consumed = false;
        // The flag records whether GeneratePdf calls back to report the description lines as
        // consumed.
        context.descriptionConsumed = [&] { consumed = true; };
        // A chain of the stamp is supplied on the context, and the first page then shows its
        // heading.
        context.stampChain = "||1.0|uuid||";
        render::GeneratePdf(context);
        const std::string pdf = render::PdfPathForXml(xml);
        KeepCopy(pdf, "-" + std::to_string(count));
        EXPECT_TRUE(consumed);
        ASSERT_EQ(PageCount(pdf), pages) << count;
        const auto first = Lines(pdf, 1);
        EXPECT_TRUE(HasLine(first, "ISR Retenido $ 100.00")) << Joined(first);
        EXPECT_TRUE(HasLine(first, "Honorarios por asesoría"));
        EXPECT_TRUE(HasLine(first, "Cadena Original del complemento de certificación digital del SAT:"))
            << Joined(first);
        const auto words = Words(pdf);
        // The unit value and the amount start where their headings start.
        std::vector<double> amounts;
        // With a quantity of 1, both the unit value and the amount read "1000.00". Sorting their x
        // positions puts the unit value first and the amount second.
        for (const PdfWord& w : words)
            if (w.page == 1 && w.text == "1000.00")
                amounts.push_back(w.xMin);
        std::sort(amounts.begin(), amounts.end());
        ASSERT_EQ(amounts.size(), 2u);
        EXPECT_NEAR(amounts[0], Find(words, "Valor", 1).xMin, 1);
        EXPECT_NEAR(amounts[1], Find(words, "Importe", 1).xMin, 1);
        EXPECT_NEAR(Find(words, "51", 2).yMax, 754, 3);
        EXPECT_EQ(Find(words, "52", 3).page == 3, lastOnSecond) << count;
        if (lastOnSecond) {
            EXPECT_NEAR(Find(words, "52", 3).yMax, 54, 3);
        }
    }
}

TEST_F(RenderTest, ConceptTallerThanAPageGoesOnOverThePagesItNeeds) {
    StampedDocument doc;
    std::string tall;
    // 120 phrases make a single concept description taller than one page, so it has to run on
    // across pages.
    for (int i = 1; i <= 120; ++i)
        tall += "renglón" + std::to_string(i) + " de una descripción muy larga que ocupa varias líneas ";
    doc.concepts = {{tall, "100.00"}};
    const std::string pdf = RenderDefault(StampedFile(doc));
    ASSERT_TRUE(SoundPdf(pdf));
    const int pages = PageCount(pdf);
    EXPECT_GE(pages, 4);
    // Checks the page label on each page except the last two.
    for (int page = 1; page < pages - 1; ++page)
        EXPECT_TRUE(HasLine(Lines(pdf, page), "Página " + std::to_string(page))) << page;
    // Only the first three pages are searched; the last phrase must appear within them.
    const std::string all = Joined(Lines(pdf, 1)) + Joined(Lines(pdf, 2)) + Joined(Lines(pdf, 3));
    EXPECT_NE(all.find("renglón120"), std::string::npos);
}

TEST_F(FixtureLayoutTest, CentringInheritanceAndTaxLinePositions) {
    StampedDocument doc;
    doc.subTotal = "1000.00";
    doc.total = "1234.50";
    doc.traslados = {{"IVA", "16.00", "160.00"}, {"IEPS", "8.00", "74.50"}};
    const std::string xml = StampedFile(doc);
    // total_row and the cnfg element are required, as the faults test below shows.
    const std::string cnfg = "<cnfg descrip_width=\"300\" total_row=\"30\" fontsize=\"7\"/>";
    const std::string layout = Layout(
        cnfg,
        "<header><fieldlbl size=\"9\" posx=\"300\" posy=\"100\" aling=\"CE\" label=\"PRIMERO\"/>"
        "<field size=\"10\" posx=\"300\" posy=\"120\" aling=\"CE\" label=\"WWWWWWWWW\" xmlField=\"serie\"/>"
        "<fieldlbl posy=\"140\" label=\"SIGUE\"/></header>"
        "<footer><fieldtaxes posy=\"400\" espace=\"12\">"
        "<fieldtax type=\"SUBTOTAL\" label=\"Sub\" posxlabel=\"300\" alinglabel=\"L\" sizelbl=\"8\" "
        "posx=\"500\" aling=\"R\" size=\"8\"/>"
        "<fieldtax type=\"TRASLADE_TAXES\" posxlabel=\"300\" alinglabel=\"L\" sizelbl=\"8\"/>"
        "<fieldtax type=\"GRANTOTAL\" label=\"Total\" posxlabel=\"300\" alinglabel=\"L\" sizelbl=\"8\" "
        "posy=\"700\" mask=\"###,###,##0.00\"/>"
        "<fieldtax type=\"SUBTOTAL\" label=\"Otra\" posxlabel=\"300\" alinglabel=\"L\" sizelbl=\"8\"/>"
        "<fieldtax type=\"subtotal\" label=\"Nunca\" posxlabel=\"300\" alinglabel=\"L\" sizelbl=\"8\"/>"
        "</fieldtaxes></footer>");
    const std::string pdf = Render(xml, layout);
    ASSERT_TRUE(SoundPdf(pdf));
    const auto words = Words(pdf);
    // With a fieldlbl, "CE" does not centre the text but puts it at x 0.
    EXPECT_NEAR(Find(words, "PRIMERO").xMin, 0, 1); // a fieldlbl does not centre: "CE" puts it at 0
    // "CE" centres on posx 300 and leaves the shifted posx and "L" to the next item.
    const PdfWord centred = Find(words, "WWWWWWWWWA");
    EXPECT_NEAR((centred.xMin + centred.xMax) / 2, 300, 1);
    EXPECT_NEAR(Find(words, "SIGUE").xMin, centred.xMin, 0.5);
    // Lines 12 points apart; the grand total at its own y while the next line still moves down.
    EXPECT_NEAR(Find(words, "Sub").yMax, 414, 2);
    EXPECT_NEAR(Find(words, "IVA").yMax, 426, 2);
    EXPECT_NEAR(Find(words, "IEPS").yMax, 438, 2);
    EXPECT_NEAR(Find(words, "TotalMXN").yMax, 702, 2);
    EXPECT_NEAR(Find(words, "Otra").yMax, 462, 2);
    // A type in lower case is not recognised, so that line never prints.
    EXPECT_EQ(Find(words, "Nunca").page, 0);
    const auto lines = Lines(pdf, 1);
    EXPECT_TRUE(HasLine(lines, "IVA (16.00 %) $ 160")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Sub $ 1000.00"));
    EXPECT_TRUE(HasLine(lines, "TotalMXN $ 1,234.50"));
}

TEST_F(FixtureLayoutTest, LayoutFaultsStopTheRenderingBeforeAnyFile) {
    // A default StampedDocument is enough here, since only the layout differs from case to case.
    const std::string xml = StampedFile({});
    const std::string ok = "<cnfg descrip_width=\"300\" total_row=\"30\" fontsize=\"7\"/>";
    const struct {
        std::string cnfg, sections, root, names;
    } cases[] = {
        {"<cnfg descrip_width=\"300\" fontsize=\"7\"/>", "", "color=\"FALSE\" blur=\"FALSE\"", "total_row"},
        {"<cnfg descrip_width=\"300\" total_row=\"0\" fontsize=\"7\"/>", "", "color=\"FALSE\" blur=\"FALSE\"",
         "total_row"},
        {"", "", "color=\"FALSE\" blur=\"FALSE\"", "cnfg"},
        {ok, "", "blur=\"FALSE\"", "color"},
        {ok, "", "color=\"FALSE\"", "blur"},
        {ok, "<header><field size=\"diez\"/></header>", "color=\"FALSE\" blur=\"FALSE\"", "size"},
    };
    // Each case leaves out or spoils one setting. The render must throw a LayoutError whose text
    // names both the layout and the faulty setting.
    for (const auto& c : cases) {
        const std::string layout = Layout(c.cnfg, c.sections, c.root);
        try {
            Render(xml, layout);
            ADD_FAILURE() << "rendered with " << c.names;
        } catch (const render::LayoutError& e) {
            EXPECT_NE(std::string(e.what()).find(layout), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
        // Checked after every case: a refused layout must leave no out.pdf behind.
        EXPECT_FALSE(std::filesystem::exists(Folder().File("out.pdf")));
    }
}

// The logo, the background and the QR picture are deflated for the first document only; a logo
// file written again is a new picture, and the next document carries the new pixels.
TEST_F(RenderTest, PicturesAreDeflatedOnceUntilTheirFileChanges) {
    const std::string xml = StampedFile(StampedDocument{});
    // The first byte of each pixel is the shade, so shades 10 and 90 give different pixel data,
    // and so different deflated streams to look for in the PDF.
    const auto pixels = [](char shade) {
        std::string rows;
        for (int i = 0; i < 40 * 20; ++i)
            rows += {shade, char(i % 251), char(200)};
        return rows;
    };
    const std::string logo = Folder().File("logo.bmp"), qr = Folder().File("qr.bmp");
    WriteTextFile(logo, Bmp24(40, 20, pixels(10)));
    WriteTextFile(qr, Bmp24(30, 30, std::string(30 * 30 * 3, '\x7f')));
    const auto render = [&] {
        render::RenderContext context = Context(xml);
        context.logoFile = logo;
        context.qrFile = qr;
        render::GeneratePdf(context);
        // Returns the whole PDF as bytes, so the deflated pixel streams can be searched for in it.
        return ReadTextFile(render::PdfPathForXml(xml));
    };
    render();
    // The cache's count after the first render; later renders are measured against it.
    const size_t made = PictureCache::Made();
    const std::string again = render();
    EXPECT_EQ(PictureCache::Made(), made);
    // The deflated pixels of the unchanged logo still appear in the second PDF.
    EXPECT_NE(again.find(ZlibDeflate(pixels(10))), std::string::npos);

    // The QR picture of another call, in another file with the same code, is the same picture.
    std::filesystem::remove(qr);
    // The new QR file holds the same bytes as the old one, so it must not make a new picture.
    WriteTextFile(qr, Bmp24(30, 30, std::string(30 * 30 * 3, '\x7f')));
    render();
    EXPECT_EQ(PictureCache::Made(), made);

    std::filesystem::remove(logo);
    // The logo is rewritten with different pixels: exactly one new picture is made, and the old
    // pixels must no longer appear in the PDF.
    WriteTextFile(logo, Bmp24(40, 20, pixels(90)));
    const std::string changed = render();
    EXPECT_EQ(PictureCache::Made(), made + 1);
    EXPECT_NE(changed.find(ZlibDeflate(pixels(90))), std::string::npos);
    EXPECT_EQ(changed.find(ZlibDeflate(pixels(10))), std::string::npos);
}
