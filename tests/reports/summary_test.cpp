// The monthly accounting summary: row texts and totals for credit notes, cancelled, exempt and
// foreign-currency documents; the PDF checked with qpdf, pdfinfo and pdftotext (page breaks at 66
// rows, row positions, right-aligned totals); and the month view's command with its questions.

#include "MonthFixture.h"

#include "MonthlySummary.h"
#include "ShellCommand.h"
#include "Unit7.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using namespace MonthlySummary;

namespace {

TEST(MonthlySummaryRows, SignsRatesAndWhatEachStateCounts) {
    // A 1160 MXN invoice at rate "1" with 16% VAT; the other documents are copies with single
    // fields changed.
    TDocument invoice{.rfc_fac = "AAA010101AAA",
                      .serie = "A",
                      .folio = 1,
                      .fecha = "2026-03-01",
                      .total = "1160.00",
                      .imp = "160.00",
                      .lretna = "1",
                      .ltrana = "MXN",
                      .tipoIVA = "16"};
    TDocument note = invoice;
    note.serie = "NC";
    note.creditNote = true;
    note.total = "116.00";
    note.imp = "16.00";
    TDocument cancelled = invoice;
    cancelled.state = 0;
    // The cancelled copy has loctra 10, which its transfers add: 160 + 10 = 170.
    cancelled.loctra = 10;
    TDocument exempt = invoice;
    exempt.ivaex = 0;
    exempt.tipoIVA = "0";
    TDocument dollars = invoice;
    dollars.total = "100.00";
    dollars.imp = "16.00";
    dollars.lretna = "13.2500";
    dollars.ltrana = "USD";
    dollars.ivaret = 10.666;
    dollars.isrret = 10.004;
    TDocument noVat = invoice;
    // imp "-1" shows as $ 0.00 and adds nothing to the VAT total.
    noVat.imp = "-1";
    TDocument noteOfOne = note;
    noteOfOne.imp = "1.00";

    const TSummary s = Build({invoice, note, cancelled, exempt, dollars, noVat, noteOfOne});
    const auto& l = s.lines;
    // An amount is "$ ", the value with thousands separators and two decimals, then the currency.
    EXPECT_EQ(l[0].amount, "$ 1,160.00 MXN");
    EXPECT_EQ(l[0].rate, ""); // one character: used, not printed
    EXPECT_EQ(l[0].vat, "$ 160.00   16%");
    // A credit note's amount, VAT and transfers all turn negative.
    EXPECT_EQ(l[1].amount, "$ -116.00 MXN");
    EXPECT_EQ(l[1].vat, "$ -16.00   16%");
    EXPECT_EQ(l[1].transfers, "$ -16.00");
    EXPECT_EQ(l[2].state, "C");
    EXPECT_EQ(l[2].transfers, "$ 170.00");
    // The exempt copy (ivaex 0) shows dashes for its VAT and a 0% rate.
    EXPECT_EQ(l[3].vat, "$ ----------   0%");
    EXPECT_EQ(l[3].transfers, "$ 0.00");
    EXPECT_EQ(l[4].amount, "$ 100.00 USD");
    // A rate longer than one character is printed with two decimals: "13.2500" becomes $ 13.25.
    EXPECT_EQ(l[4].rate, "$ 13.25");
    EXPECT_EQ(l[4].retentions, "$ 20.67"); // 10.666 unrounded + 10.00
    EXPECT_EQ(l[5].vat, "$ 0.00   16%");
    EXPECT_EQ(l[6].transfers, "$ 0.00"); // a credit note's VAT of exactly 1.00

    // Amount: 1160 - 116 + 1160 (exempt) + 1325 (dollars) + 1160 - 116; the cancelled one not.
    EXPECT_EQ(CurrToStr(s.totals.amount), "4573");
    // VAT: 160 - 16 + 160 + 212 - 1; none for imp -1 or the cancelled one.
    EXPECT_EQ(CurrToStr(s.totals.vat), "515");
    // Transfers: 160 - 16 + 170 (cancelled) + 0 + 212 + 0 + 0.
    EXPECT_DOUBLE_EQ(s.totals.transfers, 526);
    // The retentions total is converted at the dollar rate: (10.666 + 10.00) × 13.25.
    EXPECT_NEAR(s.totals.retentions, (10.666 + 10.00) * 13.25, 1e-9);

    TDocument broken = invoice;
    broken.lretna = "trece";
    // A rate that is not a number makes Build throw.
    EXPECT_THROW(Build({broken}), std::exception);
}

TEST(MonthlySummaryRows, IssuerTextsRepairedAndNamesAndPages) {
    TIssuer issuer{.nombre = "MU\xEF\xBF\xBDOZ Y Ã?IGUEZ O´NEIL",
                   .calle = "PEÃ?A",
                   .colonia = "CA\xEF\xBF\xBD"
                              "ADA"};
    // RepairIssuerTexts rewrites the three fields in place.
    RepairIssuerTexts(issuer);
    EXPECT_EQ(issuer.nombre, "MUÑOZ Y ÑIGUEZ O'NEIL");
    EXPECT_EQ(issuer.calle, "PEÑA");
    EXPECT_EQ(issuer.colonia, "CAÑADA");
    // Month with two digits, then the year, then the RFC: {3, 2026} gives "032026".
    EXPECT_EQ(FileName({3, 2026}, "AAA010101AAA"), "ReporteMensual032026AAA010101AAA.pdf");
    // The results fit rows / 66 + 1: 0 and 65 give 1, 66 gives 2, 132 gives 3.
    EXPECT_EQ(PageCount(0), 1);
    EXPECT_EQ(PageCount(65), 1);
    EXPECT_EQ(PageCount(66), 2);
    EXPECT_EQ(PageCount(132), 3);
}

// ---------------------------------------------------------------------------------------------

class SummaryPdfTest : public MonthFixture {
protected:
    std::string Tool(const std::string& command) {
        // stderr is merged into the output. A failing command fails the test, but its output is
        // still returned.
        const ShellCommandResult r = RunShellCommand(command + " 2>&1");
        EXPECT_TRUE(r.Succeeded()) << command << "\n" << r.output;
        return r.output;
    }
    std::string Write(size_t rows) {
        TSummary summary;
        // rows identical lines, a total amount of 1234.5 only, for March 2026, in a file named by
        // the row count.
        summary.lines.resize(rows, TLine{.rfc = "XAXX010101000",
                                         .folio = "A1",
                                         .fecha = "2026-03-01",
                                         .amount = "$ 1,160.00 MXN",
                                         .vat = "$ 160.00   16%",
                                         .transfers = "$ 160.00",
                                         .retentions = "$ 0.00"});
        summary.totals.amount = StrToCurr("1234.5");
        const std::string path = home.File("r" + std::to_string(rows) + ".pdf");
        WritePdf(summary, TIssuer{.nombre = "EMISOR", .rfc = kClave}, {3, 2026}, "", path);
        return path;
    }
    int Pages(const std::string& path) {
        std::smatch m;
        const std::string info = Tool("pdfinfo '" + path + "'");
        // Reads "Pages: N" from pdfinfo and returns -1 when no such line is found.
        return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    }
};

TEST_F(SummaryPdfTest, SixtySixRowsAPageAndTheTotalsAfterThem) {
    // An empty summary still gets one page, with its totals.
    for (const auto& [rows, pages] : std::vector<std::pair<size_t, int>>{{0, 1}, {65, 1}, {66, 2}, {67, 2}}) {
        SCOPED_TRACE(rows);
        const std::string path = Write(rows);
        // Tool fails the test if qpdf reports the file as broken.
        Tool("qpdf --check '" + path + "'");
        EXPECT_EQ(Pages(path), pages);
        const std::string text = Tool("pdftotext -layout '" + path + "' -");
        // The footer "pagina N de N" must name the last page.
        EXPECT_NE(text.find("pagina " + std::to_string(pages) + " de " + std::to_string(pages)),
                  std::string::npos);
        EXPECT_NE(text.find("TOTAL:"), std::string::npos);
    }
}

TEST_F(SummaryPdfTest, RowsTenPointsApartAndTotalsEndAtTheirEdges) {
    const std::string bbox = Tool("pdftotext -bbox '" + Write(2) + "' -");
    // Each word's xMin and yMax (the baseline lies a little above yMax).
    const auto word = [&](const std::string& text, int n = 0) {
        // Matches one bbox word element whose text is exactly the given word, with "$" and "."
        // escaped. n skips to the n-th match, and {-1, -1} means not found.
        std::regex re("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">" +
                      std::regex_replace(text, std::regex(R"([$.])"), R"(\$&)") + "<");
        auto it = std::sregex_iterator(bbox.begin(), bbox.end(), re);
        for (int i = 0; i < n && it != std::sregex_iterator(); ++i)
            ++it;
        return it == std::sregex_iterator()
                   ? std::pair<double, double>{-1, -1}
                   : std::pair<double, double>{std::stod((*it)[1]), std::stod((*it)[2])};
    };
    const auto first = word("XAXX010101000", 0);
    const auto second = word("XAXX010101000", 1);
    // The first column starts at x 40.
    EXPECT_NEAR(first.first, 40, 0.5);
    EXPECT_NEAR(second.second - first.second, 10, 0.1);
    EXPECT_NEAR(first.second, 89 + 1.5, 1.5);
    // The totals line stands two rows below the last row: line at y 109, totals at y 119.
    const auto label = word("TOTAL:");
    EXPECT_NEAR(label.first, 180, 0.5);
    // 30 points: the second row at 10, then two more rows down to the totals.
    EXPECT_NEAR(label.second - first.second, 30, 0.1);
    // "$ 1,234.50" starts at 313 minus its on-screen width; its number follows "$ " at 6 points.
    const auto total = word("1,234.50");
    // The word found is "1,234.50" alone, so its xMin is where the whole string starts plus the
    // width of its "$ " prefix.
    EXPECT_NEAR(total.first, 313 - ScreenWidth("$ 1,234.50") + 6 * (0.556 + 0.278), 0.1);
}

// ---------------------------------------------------------------------------------------------

class SummaryWindowTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        SetClockForTesting([] { return EncodeDate(2026, 3, 20); });
        // The issuer name is stored in a form RepairIssuerTexts must fix; the test later expects
        // Data itself to hold the repaired text.
        Data->emisorNombre = "PEÃ?A SA";
        Issue({.idfact = "A1", .serie = "A", .folio = 1});
        Issue({.idfact = "N1", .serie = "NC", .folio = 1, .total = "116.00"});
        // An invoice A1 and a credit note N1 of 116 under serie NC, marked by CreditNote.
        CreditNote("NC", 1);
        ShowForm7();
    }
    void TearDown() override {
        delete Form7;
        SetClockForTesting(nullptr);
        MonthFixture::TearDown();
    }
};

TEST_F(SummaryWindowTest, WritesTheSummaryIntoTheChosenFolderAndAsksToShowIt) {
    const std::string folder = home.MakeFolder("salida");
    dialogs.AnswerFile(folder + "/otro.pdf");
    dialogs.AnswerMessage(ModalResult::No);
    Form7->BitBtn4Click(nullptr);
    // The chosen file name only picks the folder: the summary is always saved as
    // ReporteMensual032026 plus the clave.
    const std::string path = folder + "/ReporteMensual032026" + std::string(kClave) + ".pdf";
    ASSERT_TRUE(fs::exists(path));
    // Writing the summary repairs Data->emisorNombre as well.
    EXPECT_EQ(Data->emisorNombre, "PEÑA SA");
    const ShellCommandResult text = RunShellCommand("pdftotext -layout '" + path + "' -");
    EXPECT_NE(text.output.find("PEÑA SA"), std::string::npos);
    EXPECT_NE(text.output.find("$ -116.00 MXN"), std::string::npos);
    EXPECT_NE(text.output.find("$ 1,044.00"), std::string::npos); // 1160 - 116
    ASSERT_EQ(Textos(), (std::vector<std::string>{"¿Desea imprimir este reporte?"}));
    EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(SummaryWindowTest, AFileThatCannotBeWrittenOrABadRateIsShownAndNothingIsAsked) {
    const std::string folder = home.MakeFolder("salida");
    // A folder under the report's name: the file cannot be written.
    fs::create_directories(folder + "/ReporteMensual032026" + std::string(kClave) + ".pdf");
    dialogs.AnswerFile(folder + "/x.pdf");
    Form7->BitBtn4Click(nullptr);
    // One message only; the print question is not asked.
    ASSERT_EQ(Textos(), (std::vector<std::string>{
                            "Usted esta deseando sobreecribir este archivo, cierre el archivo."}));

    dialogs.ClearCalls();
    // A rate that is not a number on A1 makes the build fail. The message says the summary was not
    // made, and no file appears in the second folder.
    Exec("update " + QuoteIdent(Table("cfd", kMarch)) + " set lretna = 'trece' where idfact = 'A1'");
    dialogs.AnswerFile(home.MakeFolder("otra") + "/x.pdf");
    Form7->BitBtn4Click(nullptr);
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos()[0].find("No se generó el resumen contable."), std::string::npos);
    EXPECT_FALSE(fs::exists(home.File("otra/ReporteMensual032026" + std::string(kClave) + ".pdf")));
    EXPECT_TRUE(dialogs.AllAnswered());
}

} // namespace
