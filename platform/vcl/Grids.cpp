/*
 * Builds two table controls on QTableWidget. TStringGrid gives cells items whose flags make the
 * fixed rows and columns neither selectable nor editable. It paints each cell through a delegate
 * that calls PaintCell, which does the default text drawing and then OnDrawCell on the grid's
 * canvas. It sizes columns by border drags in the fixed rows, caught by an event filter on the
 * viewport. TValueListEditor is a two-column key/value table whose row 0 holds the titles; its
 * delegate picks a combo box, a masked line edit or no editor from the TItemProp stored for the
 * row's key. In both, m_setting is raised while the code itself changes cells and rows, and the
 * change handlers return early while it is set.
 */
#include "Grids.h"

#include "Exceptions.h"
#include "VclPrivate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>

namespace {

class GridPainter : public QStyledItemDelegate {
public:
    // Owned by the table it paints, which does not take its delegates over itself.
    GridPainter(TStringGrid* grid, QObject* table) : QStyledItemDelegate(table), m_grid(grid) {}
    // Every cell, fixed or not, goes to PaintCell; the base delegate's painting is never called.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_grid->PaintCell(painter, option, index.column(), index.row());
    }

private:
    TStringGrid* m_grid;
};

// Column sizing of a grid with goColSizing, as a desktop grid offers it: over the border between
// two columns in the heading (fixed) rows the pointer becomes the sizing cursor, and a drag there
// widens or narrows the column left of the border. The heading row is a row of the table itself,
// drawn by the window like any other, so the sizing is done on the table's viewport and not by a
// Qt header. The events of a sizing drag are the grid's own: the window's mouse handlers do not
// see them, so a drag that ends over a cell runs no command of that cell.
class ColumnSizer : public QObject {
public:
    // Lives as long as the grid's bridge, which goes before the grid's widget.
    ColumnSizer(TStringGrid* grid, QObject* bridge) : QObject(bridge), m_grid(grid) {}

    // Returning true keeps an event from the table, so a press on a border selects no cell. A
    // further press during a drag is swallowed too, while a press of another button, or one off a
    // border, passes on.
    bool eventFilter(QObject*, QEvent* event) override {
        // While the grid is being destroyed, every event passes on untouched.
        if (m_grid->Destroying())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (m_column >= 0)
                return true;
            if (e->button() != Qt::LeftButton)
                return false;
            const int column = BorderAt(e->position().toPoint());
            if (column < 0)
                return false;
            m_column = column;
            m_startX = e->position().toPoint().x();
            m_startWidth = m_grid->ColWidths(column);
            ShowSizingCursor(true);
            return true;
        }
        case QEvent::MouseMove: {
            const auto* e = static_cast<QMouseEvent*>(event);
            // A release that went elsewhere (a box opened meanwhile) ends the drag all the same.
            if (m_column >= 0 && !(e->buttons() & Qt::LeftButton))
                m_column = -1;
            if (m_column >= 0) {
                Resize(e->position().toPoint().x());
                return true;
            }
            // With no drag under way, a move only updates the cursor and passes on, so the grid's
            // hover handling still sees it.
            ShowSizingCursor(BorderAt(e->position().toPoint()) >= 0);
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (m_column < 0)
                return false;
            if (e->button() == Qt::LeftButton) {
                Resize(e->position().toPoint().x());
                m_column = -1;
                ShowSizingCursor(BorderAt(e->position().toPoint()) >= 0);
            }
            // Any release during a drag is swallowed, but only the left button's release ends the
            // drag, after a last resize to the release point.
            return true;
        }
        case QEvent::Leave:
            // During a drag the pointer may leave the viewport and the sizing cursor stays.
            if (m_column < 0)
                ShowSizingCursor(false);
            return false;
        default:
            return false;
        }
    }

private:
    // How far from a border (in pixels, either side) the pointer takes it.
    static constexpr int kReach = 3;

    // The column whose right border the pointer at `at` (viewport coordinates) takes, or -1.
    // Where two borders are within reach the nearer wins, and on a tie the right-hand one: so a
    // column narrowed to a pixel or two, or to nothing, can still be widened.
    int BorderAt(QPoint at) const {
        if (!m_grid->Options().Contains(TGridOption::goColSizing))
            return -1;
        const QTableWidget* t = m_grid->Table();
        // Only the fixed rows offer borders. A pointer over row 2 with FixedRows() 1 gives -1, as
        // does one below the last row, where rowAt gives -1.
        const int row = t->rowAt(at.y());
        if (row < 0 || row >= m_grid->FixedRows())
            return -1;
        int best = -1;
        int bestDistance = 0;
        for (int c = 0; c < t->columnCount(); ++c) {
            // Hidden columns are skipped, so their borders never compete.
            if (t->isColumnHidden(c))
                continue;
            const int border = t->columnViewportPosition(c) + t->columnWidth(c);
            // Twice the distance from the middle of the pointer's pixel to the border.
            const int distance = std::abs(2 * at.x() + 1 - 2 * border);
            if (distance <= 2 * kReach && (best < 0 || distance <= bestDistance)) {
                best = c;
                bestDistance = distance;
            }
        }
        return best;
    }

    // The width follows the pointer's travel since the press. Starting 80 wide at x = 200, a move
    // to 230 gives 110, and a move to 100 gives 0, never less.
    void Resize(int x) const { m_grid->SetColWidths(m_column, std::max(0, m_startWidth + x - m_startX)); }

    void ShowSizingCursor(bool on) {
        // The state is cached, so a move changes the cursor only when it crosses into or out of a
        // border's reach.
        if (on == m_sizingCursor)
            return;
        m_sizingCursor = on;
        // Without a cursor of its own the viewport shows the grid's (the window's choice).
        QWidget* viewport = m_grid->Table()->viewport();
        if (on)
            viewport->setCursor(Qt::SplitHCursor);
        else
            viewport->unsetCursor();
    }

    TStringGrid* m_grid;
    int m_column = -1; // the column being sized, while the button is down
    // Pointer x and column width at the press; Resize measures from them.
    int m_startX = 0;
    int m_startWidth = 0;
    // Whether the viewport currently shows the sizing cursor.
    bool m_sizingCursor = false;
};

} // namespace

TStringGrid::TStringGrid(TWinControl* parent) : TWinControl(parent, new QTableWidget(5, 5)) {
    QTableWidget* t = Table();
    // The grid starts with 5 × 5 cells at 320 × 120. Qt's headers stay hidden because headings are
    // fixed cells of the table itself.
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setItemDelegate(new GridPainter(this, t));
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // No editing happens until SetOptions turns on goEditing.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A minimum section size of 0 lets a column or row be narrowed to nothing, by a drag or by
    // SetColWidths.
    t->horizontalHeader()->setMinimumSectionSize(0);
    t->verticalHeader()->setMinimumSectionSize(0);
    t->verticalHeader()->setDefaultSectionSize(24);
    t->horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    // A grid hears the mouse move over it with no button down too (the windows' hover hints, the
    // sizing cursor over a column border).
    t->viewport()->setMouseTracking(true);
    // The sizer belongs to the bridge, and as a filter it sees the viewport's events before the
    // table does.
    t->viewport()->installEventFilter(new ColumnSizer(this, Bridge()));
    SetBounds(Left(), Top(), 320, 120);
    UpdateFlags();
    QObject::connect(t, &QTableWidget::currentCellChanged, Bridge(),
                     [this](int row, int col, int prevRow, int prevCol) {
                         // Programmatic moves made under m_setting, and moves to no cell, fire
                         // nothing.
                         if (m_setting || !OnSelectCell || row < 0 || col < 0)
                             return;
                         bool canSelect = true;
                         vcl::Fire(this, [&] { OnSelectCell(this, col, row, canSelect); });
                         // A veto puts the current cell back on the previous one, with m_setting
                         // raised so the move back fires no second OnSelectCell. With no previous
                         // cell (-1), the veto changes nothing.
                         if (!canSelect && prevRow >= 0 && prevCol >= 0) {
                             m_setting = true;
                             Table()->setCurrentCell(prevRow, prevCol);
                             m_setting = false;
                         }
                     });
    QObject::connect(t, &QTableWidget::cellClicked, Bridge(), [this] { Fire(OnClick); });
    // Edits reach OnSetEditText as column, row and new text. SetCells, UpdateFlags and the count
    // setters raise m_setting, so their changes do not.
    QObject::connect(t, &QTableWidget::itemChanged, Bridge(), [this](QTableWidgetItem* item) {
        if (m_setting || !OnSetEditText)
            return;
        const int col = item->column(), row = item->row();
        const std::string text = vcl::S(item->text());
        vcl::Fire(this, [&] { OnSetEditText(this, col, row, text); });
    });
}

int TStringGrid::CellAreaWidth() const {
    const QTableWidget* t = Table();
    // The frame on both sides and a vertical scroll bar's width are always taken off, whether or
    // not the bar shows: a 320-wide grid with a 1-pixel frame and 16-pixel bars gives 302.
    return Width() - 2 * t->frameWidth() - t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
}

QTableWidget* TStringGrid::Table() const {
    return static_cast<QTableWidget*>(Widget());
}

int TStringGrid::ColCount() const {
    return Table()->columnCount();
}

void TStringGrid::SetColCount(int count) {
    m_setting = true;
    const int before = Table()->columnCount();
    // At least one column always remains. Only columns past the old count get the default width:
    // going from 5 to 8 sets the widths of columns 5, 6 and 7.
    Table()->setColumnCount(std::max(1, count));
    for (int c = before; c < count; ++c)
        Table()->setColumnWidth(c, m_defaultColWidth);
    m_setting = false;
    // UpdateFlags(RowCount(), 5) starts r at 0 because 5 < 8, and c at 5 because every row lies
    // above fromRow, so only the new columns get items and flags.
    if (ColCount() > before)
        UpdateFlags(RowCount(), before);
}

int TStringGrid::RowCount() const {
    return Table()->rowCount();
}

void TStringGrid::SetRowCount(int count) {
    m_setting = true;
    const int before = Table()->rowCount();
    // At least one row always remains, even for a count of zero or less.
    Table()->setRowCount(std::max(1, count));
    m_setting = false;
    // Rows that stay keep their cells and flags; only new rows get theirs.
    if (RowCount() > before)
        UpdateFlags(before, ColCount());
}

void TStringGrid::SetFixedRows(int count) {
    // Negative counts become 0, and the flags are set again so cells moving into or out of the
    // fixed area change their selectability.
    m_fixedRows = std::max(0, count);
    UpdateFlags();
}

void TStringGrid::SetFixedCols(int count) {
    m_fixedCols = std::max(0, count);
    UpdateFlags();
}

QTableWidgetItem* TStringGrid::Item(int col, int row) const {
    return Table()->item(row, col);
}

std::string TStringGrid::Cells(int col, int row) const {
    QTableWidgetItem* item = Item(col, row);
    // A cell with no item reads as an empty string, as does any position outside the table, where
    // QTableWidget::item gives null.
    return item ? vcl::S(item->text()) : std::string();
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    // Positions outside the table are ignored silently.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    m_setting = true;
    QTableWidgetItem* item = Item(col, row);
    if (!item) {
        item = new QTableWidgetItem;
        // A new item takes the flags its position calls for, so a cell created here is fixed or
        // editable like its neighbours.
        item->setFlags(Qt::ItemFlags(FlagsAt(col, row)));
        Table()->setItem(row, col, item);
    }
    item->setText(vcl::Q(text));
    m_setting = false;
}

void TStringGrid::BeginUpdate() {
    // Calls nest: only the outermost BeginUpdate stops repainting, and only the matching EndUpdate
    // restarts it and repaints the viewport. An EndUpdate with no BeginUpdate before it is
    // ignored.
    if (m_updating++ == 0)
        Table()->setUpdatesEnabled(false);
}

void TStringGrid::EndUpdate() {
    if (m_updating == 0 || --m_updating > 0)
        return;
    Table()->setUpdatesEnabled(true);
    Table()->viewport()->update();
}

int TStringGrid::FlagsAt(int col, int row) const {
    // Cells in the fixed rows or columns are only enabled; every other cell is selectable, and
    // editable while goEditing is set. With 1 fixed row and 1 fixed column, cell (0, 3) is fixed
    // and (1, 1) is not.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (row >= m_fixedRows && col >= m_fixedCols) {
        flags |= Qt::ItemIsSelectable;
        if (m_options.Contains(TGridOption::goEditing))
            flags |= Qt::ItemIsEditable;
    }
    return int(flags);
}

void TStringGrid::UpdateFlags(int fromRow, int fromCol) {
    m_setting = true;
    const int rows = RowCount(), cols = ColCount();
    // Covers every cell of the rows from fromRow on, plus the cells of columns from fromCol on in
    // the rows above. With 6 rows and 4 columns, fromRow 4 and fromCol 2 touch columns 2 and 3 of
    // rows 0 to 3 and all of rows 4 and 5. Missing items are created, and m_setting keeps all this
    // from firing OnSetEditText.
    for (int r = fromCol < cols ? 0 : fromRow; r < rows; ++r)
        for (int c = r >= fromRow ? 0 : fromCol; c < cols; ++c) {
            QTableWidgetItem* item = Item(c, r);
            if (!item) {
                item = new QTableWidgetItem;
                Table()->setItem(r, c, item);
            }
            item->setFlags(Qt::ItemFlags(FlagsAt(c, r)));
        }
    m_setting = false;
}

int TStringGrid::ColWidths(int col) const {
    return Table()->columnWidth(col);
}

void TStringGrid::SetColWidths(int col, int width) {
    Table()->setColumnWidth(col, width);
}

int TStringGrid::RowHeights(int row) const {
    return Table()->rowHeight(row);
}

void TStringGrid::SetRowHeights(int row, int height) {
    Table()->setRowHeight(row, height);
}

int TStringGrid::DefaultRowHeight() const {
    return Table()->verticalHeader()->defaultSectionSize();
}

void TStringGrid::SetDefaultRowHeight(int height) {
    Table()->verticalHeader()->setDefaultSectionSize(height);
    // Every existing row is set to the new height, including rows given their own height before.
    for (int r = 0; r < RowCount(); ++r)
        Table()->setRowHeight(r, height);
}

void TStringGrid::SetDefaultColWidth(int width) {
    // m_defaultColWidth is also what SetColCount gives new columns; every existing column is reset
    // to it here.
    m_defaultColWidth = width;
    Table()->horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < ColCount(); ++c)
        Table()->setColumnWidth(c, width);
}

void TStringGrid::SetOptions(TGridOptions options) {
    m_options = options;
    QTableWidget* t = Table();
    // With goEditing, a double click, the edit key or any typed key starts editing; UpdateFlags
    // below then refreshes the cells' editable flags.
    t->setEditTriggers(options.Contains(TGridOption::goEditing)
                           ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(options.Contains(TGridOption::goRowSelect) ? QAbstractItemView::SelectRows
                                                                       : QAbstractItemView::SelectItems);
    UpdateFlags();
}

int TStringGrid::Row() const {
    return Table()->currentRow();
}

void TStringGrid::SetRow(int row) {
    m_setting = true;
    // The column stays unless there is none or it lies in the fixed columns: with 1 fixed column
    // and no current cell (Col() is -1), SetRow(3) moves to column 1. m_setting keeps OnSelectCell
    // from running, so it cannot veto the move.
    Table()->setCurrentCell(row, std::max(Col(), m_fixedCols));
    m_setting = false;
}

int TStringGrid::Col() const {
    return Table()->currentColumn();
}

void TStringGrid::SetCol(int col) {
    m_setting = true;
    // As in SetRow, the row is kept but pushed below the fixed rows, and OnSelectCell does not
    // run.
    Table()->setCurrentCell(std::max(Row(), m_fixedRows), col);
    m_setting = false;
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    // x and y are in the table widget's coordinates, which include its frame. columnAt and rowAt
    // need the viewport's and give -1 outside the cells.
    const QPoint at = Table()->viewport()->mapFrom(Table(), QPoint(x, y));
    col = Table()->columnAt(at.x());
    row = Table()->rowAt(at.y());
}

TRect TStringGrid::CellRect(int col, int row) const {
    QTableWidget* t = Table();
    // visualRect is in viewport coordinates and is mapped back to the table's, the inverse of
    // MouseToCell. Where Qt gives no valid rectangle, the result is the empty TRect.
    const QRect r = t->visualRect(t->model()->index(row, col));
    if (!r.isValid())
        return {};
    const QPoint topLeft = t->viewport()->mapTo(t, r.topLeft());
    return {topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height()};
}

void TStringGrid::SetDefaultDrawing(bool on) {
    m_defaultDrawing = on;
    Table()->viewport()->update();
}

void TStringGrid::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, int col, int row) {
    const QRect q = option.rect;
    // Right and Bottom are left plus width and top plus height: a cell at left 10, 50 wide, gives
    // Left 10 and Right 60.
    const TRect rect{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
    TGridDrawState state;
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    if (fixed)
        state << TGridDrawFlag::gdFixed;
    if (option.state & QStyle::State_Selected)
        state << TGridDrawFlag::gdSelected;
    if (option.state & QStyle::State_HasFocus)
        state << TGridDrawFlag::gdFocused;
    // m_canvas paints through this cell's painter until EndPaint, for both the default drawing and
    // OnDrawCell.
    m_canvas.BeginPaint(painter);
    // Default drawing fills the cell in button face when fixed, highlight when selected, or window
    // colour otherwise. It writes the text 2 pixels in from the top-left, clipped to the cell, and
    // OnDrawCell then draws over it. With default drawing off, the canvas keeps whatever brush and
    // font the last cell left.
    if (m_defaultDrawing) {
        m_canvas.Brush().Style = TBrushStyle::bsSolid;
        m_canvas.Brush().Color = fixed                                       ? clBtnFace
                                 : state.Contains(TGridDrawFlag::gdSelected) ? clHighlight
                                                                             : clWindow;
        m_canvas.Font().Assign(Font());
        if (state.Contains(TGridDrawFlag::gdSelected) && !fixed)
            m_canvas.Font().SetColor(clHighlightText);
        m_canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    }
    if (OnDrawCell)
        vcl::Fire(this, [&] { OnDrawCell(this, col, row, rect, state); });
    m_canvas.EndPaint();
}

// ---------------------------------------------------------------------------------------------

std::string QtInputMask(const std::string& editMask) {
    // Fields: the mask, whether literals are saved, the blank character.
    std::string mask = editMask;
    // Fields are split at ';', and only the character after the second ';' is used, as the blank.
    // With fewer fields, or nothing after that ';', the blank stays '_', so 000;1 keeps '_'.
    char blank = '_';
    const size_t first = mask.find(';');
    if (first != std::string::npos) {
        const std::string rest = mask.substr(first + 1);
        mask = mask.substr(0, first);
        const size_t second = rest.find(';');
        if (second != std::string::npos && second + 1 < rest.size())
            blank = rest[second + 1];
    }
    std::string out;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        switch (c) {
        // '!' is dropped from the output.
        case '!':
            break;
        // An escaped character stays escaped, so Qt keeps it literal; a trailing backslash is
        // dropped.
        case '\\':
            if (i + 1 < mask.size()) {
                out += '\\';
                out += mask[++i];
            }
            break;
        case '>':
            // The pair >< becomes Qt's '!', which turns case conversion off.
            if (i + 1 < mask.size() && mask[i + 1] == '<') {
                out += '!';
                ++i;
            } else {
                out += '>';
            }
            break;
        case '<':
            out += '<';
            break;
        // The letters are renamed to Qt's own: L and l to Qt's letter A and a, A and a to
        // alphanumeric N and n, C and c to any-character X and x. In Qt the upper-case form is
        // required and the lower-case one optional.
        case 'L':
            out += 'A';
            break;
        case 'l':
            out += 'a';
            break;
        case 'A':
            out += 'N';
            break;
        case 'a':
            out += 'n';
            break;
        case 'C':
            out += 'X';
            break;
        case 'c':
            out += 'x';
            break;
        // 0 becomes Qt's required digit 9, and 9 becomes its optional digit 0.
        case '0':
            out += '9';
            break;
        case '9':
            out += '0';
            break;
        case '#':
            out += '#';
            break;
        default:
            // Any other character is shown as it is; Qt's own mask letters need escaping.
            if (std::string("AaNnXx90DdHhBb#><!;[]{}").find(c) != std::string::npos)
                out += '\\';
            out += c;
            break;
        }
    }
    // Trace: !(999)000;1;_ drops the '!', keeps the parentheses and swaps the digit letters,
    // giving (000)999;_ where ;_ sets Qt's blank.
    return out + ';' + blank;
}

namespace {

class ValueEditors : public QStyledItemDelegate {
public:
    // Owned by the table, like the grid's painter.
    ValueEditors(TValueListEditor* editor, QObject* table) : QStyledItemDelegate(table), m_editor(editor) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const TItemProp* props = m_editor->PropsOfRow(index.row());
        // Only the value column of rows below the titles gets an editor; its kind follows the
        // TItemProp stored for the row's key, if there is one.
        if (index.column() != 1 || index.row() == 0)
            return nullptr;
        // A read-only value with a pick list is still chosen from the list, only not typed.
        if (props && !props->PickList.empty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(!props->ReadOnly);
            for (const std::string& s : props->PickList)
                box->addItem(vcl::Q(s));
            // The combo box writes each choice to the cell at once through Commit.
            QObject::connect(box, &QComboBox::currentTextChanged, box, [this, box] { Commit(box); });
            return box;
        }
        // A read-only value with no pick list gets no editor at all.
        if (props && props->ReadOnly)
            return nullptr;
        auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        // A non-empty EditMask goes through QtInputMask before Qt sees it.
        if (edit && props && !props->EditMask.empty())
            edit->setInputMask(vcl::Q(QtInputMask(props->EditMask)));
        if (edit) {
            // Every keystroke is committed to the cell, which is why Esc needs the value saved
            // below to undo the edit.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit] { Commit(edit); });
            // Esc gives the cell back the value it had when editing began.
            edit->setProperty(kCell, QVariant::fromValue(QPersistentModelIndex(index)));
            edit->setProperty(kBefore, index.data());
        }
        return edit;
    }

    // Tab and Enter leave a cell only with a value its mask accepts; otherwise the mask's message
    // shows and the cell stays in editing, as Esc abandons the change.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(object);
        // Only key presses in a line edit are handled here; everything else, combo boxes included,
        // goes to the base filter.
        if (!edit || event->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(object, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            const QPersistentModelIndex cell = edit->property(kCell).value<QPersistentModelIndex>();
            // The saved value is written back before closing, because the commits made while
            // typing have already changed the model. A cell whose index is no longer valid is left
            // as it is.
            if (cell.isValid())
                const_cast<QAbstractItemModel*>(cell.model())->setData(cell, edit->property(kBefore));
            emit closeEditor(edit, RevertModelCache);
            return true;
        }
        const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if (!tab && key != Qt::Key_Return && key != Qt::Key_Enter)
            return QStyledItemDelegate::eventFilter(object, event);
        // With a mask, an unacceptable value keeps the editor open and the key taken. The message
        // is raised as an Exception through vcl::Dispatch rather than thrown out of the filter.
        if (!edit->inputMask().isEmpty() && !edit->hasAcceptableInput()) {
            vcl::Dispatch([] { throw Exception(kMaskMessage); });
            return true;
        }
        // An acceptable value is committed, then the editor closes. Tab moves to the next cell,
        // Shift+Tab to the previous one, and Enter stays on the cell.
        emit commitData(edit);
        emit closeEditor(edit, key == Qt::Key_Tab       ? EditNextItem
                               : key == Qt::Key_Backtab ? EditPreviousItem
                                                        : SubmitModelCache);
        return true;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data().toString());
            return;
        }
        // The value just committed from this editor comes back here; leave the cursor alone.
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->text() == index.data().toString())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // A combo box's current text, typed or picked, is the value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    static constexpr const char* kCell = "vclCell";
    static constexpr const char* kBefore = "vclBefore";
    static constexpr const char* kMaskMessage =
        "Valor de entrada no válido. Use la tecla Esc para abandonar los cambios";

    // What the user types or picks is the cell's value at once, so a command run while the cell
    // is still being edited reads it.
    void Commit(QWidget* editor) const { emit const_cast<ValueEditors*>(this)->commitData(editor); }

    TValueListEditor* m_editor;
};

} // namespace

TValueListEditor::TValueListEditor(TWinControl* parent) : TWinControl(parent, new QTableWidget(1, 2)) {
    QTableWidget* t = Table();
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    // Row 0 is the title row, and column 1 stretches to the control's width while keys get 150
    // pixels.
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(20);
    t->setItemDelegate(new ValueEditors(this, t));
    // Besides typing and double clicks, a click on the cell that is already selected starts
    // editing.
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    SetBounds(Left(), Top(), 306, 300);
    t->setColumnWidth(0, 150);
    SetTitleCaptions("Key", "Value");
    // Any cell change made while m_setting is down fires OnChange, including each keystroke that
    // Commit writes while editing.
    QObject::connect(t, &QTableWidget::itemChanged, Bridge(), [this] {
        if (!m_setting)
            Fire(OnChange);
    });
}

TValueListEditor::~TValueListEditor() = default;

QTableWidget* TValueListEditor::Table() const {
    return static_cast<QTableWidget*>(Widget());
}

void TValueListEditor::SetTitleCaptions(const std::string& key, const std::string& value) {
    // The titles are written through SetCells, so both title cells exist as items. They are then
    // made plain enabled cells, neither selectable nor editable, on the button-face colour.
    SetCells(0, 0, key);
    SetCells(1, 0, value);
    for (int c = 0; c < 2; ++c) {
        QTableWidgetItem* item = Table()->item(0, c);
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(vcl::ToQColor(clBtnFace));
    }
}

void TValueListEditor::SetColWidths(int col, int width) {
    Table()->setColumnWidth(col, width);
}

int TValueListEditor::RowCount() const {
    return Table()->rowCount();
}

int TValueListEditor::InsertRow(const std::string& key, const std::string& value, bool append) {
    m_setting = true;
    // Appending goes after the last row. Otherwise the row is inserted at the current row, but
    // never above row 1, so the titles stay on top; with no current row (-1) it becomes row 1.
    const int row = append ? RowCount() : std::max(1, Row());
    Table()->insertRow(row);
    auto* k = new QTableWidgetItem(vcl::Q(key));
    // The key cell can be selected but not edited; the value cell keeps the item's default flags.
    k->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Table()->setItem(row, 0, k);
    Table()->setItem(row, 1, new QTableWidgetItem(vcl::Q(value)));
    m_setting = false;
    return row;
}

void TValueListEditor::DeleteRow(int row) {
    // The title row and rows outside the table are ignored.
    if (row <= 0 || row >= RowCount())
        return;
    m_setting = true;
    Table()->removeRow(row);
    m_setting = false;
}

void TValueListEditor::Clear() {
    m_setting = true;
    // Leaves only the title row; the props stored by key are kept.
    Table()->setRowCount(1);
    m_setting = false;
}

std::string TValueListEditor::Keys(int row) const {
    return Cells(0, row);
}

int TValueListEditor::FindRow(const std::string& key) const {
    // The search starts below the titles. With duplicate keys the first row wins, and -1 means no
    // row has the key.
    for (int r = 1; r < RowCount(); ++r)
        if (Cells(0, r) == key)
            return r;
    return -1;
}

std::string TValueListEditor::Values(const std::string& key) const {
    const int row = FindRow(key);
    // A missing key reads as an empty string, the same as an empty value.
    return row < 0 ? std::string() : Cells(1, row);
}

void TValueListEditor::SetValues(const std::string& key, const std::string& value) {
    const int row = FindRow(key);
    // A missing key is appended as a new last row.
    if (row < 0)
        InsertRow(key, value, true);
    else
        SetCells(1, row, value);
}

std::string TValueListEditor::Cells(int col, int row) const {
    QTableWidgetItem* item = Table()->item(row, col);
    return item ? vcl::S(item->text()) : std::string();
}

void TValueListEditor::SetCells(int col, int row, const std::string& text) {
    // Only columns 0 and 1 of existing rows are written; anything else is ignored.
    if (row < 0 || row >= RowCount() || col < 0 || col > 1)
        return;
    m_setting = true;
    QTableWidgetItem* item = Table()->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        Table()->setItem(row, col, item);
    }
    item->setText(vcl::Q(text));
    m_setting = false;
}

TItemProp& TValueListEditor::ItemProps(const std::string& key) {
    // Props are kept by key, not by row, so they follow a key wherever its row goes and apply to
    // every row with that key. The first call for a key adds empty props.
    for (auto& p : m_props)
        if (p.first == key)
            return p.second;
    m_props.emplace_back(key, TItemProp{});
    return m_props.back().second;
}

const TItemProp* TValueListEditor::PropsOfRow(int row) const {
    // Null when nothing was stored for the row's key; createEditor then falls back to a plain line
    // edit with no mask.
    const std::string key = Keys(row);
    for (const auto& p : m_props)
        if (p.first == key)
            return &p.second;
    return nullptr;
}

int TValueListEditor::Row() const {
    // -1 when no cell is current.
    return Table()->currentRow();
}
