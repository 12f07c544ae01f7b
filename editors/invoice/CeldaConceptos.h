#pragma once
// One cell of a document editor's concept grid: the heading white on black and centred; in the
// rows in use the delete picture in column 0, the unit centred, the description from the left and
// the numbers right-aligned in the labels' pattern; every cell framed.

#include "Grids.h"

void DibujaCeldaConcepto(TStringGrid* grid, int ACol, int ARow, const TRect& Rect, int filas, bool precision);
