/*
 * Helpers for owner-drawn string grids: a cell's text is formatted with a picture when it parses
 * as a number, drawn right-aligned, and the pointer position is mapped to a cell to show or hide a
 * hint label.
 */
#include "GridCells.h"

#include "Format.h"
#include "Graphics.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "SysUtils.h"

std::string GridAmount(const std::string& picture, const std::string& text) {
    double value = 0;
    return TryStrToFloat(text, value) ? FormatFloat(picture, value) : text;
}

void DrawAmountCell(TCanvas& canvas, const TRect& cell, const std::string& text) {
    const std::string amount = GridAmount("###,###,##0.00", text);
    // The x is the cell's right edge minus the text width minus 5, so the last digit ends 5 pixels
    // inside; the text sits 2 pixels below the top.
    canvas.TextOut(cell.Right - canvas.TextWidth(amount) - 5, cell.Top + 2, amount);
}

void FollowCellHint(TStringGrid* grid, TStaticText* label, const char* const (&hints)[3], int x, int y) {
    int col = -1;
    int row = -1;
    grid->MouseToCell(x, y, col, row);
    // Row 0 is the header, so only data rows in columns 0 to 2 show a hint; these columns match
    // the three entries of hints.
    if (row > 0 && col >= 0 && col <= 2) {
        label->SetCaption(hints[col]);
        label->SetLeft(grid->Left() + x + 10);
        label->SetTop(grid->Top() + y + 10);
        label->SetVisible(true);
        label->BringToFront();
    } else {
        label->SetVisible(false);
    }
}

void CellAt(TStringGrid* grid, int x, int y, int& col, int& row) {
    col = -1;
    row = -1;
    grid->MouseToCell(x, y, col, row);
}
