// The sales charts: the month points of a year from a fixture database (cancelled documents and
// credit notes as stored), the year lists, repeated years dropped, the comparison hidden with fewer
// than two lines, and one offscreen picture of each chart window. ctest runs the windows' cases on the
// default headless screen and again on a 1366 x 768 one.

#include "MonthFixture.h"

#include "ChartWindows.h"
#include "SalesCharts.h"
#include "Unit31.h"
#include "VclTesting.h"
#include "WindowsToCome.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace SalesCharts;

namespace {

class ChartsTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        // 2011: March and April; 2012: January, March and a cancelled invoice in December.
        Add(2011, 3, 1160, 160, 1);
        Add(2011, 3, 580, 80, 1);
        Add(2011, 4, 2320, 320, 1);
        Add(2012, 1, 116, 16, 1);
        Add(2012, 3, 348, 48, 1);
        Add(2012, 12, 116, 16, 0);
        Add(2012, 12, 58, 8, 1, 2); // a credit note, as stored
    }
    void TearDown() override {
        delete Form30;
        delete Form33;
        delete Form34;
        delete Form31;
        MonthFixture::TearDown();
    }
    void Add(int year, int month, double total, double imp, int state, int tipo = 1) {
        Exec(
            "insert into " + QuoteIdent(Table("CFD_Reports")) +
            " (sucname, idfact, folio, fecha, rfc_fac, total, imp, state, ivaex, tipo, femision, nc, tcambio,"
            " moneda, dia, mes, ano, cxc, pagada, fpago) values ('MATRIZ', 'x', '1', 'f', 'XAXX010101000', " +
            std::to_string(total) + ", " + std::to_string(imp) + ", " + std::to_string(state) + ", 1, " +
            std::to_string(tipo) + ", '2012-01-01', 0, 1, 'MXN', 1, " + std::to_string(month) + ", " +
            std::to_string(year) + ", 0, 1, '2012-01-01')");
    }
    static std::string Text(const std::vector<SalesCharts::TPoint>& points) {
        std::string out;
        for (const SalesCharts::TPoint& p : points)
            out += p.mes + "=" + CurrToStr(p.ventas) + "/" + CurrToStr(p.iva) + ";";
        return out;
    }
    static std::vector<std::string> Items(TComboBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->Items().Count(); ++i)
            out.push_back(list->Items()[i]);
        return out;
    }
    static std::string Series(TChartSeries* s) {
        std::string out;
        for (int i = 0; i < s->Count(); ++i)
            out += s->Label(i) + "=" + FloatToStr(s->YValue(i)) + ";";
        return out;
    }
    // Keeps a picture of the window where QUENTHORA_SHOTS says, for a person to look at. The window
    // stays within the screen's work area (on the default headless screen of 800 x 600 the two wide
    // charts scroll), and the picture is of its whole client area all the same.
    static void Picture(TForm* form, const std::string& name) {
        VclTesting::ProcessEvents();
        SCOPED_TRACE(name);
        EXPECT_LE(form->Width(), Screen->WorkAreaWidth());
        EXPECT_LE(form->Height(), Screen->WorkAreaHeight());
        const TBitmap shot = VclTesting::Snapshot(form);
        EXPECT_EQ(shot.Width(), form->ClientWidth());
        EXPECT_EQ(shot.Height(), form->ClientHeight());
        if (const char* folder = std::getenv("QUENTHORA_SHOTS"))
            shot.SaveToFile((fs::path(folder) / (name + ".png")).string());
    }
};

TEST_F(ChartsTest, MonthPointsOfAYearFromTheReportTable) {
    EXPECT_EQ(Years(session, kClave), (std::vector<std::string>{"2011", "2012"}));
    EXPECT_EQ(Text(MonthSales(session, kClave, "2011")), "MAR=1500/240;ABR=2000/320;");
    // The cancelled invoice of 116 with VAT 16 still adds 100; the credit note adds its 50.
    EXPECT_EQ(Text(MonthSales(session, kClave, "2012")), "ENE=100/16;MAR=300/48;DIC=150/24;");
    EXPECT_EQ(Text(MonthSales(session, kClave, "2010")), "");
    EXPECT_EQ(MonthName(1), "ENE");
    EXPECT_EQ(MonthName(12), "DIC");
    EXPECT_EQ(TForm31::MonthName(9), "SEP");

    std::array<std::string, 3> lists{"2011", "2011", kSkipYear};
    DropRepeatedYears(lists);
    EXPECT_EQ(lists, (std::array<std::string, 3>{"2011", kSkipYear, kSkipYear}));
    EXPECT_EQ(YearsChosen(lists), 1);
    lists = {"2012", "2011", "2012"};
    DropRepeatedYears(lists);
    EXPECT_EQ(lists, (std::array<std::string, 3>{"2012", "2011", kSkipYear}));
    lists = {kSkipYear, "2011", "2011"};
    DropRepeatedYears(lists);
    EXPECT_EQ(lists, (std::array<std::string, 3>{kSkipYear, "2011", kSkipYear}));

    // The data set is emptied before it is filled.
    Fill(*Data->ERPVentas_IVA2, MonthSales(session, kClave, "2012"));
    Fill(*Data->ERPVentas_IVA2, MonthSales(session, kClave, "2011"));
    EXPECT_EQ(Text(Points(*Data->ERPVentas_IVA2)), "MAR=1500/240;ABR=2000/320;");
}

TEST_F(ChartsTest, TheWindowsShowTheirChartsFromTheDataSets) {
    VentanaPorVenir::AbreForm31();
    ASSERT_NE(Form31, nullptr);
    TForm31& w = *Form31;
    EXPECT_EQ(w.Caption(), "Graficos ERP");
    EXPECT_EQ(Items(w.ComboBox1), (std::vector<std::string>{"Seleccione uno...", "2011", "2012"}));
    EXPECT_EQ(Items(w.cbb3), (std::vector<std::string>{"Omitir año...", "2011", "2012"}));
    EXPECT_EQ(Items(w.cbb4), Items(w.ComboBox1));
    EXPECT_EQ(w.cbb2->ItemIndex(), 0);

    // The first item does nothing.
    w.BitBtn1Click(nullptr);
    w.btn2Click(nullptr);
    EXPECT_EQ(Form30, nullptr);
    EXPECT_EQ(Form34, nullptr);

    w.ComboBox1->SetItemIndex(1);
    w.BitBtn1Click(nullptr);
    ASSERT_NE(Form30, nullptr);
    EXPECT_EQ(Form30->Caption(), "Ventas Anuales");
    EXPECT_EQ(Form30->ClientWidth(), 789);
    EXPECT_EQ(Form30->DBChart1->Title(), "Total de Venta Anual");
    EXPECT_EQ(Series(Form30->Series1), "MAR=1500;ABR=2000;");
    EXPECT_EQ(Form30->Series1->Kind(), TSeriesKind::Pie);
    EXPECT_TRUE(Form30->Series1->MarksVisible());
    Picture(Form30, "ventas-anuales");
    // The same window shows the next year at once.
    TForm30* pie = Form30;
    w.ComboBox1->SetItemIndex(2);
    w.BitBtn1Click(nullptr);
    EXPECT_EQ(Form30, pie);
    EXPECT_EQ(Series(Form30->Series1), "ENE=100;MAR=300;DIC=150;");

    // "2011" twice: the second list goes back to "Omitir año..." and one line shows nothing.
    w.cbb1->SetItemIndex(1);
    w.cbb2->SetItemIndex(1);
    w.btn1Click(nullptr);
    EXPECT_EQ(w.cbb2->ItemIndex(), 0);
    ASSERT_NE(Form33, nullptr);
    EXPECT_FALSE(Form33->Visible());
    EXPECT_EQ(Form33->DBChart1->SeriesCount(), 1);

    w.cbb1->SetItemIndex(0);
    w.cbb2->SetItemIndex(1);
    w.cbb3->SetItemIndex(2);
    w.btn1Click(nullptr);
    ASSERT_NE(Form33, nullptr);
    EXPECT_TRUE(Form33->Visible());
    EXPECT_EQ(Form33->Caption(), "Comparativo de Ventas");
    ASSERT_EQ(Form33->DBChart1->SeriesCount(), 2);
    EXPECT_EQ(Form33->Series1, nullptr);
    EXPECT_EQ(Form33->Series2->Title(), "2011");
    EXPECT_EQ(Form33->Series2->Color(), clGreen);
    EXPECT_EQ(Form33->Series3->Title(), "2012");
    EXPECT_EQ(Form33->Series3->Color(), clYellow);
    EXPECT_EQ(Series(Form33->Series3), "ENE=100;MAR=300;DIC=150;");
    Picture(Form33, "comparativo");

    w.cbb4->SetItemIndex(1);
    w.btn2Click(nullptr);
    ASSERT_NE(Form34, nullptr);
    EXPECT_EQ(Form34->Caption(), "Ventas e Impuestos");
    EXPECT_EQ(Form34->Serie1->Title(), "IVA");
    EXPECT_EQ(Form34->Serie1->Color(), clRed);
    EXPECT_EQ(Series(Form34->Serie1), "MAR=240;ABR=320;");
    EXPECT_EQ(Series(Form34->Serie2), "MAR=1500;ABR=2000;");
    Picture(Form34, "ventas-iva");
    EXPECT_TRUE(dialogs.Calls().empty()); // no message anywhere
}

} // namespace
