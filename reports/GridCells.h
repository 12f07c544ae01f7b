#pragma once
// What the owner-drawn document grids of the reports windows (the month view and the receivables)
// share: the amount cells and the hint label that follows the pointer over the command columns.

#include <string>

class TCanvas;
class TStaticText;
class TStringGrid;
struct TRect;

// The amount of a cell's text with the picture, or the text itself when it is no number.
std::string GridAmount(const std::string& picture, const std::string& text);

// A cell's amount right-aligned 5 pixels inside the cell, with thousands separators.
void DrawAmountCell(TCanvas& canvas, const TRect& cell, const std::string& text);

// Over a data row's column 0, 1 or 2 the label shows that column's hint 10 pixels below and right
// of the pointer; anywhere else it hides.
void FollowCellHint(TStringGrid* grid, TStaticText* label, const char* const (&hints)[3], int x, int y);

// The cell under a grid point, as column and row; -1 when outside the cells.
void CellAt(TStringGrid* grid, int x, int y, int& col, int& row);
