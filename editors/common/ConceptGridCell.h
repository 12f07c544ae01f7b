#pragma once
// One cell of a document editor's concept grid: the heading white on black and centred; in the
// rows in use the delete picture in column 0, the unit centred, the description from the left and
// the numbers right-aligned in the labels' pattern; every cell framed.

#include "Grids.h"

void DibujaCeldaConcepto(TStringGrid* grid, int ACol, int ARow, const TRect& Rect, int filas, bool precision);

// The concept grid's columns (delete mark, unit, description, quantity, price, amount) at the
// design's widths, but with the unit column widened, from the description's share, until the
// longest unit the editors offer ("No Aplica") fits in the grid's font, which can be wider than the
// design's, and the description narrowed until every column fits in the grid. Call it once the
// grid has its size.
void AnchosColumnasConcepto(TStringGrid* grid);
