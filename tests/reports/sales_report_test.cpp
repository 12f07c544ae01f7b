// The sales report: the statement for the chosen columns, groups, interval and filter (values
// bound), the rows with their signs, rates and totals, the PDF pages at 65, 66 and 67 records with
// positions and right edges, and the window with its lists, messages and question.

#include "MonthFixture.h"
#include "PdfTools.h"

#include "SalesReport.h"
#include "Unit29.h"
#include "WindowsToCome.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace SalesReport;

namespace {

struct ReportRow {
    // The defaults describe one active invoice (state 1, tipo 1) A1 of 1160 with VAT 160, in MXN
    // at rate 1, issued 2026-03-10. Tests change single fields with designated initializers.
    std::string rfc = "XAXX010101000";
    std::string sucname = "MATRIZ";
    double total = 1160;
    double imp = 160;
    int state = 1;
    int tipo = 1;
    std::string femision = "2026-03-10";
    double tcambio = 1;
    std::string moneda = "MXN";
    std::string serie = "A";
    int folio = 1;
};

class SalesReportTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        // Fixed to 20 May 2026. The window's year list ends at this year.
        SetClockForTesting([] { return EncodeDate(2026, 5, 20); });
    }
    void TearDown() override {
        delete Form29;
        SetClockForTesting(nullptr);
        MonthFixture::TearDown();
    }
    void Add(const ReportRow& r) {
        TQuery q(session);
        // The idfact is serie plus folio ("A" and 1 give "A1"). fecha, femision and fpago all take
        // the same date. ivaex, nc, dia, cxc and pagada are fixed values.
        q.SQL.Add(
            "insert into " + QuoteIdent(Table("CFD_Reports")) +
            " (sucname, idfact, serie, folio, fecha, rfc_fac, total, imp, state, ivaex, tipo, femision, nc,"
            " tcambio, moneda, dia, mes, ano, cxc, pagada, fpago) values (:s, :id, :serie, :folio, :f, :rfc,"
            " :t, :i, :st, 1, :tipo, :fe, 0, :tc, :m, 10, :mes, :ano, 0, 1, :fe)");
        q.ParamByName("s").SetAsString(r.sucname);
        q.ParamByName("id").SetAsString(r.serie + std::to_string(r.folio));
        q.ParamByName("serie").SetAsString(r.serie);
        q.ParamByName("folio").SetAsString(std::to_string(r.folio));
        q.ParamByName("f").SetAsString(r.femision);
        q.ParamByName("rfc").SetAsString(r.rfc);
        q.ParamByName("t").SetAsFloat(r.total);
        q.ParamByName("i").SetAsFloat(r.imp);
        q.ParamByName("st").SetAsInteger(r.state);
        q.ParamByName("tipo").SetAsInteger(r.tipo);
        q.ParamByName("fe").SetAsString(r.femision);
        q.ParamByName("tc").SetAsFloat(r.tcambio);
        q.ParamByName("m").SetAsString(r.moneda);
        // Month and year are cut from the ISO text: "2026-04-02" gives mes 4 and ano 2026.
        q.ParamByName("mes").SetAsInteger(std::stoi(r.femision.substr(5, 2)));
        q.ParamByName("ano").SetAsInteger(std::stoi(r.femision.substr(0, 4)));
        q.ExecSQL();
    }
    // Runs the stages in order. Expressions checks the chosen columns and builds their select
    // expressions, Sql renders the statement only when a pointer is given, and Read runs the query
    // and formats the rows. chosen is taken by value, so trimming it never touches the caller's
    // list.
    TReport Run(std::vector<std::string> chosen, const TOptions& o, std::string* sql = nullptr) {
        std::vector<std::string> available;
        const std::vector<std::string> e = Expressions(chosen, available, o);
        if (sql)
            *sql = Sql(e, o, kClave);
        return Read(session, chosen, e, o, kClave);
    }
    // The quoted table name the statements must contain: the clave put before CFD_Reports, in
    // double quotes.
    const std::string table = "\"AAA010101AAACFD_Reports\"";
};

TEST_F(SalesReportTest, TheStatementOfTheChosenColumnsGroupsAndFilters) {
    // Each case gives the chosen columns, the options, the expected statement, and the columns
    // still chosen after Expressions.
    struct Case {
        std::vector<std::string> chosen;
        TOptions options;
        std::string sql;
        std::vector<std::string> left;
    };
    TOptions byRfc;
    byRfc.byRfc = true;
    TOptions byMonth;
    byMonth.byMonth = true;
    TOptions exactFiltered;
    exactFiltered.interval = TInterval::Exact;
    exactFiltered.filtered = true;
    TOptions branchGrouped;
    branchGrouped.byBranch = true;
    branchGrouped.byYear = true;
    branchGrouped.filtered = true;
    branchGrouped.filterRfc = false;
    // Grouping adds state=1 and a group by. Exact dates and the filter appear only as :Parametro1,
    // :Parametro2 and :Filtro. With filterRfc false the filter falls on sucname. Columns without
    // an expression under the options are dropped from chosen: RFC under month grouping, NFact
    // without grouping, and Moneda, which becomes the count when grouping.
    const Case cases[] = {
        {{"RFC", "Total"}, {}, "select rfc_fac,total from " + table + "  ", {"RFC", "Total"}},
        {{"RFC", "Total", "IVA"},
         byRfc,
         "select rfc_fac,sum(total) as total,sum(imp)as imp from " + table +
             "  where ((state=1)) group by rfc_fac",
         {"RFC", "Total", "IVA"}},
        {{"RFC", "Mes"}, byMonth, "select mes from " + table + "  where ((state=1)) group by mes", {"Mes"}},
        {{"Fecha", "SerieFolio", "NFact"},
         exactFiltered,
         "select femision,(serie||folio) as SFolio from " + table +
             "  where (((femision>=:Parametro1) and (femision<=:Parametro2))and(rfc_fac=:Filtro))",
         {"Fecha", "SerieFolio"}},
        {{"Sucursal", "Año", "Tcambio", "NFact", "Moneda"},
         branchGrouped,
         "select sucname,ano,avg(tcambio)as tcamvio,count(moneda)as NFact from " + table +
             "  where ((sucname=:Filtro)and (state=1)) group by sucname,ano",
         {"Sucursal", "Año", "Tcambio", "NFact"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::vector<std::string> chosen = c.chosen;
        std::vector<std::string> available{"IVA", "NFact"};
        // available starts with IVA and NFact, so its size after Expressions shows whether NFact
        // was taken out.
        const std::vector<std::string> e = Expressions(chosen, available, c.options);
        EXPECT_EQ(Sql(e, c.options, kClave), c.sql);
        EXPECT_EQ(chosen, c.left);
        EXPECT_EQ(available.size(), c.options.Grouping() ? 2u : 1u); // the count goes without grouping
    }
    // Only the fixed columns reach the statement.
    std::vector<std::string> chosen{"Total", "total); drop table x; --"};
    std::vector<std::string> available;
    // The injected text is not a known column, so it is dropped and only "total" remains.
    EXPECT_EQ(Expressions(chosen, available, {}), (std::vector<std::string>{"total"}));
}

TEST_F(SalesReportTest, RowsSignsRatesAndTotals) {
    // Five rows: an invoice, a credit note (tipo 2), a dollar invoice at rate 20, a cancelled one
    // (state 0), and an April one for another RFC.
    Add({.total = 1160, .imp = 160});
    Add({.total = 116, .imp = 16, .tipo = 2, .serie = "NC"});
    Add({.total = 100, .imp = 16, .tcambio = 20, .moneda = "USD"});
    Add({.total = 500, .imp = 80, .state = 0});
    Add({.rfc = "AAA010101AAA", .total = 10, .imp = 1.6, .femision = "2026-04-02"});

    TReport r = Run({"Documento", "Total", "Estado"}, {});
    ASSERT_EQ(r.cells.size(), 5u);
    // Documento shows "F/R" for tipo 1 and "NC" for tipo 2, and the credit note's total turns
    // negative.
    EXPECT_EQ(r.cells[0], (std::vector<std::string>{"F/R", "$1,160.00", "Activa"}));
    EXPECT_EQ(r.cells[1], (std::vector<std::string>{"NC", "-$116.00", "Activa"}));
    EXPECT_EQ(r.cells[3][2], "Cancelado");
    EXPECT_EQ(CurrToStr(r.total), "1154"); // 1160 - 116 + 100 + 10, the cancelled one left out

    // Without the kind column a credit note counts positive; without the state, a cancelled one counts.
    r = Run({"Total"}, {});
    // 1160 + 116 + 100 + 500 + 10 = 1886.
    EXPECT_EQ(CurrToStr(r.total), "1886");
    r = Run({"Tcambio", "Total", "IVA"}, {});
    // Row 2 is the dollar invoice, its amounts shown at rate 20: 100 × 20 = 2000 and 16 × 20 =
    // 320.
    EXPECT_EQ(r.cells[2], (std::vector<std::string>{"$20.00", "$2,000.00", "$320.00"}));
    r = Run({"Total", "Fecha", "Mes", "Año", "SerieFolio", "Moneda"}, {});
    // Row 4, the April document: the date is day/month/year without leading zeros, Mes and Año are
    // plain numbers, and SerieFolio reads A1.
    EXPECT_EQ(r.cells[4], (std::vector<std::string>{"$10.00", "2/4/2026", "4", "2026", "A1", "MXN"}));

    // Grouped by RFC: sums, the count, and only valid documents.
    TOptions byRfc;
    byRfc.byRfc = true;
    r = Run({"RFC", "Total", "NFact"}, byRfc);
    ASSERT_EQ(r.cells.size(), 2u);
    // 1160 + 116 + 100 = 1376. In the grouped sum the credit note adds as positive and the dollar
    // total is not converted. The cancelled 500 is left out, and the count is 3.
    EXPECT_EQ(r.cells[1], (std::vector<std::string>{"XAXX010101000", "$1,376.00", "3"}));

    // Dates and filters are bound values: a pasted quote finds nothing and breaks nothing.
    TOptions exact;
    exact.interval = TInterval::Exact;
    exact.from = EncodeDate(2026, 4, 1);
    exact.to = EncodeDate(2026, 4, 30);
    // Only the April document falls between 1 and 30 April.
    EXPECT_EQ(Run({"RFC"}, exact).cells.size(), 1u);
    TOptions pasted;
    pasted.filtered = true;
    pasted.filterValue = "x') or ('1'='1";
    EXPECT_TRUE(Run({"RFC"}, pasted).cells.empty());
    pasted.filterValue = "AAA010101AAA";
    // The real RFC as filter value finds its one row.
    EXPECT_EQ(Run({"RFC"}, pasted).cells.size(), 1u);

    // Grouping with only "Fecha" chosen leaves nothing to show.
    TOptions grouped;
    grouped.byYear = true;
    EXPECT_THROW(Run({"Fecha"}, grouped), std::exception);
}

TEST_F(SalesReportTest, NamesTitlesAndPages) {
    EXPECT_EQ(ReportPath("/tmp/ventas"), "/tmp/ventas.pdf");
    // Only an exact lowercase ".pdf" ending is kept, so "VENTAS.PDF" still gets ".pdf" added.
    EXPECT_EQ(ReportPath("/tmp/VENTAS.PDF"), "/tmp/VENTAS.PDF.pdf");
    EXPECT_EQ(ReportPath("/tmp/ventas.pdf"), "/tmp/ventas.pdf");
    // A dot in a folder name is not taken for an extension.
    EXPECT_EQ(ReportPath("/tmp/v.x/ventas"), "/tmp/v.x/ventas.pdf");
    EXPECT_EQ(TitleLine(TInterval::Exact, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 9), ""),
              "ReporteERP del: 1/3/2026 al: 9/3/2026");
    EXPECT_EQ(TitleLine(TInterval::Year, 0, 0, "2012"), "ReporteERP del año: 2012");
    EXPECT_EQ(TitleLine(TInterval::All, 0, 0, ""), "Reporte General ERP");
    EXPECT_EQ(ColumnKeys().size(), 12u);
    // Title upper-cases a key, and "NFact" is shown as "#Fact".
    EXPECT_EQ(Title("Año"), "AÑO");
    EXPECT_EQ(Title("NFact"), "#Fact");
}

TEST_F(SalesReportTest, SixtySixRecordsAPageAndTheTotalsAfterThem) {
    const MonthlySummary::TIssuer issuer{.nombre = "EMISOR DE PRUEBA", .rfc = kClave};
    // Each pair is a record count and its expected pages: 65 fit on one page, while 66 and 67 need
    // two.
    for (const auto& [records, pages] : std::vector<std::pair<int, int>>{{65, 1}, {66, 2}, {67, 2}}) {
        SCOPED_TRACE(records);
        TReport r;
        r.columns = {"Total", "RFC", "IVA"};
        r.cells.assign(size_t(records), {"$1,160.00", "XAXX010101000", "$160.00"});
        // The totals are set directly: 1160 × records and 160 × records, e.g. 66 × 1160 = 76,560.
        r.total = Currency::FromDouble(1160.0 * records);
        r.iva = Currency::FromDouble(160.0 * records);
        const std::string path = home.File("v" + std::to_string(records) + ".pdf");
        WritePdf(r, issuer, "", "Reporte General ERP", path);
        EXPECT_EQ(PageCount(size_t(records)), pages);
        EXPECT_EQ(CheckedPages(path), pages);
        // The title in the PDF metadata stays the same whatever report title is passed.
        EXPECT_EQ(PdfTool("pdfinfo '" + path + "' | grep Title"),
                  "Title:           Comprobante Fiscal Digital - QNT2010 - Reporte ERP\n");
    }
    // 66 records: the second page holds the heading and the totals only.
    const std::string second = PdfTool("pdftotext -f 2 -l 2 -layout '" + home.File("v66.pdf") + "' -");
    EXPECT_EQ(second.find("XAXX010101000"), std::string::npos);
    // 66 × 1160 = 76,560, found on the second page.
    EXPECT_NE(second.find("$76,560.00"), std::string::npos);
    EXPECT_NE(second.find("Reporte General ERP"), std::string::npos);

    const std::string bbox = PdfTool("pdftotext -bbox -f 1 -l 1 '" + home.File("v65.pdf") + "' -");
    // w = 583 / 3 = 194. Total in the first column ends at 65, RFC starts at 194 + 10, IVA ends at
    // 2 * 194 + 60; right edges are taken with the on-screen width.
    const WordBox total = FindWord(bbox, "$1,160.00");
    // Text is right-aligned: xMin is the right edge minus the string's on-screen width.
    EXPECT_NEAR(total.xMin, 65 - MonthlySummary::ScreenWidth("$1,160.00"), 0.1);
    // The first row's yMax lies between 89 and 92.
    EXPECT_NEAR(total.yMax, 89 + 1.5, 1.5);
    EXPECT_NEAR(FindWord(bbox, "XAXX010101000").xMin, 204, 0.1);
    EXPECT_NEAR(FindWord(bbox, "$160.00").xMin, 448 - MonthlySummary::ScreenWidth("$160.00"), 0.1);
    // The 65th record (match 64) sits 640 points below the first, 10 points per row.
    EXPECT_NEAR(FindWord(bbox, "XAXX010101000", 64).yMax - FindWord(bbox, "XAXX010101000").yMax, 640, 0.1);
    // The totals row two rows below the last one: Total sum ends at 60, IVA sum at 2 * 194 + 75.
    const WordBox sum = FindWord(bbox, "$75,400.00");
    EXPECT_NEAR(sum.xMin, 60 - MonthlySummary::ScreenWidth("$75,400.00"), 0.1);
    // 20 points below the last row, that is, two 10-point rows.
    EXPECT_NEAR(sum.yMax - FindWord(bbox, "XAXX010101000", 64).yMax, 20, 0.1);
    // 65 × 160 = 10,400, which ends at 2 × 194 + 75 = 463.
    EXPECT_NEAR(FindWord(bbox, "$10,400.00").xMin, 463 - MonthlySummary::ScreenWidth("$10,400.00"), 0.1);
    const WordBox issuerName = FindWord(bbox, "EMISOR");
    // The issuer's name sits at the top of the page, with yMax between 11.5 and 16.5.
    EXPECT_NEAR(issuerName.yMax, 12 + 2, 2.5);
}

// ---------------------------------------------------------------------------------------------

std::vector<std::string> ListItems(TListBox* list) {
    std::vector<std::string> out;
    // Copies the list box items in their order.
    for (int i = 0; i < list->Items().Count(); ++i)
        out.push_back(list->Items()[i]);
    return out;
}

TEST_F(SalesReportTest, TheWindowListsAsksAndWritesTheReport) {
    Add({});
    // A default invoice of 1160 and a credit note of 10 for another RFC.
    Add({.rfc = "AAA010101AAA", .total = 10, .imp = 1.6, .tipo = 2});
    VentanaPorVenir::AbreForm29();
    ASSERT_NE(Form29, nullptr);
    TForm29& w = *Form29;
    EXPECT_EQ(w.Caption(), "Reporte de venta");
    // RadioButton3 is checked by default. Later it yields the "Reporte General ERP" title, the
    // all-periods choice.
    EXPECT_TRUE(w.RadioButton3->Checked());
    // The year list runs from 2009 up to the clock's year, 2026, which is selected.
    EXPECT_EQ(w.ComboBox3->Items()[0], "2009");
    EXPECT_EQ(w.ComboBox3->Items()[w.ComboBox3->Items().Count() - 1], "2026");
    EXPECT_EQ(w.ComboBox3->Text(), "2026");
    EXPECT_EQ(w.ComboBox1->Text(), "RFC");
    EXPECT_EQ(w.ComboBox2->Text(), "Seleccionar Todos");
    EXPECT_EQ(w.ComboBox2->Items().Count(), 3);
    // ListBox1 starts with every column key in ColumnKeys order.
    EXPECT_EQ(ListItems(w.ListBox1), ColumnKeys());

    // Nothing chosen.
    w.BitBtn5Click(nullptr);
    // With nothing in ListBox2, BitBtn5 only shows this prompt.
    ASSERT_EQ(Textos(), (std::vector<std::string>{"¡Seleccione algún dato para mostrar!"}));
    // Grouping offers the count once; "<<" and ">" move columns.
    w.CheckBox1->SetChecked(true);
    w.CheckBox2->SetChecked(true);
    EXPECT_EQ(ListItems(w.ListBox1).back(), "NFact");
    // 12 keys plus NFact make 13.
    EXPECT_EQ(w.ListBox1->Items().Count(), 13);
    w.CheckBox1->SetChecked(false);
    w.CheckBox2->SetChecked(false);
    w.ListBox1->SetItemIndex(2);
    // Each BitBtn3 click moves the selected key from ListBox1 to ListBox2. Taking index 2 twice
    // moves two keys in a row, because the list closes up after each move.
    w.BitBtn3Click(nullptr);
    w.ListBox1->SetItemIndex(2);
    w.BitBtn3Click(nullptr);
    w.ListBox1->SetItemIndex(5); // "Documento" once the two are gone
    w.BitBtn3Click(nullptr);
    EXPECT_EQ(ListItems(w.ListBox2), (std::vector<std::string>{"Total", "IVA", "Documento"}));

    // Wrong exact dates.
    dialogs.ClearCalls();
    w.RadioButton1->SetChecked(true);
    // The exact interval ending on 1 January 2026 is refused.
    w.DateTimePicker2->SetDate(EncodeDate(2026, 1, 1));
    w.BitBtn5Click(nullptr);
    ASSERT_EQ(Textos(), (std::vector<std::string>{"Las fechas son incorrectas, verifique nuevamente."}));
    EXPECT_EQ(ListItems(w.ListBox2), std::vector<std::string>{}); // the lists are reset after each try

    // A whole report: written, then offered.
    dialogs.ClearCalls();
    w.RadioButton3->SetChecked(true);
    w.DateTimePicker2->SetDate(EncodeDate(2026, 5, 20));
    w.BitBtn4Click(nullptr);
    const std::string folder = home.MakeFolder("salida");
    // The file answer is queued before BitBtn5 runs. A name without an extension becomes
    // ventas.pdf.
    dialogs.AnswerFile(folder + "/ventas");
    dialogs.AnswerMessage(ModalResult::No);
    w.BitBtn5Click(nullptr);
    EXPECT_EQ(CheckedPages(folder + "/ventas.pdf"), 1);
    const std::string text = PdfText(folder + "/ventas.pdf");
    EXPECT_NE(text.find("Reporte General ERP"), std::string::npos);
    EXPECT_NE(text.find("-$10.00"), std::string::npos);
    // 1160 - 10 = 1150, the credit note counted as negative because Documento is chosen.
    EXPECT_NE(text.find("$1,150.00"), std::string::npos);
    // The answer No to the print question leaves the report only written.
    ASSERT_EQ(Textos(), (std::vector<std::string>{"¿Desea imprimir este reporte?"}));
    EXPECT_EQ(dialogs.Messages()[0].caption, "Imprimiendo");
    // After the report is written, both lists are reset.
    EXPECT_EQ(ListItems(w.ListBox1), ColumnKeys());
    EXPECT_TRUE(w.ListBox2->Items().Count() == 0);

    // A file that cannot be written keeps the Part's text; a year that is not chosen shows its cause.
    dialogs.ClearCalls();
    // A folder under the target file's name makes the write fail.
    fs::create_directories(folder + "/bloqueado.pdf");
    w.BitBtn4Click(nullptr);
    dialogs.AnswerFile(folder + "/bloqueado.pdf");
    w.BitBtn5Click(nullptr);
    ASSERT_EQ(Textos(),
              (std::vector<std::string>{"Usted esta deseando sobrecribir este archivo, cierre el archivo."}));
    dialogs.ClearCalls();
    w.RadioButton2->SetChecked(true);
    // Year interval with no year selected: reading fails, the cause is shown, and no file is left
    // behind.
    w.ComboBox3->SetItemIndex(-1);
    w.BitBtn4Click(nullptr);
    dialogs.AnswerFile(folder + "/anual.pdf");
    w.BitBtn5Click(nullptr);
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos()[0].find("No se pudo leer el reporte."), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/anual.pdf"));
    EXPECT_TRUE(dialogs.AllAnswered());
}

} // namespace
