#include "ProgramPictures.h"

#include "Graphics.h"
#include "ImgList.h"

namespace {

constexpr int kSize = 16;

TBitmap Blank() {
    TBitmap picture;
    picture.SetSize(kSize, kSize);
    return picture;
}

void Line(TCanvas& canvas, TColor color, int width, int x1, int y1, int x2, int y2) {
    canvas.Pen().Color = color;
    canvas.Pen().Width = width;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// A pencil: a blue shaft from the lower left to the upper right with a dark tip.
TBitmap Pencil() {
    TBitmap picture = Blank();
    Line(picture.Canvas(), clNavy, 3, 5, 11, 12, 4);
    Line(picture.Canvas(), clBlack, 2, 2, 14, 4, 12);
    return picture;
}

// A green square framed in dark green: the series is in use.
TBitmap Status() {
    TBitmap picture = Blank();
    TCanvas& canvas = picture.Canvas();
    canvas.Brush().Color = 0x00C000;
    canvas.Pen().Color = clGreen;
    canvas.Pen().Width = 1;
    canvas.Rectangle(3, 3, 13, 13);
    return picture;
}

// A red cross.
TBitmap Cross() {
    TBitmap picture = Blank();
    Line(picture.Canvas(), 0x0000D0, 3, 3, 3, 12, 12);
    Line(picture.Canvas(), 0x0000D0, 3, 12, 3, 3, 12);
    return picture;
}

// A grey square with a red bar: the document is cancelled.
TBitmap Cancelled() {
    TBitmap picture = Blank();
    TCanvas& canvas = picture.Canvas();
    canvas.Brush().Color = clSilver;
    canvas.Pen().Color = clGray;
    canvas.Pen().Width = 1;
    canvas.Rectangle(3, 3, 13, 13);
    Line(canvas, 0x0000D0, 2, 4, 8, 12, 8);
    return picture;
}

// A white sheet with lines of the colour given.
void Sheet(TCanvas& canvas, int x, int y, TColor lines) {
    canvas.Brush().Color = clWhite;
    canvas.Pen().Color = clGray;
    canvas.Pen().Width = 1;
    canvas.Rectangle(x, y, x + 9, y + 11);
    for (int row = y + 3; row < y + 10; row += 2)
        Line(canvas, lines, 1, x + 2, row, x + 7, row);
}

// Two sheets, one over the other.
TBitmap Copy() {
    TBitmap picture = Blank();
    Sheet(picture.Canvas(), 2, 1, clGray);
    Sheet(picture.Canvas(), 6, 4, clNavy);
    return picture;
}

// A printer: grey body, white sheet on top.
TBitmap Printer() {
    TBitmap picture = Blank();
    TCanvas& canvas = picture.Canvas();
    canvas.Brush().Color = clWhite;
    canvas.Pen().Color = clGray;
    canvas.Pen().Width = 1;
    canvas.Rectangle(4, 1, 12, 8);
    canvas.Brush().Color = clSilver;
    canvas.Rectangle(1, 7, 15, 13);
    Line(canvas, clGreen, 1, 11, 9, 13, 9);
    return picture;
}

// A sheet with a green grid: a spreadsheet.
TBitmap Spreadsheet() {
    TBitmap picture = Blank();
    Sheet(picture.Canvas(), 3, 2, clGreen);
    Line(picture.Canvas(), clGreen, 1, 7, 3, 7, 12);
    return picture;
}

// A sheet with a red minus: a credit note takes the document back.
TBitmap CreditNote() {
    TBitmap picture = Blank();
    Sheet(picture.Canvas(), 2, 2, clGray);
    Line(picture.Canvas(), 0x0000D0, 2, 8, 12, 14, 12);
    return picture;
}

// A green banknote with a dark mark in the middle: the debt is paid.
TBitmap Payment() {
    TBitmap picture = Blank();
    TCanvas& canvas = picture.Canvas();
    canvas.Brush().Color = 0x80E080;
    canvas.Pen().Color = clGreen;
    canvas.Pen().Width = 1;
    canvas.Rectangle(1, 4, 15, 12);
    canvas.Brush().Color = clGreen;
    canvas.Rectangle(6, 6, 10, 10);
    return picture;
}

} // namespace

void FillProgramPictures(TImageList& list) {
    list.Clear();
    list.SetWidth(kSize);
    list.SetHeight(kSize);
    for (int index = 0; index <= kPictureLast; ++index) {
        switch (index) {
        case kPictureCancel:
            list.Add(Cross());
            break;
        case kPictureCancelled:
            list.Add(Cancelled());
            break;
        case kPictureCopy:
            list.Add(Copy());
            break;
        case kPicturePrint:
            list.Add(Printer());
            break;
        case kPictureExport:
            list.Add(Spreadsheet());
            break;
        case kPictureCreditNote:
            list.Add(CreditNote());
            break;
        case kPicturePayment:
            list.Add(Payment());
            break;
        case kPictureEdit:
            list.Add(Pencil());
            break;
        case kPictureStatus:
            list.Add(Status());
            break;
        case kPictureDeleteRow:
        case kPictureDelete:
            list.Add(Cross());
            break;
        default:
            list.Add(Blank());
        }
    }
}
