/*
 * Draws the concept grid's cells by hand and sets its column widths. Row 0 is filled black with
 * centred white text. Rows 1 to filas are drawn by column. Rows past filas are only filled white,
 * and every cell gets a gray frame. AnchosColumnasConcepto measures the grid's own font to size
 * the unit column, then takes any excess from the description column.
 */
#include "ConceptGridCell.h"

#include "Format.h"
#include "InvoiceTotals.h"
#include "ProgramPictures.h"
#include "Unit9.h"

#include <algorithm>

void DibujaCeldaConcepto(TStringGrid* grid, int ACol, int ARow, const TRect& Rect, int filas,
                         bool precision) {
    TCanvas& canvas = grid->Canvas();
    const std::string texto = grid->Cells(ACol, ARow);
    if (ARow == 0) {
        canvas.Brush().Color = clBlack;
        canvas.FillRect(Rect);
        canvas.Font().SetColor(clWhite);
        // The clear brush stops TextOut from painting a white background over the black fill; it
        // is made solid again so that later fills paint.
        canvas.Brush().Style = TBrushStyle::bsClear;
        canvas.TextOut(Rect.Left + (Rect.Width() - canvas.TextWidth(texto)) / 2, Rect.Top + 2, texto);
        canvas.Brush().Style = TBrushStyle::bsSolid;
    } else {
        canvas.Brush().Color = clWhite;
        canvas.FillRect(Rect);
        canvas.Font().SetColor(clBlack);
        // Rows past filas, such as the grid's one empty row, are left white with no text.
        if (ARow <= filas) {
            if (ACol == 0) {
                // When the image list is missing or has no picture at the delete index, a centred
                // "X" is drawn instead.
                if (Data && Data->ImageList1 && Data->ImageList1->Count() > kPictureDeleteRow)
                    Data->ImageList1->Draw(canvas, Rect.Left + 5, Rect.Top + 2, kPictureDeleteRow);
                else
                    canvas.TextOut(Rect.Left + (Rect.Width() - canvas.TextWidth("X")) / 2, Rect.Top + 2, "X");
            } else if (ACol == 1) {
                canvas.TextOut(Rect.Left + (Rect.Width() - canvas.TextWidth(texto)) / 2, Rect.Top + 2, texto);
            } else if (ACol == 2) {
                canvas.TextOut(Rect.Left + 2, Rect.Top + 2, texto);
            } else {
                // Text that parses as a number is reformatted in the labels' pattern (precision
                // picks which); other text is drawn as it is. Either way it is right-aligned 5
                // pixels from the cell's edge.
                double valor = 0;
                const std::string numero =
                    TryStrToFloat(texto, valor)
                        ? FormatFloat(TTotalesFactura::PatronEtiqueta(precision), valor)
                        : texto;
                canvas.TextOut(Rect.Right - 5 - canvas.TextWidth(numero), Rect.Top + 2, numero);
            }
        }
    }
    canvas.Brush().Color = clGray;
    canvas.FrameRect(Rect);
}

void AnchosColumnasConcepto(TStringGrid* grid) {
    int anchos[] = {28, 47, 410, 54, 65, 108};
    TCanvas& canvas = grid->Canvas();
    canvas.Font().Assign(grid->Font());
    // The width is "No Aplica" in the grid's font plus 8 pixels; if that comes to 60, the unit
    // column becomes 60 and the description drops from 410 to 397.
    const int unidad = canvas.TextWidth("No Aplica") + 8;
    if (unidad > anchos[1]) {
        anchos[2] -= unidad - anchos[1];
        anchos[1] = unidad;
    }
    // The description gives up what the columns would need beyond the grid, so the amounts are
    // always in sight.
    int total = 0;
    for (int ancho : anchos)
        total += ancho;
    // The design widths total 712, so a cell area of 700 narrows the description by 12; a wider
    // area changes nothing because of the max with 0.
    anchos[2] -= std::max(0, total - grid->CellAreaWidth());
    for (int c = 0; c < 6; ++c)
        grid->SetColWidths(c, anchos[c]);
}
