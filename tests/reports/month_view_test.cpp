// The window "Reporte Mensual" over a company with documents in March and May 2026 (the month of
// opening), on 20 May 2026: tabs, grid rows, copying a document's files, the cancellation command
// behind its gate and question, the CSV export and the monthly text report.

#include "MonthFixture.h"

#include "MonthCsv.h"
#include "Unit7.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The window opens over two May documents and one cancelled March document, R1. M1 is cash with
// serie A, and M2 is on credit with an empty serie. The clock is fixed at 9:30 on 20 May 2026.
class MonthViewTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        SetClockForTesting([] { return EncodeDate(2026, 5, 20) + EncodeTime(9, 30, 0, 0); });
        Issue({.idfact = "M1", .serie = "A", .folio = 7, .total = "1160", .fecha = "2026-05-02"}, kMay);
        Issue(
            {.idfact = "M2", .serie = "", .folio = 7, .total = "580.00", .credito = 1, .fecha = "2026-05-03"},
            kMay);
        Issue({.idfact = "R1", .serie = "B", .folio = 2, .state = 0});
    }
    void TearDown() override {
        delete Form7;
        // Clearing the clock hook keeps later tests off the fixed time.
        SetClockForTesting(nullptr);
        MonthFixture::TearDown();
    }
    TForm7& Open() {
        ShowForm7();
        return *Form7;
    }
    // Tabs count from zero, so month 3 is index 2. TabControl2Change reloads the grid for that
    // month.
    void SelectMonth(TForm7& w, int month) {
        w.TabControl2->SetTabIndex(month - 1);
        w.TabControl2Change(nullptr);
    }
    // Row returns the first nine columns. RowOf looks for the idfact in column 3 from row 1 on,
    // skipping the header, and returns -1 when it is not found.
    std::vector<std::string> Row(TForm7& w, int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < 9; ++c)
            cells.push_back(w.StringGrid1->Cells(c, r));
        return cells;
    }
    int RowOf(TForm7& w, const std::string& idfact) {
        for (int r = 1; r < w.StringGrid1->RowCount(); ++r)
            if (w.StringGrid1->Cells(3, r) == idfact)
                return r;
        return -1;
    }
    // The file's content is its relative path, so each copy can be traced back to its source.
    std::string Write(const std::string& relative) {
        const std::string path = home.File(relative);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << relative;
        return path;
    }
};

// Year tabs run from 2009 to 2026, which is 18 tabs. The grid has a header row and then M2 before
// M1. Column 0 holds the state, and "Serie/Folio" joins serie and folio with "->", so an empty
// serie shows "->7". July has no table: only the header remains, and Edit1 keeps the March table
// name.
TEST_F(MonthViewTest, OpensOnTheMonthOfOpeningAndMovesBetweenMonths) {
    // An old VAT rate is brought up to date at opening.
    std::ofstream(home.File(std::string("db/") + kClave + "IVA.ini")) << "[IVA]\ntasa=15\n";
    TForm7& w = Open();
    EXPECT_EQ(w.Caption(), "Reporte Mensual");
    ASSERT_EQ(w.TabControl1->Tabs().Count(), 2026 - 2009 + 1);
    EXPECT_EQ(w.TabControl1->Tabs()[w.TabControl1->TabIndex()], "2026");
    EXPECT_EQ(w.TabControl2->Tabs()[w.TabControl2->TabIndex()], "Mayo");
    EXPECT_EQ(w.Edit1->Text(), "Edit1");
    EXPECT_FALSE(w.BitBtn3->Visible());
    EXPECT_FALSE(w.ListBox1->Enabled()); // no main office yet
    EXPECT_NE(ReadBytes(home.File(std::string("db/") + kClave + "IVA.ini")).find("tasa=16"),
              std::string::npos);

    ASSERT_EQ(w.StringGrid1->RowCount(), 3);
    EXPECT_EQ(Row(w, 0),
              (std::vector<std::string>{"", "", "", "", "RFC", "Serie/Folio", "Fecha", "Monto", "IVA"}));
    EXPECT_EQ(Row(w, 1), (std::vector<std::string>{"1", "", "", "M2", "XAXX010101000", "->7", "2026-05-03",
                                                   "580.00", "160.00"}));
    EXPECT_EQ(Row(w, 2), (std::vector<std::string>{"1", "", "", "M1", "XAXX010101000", "A->7", "2026-05-02",
                                                   "1160.00", "160.00"}));

    SelectMonth(w, 3);
    ASSERT_EQ(w.StringGrid1->RowCount(), 2);
    EXPECT_EQ(w.StringGrid1->Cells(0, 1), "0");
    EXPECT_EQ(w.Edit1->Text(), std::string(kClave) + "cfd32026.DB");
    EXPECT_EQ(w.SelectedMonth().month, 3);
    EXPECT_EQ(w.SelectedMonth().year, 2026);

    SelectMonth(w, 7); // no table for July
    EXPECT_EQ(w.StringGrid1->RowCount(), 1);
    EXPECT_EQ(w.Edit1->Text(), std::string(kClave) + "cfd32026.DB");
    w.StringGrid1->Repaint();
}

// Column 1 copies the row's XML and PDF into the folder of the chosen file and ignores the file's
// own name. An existing target is left as it is, with a "ya existe" message.
TEST_F(MonthViewTest, CopiesTheFilesOfARowWithoutOverwriting) {
    Write(std::string("xmlexped/CFD") + kClave + "A7.xml");
    Write(std::string("pdfexped/CFD") + kClave + "A7.pdf");
    const std::string target = home.MakeFolder("copias");
    TForm7& w = Open();
    const int row = RowOf(w, "M1");

    dialogs.AnswerFile(target + "/saved.sav");
    w.CellCommand(1, row);
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(ReadBytes(target + "/CFD" + kClave + "A7.xml"),
              std::string("xmlexped/CFD") + kClave + "A7.xml");
    EXPECT_EQ(ReadBytes(target + "/CFD" + kClave + "A7.pdf"),
              std::string("pdfexped/CFD") + kClave + "A7.pdf");

    // Again into the same folder: the first copies stay, and the user hears why nothing was copied.
    std::ofstream(target + "/CFD" + kClave + "A7.xml") << "mine";
    dialogs.AnswerFile(target + "/saved.sav");
    w.CellCommand(1, row);
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos()[0].find("ya existe"), std::string::npos);
    EXPECT_EQ(ReadBytes(target + "/CFD" + kClave + "A7.xml"), "mine");

    // A document without files, and a cancelled dialog.
    dialogs.ClearCalls();
    dialogs.AnswerFile(home.MakeFolder("otra") + "/saved.sav");
    w.CellCommand(1, RowOf(w, "M2"));
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos()[0].find("no se encontró"), std::string::npos);
    dialogs.AnswerFile(std::nullopt);
    w.CellCommand(1, row);
    EXPECT_EQ(Textos().size(), 1u);
    // Every queued answer was used, including the cancelled dialog, which added no message.
    EXPECT_TRUE(dialogs.AllAnswered());
}

// Column 2 asks before cancelling, and No leaves M1 at 1. Yes on M2, which is on credit, cancels
// it and ends with a Shell call that opens kTaxPortal.
TEST_F(MonthViewTest, CancelsAfterTheQuestionAndOpensThePortalForACreditSale) {
    TForm7& w = Open();
    dialogs.AnswerMessage(ModalResult::No);
    w.CellCommand(2, RowOf(w, "M1"));
    EXPECT_EQ(w.StringGrid1->Cells(0, RowOf(w, "M1")), "1");

    dialogs.AnswerMessage(ModalResult::Yes);
    w.CellCommand(2, RowOf(w, "M2"));
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].text, "¿Desea cancelar la factura ->7 ?");
    EXPECT_EQ(dialogs.Messages()[1].caption, "Quenthora Cancelar factura");
    EXPECT_EQ(w.StringGrid1->Cells(0, RowOf(w, "M2")), "0");
    ASSERT_FALSE(dialogs.Calls().empty());
    EXPECT_EQ(dialogs.Calls().back().kind, DialogCall::Kind::Shell);
    EXPECT_EQ(dialogs.Calls().back().text, kTaxPortal);

    // A cash invoice opens no portal; an already cancelled one changes nothing.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::Yes);
    w.CellCommand(2, RowOf(w, "M1"));
    w.CellCommand(2, RowOf(w, "M1"));
    // Only two dialog calls are recorded, and May ends with two movements, one for M2 and one for
    // M1, so the repeated command cancelled nothing.
    EXPECT_EQ(dialogs.Calls().size(), 2u);
    EXPECT_EQ(Text("select count(*) from " + QuoteIdent(Table("movtos", kMay))), "2");
}

// Once dbpass has a user with the cancel right, the command asks only for a password. An empty
// answer is refused, and M1 stays issued.
TEST_F(MonthViewTest, WithUsersOnlyTheAccessKeyIsAskedAndAFailureIsReported) {
    TQuery q(session);
    q.SQL.Add("insert into dbpass (usuario, tipo, pass, cancel) values ('ana', 1, :h, 1)");
    q.ParamByName("h").SetAsString(TUserSession::HashClave("x1"));
    q.ExecSQL();
    TForm7& w = Open();
    dialogs.AnswerInput(std::nullopt);
    w.CellCommand(2, RowOf(w, "M1"));
    ASSERT_EQ(dialogs.Calls().size(), 2u); // the key prompt, then the refusal of the empty key
    EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::Input);
    EXPECT_TRUE(dialogs.Calls()[0].password);
    EXPECT_EQ(w.StringGrid1->Cells(0, RowOf(w, "M1")), "1");

    // Logged in with the right: a refused write is reported and nothing is cancelled.
    Data->validaClave("ana#x1");
    // Every journal insert is refused. The failure shows as an Error message with the table-rule
    // text, and the state and movements are unchanged.
    Exec("create trigger refuse before insert on " + QuoteIdent(Table("LD")) +
         " begin select raise(abort, 'disco lleno'); end");
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    w.CellCommand(2, RowOf(w, "M1"));
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].icon, MsgIcon::Error);
    EXPECT_NE(dialogs.Messages()[1].text.find("un valor no cumple una regla de la tabla"), std::string::npos)
        << dialogs.Messages()[1].text;
    EXPECT_EQ(w.StringGrid1->Cells(0, RowOf(w, "M1")), "1");
    EXPECT_EQ(Text("select count(*) from " + QuoteIdent(Table("movtos", kMay))), "0");
}

// A cancelled file dialog writes nothing. A chosen file receives exactly MonthCsv::Build for
// March, and one message confirms it.
TEST_F(MonthViewTest, ExportsTheSelectedMonthAsCsv) {
    TForm7& w = Open();
    const std::string file = home.File("marzo.csv");
    SelectMonth(w, 3);
    dialogs.AnswerFile(std::nullopt);
    w.Exportarencvs1->Click();
    EXPECT_FALSE(fs::exists(file));

    dialogs.AnswerFile(file);
    w.Exportarencvs1->Click();
    EXPECT_EQ(ReadBytes(file), MonthCsv::Build(TMonthDocuments(session, kClave), kMarch));
    ASSERT_EQ(Textos(), std::vector<std::string>{"Archivo de exportación creado"});
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Exportar a csv");

    SelectMonth(w, 8); // no table: nothing written, nothing said
    dialogs.AnswerFile(home.File("agosto.csv"));
    w.Exportarencvs1->Click();
    EXPECT_FALSE(fs::exists(home.File("agosto.csv")));
    EXPECT_EQ(Textos().size(), 1u);
}

// A main office in dbsucursales enables ListBox1. BitBtn2 adds branch files, and choosing SUR
// twice leaves two items. BitBtn3 reports that April's SUR file does not fit May and writes the
// report under the FileName form rather than the chosen name. The total "1160" stays as issued in
// the text report.
TEST_F(MonthViewTest, MonthlyReportChecksTheBranchFilesAndWritesTheReport) {
    Exec("insert into " + QuoteIdent(Table("dbsucursales")) +
         " (sucname, sucalias, tipo, muni, edo, pais, cadu, seriecer, sello, certi, pass)"
         " values ('MATRIZ', 'MATRIZ', '1', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')");
    TForm7& w = Open();
    EXPECT_TRUE(w.ListBox1->Enabled());
    dialogs.AnswerFile("/datos/NORTE" + std::string(kClave) + "052026.suc");
    w.BitBtn2->Click();
    dialogs.AnswerFile("/datos/SUR" + std::string(kClave) + "042026.suc");
    w.BitBtn2->Click();
    dialogs.AnswerFile("/datos/SUR" + std::string(kClave) + "042026.suc");
    w.BitBtn2->Click();
    EXPECT_EQ(w.ListBox1->Items().Count(), 2);

    dialogs.AnswerFile(home.File("elegido.txt"));
    w.BitBtn3->Click();
    const std::vector<std::string> expected = {
        "Reporte de sucursal SUR" + std::string(kClave) +
            "042026.suc no corresponde a la fecha del reporte que desea crear.",
        "Reporte mensual generado..."};
    EXPECT_EQ(Textos(), expected);
    const std::string report = home.File("01" + std::string(kClave) + "052026.txt");
    EXPECT_EQ(ReadBytes(report), "|XAXX010101000|A|7||2026-05-02|1160|160.00|1|I||||\r\n"
                                 "|XAXX010101000||7||2026-05-03|580.00|160.00|1|I||||\r\n");
    EXPECT_EQ(w.StringGrid1->RowCount(), 3); // the opening again: the month of opening

    // BitBtn1 removes the selected branch file from the list.
    w.ListBox1->SetItemIndex(1);
    w.BitBtn1->Click();
    EXPECT_EQ(w.ListBox1->Items().Count(), 1);
}

} // namespace
