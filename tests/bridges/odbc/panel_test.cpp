// The branch, series and stamp-balance panel: its rules alone, and the window's four operations
// over the company's tables with the stamping client's balance replaced.
#include "BridgeFixture.h"
#include "BridgeODBC.h"
#include "QuoteIdent.h"
#include "SeriesPanel.h"
#include "StampBalance.h"
#include "TQuery.h"

namespace {

// Fixture for the window tests. It swaps the global balance call for a stub that records every
// request in `asked`, and it writes series rows straight into the company's tables so each test
// sets the branches and series it needs.
class PanelTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        // The stub answers serie "A" with a reply that BalanceText reads as "250". Every other
        // serie gets a 102 reply, which BalanceText turns into "Serie no encontrada"; the window
        // tests expect exactly these two texts in Edit4.
        BridgeODBC::BalanceCall = [this](const std::string& rfc, const std::string& serie) {
            asked.push_back(rfc + "/" + serie);
            return serie == "A" ? std::string("101   250 timbres disponibles")
                                : std::string("102 Serie no existe");
        };
        // ExpectedVoucherType is global state that the series change handler sets, so it is
        // emptied here to keep a value left by an earlier test from carrying over.
        BridgeODBC::ExpectedVoucherType.clear();
    }
    void TearDown() override {
        // BalanceCall is global, so the real client (SaldoDelCliente) must be put back or the stub
        // would answer in later tests.
        BridgeODBC::BalanceCall = SaldoDelCliente;
        BridgeFixture::TearDown();
    }
    void Exec(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        q.ExecSQL();
    }
    // The table name is the company key followed by "dbseries", quoted by QuoteIdent. The values
    // are pasted into the SQL unescaped, so branch and serie must not contain a single quote. The
    // tests below expect tipo 2 to read as "egreso" and tipo 3 as "traslado"; tipo 4 has no name
    // and is shown as "4".
    void AddSeries(const std::string& branch, const std::string& serie, int folio, int tipo) {
        Exec("insert into " + QuoteIdent(std::string(kClave) + "dbseries") +
             " (sucname, serie, fini, fdin, folio, cant, exped, tipo) values ('" + branch + "', '" + serie +
             "', 1, 1, " + std::to_string(folio) + ", 1, 1, " + std::to_string(tipo) + ")");
    }
    // Each "rfc/serie" the balance stub received, in order, so a test can check the last one the
    // window asked for.
    std::vector<std::string> asked;
};

} // namespace

// By these expectations, DefaultBranch picks the index of "Matriz" when it is listed, index 0
// otherwise, and -1 for an empty list. SeriesKey keeps the text before "->", and StampingRfc turns
// underscores into hyphens.
TEST(PanelRules, BranchSeriesKeyAndBalanceTexts) {
    EXPECT_EQ(BridgeODBC::DefaultBranch({"SUCURSAL 1", "Matriz"}), 1);
    EXPECT_EQ(BridgeODBC::DefaultBranch({"NORTE", "SUR"}), 0);
    EXPECT_EQ(BridgeODBC::DefaultBranch({}), -1);
    EXPECT_EQ(BridgeODBC::SeriesKey("A->12"), "A");
    EXPECT_EQ(BridgeODBC::SeriesKey(""), "");
    // BalanceText takes the number that follows a reply beginning "101abc" and yields "" when no
    // number follows. A 102 reply or an empty reply becomes "Serie no encontrada".
    EXPECT_EQ(BridgeODBC::BalanceText("101abc250 timbres"), "250");
    EXPECT_EQ(BridgeODBC::BalanceText("101abc"), "");
    EXPECT_EQ(BridgeODBC::BalanceText("101abc17"), "17");
    EXPECT_EQ(BridgeODBC::BalanceText("102 Serie no existe"), "Serie no encontrada");
    EXPECT_EQ(BridgeODBC::BalanceText(""), "Serie no encontrada");
    EXPECT_EQ(BridgeODBC::StampingRfc("AAA_010101_AAA"), "AAA-010101-AAA");
}

TEST_F(PanelTest, SeriesAndTheirTypeMatchBranchAndSerieExactly) {
    // Another branch spelled with other capitals, and a serie that differs only in its capitals.
    AddSeries("matriz", "B", 5, 2);
    AddSeries("MATRIZ", "b", 9, 3);
    // The fixture's company already has serie A at folio 1 on MATRIZ. The row for "matriz" and
    // serie "B" is not listed here because both branch and serie are compared with their exact
    // capitals.
    EXPECT_EQ(BridgeODBC::SeriesItems(session, kClave, "MATRIZ"), (std::vector<std::string>{"A->1", "b->9"}));
    EXPECT_EQ(BridgeODBC::SeriesItems(session, kClave, "matriz"), std::vector<std::string>{"B->5"});
    EXPECT_EQ(BridgeODBC::DemandedType(session, kClave, "MATRIZ", "b"), "traslado");
    // Only a lowercase "b" exists on MATRIZ, so asking for "B" there finds no row.
    EXPECT_EQ(BridgeODBC::DemandedType(session, kClave, "MATRIZ", "B"), std::nullopt);
    EXPECT_EQ(BridgeODBC::DemandedType(session, kClave, "matriz", "B"), "egreso");
}

TEST_F(PanelTest, WindowFillsBranchesSeriesTypeAndBalance) {
    // The window sees two branches (MATRIZ and NORTE) and three series on MATRIZ: A, then NC of
    // tipo 2, then X of tipo 4.
    AddSeries("MATRIZ", "NC", 7, 2);
    AddSeries("MATRIZ", "X", 3, 4);
    Exec("insert into " + QuoteIdent(std::string(kClave) + "dbsucursales") +
         " (sucname, sucalias, tipo, muni, edo, pais, cadu, seriecer, sello, certi, pass) values ('NORTE', "
         "'NORTE',"
         " '2', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')");
    auto* w = new TBridge(app.get());
    w->Show();
    // On showing, the window selects MATRIZ and its first series, A. Edit5 gets A's type, and
    // Edit4 gets the stub's "250" for the request "AAA010101AAA/A".
    EXPECT_EQ(w->ComboBox3->Text(), "MATRIZ");
    EXPECT_EQ(w->ComboBox3->Items().Count(), 2);
    EXPECT_EQ(w->ComboBox2->Items().Count(), 3);
    EXPECT_EQ(w->ComboBox2->Text(), "A->1");
    EXPECT_EQ(w->Edit5->Text(), "ingreso");
    EXPECT_EQ(w->Edit4->Text(), "250");
    EXPECT_EQ(asked.back(), "AAA010101AAA/A");

    // A series of tipo 2, then one of tipo 4.
    w->ComboBox2->SetItemIndex(1);
    // The test calls the change handler itself after moving the index. Choosing NC sets the global
    // expected type to "egreso", and the stub's 102 reply for NC shows "Serie no encontrada".
    w->ComboBox2Change(w);
    EXPECT_EQ(w->ComboBox2->Text(), "NC->7");
    EXPECT_EQ(BridgeODBC::ExpectedVoucherType, "egreso");
    EXPECT_EQ(w->Edit4->Text(), "Serie no encontrada");
    w->ComboBox2->SetItemIndex(2);
    w->ComboBox2Change(w);
    EXPECT_EQ(w->Edit5->Text(), "4");

    // A branch without series: no series, the type stays empty, and the loaded sale goes.
    sales->AddPlainSale("V-1");
    w->Edit1->SetText("V-1");
    // This matches the type the loaded plain sale carries, so the load is not refused and ListBox1
    // gets its one line.
    BridgeODBC::ExpectedVoucherType = "ingreso";
    w->SpeedButton1->Click();
    EXPECT_EQ(w->ListBox1->Items().Count(), 1);
    w->ComboBox3->SetItemIndex(1);
    // NORTE has no series. Changing to it empties the series list and the type, shows no balance,
    // and clears the loaded sale from Edit1 and ListBox1.
    w->ComboBox3Change(w);
    EXPECT_EQ(w->ComboBox2->Items().Count(), 0);
    EXPECT_EQ(w->Edit5->Text(), "");
    EXPECT_EQ(w->Edit4->Text(), "Serie no encontrada");
    EXPECT_EQ(w->Edit1->Text(), "");
    EXPECT_EQ(w->ListBox1->Items().Count(), 0);
    w->Close();
    // Closing the window must reset the global Bridge pointer.
    EXPECT_EQ(Bridge, nullptr);
}
