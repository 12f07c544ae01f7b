// Controls with more to them than a property: grids and their owner drawing, value lists with
// edit masks, pictures, menus bound to actions, PDF views and the text conversions to Qt.

#include "ActnList.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "ImgList.h"
#include "Menus.h"
#include "PdfView.h"
#include "StdCtrls.h"
#include "StringList.h"
#include "TempFolder.h"
#include "VclTestFixture.h"
#include "VclTesting.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>

// Checks that cells are addressed column first, then row, and that a new grid treats row 0 and
// column 0 as its fixed cells. It also checks that OnDrawCell's painting lands inside the cell's
// rectangle on screen, and that MouseToCell maps a point back to its cell, or to -1, -1 where no
// cell lies.
TEST_F(VclTest, GridCellsCountTheFixedRowAndOwnerDrawingPaintsTheCell) {
    auto* grid = new TStringGrid(form);
    grid->SetBounds(0, 0, 300, 200);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetDefaultRowHeight(20);
    // Three columns of 60 and four rows of 20 cover about 180 by 80 pixels of the 300 by 200 grid,
    // so its far corner holds no cell.
    for (int c = 0; c < 3; ++c)
        grid->SetColWidths(c, 60);
    grid->SetCells(0, 0, "Cantidad");
    grid->SetCells(1, 2, "12.50");
    EXPECT_EQ(grid->Cells(0, 0), "Cantidad");
    EXPECT_EQ(grid->Cells(1, 2), "12.50");
    // A cell never written reads as an empty string.
    EXPECT_EQ(grid->Cells(2, 3), "");

    // Cell (1, 2) filled red by the window's own drawing, framed in blue.
    grid->OnDrawCell = [grid](TObject*, int col, int row, TRect rect, TGridDrawState state) {
        // Runs for each cell painted: the fixed flag must be set exactly on the first row and the
        // first column.
        EXPECT_EQ(state.Contains(TGridDrawFlag::gdFixed), row == 0 || col == 0);
        if (col == 1 && row == 2) {
            // The handler paints on the grid's own canvas, and rect is the cell's area in grid
            // coordinates, so only cell (1, 2) is filled.
            TCanvas& canvas = grid->Canvas();
            canvas.Brush().Color = clRed;
            canvas.FillRect(rect);
            canvas.Brush().Color = clBlue;
            // FrameRect paints only the rectangle's edges, so the left edge should read blue while
            // the middle stays red.
            canvas.FrameRect(rect);
        }
    };
    // The grid is shown first, so that CellRect returns its laid-out place and grab below paints
    // real geometry.
    form->Show();
    const TRect cell = grid->CellRect(1, 2);
    // A cell of no width would put the pixel checks below outside the cell.
    ASSERT_GT(cell.Width(), 0);
    // grab renders the widget into a pixmap, and that rendering runs the owner drawing above.
    const QImage shot = grid->Widget()->grab().toImage();
    // With columns of 60 and rows of 20, the middle sits about 30 pixels into the cell across and
    // 10 down, clear of the blue frame.
    const QPoint middle(cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2);
    EXPECT_EQ(shot.pixelColor(middle), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(QPoint(cell.Left, middle.y())), QColor(Qt::blue));

    // Both start at -1, so a call that left them unset would fail the checks below.
    int col = -1, row = -1;
    grid->MouseToCell(middle.x(), middle.y(), col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 2);
    // Point (299, 199) lies past the last column (3 × 60 = 180) and the last row (4 × 20 = 80), so
    // it is in no cell.
    grid->MouseToCell(299, 199, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
}

// A written cell is the only cell that changes, however large the grid; new rows and columns get
// the flags of their place (fixed cells shown only, the others selectable, editable with goEditing).
TEST_F(VclTest, GridCellWriteChangesThatCellOnly) {
    auto* grid = new TStringGrid(form);
    grid->SetColCount(6);
    // Six columns by 200 rows make 1200 cells, and a single write must still emit a single change
    // signal.
    grid->SetRowCount(200);
    int changes = 0;
    // Counts dataChanged on the Qt model behind the grid. The table is the context object, so the
    // connection ends when the table does.
    QObject::connect(grid->Table()->model(), &QAbstractItemModel::dataChanged, grid->Table(),
                     [&] { ++changes; });
    grid->SetCells(3, 150, "21.00");
    // One write, one dataChanged signal.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->Cells(3, 150), "21.00");

    // Qt's item takes the row first, while this lambda takes the column first, like the grid's own
    // calls.
    const auto flags = [grid](int col, int row) { return grid->Table()->item(row, col)->flags(); };
    // shown is enabled only, as fixed cells are. chosen is enabled and selectable, as data cells
    // are.
    const Qt::ItemFlags shown = Qt::ItemIsEnabled, chosen = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Grows both dimensions after setup. The new cells are checked at the first, a middle and the
    // new last row and column.
    grid->SetRowCount(210);
    grid->SetColCount(7);
    for (int r : {0, 150, 209})
        for (int c : {0, 3, 6}) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            EXPECT_EQ(flags(c, r), r == 0 || c == 0 ? shown : chosen);
        }
    // With goEditing, data cells that already exist gain the editable flag.
    grid->SetOptions({TGridOption::goEditing});
    EXPECT_EQ(flags(6, 209), chosen | Qt::ItemIsEditable);
    // Shrinking to two rows and growing back to four rebuilds rows 2 and 3, which must pick up the
    // editing flag now in force.
    grid->SetRowCount(2);
    grid->SetRowCount(4);
    EXPECT_EQ(flags(2, 3), chosen | Qt::ItemIsEditable);
    // With two fixed rows, row 1 becomes a fixed cell. It is only enabled, and no longer
    // selectable or editable.
    grid->SetFixedRows(2);
    EXPECT_EQ(flags(2, 1), shown);

    // A batch repaints the grid once, when it ends; batches nest.
    form->Show();
    // The outer batch is opened by a call; the inner one lives as a TGridUpdate until its closing
    // brace.
    grid->BeginUpdate();
    {
        TGridUpdate inner(grid);
        grid->SetCells(1, 3, "x");
    }
    // Ending the inner batch must not turn Qt repainting back on while the outer batch is still
    // open.
    EXPECT_FALSE(grid->Table()->updatesEnabled());
    grid->EndUpdate();
    EXPECT_TRUE(grid->Table()->updatesEnabled());
    // A write made during a batch is stored at once; only the repaint waits.
    EXPECT_EQ(grid->Cells(1, 3), "x");
}

// A handler that sets canSelect to false keeps the current cell where it is.
TEST_F(VclTest, GridSelectCellMayRefuseTheCell) {
    auto* grid = new TStringGrid(form);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    // The current cell starts at column 1, row 1, so a refused click leaves Col at 1.
    grid->SetRow(1);
    grid->SetCol(1);
    // Refuses every cell of column 2, whatever the row.
    grid->OnSelectCell = [](TObject*, int col, int, bool& canSelect) { canSelect = col != 2; };
    form->Show();
    // Clicks the middle of Qt's item at row 1, column 2 (Qt puts the row first), which is grid
    // cell (2, 1).
    QTest::mouseClick(grid->Table()->viewport(), Qt::LeftButton, {},
                      grid->Table()->visualRect(grid->Table()->model()->index(1, 2)).center());
    EXPECT_EQ(grid->Col(), 1);
}

namespace {

// A grid as the lists of the program set theirs up: one heading row, no fixed column, whole rows
// selected, rows of 20 pixels; it counts the mouse events its window's handlers receive.
struct MouseCounts {
    // Presses heard by OnMouseDown.
    int downs = 0;
    int ups = 0;
    int moves = 0;
};

// Builds a 190 by 150 grid at the given left edge, with four columns and four rows, one of them
// fixed. Column 1 is only 2 pixels wide, so its two borders lie close enough that a drag must tell
// them apart.
TStringGrid* ListGrid(TForm* form, int left, bool colSizing, MouseCounts& counts) {
    auto* grid = new TStringGrid(form);
    grid->SetBounds(left, 0, 190, 150);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetDefaultRowHeight(20);
    // goRowSelect alone; goColSizing is added only when asked for.
    TGridOptions options{TGridOption::goRowSelect};
    if (colSizing)
        options << TGridOption::goColSizing;
    grid->SetOptions(options);
    for (int c = 0; c < 4; ++c)
        grid->SetColWidths(c, c == 1 ? 2 : 40);
    // The handlers capture counts by reference, so the caller's MouseCounts must outlive any mouse
    // event on the grid.
    grid->OnMouseDown = [&counts](TObject*, TMouseButton, TShiftState, int, int) { ++counts.downs; };
    grid->OnMouseUp = [&counts](TObject*, TMouseButton, TShiftState, int, int) { ++counts.ups; };
    grid->OnMouseMove = [&counts](TObject*, TShiftState, int, int) { ++counts.moves; };
    return grid;
}

// The right border of a column (one of no width too), halfway down a row, in the grid's
// coordinates.
TPoint BorderOf(TStringGrid* grid, int col, int row) {
    // Starts at the left edge of column 0's cell in this row and adds each width up to and
    // including col. For example, col 1 of a ListGrid gives Left + 40 + 2.
    const TRect first = grid->CellRect(0, row);
    int x = first.Left;
    for (int c = 0; c <= col; ++c)
        x += grid->ColWidths(c);
    // The vertical middle of the row, so the point is never on a line between rows.
    return {x, first.Top + first.Height() / 2};
}

// Shifts a point sideways only.
TPoint Moved(TPoint p, int dx) {
    return {p.X + dx, p.Y};
}

} // namespace

// With goColSizing the border right of a column, in the heading row, takes the mouse as a desktop
// grid's does: the sizing cursor shows over it (the grid's own cursor elsewhere) and a drag widens
// or narrows that column, a column of two pixels or of none included. The window's handlers hear
// nothing of a sizing drag, so it runs no command of the cell it ends over.
TEST_F(VclTest, ColumnSizingDragsAColumnsBorderInTheHeadingRow) {
    MouseCounts counts;
    TStringGrid* grid = ListGrid(form, 0, true, counts);
    // A hand cursor is set on the grid, so the checks can tell the grid's own cursor from the
    // default one and from the sizing one.
    grid->SetCursor(TCursor::crHandPoint);
    Activate();

    struct Place {
        const char* name;
        TPoint at;
        TCursor shown;
    };
    // The heading cell of column 2. A point 20 pixels in from its left edge is far from both of
    // its borders.
    const TRect heading = grid->CellRect(2, 0);
    // The handle is wider than one pixel. Two pixels left of column 2's border (82 − 2 = 80) still
    // sizes, as does one pixel right of the narrow column's border (43). Away from a border, or
    // below the heading row, the grid's hand cursor shows.
    for (const Place& p :
         {Place{"border of column 0", BorderOf(grid, 0, 0), TCursor::crHSplit},
          Place{"border of the narrow column 1", Moved(BorderOf(grid, 1, 0), 1), TCursor::crHSplit},
          Place{"two pixels left of a border", Moved(BorderOf(grid, 2, 0), -2), TCursor::crHSplit},
          Place{"middle of a heading", {heading.Left + 20, heading.Top + 10}, TCursor::crHandPoint},
          Place{"border in a data row", BorderOf(grid, 2, 2), TCursor::crHandPoint}}) {
        SCOPED_TRACE(p.name);
        // Hovers first, so the grid has seen the mouse at that point before the shown cursor is
        // read.
        ASSERT_TRUE(VclTesting::HoverInWindow(grid, p.at));
        EXPECT_EQ(VclTesting::ShownCursor(grid, p.at), p.shown);
    }

    struct Drag {
        const char* name;
        int col;
        int dx;
        int width; // of the column afterwards
    };
    // Each drag starts from the widths the one before left. Column 1 goes from 2 to 2 + 40 = 42.
    // Column 2 goes from 40 to 40 − 15 = 25. Column 3 goes from 40 down by 60 and stops at 0, not
    // below. From 0 it is widened again by 30, so a border with no width is still a handle.
    for (const Drag& d : {Drag{"the narrow column widened", 1, 40, 42}, Drag{"a column narrowed", 2, -15, 25},
                          Drag{"a column narrowed past nothing", 3, -60, 0},
                          Drag{"the collapsed column widened again", 3, 30, 30}}) {
        SCOPED_TRACE(d.name);
        // Records every width before the drag, so that the dragged column is the only one allowed
        // to change.
        std::vector<int> widths;
        for (int c = 0; c < 4; ++c)
            widths.push_back(grid->ColWidths(c));
        // Copies the counts, so the drag's own press and release can be told apart from earlier
        // events.
        const MouseCounts before = counts;
        const TPoint border = BorderOf(grid, d.col, 0);
        ASSERT_TRUE(VclTesting::DragInWindow(grid, border, Moved(border, d.dx)));
        // Only the dragged column's expected width changes; each other column must keep the width
        // recorded before.
        widths[size_t(d.col)] = d.width;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid->ColWidths(c), widths[size_t(c)]) << "column " << c;
        // A sizing drag's press and release reach neither OnMouseDown nor OnMouseUp. Moves are not
        // checked here.
        EXPECT_EQ(counts.downs, before.downs);
        EXPECT_EQ(counts.ups, before.ups);
    }

    // A drag ended over a data cell sizes the column and clicks nothing.
    const MouseCounts before = counts;
    // Column 0 has kept its width of 40 through the drags above, so its border is at 40.
    const TPoint border = BorderOf(grid, 0, 0);
    // Ends 10 pixels to the right and down inside data row 2, so the release happens over a data
    // cell.
    ASSERT_TRUE(VclTesting::DragInWindow(grid, border, {border.X + 10, grid->CellRect(0, 2).Top + 5}));
    // 40 + 10 = 50: only the sideways distance sets the width, however far down the drag ended.
    EXPECT_EQ(grid->ColWidths(0), 50);
    EXPECT_EQ(counts.ups, before.ups);
    // After the drag, the grid's own cursor shows again over a data-row border, so the sizing
    // cursor does not stay.
    EXPECT_EQ(VclTesting::ShownCursor(grid, BorderOf(grid, 0, 2)), TCursor::crHandPoint);

    // Below the heading row a border is no handle: a drag there is a click, as before.
    ASSERT_TRUE(VclTesting::DragInWindow(grid, BorderOf(grid, 2, 2), Moved(BorderOf(grid, 2, 2), 20)));
    // Column 2 keeps the 25 it got from the earlier drag.
    EXPECT_EQ(grid->ColWidths(2), 25);
    // The drag in a data row is heard as exactly one press and one release.
    EXPECT_EQ(counts.downs, before.downs + 1);
    EXPECT_EQ(counts.ups, before.ups + 1);
}

// A grid whose options do not ask for column sizing keeps its widths: its borders show no sizing
// cursor and a drag on one is a press and a release like any other. Every grid hears the mouse
// moving over it with no button down, as its window's hover hints need.
TEST_F(VclTest, GridWithoutColumnSizingKeepsItsWidthsAndHearsTheMouseMove) {
    MouseCounts counts;
    TStringGrid* grid = ListGrid(form, 0, false, counts);
    MouseCounts sizedCounts;
    // A second grid, at left 200 beside the first and with column sizing, checks that a sizing
    // grid also hears plain mouse moves.
    TStringGrid* sized = ListGrid(form, 200, true, sizedCounts);
    Activate();

    // The right border of the narrow column 1, at 42 in the heading row, is where a sizing grid
    // would show its handle.
    const TPoint border = BorderOf(grid, 1, 0);
    ASSERT_TRUE(VclTesting::HoverInWindow(grid, border));
    // No sizing cursor shows, and this grid sets no cursor of its own, so the default one shows.
    EXPECT_EQ(VclTesting::ShownCursor(grid, border), TCursor::crDefault);
    // Moves with no button down reach OnMouseMove.
    EXPECT_GT(counts.moves, 0);
    ASSERT_TRUE(VclTesting::DragInWindow(grid, border, Moved(border, 40)));
    // Widths stay 40, 2, 40, 40 after the drag.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid->ColWidths(c), c == 1 ? 2 : 40) << "column " << c;
    // This is the first press and release on this grid, so exactly one of each.
    EXPECT_EQ(counts.downs, 1);
    EXPECT_EQ(counts.ups, 1);

    // A data cell of the sizing grid. Hovering 5 pixels inside it stays away from every border.
    const TRect cell = sized->CellRect(2, 2);
    ASSERT_TRUE(VclTesting::HoverInWindow(sized, {cell.Left + 5, cell.Top + 5}));
    EXPECT_GT(sizedCounts.moves, 0);
    // Hovering presses nothing.
    EXPECT_EQ(sizedCounts.downs, 0);
}

// In these cases 0 and 9 trade places, L becomes A, a becomes n and c becomes x. The escaped \C \P
// and the leading > are kept, a leading ! and the middle field are dropped, and the blank
// character is kept, or is _ when none was given.
TEST(EditMaskTest, OriginalMasksBecomeQtInputMasks) {
    const struct {
        const char* original;
        const char* qt;
    } cases[] = {
        {"!99/99/0000;1;_", "00/00/9999;_"},
        {"000-000-0000;0; ", "999-999-9999; "},
        {">LLLL000000aaa", ">AAAA999999nnn;_"},
        {"\\C\\P 00000", "\\C\\P 99999;_"},
        {"cccccc", "xxxxxx;_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original);
        // For example, "!99/99/0000;1;_" loses "!" and ";1", and its digits swap, giving
        // "00/00/9999;_".
        EXPECT_EQ(QtInputMask(c.original), c.qt);
    }
}

TEST(FileFilterTest, OriginalFiltersBecomeQtFilters) {
    // Each description|patterns pair becomes one Qt filter, and the filters are joined by ";;".
    EXPECT_EQ(QtFileFilter("Certificados (*.cer)|*.cer|Todos (*.*)|*.*"),
              "Certificados (*.cer);;Todos (*.*)");
    // A description without patterns has them added in parentheses.
    EXPECT_EQ(QtFileFilter("Invoice Open Format|*.isf"), "Invoice Open Format (*.isf)");
    // Patterns split by semicolons are joined by spaces inside the parentheses.
    EXPECT_EQ(QtFileFilter("Textos|*.txt;*.iss"), "Textos (*.txt *.iss)");
    // No filter gives no filter.
    EXPECT_EQ(QtFileFilter(""), "");
    // A description's own words in parentheses are shown whole, not taken for its patterns.
    EXPECT_EQ(QtFileFilter("Template (Plantilla de impresión)|*.xml"),
              "Template (Plantilla de impresión) (*.xml)");
    // This description already ends with its own pattern list in parentheses, so none is added.
    EXPECT_EQ(QtFileFilter("Certificado de Sello de Facturación (*.cer)|*.cer"),
              "Certificado de Sello de Facturación (*.cer)");
}

TEST_F(VclTest, ValueListEditorKeepsRowsPropsAndReadOnlyRows) {
    auto* list = new TValueListEditor(form);
    list->SetTitleCaptions("Campo", "Valor");
    // Row 0 is the title row, so the first inserted key lands at row 1.
    list->InsertRow("Fecha", "", true);
    list->InsertRow("Moneda", "MXN", true);
    list->InsertRow("RFC", "AAA010101AAA", true);
    list->ItemProps("Fecha").EditMask = "!99/99/0000;1;_";
    list->ItemProps("Moneda").PickList = {"MXN", "USD", "EUR"};
    list->ItemProps("RFC").ReadOnly = true;
    // Three keys plus the title row make four rows.
    EXPECT_EQ(list->RowCount(), 4);
    EXPECT_EQ(list->Keys(2), "Moneda");
    EXPECT_EQ(list->Values("Moneda"), "MXN");
    list->SetValues("Moneda", "USD");
    // Setting a value for a key not in the list adds a row for it, so five rows.
    list->SetValues("Serie", "A");
    EXPECT_EQ(list->Values("Moneda"), "USD");
    EXPECT_EQ(list->RowCount(), 5);

    form->Show();
    QTableWidget* table = list->Table();
    // Makes the value cell current and opens its editor. It returns the widget Qt placed in the
    // cell, or null when no editor opened.
    auto editorOf = [&](int row) -> QWidget* {
        table->setCurrentCell(row, 1);
        table->editItem(table->item(row, 1));
        return table->indexWidget(table->model()->index(row, 1));
    };
    auto* dateEditor = qobject_cast<QLineEdit*>(editorOf(1));
    ASSERT_NE(dateEditor, nullptr);
    // The editor carries the mask translated as in EditMaskTest.
    EXPECT_EQ(dateEditor->inputMask(), "00/00/9999;_");
    // The RFC row is read-only, so its cell opens no editor.
    EXPECT_EQ(editorOf(3), nullptr);
}

TEST_F(VclTest, TabOrEnterLeaveAMaskedCellOnlyWhenTheMaskIsFilledAndEscAbandons) {
    auto* list = new TValueListEditor(form);
    list->InsertRow("Serie", "A", true);
    list->InsertRow("Folio Inicial", "0", true);
    // Fourteen digits, each required.
    list->ItemProps("Folio Inicial").EditMask = "00000000000000";
    Activate();
    QTableWidget* table = list->Table();
    // selectAll and then setCursorPosition(0) leave the cursor at the start of the mask with
    // nothing selected, so typed digits overwrite from the first place.
    const auto open = [&]() -> QLineEdit* {
        table->setCurrentCell(2, 1);
        table->editItem(table->item(2, 1));
        auto* edit = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(2, 1)));
        if (edit) {
            edit->setFocus();
            edit->selectAll();
            edit->setCursorPosition(0);
        }
        return edit;
    };
    // The text the error message must show.
    const char* const mask = "Valor de entrada no válido. Use la tecla Esc para abandonar los cambios.";
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        dialogs.ClearCalls();
        // Resets the value each round, so the Tab round and the Enter round start alike.
        list->SetValues("Folio Inicial", "0");
        QLineEdit* edit = open();
        ASSERT_NE(edit, nullptr);
        // Three of fourteen digits: the mask is not filled.
        QTest::keyClicks(edit, "123");
        QTest::keyClick(edit, leave);
        // Leaving with an unfilled mask is refused with exactly one error message.
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text, mask);
        EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Error);
        // The same editor is still in the cell after the refusal.
        EXPECT_EQ(table->indexWidget(table->model()->index(2, 1)), edit) << "the cell stays in editing";
        // Eleven more digits fill all fourteen places.
        QTest::keyClicks(edit, "45678901234");
        QTest::keyClick(edit, leave);
        // Still one message: a filled mask is left without a new error.
        EXPECT_EQ(dialogs.Messages().size(), 1u);
        // Lets queued events run before the cell is checked as left.
        QCoreApplication::processEvents();
        EXPECT_EQ(list->Values("Folio Inicial"), "12345678901234");
        EXPECT_NE(table->indexWidget(table->model()->index(2, 1)), edit) << "the cell was left";
    }
    // Opens the cell once more, now holding 12345678901234.
    QLineEdit* edit = open();
    ASSERT_NE(edit, nullptr);
    // Typing at the first place overwrites a digit, and the value follows at once.
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(list->Values("Folio Inicial"), "92345678901234");
    // Esc brings back the value from before this edit, undoing the 9.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(list->Values("Folio Inicial"), "12345678901234");
}

TEST_F(VclTest, DisabledControlsKeepTheStylesDisabledColoursWhateverTheirFont) {
    // A bold window font must not change the colours of disabled controls.
    form->Font().SetStyle({TFontStyle::fsBold});
    auto* entrar = new TBitBtn(form);
    entrar->SetCaption("Entrar");
    auto* label = new TLabel(form);
    // The label's own red must not reach its disabled colours.
    label->Font().SetColor(clRed);
    auto* edit = new TEdit(form);
    // The application palette is the reference for disabled colours.
    const QPalette style = QApplication::palette();
    for (TControl* control : std::initializer_list<TControl*>{entrar, label, edit}) {
        control->SetEnabled(false);
        const QPalette p = control->Widget()->palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_EQ(p.color(QPalette::Disabled, role), style.color(QPalette::Disabled, role))
                << "role " << int(role);
    }
    // While enabled, the label still shows its own red.
    EXPECT_EQ(label->Widget()->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
}

TEST_F(VclTest, ColumnsFittedToTheCellAreaNeedNoHorizontalScrolling) {
    auto* grid = new TStringGrid(form);
    grid->SetBounds(0, 0, 300, 120);
    grid->SetColCount(3);
    grid->SetRowCount(60); // more rows than fit: the vertical scroll bar shows
    // The width left for columns. The test expects columns that add up to it to need no horizontal
    // scrolling, even with the vertical scroll bar showing.
    const int room = grid->CellAreaWidth();
    ASSERT_GT(room, 200);
    grid->SetColWidths(0, 100);
    grid->SetColWidths(1, 100);
    // The three widths add up to exactly room.
    grid->SetColWidths(2, room - 200);
    form->Show();
    // Lets layout and the scroll bar ranges update before they are read.
    QCoreApplication::processEvents();
    QTableWidget* table = grid->Table();
    EXPECT_TRUE(table->verticalScrollBar()->isVisible());
    // A maximum of 0 means there is nothing to scroll sideways.
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    grid->SetColWidths(2, room - 199); // one pixel more does not fit
    QCoreApplication::processEvents();
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
}

TEST_F(VclTest, AControlsFontIsItsParentsUntilCodeChangesIt) {
    auto* before = new TLabel(form); // made before the window's font is set
    form->Font().SetStyle({TFontStyle::fsBold});
    auto* box = new TGroupBox(form);
    // This label changes only its font colour, inside a group box that follows the window.
    auto* coloured = new TLabel(box);
    coloured->Font().SetColor(clRed);
    // A grid two levels down follows the window through the group box.
    auto* grid = new TStringGrid(box);
    for (TControl* control : std::initializer_list<TControl*>{before, box, coloured, grid}) {
        // All four are bold, including the label made before the window's font was set.
        EXPECT_TRUE(control->Font().Style().Contains(TFontStyle::fsBold));
        EXPECT_TRUE(control->Widget()->font().bold());
    }
    EXPECT_EQ(coloured->Widget()->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));

    // A later change of the window reaches the controls that still follow it, not the one changed.
    form->Font().SetStyle({});
    // The label made first follows the window back to regular.
    EXPECT_FALSE(before->Widget()->font().bold());
    // The grid follows too, through its box.
    EXPECT_FALSE(grid->Font().Style().Contains(TFontStyle::fsBold));
    // The label whose font colour code changed no longer follows the window, so it keeps the bold
    // it had.
    EXPECT_TRUE(coloured->Widget()->font().bold());
}

TEST_F(VclTest, ReadOnlyValueWithAPickListIsChosenFromTheListButNotTyped) {
    auto* list = new TValueListEditor(form);
    list->InsertRow("Tipo", "Ingreso", true);
    list->InsertRow("Moneda", "MXN", true);
    list->InsertRow("Cantidad", "0", true);
    for (const char* key : {"Tipo", "Moneda"})
        list->ItemProps(key).PickList = {"Ingreso", "Egreso", "Traslado"};
    // Tipo is read-only and has a list; Cantidad is read-only and has none.
    list->ItemProps("Tipo").ReadOnly = true;
    list->ItemProps("Cantidad").ReadOnly = true;
    form->Show();

    QTableWidget* table = list->Table();
    auto editorOf = [&](int row) -> QWidget* {
        table->setCurrentCell(row, 1);
        table->editItem(table->item(row, 1));
        return table->indexWidget(table->model()->index(row, 1));
    };
    // A read-only row with a pick list opens a combo box that offers choices but takes no typing.
    auto* tipo = qobject_cast<QComboBox*>(editorOf(1));
    ASSERT_NE(tipo, nullptr);
    EXPECT_FALSE(tipo->isEditable());
    // The box opens on the cell's current value.
    EXPECT_EQ(tipo->currentText(), "Ingreso");
    // The choice is the value at once: a command run with the list still open reads it.
    tipo->setCurrentIndex(1);
    EXPECT_EQ(list->Values("Tipo"), "Egreso");

    // Moneda is not read-only, so its combo box also takes typing.
    auto* moneda = qobject_cast<QComboBox*>(editorOf(2));
    ASSERT_NE(moneda, nullptr);
    EXPECT_TRUE(moneda->isEditable());
    // A read-only row without a list opens no editor at all.
    EXPECT_EQ(editorOf(3), nullptr);
}

TEST_F(VclTest, TextTypedInAValueCellIsItsValueBeforeTheCellIsLeft) {
    auto* list = new TValueListEditor(form);
    list->InsertRow("Serie", "", true);
    list->InsertRow("Folio", "", true);
    // A four-digit mask, where each digit is required.
    list->ItemProps("Folio").EditMask = "0000;1;_";
    int changes = 0;
    // Counts changes, so the test can check that typing raises OnChange.
    list->OnChange = [&](TObject*) { ++changes; };
    Activate();
    QTableWidget* table = list->Table();
    struct Case {
        int row;
        const char* typed;
        const char* key;
        const char* value;
    };
    for (const Case& c : {Case{1, "ab", "Serie", "ab"}, Case{2, "12", "Folio", "12"}}) {
        table->setCurrentCell(c.row, 1);
        table->editItem(table->item(c.row, 1));
        auto* edit = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(c.row, 1)));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->setCursorPosition(0);
        // Typed text is the row's value while the editor is still open.
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(list->Values(c.key), c.value);
        // Typing in the middle keeps the cursor where the user put it.
        edit->setCursorPosition(1);
        // Backspace at position 1 deletes the first character. "ab" becomes "b", and "12" becomes
        // "2".
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->cursorPosition(), 0);
        EXPECT_EQ(list->Values(c.key), std::string(c.value).substr(1));
    }
    // The typing above raised OnChange at least once.
    EXPECT_GT(changes, 0);
}

TEST_F(VclTest, PicturesLoadFromBmpAndJpegAndRefuseOtherFiles) {
    TempFolder tmp;
    TBitmap picture;
    // A 40 by 20 picture filled red, written below as a .bmp file and as a .jpg file.
    picture.SetSize(40, 20);
    picture.Canvas().Brush().Color = clRed;
    picture.Canvas().FillRect({0, 0, 40, 20});
    picture.SaveToFile(tmp.File("a.bmp"));
    picture.SaveToFile(tmp.File("a.jpg"));
    // A .bmp name holding text: loading must fail on what the file holds, whatever its name.
    WriteTextFile(tmp.File("b.bmp"), "not a picture");
    for (const char* name : {"a.bmp", "a.jpg"}) {
        SCOPED_TRACE(name);
        auto* image = new TImage(form);
        image->Picture().LoadFromFile(tmp.File(name));
        EXPECT_EQ(image->Picture().Width(), 40);
        EXPECT_EQ(image->Picture().Height(), 20);
        // Only red above 200 is checked, because JPEG storage can shift colours slightly.
        EXPECT_GT(image->Picture().Bitmap().Image().pixelColor(10, 10).red(), 200);
    }
    TPicture bad;
    EXPECT_THROW(bad.LoadFromFile(tmp.File("b.bmp")), Exception);
    // A missing file also throws.
    EXPECT_THROW(bad.LoadFromFile(tmp.File("missing.jpg")), Exception);
}

TEST_F(VclTest, PictureRowsComeTopDownAsUnpaddedRedGreenBlue) {
    // Three pixels wide, so that Qt's rows carry padding that the copy must drop.
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb pixels[2][3] = {{qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)},
                               {qRgb(10, 11, 12), qRgb(13, 14, 15), qRgb(16, 17, 18)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, pixels[y][x]);
    TBitmap bitmap;
    bitmap.SetImage(image);
    // Each pixel's red, green and blue bytes, the top row first: 18 bytes for 3 × 2 pixels, with
    // no padding.
    const std::string expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    EXPECT_EQ(bitmap.RgbRows(), expected);
    // A bitmap with no image gives no bytes.
    EXPECT_EQ(TBitmap().RgbRows(), "");
}

TEST_F(VclTest, MenuItemsFollowTheirActionAndRunIt) {
    auto* actions = new TActionList(form);
    auto* crear = new TAction(actions);
    crear->SetCaption("Crear Factura");
    int runs = 0;
    crear->OnExecute = [&](TObject*) { ++runs; };
    auto* menu = new TMainMenu(form);
    form->SetMenu(menu);
    auto* archivo = new TMenuItem(form);
    archivo->SetCaption("Archivo");
    menu->Items()->Add(archivo);
    auto* item = new TMenuItem(form);
    // The item takes its caption from the action.
    item->SetAction(crear);
    archivo->Add(item);
    auto* bar = new TToolBar(form);
    bar->AddAction(crear);

    EXPECT_EQ(item->Caption(), "Crear Factura");
    // Clicking the item runs the action's OnExecute.
    item->Click();
    EXPECT_EQ(runs, 1);
    crear->SetEnabled(false);
    // Disabling the action disables the item.
    EXPECT_FALSE(item->Enabled());
    // Execute reports false while the action is disabled.
    EXPECT_FALSE(crear->Execute());
    crear->SetVisible(false);
    EXPECT_FALSE(item->Visible());
    // The tool bar still counts the hidden action's button.
    EXPECT_EQ(bar->ButtonCount(), 1);
    // A tool bar is aligned to the top unless set otherwise.
    EXPECT_EQ(bar->Align(), TAlign::alTop);

    auto* checked = new TMenuItem(form);
    checked->SetAutoCheck(true);
    archivo->Add(checked);
    // An AutoCheck item toggles its check mark on click, from unchecked to checked.
    checked->Click();
    EXPECT_TRUE(checked->Checked());
    EXPECT_EQ(archivo->Count(), 2);
    // Delete(1) removes the checked item, leaving the action's item.
    archivo->Delete(1);
    EXPECT_EQ(archivo->Count(), 1);
}

TEST_F(VclTest, PopupSeparatorIsALineWithoutText) {
    auto* popup = new TPopupMenu(form);
    // A caption of "-" makes the middle item a separator.
    for (const char* caption : {"ver PDF", "-", "Copiar a..."}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        popup->Items()->Add(item);
    }
    const QList<QAction*> actions = popup->Menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[1]->text().isEmpty());
    // The item itself keeps "-" as its caption, though Qt shows no text for it.
    EXPECT_EQ(popup->Items()->Items(1)->Caption(), "-");
    EXPECT_FALSE(actions[2]->isSeparator());
    EXPECT_EQ(actions[2]->text().toStdString(), "Copiar a...");
}

TEST_F(VclTest, ItemsOfListsAcceptTheProgramsStringLists) {
    auto* combo = new TComboBox(form);
    auto* memo = new TMemo(form);
    TStringList list;
    list.Add("A");
    list.Add("b");
    combo->Items().Assign(list);
    memo->Lines().Assign(list);
    EXPECT_EQ(combo->Items().Count(), 2);
    // IndexOf ignores case: "B" finds "b" at 1.
    EXPECT_EQ(combo->Items().IndexOf("B"), 1);
    // Filling the items selects nothing.
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(memo->Lines().Count(), 2);
    // Text ends each line with a newline, the last one included.
    EXPECT_EQ(memo->Lines().Text(), "A\nb\n");
    memo->Lines().Delete(0);
    // The memo's Text has no trailing newline.
    EXPECT_EQ(memo->Text(), "b");
    // An index past the end throws.
    EXPECT_THROW(combo->Items().Strings(5), Exception);
}

TEST_F(VclTest, ComboBoxTooNarrowForItsChoiceShowsItWholeAsATip) {
    const std::string peso = "MXN Moneda Nacional (Peso Mexicano)";
    // Only the drop-down list style is tried, so the other branch of the ternary below is not
    // taken.
    for (const TComboBoxStyle style : {TComboBoxStyle::csDropDownList}) {
        SCOPED_TRACE(int(style));
        auto* combo = new TComboBox(form);
        combo->SetStyle(style);
        combo->SetBounds(10, style == TComboBoxStyle::csDropDownList ? 10 : 60, 120, 21);
        combo->Items().Add("USD Dolar Americano");
        combo->Items().Add(peso);
        combo->Items().Add("MN");
        ASSERT_TRUE(VclTesting::Activate(form)); // tips show in the active window
        combo->SetItemIndex(1);
        // 120 pixels are too narrow for the peso text, so the whole text shows as the tip.
        EXPECT_EQ(VclTesting::ShownTip(combo), peso);
        // A choice the box shows whole needs no tip; a hint of the program's own stays its own.
        combo->SetItemIndex(2);
        // "MN" fits, so no tip shows.
        EXPECT_EQ(VclTesting::ShownTip(combo), "");
        combo->SetItemIndex(1);
        combo->SetHint("Moneda del documento");
        combo->SetShowHint(true);
        // A hint set by the program shows instead of the text of the choice.
        EXPECT_EQ(VclTesting::ShownTip(combo), "Moneda del documento");
        // The drop-down list is as wide as its widest item.
        combo->Combo()->showPopup();
        VclTesting::ProcessEvents();
        // The popup list is at least as wide as the text of its widest item.
        EXPECT_GE(combo->Combo()->view()->width(),
                  combo->Combo()->view()->fontMetrics().horizontalAdvance(QString::fromStdString(peso)));
        combo->Combo()->hidePopup();
    }
}

TEST_F(VclTest, PdfViewOpensAPdfAndRefusesAnythingElse) {
    TempFolder tmp;
    {
        // The writer and painter close at the brace, so the file is complete before it is loaded.
        QPdfWriter writer(QString::fromStdString(tmp.File("doc.pdf")));
        QPainter painter(&writer);
        painter.drawText(100, 100, "Factura");
        writer.newPage();
        painter.drawText(100, 100, "Hoja 2");
    }
    WriteTextFile(tmp.File("doc.xml"), "<a/>");
    auto* view = new TPdfView(form);
    EXPECT_TRUE(view->LoadFile(tmp.File("doc.pdf")));
    EXPECT_EQ(view->PageCount(), 2);
    EXPECT_FALSE(view->LoadFile(tmp.File("doc.xml")));
    // A failed load drops the pages of the file loaded before.
    EXPECT_EQ(view->PageCount(), 0);
}

TEST_F(VclTest, ChartKeepsItsSeriesOfEachKind) {
    auto* chart = new TChart(form);
    TChartSeries* pie = chart->AddSeries(TSeriesKind::Pie, "Ventas");
    // The colour may be given per point or left out.
    pie->Add(10, "Enero", clRed);
    pie->Add(30, "Febrero");
    TChartSeries* bars = chart->AddSeries(TSeriesKind::Bar, "Compras");
    bars->Add(5, "Enero");
    TChartSeries* line = chart->AddSeries(TSeriesKind::Line, "Saldo");
    line->Add(-2, "Enero");
    form->Show();
    EXPECT_EQ(chart->SeriesCount(), 3);
    EXPECT_EQ(pie->Count(), 2);
    // Points are counted from 0, so label 1 is the second one added.
    EXPECT_EQ(pie->Label(1), "Febrero");
    chart->RemoveAllSeries();
    EXPECT_EQ(chart->SeriesCount(), 0);
}

TEST_F(VclTest, TreeNodesCountDepthFirst) {
    auto* tree = new TTreeView(form);
    // A null parent adds a top-level node.
    TTreeNode* a = tree->Items().Add(nullptr, "2011");
    TTreeNode* b = tree->Items().AddChild(a, "Enero");
    tree->Items().AddChild(b, "A-1.xml");
    // Add with a node adds a sibling of that node, not a child, so "2012" is top-level.
    tree->Items().Add(a, "2012");
    ASSERT_EQ(tree->Items().Count(), 4);
    // Counted depth first: 2011, Enero, A-1.xml, 2012.
    EXPECT_EQ(tree->Items().Item(2)->Text(), "A-1.xml");
    EXPECT_EQ(tree->Items().Item(3)->Text(), "2012");
    TTreeNode* changed = nullptr;
    tree->OnChange = [&](TObject*, TTreeNode* node) { changed = node; };
    tree->SetSelected(b);
    EXPECT_EQ(tree->Selected(), b);
    // Selecting from code does not raise OnChange.
    EXPECT_EQ(changed, nullptr);
    b->Delete();
    // Deleting Enero also removes its child, so 4 − 2 = 2 nodes remain.
    EXPECT_EQ(tree->Items().Count(), 2);
}

TEST_F(VclTest, AlignedControlsShareTheClientArea) {
    auto* top = new TPanel(form);
    top->SetHeight(30);
    top->SetAlign(TAlign::alTop);
    auto* bottom = new TPanel(form);
    bottom->SetHeight(20);
    bottom->SetAlign(TAlign::alBottom);
    auto* rest = new TPanel(form);
    rest->SetAlign(TAlign::alClient);
    form->Show();
    // The client area is 400 by 300. Top takes rows 0 to 30 at full width.
    EXPECT_EQ(top->BoundsRect().Bottom, 30);
    EXPECT_EQ(top->Width(), 400);
    // Bottom sits at 300 − 20 = 280.
    EXPECT_EQ(bottom->Top(), 280);
    EXPECT_EQ(rest->Top(), 30);
    // The client-aligned panel takes what is left: 280 − 30 = 250.
    EXPECT_EQ(rest->Height(), 250);
}

TEST_F(VclTest, AutoSizeLabelPlacedInABoxTooSmallStillShowsItsWholeCaption) {
    auto* label = new TLabel(form);
    label->SetCaption("Alias Sucursal - Matriz");
    // Width taken with the default settings, used below as the width that shows the whole caption.
    const int fits = label->Width();
    ASSERT_GT(fits, 60);

    struct Case {
        bool autoSize;
        int width;
        int expected;
    };
    // With AutoSize, a width of 60 grows back to fits, and a wider box keeps its width. Without
    // AutoSize, 60 stays 60.
    for (const Case& c : {Case{true, 60, fits}, Case{true, fits + 40, fits + 40}, Case{false, 60, 60}}) {
        label->SetAutoSize(c.autoSize);
        // A height of 4 is too small; AutoSize grows it, and without AutoSize it stays.
        label->SetBounds(10, 50, c.width, 4);
        EXPECT_EQ(label->Width(), c.expected) << c.autoSize << " " << c.width;
        EXPECT_EQ(label->Left(), 10);
        EXPECT_EQ(label->Top(), 50);
        EXPECT_EQ(label->Height() > 4, c.autoSize);
    }
}

TEST_F(VclTest, ProgressBarWithAnEmptyRangeIsAnEmptyBarNotABusyOne) {
    auto* bar = new TProgressBar(form);
    auto* qt = static_cast<QProgressBar*>(bar->Widget());
    struct Case {
        int max, position, expectedPosition;
    };
    // A one-line import sets the maximum to 0 and moves to line 0.
    for (const Case& c : {Case{0, 0, 0}, Case{4, 2, 2}, Case{4, 9, 4}, Case{0, 3, 0}}) {
        bar->SetMax(c.max);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->Max(), c.max);
        EXPECT_EQ(bar->Position(), c.expectedPosition);
        // Qt's bar always gets a minimum below its maximum, since a Qt bar with a maximum equal to
        // its minimum shows as busy.
        EXPECT_LT(qt->minimum(), qt->maximum()) << c.max;
        // With an empty range, the Qt value sits at the minimum, which shows an empty bar.
        // Position 9 in 0..4 is held at 4.
        EXPECT_EQ(qt->value(), c.max > 0 ? c.expectedPosition : qt->minimum());
    }
}

TEST_F(VclTest, ToolBarOnASideStacksItsButtonsDownwards) {
    auto* list = new TActionList(form);
    auto* bar = new TToolBar(form);
    // Buttons show their captions, which makes them wide enough that a sideways layout would be
    // noticed.
    bar->SetShowCaptions(true);
    for (const char* caption : {"&Guardar", "&Eliminar", "&Limpiar"}) {
        auto* action = new TAction(list);
        action->SetCaption(caption);
        bar->AddAction(action);
    }
    auto* qt = static_cast<QToolBar*>(bar->Widget());
    struct Case {
        TAlign align;
        Qt::Orientation orientation;
    };
    // Left and right alignment turn the bar vertical; top alignment turns it horizontal.
    for (const Case& c : {Case{TAlign::alLeft, Qt::Vertical}, Case{TAlign::alTop, Qt::Horizontal},
                          Case{TAlign::alRight, Qt::Vertical}}) {
        bar->SetAlign(c.align);
        EXPECT_EQ(qt->orientation(), c.orientation);
    }
    bar->SetAlign(TAlign::alLeft);
    // A side bar 77 pixels wide; the last button must still be shown below the first.
    bar->SetWidth(77);
    form->Show();
    QCoreApplication::processEvents();
    const QList<QAction*> actions = qt->actions();
    ASSERT_EQ(actions.size(), 3);
    QWidget* first = qt->widgetForAction(actions[0]);
    QWidget* last = qt->widgetForAction(actions[2]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_GT(last->geometry().top(), first->geometry().bottom());
}

TEST_F(VclTest, PasswordBoxShowsItsOwnCharacter) {
    auto* edit = new TEdit(form);
    edit->SetText("clave");
    for (char c : {'*', '#'}) {
        edit->SetPasswordChar(c);
        // Five characters of "clave" show as five password characters, while Text keeps the real
        // word.
        EXPECT_EQ(edit->LineEdit()->displayText(), QString(5, QChar(c)));
        EXPECT_EQ(edit->Text(), "clave");
    }
    // A password character of 0 turns masking off.
    edit->SetPasswordChar(0);
    EXPECT_EQ(edit->LineEdit()->displayText(), "clave");
}
