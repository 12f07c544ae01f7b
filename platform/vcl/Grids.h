#pragma once
// TStringGrid: a table of text cells. Row and column numbers count the fixed (heading) rows and
// columns too: Cells(0, 0) is the top-left heading cell. A window may draw
// cells itself through OnDrawCell and the grid's canvas.

#include "Graphics.h"

#include <functional>
#include <string>

class QTableWidget;
class QTableWidgetItem;

enum class TGridDrawFlag : uint8_t { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawFlag>;
enum class TGridOption : uint8_t {
    goEditing,
    goRowSelect,
    goColSizing,
    goRowSizing,
    goTabs,
    goAlwaysShowEditor
};
using TGridOptions = TSet<TGridOption>;

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TWinControl* parent);

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int count);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);

    std::string Cells(int col, int row) const;
    // Writes one cell: only that cell changes, whatever the size of the grid.
    void SetCells(int col, int row, const std::string& text);
    // A batch of writes (a grid refilled from a table): between the two calls the grid is not
    // repainted; EndUpdate of the outermost batch repaints it once. Batches nest.
    void BeginUpdate();
    void EndUpdate();

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int width);
    // The width the cells have inside the frame beside a vertical scroll bar: columns that fit in
    // it never need the horizontal one, however many rows the grid gets.
    int CellAreaWidth() const;

    // With goColSizing the user widens or narrows a column by dragging its right border in the
    // heading (fixed) rows, where the pointer shows the sizing cursor.
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);

    // The current cell. Setting it in code runs no OnSelectCell.
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);

    // The cell under a point of the grid (as OnMouseDown gives it); -1 outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TRect CellRect(int col, int row) const;

    // Only valid inside OnDrawCell.
    TCanvas& Canvas() { return m_canvas; }
    // When set the grid draws the cell's background and text before OnDrawCell runs.
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    // The user changed a cell's text in the cell editor.
    TSetEditEvent OnSetEditText;

    QTableWidget* Table() const;
    // Called by the grid's painter for each cell.
    void PaintCell(class QPainter* painter, const class QStyleOptionViewItem& option, int col, int row);

private:
    QTableWidgetItem* Item(int col, int row) const;
    // What a cell allows: fixed cells are only shown, the others selected and, with goEditing, edited.
    int FlagsAt(int col, int row) const;
    // Gives every cell in a row from `fromRow` on or a column from `fromCol` on its item and its
    // flags: new rows or columns only, or with (0, 0) the whole grid, after the fixed rows,
    // columns or options changed.
    void UpdateFlags(int fromRow = 0, int fromCol = 0);

    TCanvas m_canvas;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_defaultColWidth = 64;
    TGridOptions m_options;
    bool m_defaultDrawing = true;
    bool m_setting = false;
    int m_updating = 0;
};

// A batch of writes to a grid for as long as the object lives (TStringGrid::BeginUpdate).
class TGridUpdate {
public:
    explicit TGridUpdate(TStringGrid* grid) : m_grid(grid) { m_grid->BeginUpdate(); }
    ~TGridUpdate() { m_grid->EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    TStringGrid* m_grid;
};

// TValueListEditor: a two-column grid of keys and values with a title row. Rows of values count
// from 1 (row 0 is the title). A key may carry an edit mask, a pick list or a read-only flag.
class TItemProp {
public:
    std::string EditMask;
    std::vector<std::string> PickList;
    bool ReadOnly = false;
};

class TValueListEditor : public TWinControl {
public:
    explicit TValueListEditor(TWinControl* parent);
    ~TValueListEditor() override;

    // The titles of the two columns.
    void SetTitleCaptions(const std::string& key, const std::string& value);
    int RowCount() const;
    // Adds a row; returns its row number.
    int InsertRow(const std::string& key, const std::string& value, bool append);
    void DeleteRow(int row);
    void Clear();
    std::string Keys(int row) const;
    // The value of the first row with that key; "" when there is none.
    std::string Values(const std::string& key) const;
    // Sets the value of the row with that key, adding a row when there is none.
    void SetValues(const std::string& key, const std::string& value);
    std::string Cells(int col, int row) const;
    // Writes one cell: only that cell changes, whatever the size of the grid.
    void SetCells(int col, int row, const std::string& text);
    // A batch of writes (a grid refilled from a table): between the two calls the grid is not
    // repainted; EndUpdate of the outermost batch repaints it once. Batches nest.
    void BeginUpdate();
    void EndUpdate();
    // The properties of a key's row (created on first use).
    TItemProp& ItemProps(const std::string& key);
    int Row() const;
    // The width of the key column (0); the value column takes the rest.
    void SetColWidths(int col, int width);

    TNotifyEvent OnChange;

    QTableWidget* Table() const;
    const TItemProp* PropsOfRow(int row) const;

private:
    int FindRow(const std::string& key) const;
    std::vector<std::pair<std::string, TItemProp>> m_props;
    bool m_setting = false;
};

// An edit mask of the windows ("!99/99/0000;1;_": mask, keep literals, blank) as a Qt input mask.
std::string QtInputMask(const std::string& editMask);
