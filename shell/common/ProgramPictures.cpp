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

} // namespace

void FillProgramPictures(TImageList& list) {
    list.Clear();
    list.SetWidth(kSize);
    list.SetHeight(kSize);
    for (int index = 0; index <= kPictureDelete; ++index) {
        switch (index) {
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
