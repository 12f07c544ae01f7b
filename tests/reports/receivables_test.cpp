// The receivables of credit sales on 20 May 2026, a company opened in May 2026: which are listed,
// settling one in full (movement, journal, ledger, flags), closing one by credit note, the
// rollback of a refused write, and the window "Cuentas por Cobrar" with its questions.

#include "MonthFixture.h"

#include "Postings.h"
#include "Program.h"
#include "Receivables.h"
#include "ScreenShot.h"
#include "Unit25.h"
#include "VclTesting.h"
#include "WindowsToCome.h"

namespace {

// Fixed "today" for every test. The clock returns it at 09:30, so each settlement or credit-note
// date is expected to read 2026-05-20.
const TDateTime kToday = EncodeDate(2026, 5, 20);

// Before each test, posts six receivables into the May books: three open ones and three closed in
// different ways, so listing and filtering are checked against a known set.
class ReceivablesTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        // A frozen clock makes the fpago date and the journal date texts predictable. TearDown
        // passes nullptr so later tests see the real clock again.
        SetClockForTesting([] { return kToday + EncodeTime(9, 30, 0, 0); });
        // R2 is posted before R1 so that the listing test can show Open() orders by issue date
        // rather than by insert order. R1's empty serie later shows as the bare folio "3".
        Owe("R2", EncodeDate(2026, 4, 2), "A", 12, "1160");
        Owe("R1", EncodeDate(2026, 3, 15), "", 3, "580.5");
        Owe("R3", EncodeDate(2026, 4, 20), "B", 1, "99.99");
        // Not open: cancelled with its invoice, paid, closed by a credit note.
        Owe("X1", EncodeDate(2026, 3, 1), "C", 1, "10");
        Owe("X2", EncodeDate(2026, 3, 2), "C", 2, "10");
        Owe("X3", EncodeDate(2026, 3, 3), "C", 3, "10");
        // Each flag is written straight into the table after posting, without going through
        // TReceivables, so the three closed states do not depend on Settle or CloseByCreditNote
        // working.
        Exec("update " + QuoteIdent(Table("cxc")) + " set cancelada = 1 where idfact = 'X1'");
        Exec("update " + QuoteIdent(Table("cxc")) + " set pagada = 1 where idfact = 'X2'");
        Exec("update " + QuoteIdent(Table("cxc")) + " set cxnc = 1 where idfact = 'X3'");
    }
    void TearDown() override {
        // The window is deleted before the fixture's own teardown. Deleting a null pointer does
        // nothing, so tests that never opened Form25 pass through here too.
        delete Form25;
        SetClockForTesting(nullptr);
        MonthFixture::TearDown();
    }
    void Owe(const std::string& idfact, TDateTime issued, const std::string& serie, int folio,
             const std::string& amount) {
        // Posts one receivable for branch MATRIZ, due 30 days after issue, to a fixed RFC.
        // StrToCurr turns the amount text into an exact currency value, e.g. "99.99".
        Postings::TBooks(session, kClave, kMay.month, kMay.year)
            .PostReceivable("MATRIZ", idfact, issued, issued + 30, serie, folio, "XEXX010101000",
                            StrToCurr(amount));
    }
    // Builds a new TReceivables on each call, so every check reads the table again.
    TReceivables Receivables() { return TReceivables(session, kClave, kMay); }
    std::vector<std::string> Listed() {
        // Keeps the idfact of each open receivable in the order Open() returns them.
        std::vector<std::string> ids;
        for (const TReceivable& r : Receivables().Open())
            ids.push_back(r.idfact);
        return ids;
    }
    // pagos/saldo/pagada/cxnc/fpago of a receivable.
    std::string Flags(const std::string& idfact) {
        TQuery q(session);
        q.SQL.Add("select pagos, saldo, pagada, cxnc, fpago from " + QuoteIdent(Table("cxc")) +
                  " where idfact = :id");
        q.ParamByName("id").SetAsString(idfact);
        OpenGuard open(q);
        // The five fields are joined with "/" in the order selected. A fully settled debt of 1160
        // reads "1160/0/1/0/2026-05-20".
        return CurrToStr(q.Fields[0].AsCurrency()) + "/" + CurrToStr(q.Fields[1].AsCurrency()) + "/" +
               q.Fields[2].AsString() + "/" + q.Fields[3].AsString() + "/" +
               FormatDateTime("yyyy-mm-dd", q.Fields[4].AsDateTime());
    }
};

TEST_F(ReceivablesTest, OnlyOpenReceivablesOldestFirst) {
    // The three X documents are left out, and R1 (15 March) comes before R2 (2 April) and R3 (20
    // April) even though it was posted second.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"R1", "R2", "R3"}));
    // With no payments yet, pagos is zero and saldo equals deuda.
    const TReceivable first = Receivables().Open().front();
    EXPECT_EQ(first.deuda, StrToCurr("580.5"));
    EXPECT_EQ(first.pagos, Currency());
    EXPECT_EQ(first.saldo, StrToCurr("580.5"));
}

TEST_F(ReceivablesTest, SettlingPaysTheWholeDebtAndPostsItToCash) {
    // Surrounding blanks and letter case of the idfact do not matter.
    EXPECT_TRUE(Receivables().Settle(" r2 ", kToday));
    // After settling, pagos holds the whole debt, saldo drops to 0, pagada becomes 1 and fpago
    // takes the settlement date.
    EXPECT_EQ(Flags("R2"), "1160/0/1/0/2026-05-20");
    // A single cash movement for the full 1160, naming the document by serie and folio "A12" and
    // by its RFC.
    EXPECT_EQ(Movements(), "MATRIZ|20/5/2026|PVC|Cobro de la deuda del Documento A12 Expedido a "
                           "XEXX010101000|1160|0;");
    // Two journal lines for the same 1160: one on account 4000000001 and one on 1000000001, with
    // the amount in opposite columns, both dated on the settlement day.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{
                  "4000000001 0 1160 Cobro del Documento A12 Expedido a XEXX010101000 20/5/2026",
                  "1000000001 1160 0 Cobro del Documento A12 Expedido a XEXX010101000 20/5/2026"}));
    // The third value of a balance is the first minus the second: 0 - 1160 = -1160 here, and 1160
    // - 0 = 1160 for cash.
    EXPECT_EQ(Balance("4000000001"), "0/1160/-1160");
    EXPECT_EQ(Balance("1000000001"), "1160/0/1160");
    // The settled R2 is no longer listed as open.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"R1", "R3"}));

    // A second settlement adds up in the ledger.
    EXPECT_TRUE(Receivables().Settle("R1", kToday));
    // 1160 + 580.5 = 1740.5, so the second settlement adds to the cash account's ledger row
    // instead of replacing it.
    EXPECT_EQ(Balance("1000000001"), "1740.5/0/1740.5");
    EXPECT_EQ(Flags("R1"), "580.5/0/1/0/2026-05-20");
}

TEST_F(ReceivablesTest, ClosingByCreditNoteSetsOnlyItsFlagAndDate) {
    EXPECT_TRUE(Receivables().CloseByCreditNote("R3", kToday));
    // Only cxnc and fpago change: pagos stays 0 and saldo keeps the 99.99 still owed.
    EXPECT_EQ(Flags("R3"), "0/99.99/0/1/2026-05-20");
    // Closing by credit note writes no movement, no journal line and no ledger amount.
    EXPECT_EQ(Movements(), "");
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Balance("4000000001"), "0/0/0");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"R1", "R2"}));
}

TEST_F(ReceivablesTest, AnUnknownDocumentChangesNothing) {
    // Both commands return false for an idfact that matches no receivable.
    EXPECT_FALSE(Receivables().Settle("NOPE", kToday));
    EXPECT_FALSE(Receivables().CloseByCreditNote("NOPE", kToday));
    EXPECT_EQ(Movements(), "");
    EXPECT_TRUE(Journal().empty());
    // All three open receivables are still listed.
    EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(ReceivablesTest, ARefusedWriteLeavesNothingOfTheSettlement) {
    // The cash balance is the last write, after the flags, the movement and both journal lines.
    Exec("create trigger refuse before update on " + QuoteIdent(Table("LM", kMay)) +
         " when new.cuentas = '1000000001' begin select raise(abort, 'disco lleno'); end");
    // The refused write comes out of Settle as an exception, not as a false return.
    EXPECT_THROW(Receivables().Settle("R2", kToday), std::exception);
    // Pagos, saldo and both flags are back as posted, and fpago still reads the issue date, so the
    // earlier writes were undone along with the failed one.
    EXPECT_EQ(Flags("R2"), "0/1160/0/0/2026-04-02");
    EXPECT_EQ(Movements(), "");
    EXPECT_TRUE(Journal().empty());
    // The receivable account's balance kept none of the settlement either.
    EXPECT_EQ(Balance("4000000001"), "0/0/0");
}

// ---------------------------------------------------------------------------------------------

std::vector<std::string> Row(TForm25& w, int r) {
    std::vector<std::string> cells;
    // Reads the first ten cells of grid row r, the columns the header row shows.
    for (int c = 0; c < 10; ++c)
        cells.push_back(w.StringGrid1->Cells(c, r));
    return cells;
}

TEST_F(ReceivablesTest, TheWindowListsAndAsksBeforeEachCommand) {
    VentanaPorVenir::AbreForm25();
    ASSERT_NE(Form25, nullptr);
    TForm25& w = *Form25;
    EXPECT_EQ(w.Caption(), "Cuentas por Cobrar");
    EXPECT_EQ(w.ClientWidth(), 632);
    // One header row plus one row per open receivable: 1 + 3 = 4.
    ASSERT_EQ(w.StringGrid1->RowCount(), 4);
    // Columns 0 to 3 have no heading. In data rows, column 3 holds the idfact.
    EXPECT_EQ(Row(w, 0), (std::vector<std::string>{"", "", "", "", "Fecha", "Serie/Folio", "RFC", "Deduda",
                                                   "Pagos", "Saldo"}));
    // R1's empty serie leaves only folio 3 under Serie/Folio, and the date is shown
    // day/month/year.
    EXPECT_EQ(Row(w, 1), (std::vector<std::string>{"", "", "", "R1", "15/03/2026", "3", "XEXX010101000",
                                                   "580.5", "0", "580.5"}));
    // Row 2 is R2: serie A and folio 12 appear as "A12".
    EXPECT_EQ(Row(w, 2)[5], "A12");

    // No: nothing happens. Yes: settled and gone from the grid.
    dialogs.AnswerMessage(ModalResult::No);
    // Column 2 on row 2 asks to settle R2. With the answer No, its flags stay as posted.
    w.CellCommand(2, 2);
    EXPECT_EQ(Flags("R2"), "0/1160/0/0/2026-04-02");
    dialogs.AnswerMessage(ModalResult::Yes);
    w.CellCommand(2, 2);
    EXPECT_EQ(Flags("R2"), "1160/0/1/0/2026-05-20");
    // The settled row leaves the grid and R3 moves up to row 2.
    ASSERT_EQ(w.StringGrid1->RowCount(), 3);
    EXPECT_EQ(w.StringGrid1->Cells(3, 2), "R3");

    dialogs.AnswerMessage(ModalResult::Yes);
    // Column 1 on row 2, now R3, asks to close by credit note. The answer Yes closes it and leaves
    // the header plus R1.
    w.CellCommand(1, 2);
    EXPECT_EQ(Flags("R3"), "0/99.99/0/1/2026-05-20");
    EXPECT_EQ(w.StringGrid1->RowCount(), 2);

    // The state column and the header ask nothing.
    w.CellCommand(0, 1);
    w.CellCommand(2, 0);
    // Three questions in all: the refused settlement, the accepted one and the credit note. The
    // clicks on column 0 and on the header row add none.
    const std::vector<DialogCall> asked = dialogs.Messages();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, std::string(ProductName) + " Cuentas por Cobrar");
    // The question names the document by serie and folio.
    EXPECT_EQ(asked[0].text, "¿Desea saldar el cobro de este documento A12 ?");
    EXPECT_EQ(asked[0].icon, MsgIcon::Question);
    // asked[2] is the credit-note question for R3, whose serie B and folio 1 show as B1.
    EXPECT_EQ(asked[2].text,
              "¿Desea cancelar el cobro de este documento por la existencia de \n\r una nota de "
              "credito que anula al documento B1 ?");
    EXPECT_TRUE(dialogs.AllAnswered());
}

// The column widths are the user's: a drag of a border in the heading row widens that column, with
// the sizing cursor over the border and the window's hand everywhere else.
TEST_F(ReceivablesTest, TheUserWidensAColumnByItsBorderInTheHeading) {
    ShowForm25();
    ASSERT_TRUE(VclTesting::Activate(Form25));
    TStringGrid* g = Form25->StringGrid1;
    // Column 6 is RFC. Its right edge at mid-height of the heading cell is the border that gets
    // dragged.
    const TRect rfc = g->CellRect(6, 0);
    const TPoint border{rfc.Right, rfc.Top + rfc.Height() / 2};
    ASSERT_TRUE(VclTesting::HoverInWindow(g, border));
    // Over the border the grid shows the split cursor; inside the heading cell it shows the hand.
    EXPECT_EQ(VclTesting::ShownCursor(g, border), TCursor::crHSplit);
    const TPoint heading{rfc.Left + rfc.Width() / 2, border.Y};
    ASSERT_TRUE(VclTesting::HoverInWindow(g, heading));
    EXPECT_EQ(VclTesting::ShownCursor(g, heading), TCursor::crHandPoint);

    // A 40-pixel drag to the right widens column 6 to 188, while columns 5 and 7 keep 78 and 85.
    ASSERT_TRUE(VclTesting::DragInWindow(g, border, {border.X + 40, border.Y}));
    EXPECT_EQ(g->ColWidths(6), 188);
    EXPECT_EQ(g->ColWidths(5), 78);
    EXPECT_EQ(g->ColWidths(7), 85);
    // The drag opens no dialog.
    EXPECT_TRUE(dialogs.Calls().empty());
    Foto("cuentas-por-cobrar-columna-ensanchada");

    // The hint of a command column shows where the mouse rests.
    const TRect pay = g->CellRect(2, 1);
    // The mouse rests inside column 2 of the first data row, the settle command.
    const TPoint over{pay.Left + 5, pay.Top + 5};
    ASSERT_TRUE(VclTesting::HoverInWindow(g, over));
    EXPECT_TRUE(Form25->StaticText1->Visible());
    EXPECT_EQ(Form25->StaticText1->Caption(), "Pago total de deuda");
}

TEST_F(ReceivablesTest, TheWindowShowsARefusedSettlementAndKeepsTheRow) {
    // The trigger refuses every insert into the LD table, so any settlement that writes there
    // fails.
    Exec("create trigger refuse before insert on " + QuoteIdent(Table("LD")) +
         " begin select raise(abort, 'disco lleno'); end");
    ShowForm25();
    // The settlement is started directly on the window for R1.
    Form25->SettleReceivable("R1");
    // The failed row stays: still the header plus three rows.
    EXPECT_EQ(Form25->StringGrid1->RowCount(), 4);
    const std::vector<std::string> shown = Textos();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("No se saldó el cobro"), std::string::npos);
    // The single message holds both the failed action and a cause for the refused write. If the
    // second check fails, the whole message is printed.
    EXPECT_NE(shown[0].find("un valor no cumple una regla de la tabla"), std::string::npos) << shown[0];
    // The failure is shown with the error icon.
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Error);
}

} // namespace
