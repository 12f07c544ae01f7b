#pragma once
// The pictures of the data module's shared image list, drawn in code (16 x 16): the series grid
// shows picture 11 as a series' status mark, 4 as "Editar Serie" and 15 as "Eliminar Serie"; the
// invoice editor's grid shows picture 14 in the cell that deletes a concept row; the month view 3
// (cancel), 10 (cancelled), 11 (valid), 39 (copy), 40 (print) and 48 (export); the receivables window
// 13 (close by credit note) and 64 (settle the debt).

class TImageList;

constexpr int kPictureCancel = 3;
constexpr int kPictureEdit = 4;
constexpr int kPictureCancelled = 10;
constexpr int kPictureStatus = 11;
constexpr int kPictureValid = kPictureStatus;
constexpr int kPictureCreditNote = 13;
constexpr int kPictureDeleteRow = 14;
constexpr int kPictureDelete = 15;
constexpr int kPictureCopy = 39;
constexpr int kPicturePrint = 40;
constexpr int kPictureExport = 48;
constexpr int kPicturePayment = 64;
constexpr int kPictureLast = kPicturePayment;

// Fills an empty list with the program's pictures; the indices without a picture of their own
// hold a blank one, so the numbered pictures keep their places.
void FillProgramPictures(TImageList& list);
