/*
 * Builds the "Cuentas por Cobrar" window: one owner-drawn grid of the company's open receivables
 * for its current month, with three picture columns, a narrow id column, then date, document, RFC
 * and three amounts. Mouse moves show the column hints in StaticText1. A left click on column 1 or
 * 2 of a data row asks a question and runs one TReceivables command through Run, which refills the
 * grid whatever the outcome and reports any failure. A new TReceivables is built for every load
 * and every command.
 */
#include "Unit25.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "Format.h"
#include "GridCells.h"
#include "ImgList.h"
#include "Program.h"
#include "ProgramPictures.h"
#include "Unit9.h"

TForm25* Form25 = nullptr;

namespace {

constexpr int kColumnCount = 10;
struct Column {
    int width;
    const char* title;
};
// Columns 0–3 have no title: three picture columns and, 11 px wide, the idfact column that
// CellCommand reads back.
constexpr Column kColumns[kColumnCount] = {
    {27, ""},     {27, ""},       {27, ""},      {11, ""},      {68, "Fecha"}, {78, "Serie/Folio"},
    {148, "RFC"}, {85, "Deduda"}, {88, "Pagos"}, {64, "Saldo"},
};

std::string DialogCaption() {
    return std::string(ProductName) + " Cuentas por Cobrar";
}

} // namespace

TForm25::TForm25(TComponent* Owner) : TForm(Owner) {
    SetName("Form25");
    SetCaption("Cuentas por Cobrar");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(632);
    SetClientHeight(190);
    Font().SetSize(8);
    Font().SetStyle({TFontStyle::fsBold});

    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetAlign(TAlign::alClient);
    StringGrid1->SetColCount(kColumnCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetDefaultRowHeight(20);
    // Row select highlights whole rows; column sizing lets the user widen columns.
    StringGrid1->SetOptions({TGridOption::goRowSelect, TGridOption::goColSizing});
    StringGrid1->SetDefaultDrawing(false);
    StringGrid1->SetCursor(TCursor::crHandPoint);
    for (int c = 0; c < kColumnCount; ++c)
        StringGrid1->SetColWidths(c, kColumns[c].width);

    StaticText1 = new TStaticText(this);
    StaticText1->SetBorderStyle(TStaticBorderStyle::sbsSingle);
    StaticText1->SetColor(clInfoBk);
    // Stays hidden until FollowCellHint shows it over a command column.
    StaticText1->SetVisible(false);

    StringGrid1->OnDrawCell = Handler(this, &TForm25::StringGrid1DrawCell);
    StringGrid1->OnMouseMove = Handler(this, &TForm25::StringGrid1MouseMove);
    StringGrid1->OnMouseUp = Handler(this, &TForm25::StringGrid1MouseUp);
    OnCreate = Handler(this, &TForm25::FormCreate);
    OnClose = Handler(this, &TForm25::FormClose);
    DoCreate();
}

TForm25::~TForm25() {
    if (Form25 == this)
        Form25 = nullptr;
}

TReceivables TForm25::Receivables() const {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    // Each call builds a fresh object over the company's current month; without a company it
    // throws, and the failure reaches FormCreate or Run.
    return TReceivables(*Data->QNTDB, Data->claveEmpresa, {Data->mesActual.Month, Data->mesActual.Year});
}

void TForm25::FormCreate(TObject*) {
    LoadReceivables();
}

void TForm25::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form25, Action);
}

void TForm25::LoadReceivables() {
    for (int c = 4; c < kColumnCount; ++c)
        StringGrid1->SetCells(c, 0, kColumns[c].title);
    const std::vector<TReceivable> rows = Receivables().Open();
    StringGrid1->SetRowCount(int(rows.size()) + 1);
    int r = 1;
    for (const TReceivable& row : rows) {
        // The picture columns hold no text; their drawing depends only on the column.
        for (int c = 0; c < 3; ++c)
            StringGrid1->SetCells(c, r, "");
        // The idfact is the key the commands use, and an empty one marks a row as having no
        // receivable.
        StringGrid1->SetCells(3, r, row.idfact);
        StringGrid1->SetCells(4, r, FormatDateTime("dd/mm/yyyy", row.fecha));
        // Series and folio are joined without a separator, so "A" and 12 give "A12".
        StringGrid1->SetCells(5, r, row.serie + IntToStr(row.folio));
        StringGrid1->SetCells(6, r, row.rfc);
        StringGrid1->SetCells(7, r, CurrToStr(row.deuda));
        StringGrid1->SetCells(8, r, CurrToStr(row.pagos));
        StringGrid1->SetCells(9, r, CurrToStr(row.saldo));
        ++r;
    }
    StringGrid1->Invalidate();
}

void TForm25::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    StringGrid1->SetRowHeights(ARow, 20);
    TCanvas& canvas = StringGrid1->Canvas();
    const int width = Rect.Width();
    const auto picture = [&](int index, int left) {
        // A picture is drawn only when the image list exists and the index is within its count;
        // otherwise the cell stays blank.
        if (Data && Data->ImageList1 && index < Data->ImageList1->Count())
            Data->ImageList1->Draw(canvas, Rect.Left + left, Rect.Top + 2, index);
    };
    const std::string text = StringGrid1->Cells(ACol, ARow);
    const auto centred = [&](const std::string& t) {
        canvas.TextOut(Rect.Left + (width - canvas.TextWidth(t)) / 2, Rect.Top + 2, t);
    };
    if (ARow == 0) {
        canvas.Brush().Color = clBlack;
        canvas.Font().SetColor(clWhite);
        canvas.FillRect(Rect);
        centred(text);
    } else {
        canvas.Brush().Color = clWhite;
        canvas.Font().SetColor(clBlack);
        canvas.FillRect(Rect);
        if (ACol == 0)
            picture(text == "0" ? kPictureCancelled : kPictureStatus, 5);
        else if (ACol == 1)
            picture(kPictureCreditNote, 7);
        else if (ACol == 2)
            picture(kPicturePayment, 5);
        else if (ACol == 4 || ACol == 5)
            centred(text);
        else if (ACol == 6)
            canvas.TextOut(Rect.Left + 2, Rect.Top + 2, text);
        else if (ACol >= 7) {
            DrawAmountCell(canvas, Rect, text);
        }
    }
    // Every cell gets a black border, whatever its fill.
    canvas.Brush().Color = clBlack;
    canvas.FrameRect(Rect);
}

void TForm25::StringGrid1MouseMove(TObject*, TShiftState, int X, int Y) {
    static constexpr const char* kHints[3] = {"Estado de la factura Vigente/Cancelada",
                                              "Cancelacion por nota de credito...", "Pago total de deuda"};
    // The three texts follow the order of picture columns 0, 1 and 2.
    FollowCellHint(StringGrid1, StaticText1, kHints, X, Y);
}

void TForm25::StringGrid1MouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != TMouseButton::mbLeft)
        return;
    int col, row;
    CellAt(StringGrid1, X, Y, col, row);
    CellCommand(col, row);
}

void TForm25::CellCommand(int ACol, int ARow) {
    // Ignores the header, positions beyond the last row and rows whose idfact cell is empty.
    if (ARow < 1 || ARow >= StringGrid1->RowCount() || StringGrid1->Cells(3, ARow).empty())
        return;
    // The document text only labels the question; the command goes by idfact.
    const std::string document = StringGrid1->Cells(5, ARow);
    const std::string idfact = StringGrid1->Cells(3, ARow);
    // Clicks on column 0 or on columns 3 and above do nothing.
    if (ACol == 1) {
        if (Dialogs().MessageBox(
                DialogCaption(),
                "¿Desea cancelar el cobro de este documento por la existencia de \n\r una nota "
                "de credito que anula al documento " +
                    document + " ?",
                MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes)
            CancelByCreditNote(idfact);
    } else if (ACol == 2) {
        if (Dialogs().MessageBox(DialogCaption(),
                                 "¿Desea saldar el cobro de este documento " + document + " ?",
                                 MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes)
            SettleReceivable(idfact);
    }
}

template <class Command> void TForm25::Run(const char* what, Command command) {
    // The failure is held so that the grid is refilled before the message and shows the state
    // after the attempt.
    std::string failure;
    try {
        // A missing company, raised by Receivables(), is caught here like a refused command.
        TReceivables receivables = Receivables();
        command(receivables);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Refills even on failure, so the grid never keeps rows from before the attempt.
    LoadReceivables();
    if (!failure.empty())
        Dialogs().MessageBox(DialogCaption(),
                             std::string(what) + "; nada de la operación quedó escrito.\n" + failure,
                             MsgIcon::Error, MsgButtons::Ok);
}

void TForm25::SettleReceivable(const std::string& idfact) {
    // The lambda holds idfact by reference; Run calls it at once, while the string is still alive.
    Run("No se saldó el cobro", [&](TReceivables& r) { r.Settle(idfact); });
}

void TForm25::CancelByCreditNote(const std::string& idfact) {
    Run("No se cerró el cobro", [&](TReceivables& r) { r.CloseByCreditNote(idfact); });
}

void ShowForm25() {
    ShowSingleWindow(Form25);
    Form25->BringToFront();
}
