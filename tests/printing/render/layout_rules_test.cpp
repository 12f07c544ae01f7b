// Rules of the layout files shown on stamped documents with small fixture layouts: keywords,
// pagination, page totals, the QR picture's place, the amount in words of each entry point and the
// column of totals' limits.

#include "BmpFile.h"
#include "RenderFixture.h"
#include "TempFolder.h"

#include <filesystem>
#include <regex>

namespace {

const std::string kCnfg = "<cnfg descrip_width=\"300\" total_row=\"30\" fontsize=\"7\"/>";

// The text of the first line that starts with `prefix`; empty when none does.
std::string LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return {};
}

std::string Attribute(const std::string& xml, const std::string& name) {
    std::smatch m;
    return std::regex_search(xml, m, std::regex(" " + name + "=\"([^\"]*)\"")) ? m[1].str() : std::string();
}

} // namespace

TEST_F(FixtureLayoutTest, KeywordsAsEachSectionKnowsThem) {
    StampedDocument doc;
    doc.condiciones = "CREDITO: 30 DIAS";
    const std::string xml = StampedFile(doc);
    const std::string stamped = ReadTextFile(xml);
    const std::string uuid = Attribute(stamped, "UUID");
    ASSERT_FALSE(uuid.empty());
    // One line per keyword, the section's letter and the keyword in front.
    const char* header[] = {
        "uuid",  "NO_SAT", "FECHATIM",   "SIGN", "LEYENDS_PAYINVOICE", "QNT2010_LEYEND_TIMELIMIT",
        "total", "Total",  "CFDI_STRING"};
    const char* footer[] = {"CFDI_STRING", "SELLOSAT_STRING", "CERTI_DIGITAL", "UUID", "SIGN"};
    std::string items;
    int y = 20;
    for (const char* keyword : header)
        items += "<field size=\"3\" posx=\"10\" aling=\"L\" posy=\"" + std::to_string(y += 12) +
                 "\" label=\"H" + keyword + "=\" xmlField=\"" + keyword + "\"/>";
    std::string footerItems;
    for (const char* keyword : footer)
        footerItems += "<field size=\"3\" posx=\"10\" aling=\"L\" posy=\"" + std::to_string(y += 12) +
                       "\" label=\"F" + keyword + "=\" xmlField=\"" + keyword + "\"/>";
    const std::string pdf =
        Render(xml, Layout(kCnfg, "<header>" + items + "</header><footer>" + footerItems + "</footer>"));
    ASSERT_TRUE(SoundPdf(pdf));
    const auto lines = Lines(pdf, 1);
    const std::string stamp = "|" + Attribute(stamped, "FechaTimbrado") + "|" +
                              Attribute(stamped, "selloCFD") + "|" + Attribute(stamped, "noCertificadoSAT") +
                              "||";
    const std::pair<std::string, std::string> expected[] = {
        {"Huuid=", uuid}, // keywords in any letter case
        {"HNO_SAT=", Attribute(stamped, "noCertificadoSAT")},
        {"HFECHATIM=", Attribute(stamped, "FechaTimbrado")},
        {"HSIGN=", Attribute(stamped, "sello")},
        {"HLEYENDS_PAYINVOICE=", " 30 DIAS"},
        {"HQNT2010_LEYEND_TIMELIMIT=", "CREDITO: 30 DIAS"},
        {"Htotal=", "116.00"}, // a path, as written
        {"FCFDI_STRING=", Attribute(stamped, "selloCFD")},
        {"FSELLOSAT_STRING=", Attribute(stamped, "selloSAT")},
        {"FCERTI_DIGITAL=", "||1.0|" + uuid + stamp},
        {"FSIGN=", Attribute(stamped, "sello")},
    };
    // The seals run past the page's edge, where pdftotext stops reading: their first 80 characters.
    for (const auto& [label, value] : expected)
        EXPECT_EQ(LineStarting(lines, label).substr(0, label.size() + 80),
                  (label + value).substr(0, label.size() + 80));
    // A path that finds nothing, and a keyword the section does not know (a path then): a labelled
    // field without value prints nothing.
    EXPECT_EQ(LineStarting(lines, "HTotal="), "");
    EXPECT_EQ(LineStarting(lines, "HCFDI_STRING="), "");
    EXPECT_EQ(LineStarting(lines, "FUUID="), "");
}

// GeneratePdf with a fixture layout as the program folder's invoiceFormat.xml: the page offers
// total_row − 5 rows, each concept takes its lines and one more.
TEST_F(FixtureLayoutTest, ConceptRowsBreakFiveRowsBeforeTheEnd) {
    StampedDocument doc;
    doc.concepts.clear();
    // 30 pixels of room at 7 points: one four-letter word a line, three lines a concept.
    for (int i = 1; i <= 7; ++i)
        doc.concepts.push_back({"AAAA BBBB CCCC", "10.00", std::to_string(i)});
    doc.subTotal = "70.00";
    doc.total = "81.20";
    doc.traslados = {{"IVA", "16.00", "11.20"}};
    const std::string layout = Layout(
        "<cnfg descrip_width=\"36\" total_row=\"30\" fontsize=\"7\"/>",
        "<header><pageno size=\"8\" posx=\"500\" posy=\"40\" aling=\"L\" label=\"Hoja %np de %tp\"/></header>"
        "<body><fieldconcepts posy=\"100\" espace=\"10\"><fieldconcept type=\"cantidad\" label=\"Q\" "
        "posx=\"20\" aling=\"L\" espace=\"10\"/><fieldconcept type=\"descripcion\" posx=\"100\"/>"
        "</fieldconcepts></body>");
    const std::string pdf = RenderAsProgramLayout(StampedFile(doc), layout);
    ASSERT_TRUE(SoundPdf(pdf));
    // 6 concepts use rows 0 to 23; the 7th would end at row 27 > 25 and starts page 2 after its
    // header. The page total counts 28 rows as one page, and no chain sheet follows.
    ASSERT_EQ(PageCount(pdf), 2);
    const auto words = Words(pdf);
    EXPECT_NEAR(Find(words, "Q6", 1).yMax, 100 + 20 * 10, 2);
    EXPECT_EQ(Find(words, "Q7", 1).page, 0);
    EXPECT_NEAR(Find(words, "Q7", 2).yMax, 100, 2);
    EXPECT_NEAR(Find(words, "CCCC", 2).yMax, 120, 2);
    EXPECT_TRUE(LineStarting(Lines(pdf, 2), "Hoja 2 de 1") != "") << Lines(pdf, 2)[0];
}

TEST_F(FixtureLayoutTest, PageTotalCountsWrappedRowsAndTheChainSheet) {
    StampedDocument doc;
    doc.concepts = {{"AAAA BBBB", "10.00", "1"}, {"AAAA BBBB", "10.00", "2"}, {"AAAA BBBB", "10.00", "3"}};
    doc.subTotal = "30.00";
    doc.total = "34.80";
    doc.traslados = {{"IVA", "16.00", "4.80"}};
    // Descriptions of 2, 2 and 2 lines with total_row 4: 9 div 4 + 1 = 3, and the chain sheet.
    const std::string pdf = Render(
        StampedFile(doc),
        Layout("<cnfg descrip_width=\"36\" total_row=\"4\" fontsize=\"7\"/>",
               "<header><pageno size=\"8\" posx=\"500\" posy=\"40\" aling=\"L\" label=\"Hoja %np de %tp\"/>"
               "</header><body><fieldconcepts posy=\"100\" espace=\"10\"><fieldconcept type=\"descripcion\" "
               "posx=\"100\"/></fieldconcepts></body>"));
    ASSERT_EQ(PageCount(pdf), 4);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(LineStarting(Lines(pdf, page), "Hoja"), "Hoja " + std::to_string(page) + " de 4");
    EXPECT_NE(LineStarting(Lines(pdf, 4), "RFC Emisor:"), ""); // the chain sheet, without header
}

TEST_F(FixtureLayoutTest, AdditionalDescriptionOfThirtyLinesGoesOnAfterAPageBreak) {
    render::RenderContext context = Context(StampedFile({}));
    context.descriptionActive = true;
    for (int i = 1; i <= 30; ++i)
        context.descriptionLines.push_back("nota" + std::to_string(i));
    int consumed = 0;
    context.descriptionConsumed = [&] { ++consumed; };
    context.programFolder = ProgramFolderWith(
        Layout(kCnfg, "<header><pageno size=\"8\" posx=\"500\" posy=\"40\" aling=\"L\" "
                      "label=\"Hoja %np de %tp\"/></header><footer><fieldlbl size=\"8\" posx=\"20\" "
                      "posy=\"700\" aling=\"L\" label=\"PIE\"/></footer>"));
    render::GeneratePdf(context);
    const std::string pdf = render::PdfPathForXml(context.xmlPath);
    EXPECT_EQ(consumed, 1);
    ASSERT_EQ(PageCount(pdf), 2);
    const auto words = Words(pdf);
    // Lines 1 to 26 from y 309 to 534, upper-cased; 27 to 30 on the next page from y 245, after the
    // header; the page total adds the description's pages less one; the footer follows the last line.
    EXPECT_NEAR(Find(words, "NOTA1", 1).yMax, 309, 2);
    EXPECT_NEAR(Find(words, "NOTA1", 1).xMin, 140, 1);
    EXPECT_NEAR(Find(words, "NOTA26", 1).yMax, 534, 2);
    EXPECT_NEAR(Find(words, "NOTA27", 2).yMax, 245, 2);
    EXPECT_NEAR(Find(words, "NOTA30", 2).yMax, 272, 2);
    EXPECT_EQ(LineStarting(Lines(pdf, 2), "Hoja"), "Hoja 2 de 2");
    EXPECT_EQ(Find(words, "PIE", 2).page, 2);
    EXPECT_EQ(Find(words, "PIE", 1).page, 0);
}

TEST_F(FixtureLayoutTest, QrPictureRightAlignedOrTooLarge) {
    const std::string qr = Folder().File("qr.bmp");
    WriteTextFile(qr, Bmp24(116, 116, std::string(116 * 116 * 3, '\0')));
    render::RenderContext context = Context(StampedFile({}));
    context.qrFile = qr;
    const std::string pdf = Folder().File("out.pdf");
    render::GeneratePdfFromTemplate(
        context, pdf, std::string(QUENTHORA_BIN_DIR) + "/templates.xml",
        Layout(kCnfg, "<footer><qbx posx=\"580\" posy=\"600\" height=\"150\" width=\"150\" aling=\"R\"/>"
                      "<qbx posx=\"300\" posy=\"300\" height=\"100\"/></footer>"));
    ASSERT_TRUE(SoundPdf(pdf));
    // The background at (9, 9) and one QR picture, its left edge at 580 − 105; the second box is
    // 100 pixels high, too low for 116.
    std::vector<std::string> placed;
    const std::string content = PageContents(pdf)[0];
    const std::regex cm("([0-9]+) 0 0 ([0-9]+) ([0-9]+) ([0-9]+) cm");
    for (std::sregex_iterator it(content.begin(), content.end(), cm), end; it != end; ++it)
        placed.push_back((*it)[3].str() + "," +
                         std::to_string(792 - std::stoi((*it)[4]) - std::stoi((*it)[2])));
    EXPECT_EQ(placed, (std::vector<std::string>{"9,9", "475,600"}));
}

// The footer of GeneratePdf keeps up to six decimals of the total before the words; the template
// variant rounds to two first.
TEST_F(FixtureLayoutTest, AmountInWordsOfEachEntryPoint) {
    StampedDocument doc;
    doc.subTotal = "86.60";
    doc.total = "100.456";
    doc.traslados = {{"IVA", "16.00", "13.856"}};
    const std::string xml = StampedFile(doc);
    const std::string layout =
        Layout(kCnfg, "<footer><field size=\"8\" posx=\"20\" posy=\"600\" aling=\"L\" label=\"Letra: \" "
                      "xmlField=\"LEYENDS_WORDS\"/></footer>");
    const std::string program = LineStarting(Lines(RenderAsProgramLayout(xml, layout), 1), "Letra:");
    const std::string own = LineStarting(Lines(Render(xml, layout), 1), "Letra:");
    EXPECT_EQ(program, "Letra: CIEN PESOS 45/100 MXN");
    EXPECT_EQ(own, "Letra: CIEN PESOS 46/100 MXN");
}

TEST_F(FixtureLayoutTest, ColumnOfTotalsLimitsAndLocalTaxWithoutAmount) {
    StampedDocument doc;
    doc.complemento = "<implocal:ImpuestosLocales xmlns:implocal=\"http://www.sat.gob.mx/implocal\" "
                      "version=\"1.0\" TotaldeRetenciones=\"0.00\" TotaldeTraslados=\"2.00\">"
                      "<implocal:TrasladosLocales ImpLocTrasladado=\"ISH\" TasadeTraslado=\"2.00\" "
                      "Importe=\"2.00\"/><implocal:TrasladosLocales ImpLocTrasladado=\"HOSP\" "
                      "TasadeTraslado=\"1.00\" Importe=\"\"/></implocal:ImpuestosLocales>";
    const std::string xml = StampedFile(doc);
    std::string filler;
    for (int i = 0; i < 18; ++i)
        filler += "<vacio/>";
    const std::string entry =
        "posxlabel=\"300\" alinglabel=\"L\" sizelbl=\"8\" posx=\"500\" aling=\"R\" size=\"8\"";
    const std::string pdf = Render(
        xml, Layout(kCnfg,
                    "<footer><fieldtaxes posy=\"400\" espace=\"12\"><fieldtax type=\"LOCALTRASLADE_TAXES\" " +
                        entry + "/>" + filler + "<fieldtax type=\"GRANTOTAL\" label=\"SinY\" " + entry +
                        "/><fieldtax type=\"SUBTOTAL\" label=\"S21\" " + entry +
                        "/><fieldtax type=\"SUBTOTAL\" label=\"S22\" " + entry + "/></fieldtaxes></footer>"));
    const auto lines = Lines(pdf, 1);
    const auto words = Words(pdf);
    // The local tax without Importe shows its label and no amount, not the one before it.
    EXPECT_EQ(LineStarting(lines, "ISH"), "ISH 2.00 % $ 2");
    EXPECT_EQ(LineStarting(lines, "HOSP"), "HOSP 1.00 %");
    EXPECT_NEAR(Find(words, "HOSP").yMax, 424, 2);
    // A grand total without posy takes its line and is written at y 0; the 21st entry is the last
    // one held.
    EXPECT_TRUE(std::regex_search(PageContents(pdf)[0], std::regex("300 792 Td\\s+\\(SinY\\) Tj")));
    EXPECT_NEAR(Find(words, "S21").yMax, 448, 2);
    EXPECT_EQ(Find(words, "S22").page, 0);
}

// The program folder's background that fails to load is left out in the receipt layout only.
TEST_F(FixtureLayoutTest, BrokenBackgroundIsLeftOutOnlyInTheReceiptLayout) {
    StampedDocument receipt;
    receipt.concepts = {{"Honorarios", "1000.00"}};
    receipt.subTotal = "1000.00";
    receipt.traslados = {{"IVA", "16.00", "160.00"}};
    receipt.retenciones = {{"ISR", "", "100.00"}, {"IVA", "", "106.67"}};
    receipt.total = "953.33";
    const std::string layout =
        Layout(kCnfg, "<bodyArren><fieldspecial size=\"8\" posx=\"20\" posy=\"300\" width=\"400\" "
                      "xmlField=\"SERVICES_INVOICE\"/></bodyArren>");
    const std::string folder = ProgramFolderWith(layout);
    WriteTextFile(folder + "templates.xml", "<plantilla><imagen>no es un mapa de bits</imagen></plantilla>");
    for (const bool isReceipt : {true, false}) {
        render::RenderContext context =
            Context(StampedFile(isReceipt ? receipt : StampedDocument{}, isReceipt ? "R1" : "F1"));
        context.programFolder = folder;
        const std::string pdf = render::PdfPathForXml(context.xmlPath);
        std::filesystem::remove(pdf);
        if (isReceipt) {
            render::GeneratePdf(context);
            EXPECT_EQ(LineStarting(Lines(pdf, 1), "Honorarios"), "Honorarios");
            EXPECT_EQ(PageContents(pdf)[0].find(" cm"), std::string::npos); // no picture
        } else {
            EXPECT_THROW(render::GeneratePdf(context), std::exception);
            EXPECT_FALSE(std::filesystem::exists(pdf));
        }
    }
}
