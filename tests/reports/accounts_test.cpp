// The accounts window: month and year balances with the parent rows recomputed, the journal of a
// month, the accounting report PDF (pages at 60 and 61 lines, positions, right edges) and the
// window's command, which shows a failure and then asks nothing.

#include "MonthFixture.h"
#include "PdfTools.h"

#include "AccountBalances.h"
#include "Program.h"
#include "Unit24.h"
#include "WindowsToCome.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace AccountBalances;

namespace {

class AccountsTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        SetClockForTesting([] { return EncodeDate(2026, 5, 20); });
        SetLedger(kMay, "1000000000", 999, 999); // a parent's own row is not shown
        SetLedger(kMay, "1000000001", 100, 30);
        SetLedger(kMay, "2000000001", 0, 100);
        SetLedger(kMay, "2000000002", 5, 50);
        SetLedger(kMarch, "2000000002", 0, 20);
        SetLedger(kMarch, "4000000001", 20, 0);
    }
    void TearDown() override {
        delete Form24;
        SetClockForTesting(nullptr);
        MonthFixture::TearDown();
    }
    void SetLedger(TMonth m, const std::string& account, double debe, double haber) {
        Exec("update " + QuoteIdent(Table("LM", m)) + " set debe = " + std::to_string(debe) +
             ", haber = " + std::to_string(haber) + ", saldos = " + std::to_string(debe - haber) +
             " where cuentas = '" + account + "'");
    }
    void JournalLines(int n, const std::string& day) {
        for (int i = 0; i < n; ++i)
            Exec("insert into " + QuoteIdent(Table("LD")) +
                 " (fecha, cuenta, concepto, debe, haber) values ('" + day + "', '1000000001', 'Linea " +
                 std::to_string(i + 1) + "', 1234.5, 0)");
    }
    static std::string Row(const TBalance& b) {
        return b.cuenta + "|" + b.descrip + "|" + CurrToStr(b.debe) + "|" + CurrToStr(b.haber) + "|" +
               CurrToStr(b.saldo);
    }
};

TEST_F(AccountsTest, MonthAndYearBalancesWithTheirParentRows) {
    const std::vector<TBalance> may = MonthBalances(session, kClave, 5, 2026);
    ASSERT_EQ(may.size(), 11u);
    EXPECT_EQ(Row(may[0]), "1000000000|Flujo de Efectivo|100|30|70"); // Caja/Banco's, not 999
    EXPECT_EQ(Row(may[2]), "2000000000|Ventas|5|150|-145");
    EXPECT_EQ(Row(may[4]), "2000000002|Ventas Credito|5|50|-45"); // the ledger's own text
    EXPECT_EQ(Row(may[8]), "4000000000|Cuentas Pendientes|0|0|0");

    // February has no ledger: the chart list with zeros.
    const std::vector<TBalance> february = MonthBalances(session, kClave, 2, 2026);
    ASSERT_EQ(february.size(), 11u);
    EXPECT_EQ(Row(february[4]), "2000000002|Ventas Crédito|0|0|0");

    // The year adds the months that have a ledger (March, May and the opening month's January).
    const std::vector<TBalance> year = YearBalances(session, kClave, 2026);
    ASSERT_EQ(year.size(), 11u);
    EXPECT_EQ(Row(year[4]), "2000000002|Ventas Crédito|5|70|-65");
    EXPECT_EQ(Row(year[2]), "2000000000|Ventas|5|170|-165");
    EXPECT_EQ(Row(year[8]), "4000000000|Cuentas Pendientes|20|0|20");
    EXPECT_EQ(Row(YearBalances(session, kClave, 2025)[1]), "1000000001|Caja/Banco|0|0|0");
}

TEST_F(AccountsTest, TheJournalOfDecemberEndsOnTheLastDayOfTheYear) {
    JournalLines(1, "2026-11-30");
    JournalLines(2, "2026-12-01");
    JournalLines(1, "2026-12-31");
    JournalLines(1, "2027-01-01");
    EXPECT_EQ(AccountBalances::Journal(session, kClave, 12, 2026).size(), 3u);
    EXPECT_EQ(AccountBalances::Journal(session, kClave, 11, 2026).size(), 1u);
    EXPECT_EQ(AccountBalances::Journal(session, kClave, 1, 2027).size(), 1u);
    EXPECT_EQ(FileName(5, 2026, kClave), "ReporteContable52026AAA010101AAA.pdf");
}

TEST_F(AccountsTest, OnePageOfBalancesThenSixtyLinesAPage) {
    for (const auto& [lines, pages] : std::vector<std::pair<int, int>>{{0, 1}, {60, 2}, {61, 3}}) {
        SCOPED_TRACE(lines);
        Exec("delete from " + QuoteIdent(Table("LD")));
        JournalLines(lines, "2026-05-10");
        const std::string path = home.File("c" + std::to_string(lines) + ".pdf");
        WritePdf(MonthBalances(session, kClave, 5, 2026), YearBalances(session, kClave, 2026),
                 AccountBalances::Journal(session, kClave, 5, 2026), kClave, 5, 2026, path);
        EXPECT_EQ(PageTotal(size_t(lines)), pages);
        EXPECT_EQ(CheckedPages(path), pages);
        const std::string text = PdfText(path);
        EXPECT_NE(text.find("Pagina " + std::to_string(pages) + " de " + std::to_string(pages)),
                  std::string::npos);
        EXPECT_NE(text.find("Contabilidad del mes de Mayo"), std::string::npos);
        EXPECT_EQ(text.find("Movimientos del mes de Mayo") != std::string::npos, lines > 0);
    }
    // Positions on the first and second pages (61 lines written last).
    const std::string bbox = PdfTool("pdftotext -bbox '" + home.File("c61.pdf") + "' -");
    const WordBox cash = FindWord(bbox, "Caja/Banco");
    EXPECT_NEAR(cash.xMin, 80, 0.5);
    EXPECT_NEAR(FindWord(bbox, "Flujo").yMax + 10, cash.yMax, 0.1); // rows 10 points apart
    const WordBox cashHaber = FindWord(bbox, "30.00");
    EXPECT_NEAR(cashHaber.xMax, 480, 1.0); // right edge of the haber column
    const WordBox firstLine = FindWord(bbox, "1,234.50");
    EXPECT_NEAR(firstLine.xMax, 480, 1.0);
    EXPECT_NEAR(FindWord(bbox, "1,234.50", 1).yMax - firstLine.yMax, 10, 0.1);
    EXPECT_NE(bbox.find(">10/5/2026<"), std::string::npos); // the date in the short format
    EXPECT_EQ(PdfTool("pdfinfo '" + home.File("c61.pdf") + "' | grep Title"),
              "Title:           Reporte Contable - QNT2010\n");
    // Every second line underlined: 30 lines on the full page of 60, none for the single line of
    // the last page, none on the balances.
    const std::string lines = PdfTool("qpdf --qdf --object-streams=disable '" + home.File("c61.pdf") +
                                      "' - | grep -acP ' l\\r?$' || true");
    EXPECT_EQ(std::stoi(lines), 30);
}

TEST_F(AccountsTest, TheWindowShowsTheTabsMonthAndWritesTheReport) {
    VentanaPorVenir::AbreForm24();
    ASSERT_NE(Form24, nullptr);
    TForm24& w = *Form24;
    EXPECT_EQ(w.Caption(), "Mis Cuentas Contables");
    EXPECT_EQ(w.ClientWidth(), 789);
    EXPECT_EQ(w.TabControl1->Tabs()[w.TabControl1->TabIndex()], "2026");
    EXPECT_EQ(w.TabControl1->Tabs()[0], "2009");
    EXPECT_EQ(w.TabControl2->Tabs()[w.TabControl2->TabIndex()], "Mayo");
    EXPECT_EQ(w.StringGrid1->RowCount(), 12);
    EXPECT_EQ(w.StringGrid1->Cells(1, 0), "Descripción");
    EXPECT_EQ(w.StringGrid1->Cells(2, 1), "100");
    EXPECT_EQ(w.StringGrid1->Cells(4, 3), "-145");
    EXPECT_EQ(w.StringGrid2->Cells(1, 5), "Ventas Crédito");
    EXPECT_EQ(w.SaveDialog1->Title, std::string("Cuentas Contables ") + ProductName);

    w.TabControl2->SetTabIndex(2);
    w.TabControl2Change(nullptr);
    EXPECT_EQ(w.StringGrid1->Cells(3, 5), "20");

    const std::string folder = home.MakeFolder("salida");
    dialogs.AnswerFile(folder + "/Reporte");
    dialogs.AnswerMessage(ModalResult::No);
    w.Action1Execute(nullptr);
    const std::string path = folder + "/ReporteContable32026" + std::string(kClave) + ".pdf";
    EXPECT_EQ(CheckedPages(path), 1);
    ASSERT_EQ(Textos(), (std::vector<std::string>{"¿Desea imprimir este reporte?"}));
    EXPECT_EQ(dialogs.Messages()[0].caption, std::string(ProductName) + " Imprimiendo");

    // A file that cannot be written: the cause is shown and nothing is offered.
    dialogs.ClearCalls();
    fs::remove(path);
    fs::create_directories(path);
    dialogs.AnswerFile(folder + "/Reporte");
    w.Action1Execute(nullptr);
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos()[0].find("No se generó el reporte contable."), std::string::npos);
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs.AllAnswered());
}

} // namespace
