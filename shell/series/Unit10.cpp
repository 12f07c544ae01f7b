/*
 * Shows every series of the open company in an owner-drawn grid and turns clicks on its icon
 * columns into edit and delete commands. The list is refilled from TSeriesFolios::Lista on
 * creation, on Actualizar, after a delete and when the editor saves. The edit command copies a
 * row's cells into the shared editor Form20 and shows it modally. Each rule call builds a fresh
 * TSeriesFolios from the open company data Data and throws when none is open, and the global
 * Form10 is cleared when its window is destroyed.
 */
#include "Unit10.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "Format.h"
#include "ImgList.h"
#include "ProgramPictures.h"
#include "SeriesFolios.h"
#include "Unit20.h"
#include "Unit9.h"

TForm10* Form10 = nullptr;

namespace {

struct Columna {
    int ancho;
    const char* titulo;
};

// Columns 0 to 2 hold the status, edit and delete icons and column 3 is blank. Columns 4 to 11
// hold the series fields and 12 stays empty. ComandoFila, the hint and the drawing all rely on
// these indexes.
constexpr Columna kColumnas[13] = {
    {27, ""},          {2, ""},           {25, ""},        {11, ""},      {68, "Nombre"},
    {78, "Serie"},     {75, "F Inicial"}, {85, "F Final"}, {88, "Cant."}, {64, "Folio"},
    {64, "Expedidos"}, {64, "Tipo"},      {64, ""},
};

constexpr int kImagenEditar = kPictureEdit;
constexpr int kImagenEliminar = kPictureDelete;
constexpr int kImagenEstado = kPictureStatus;

TSeriesFolios Reglas() {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    return TSeriesFolios(*Data->QNTDB, Data->claveEmpresa);
}

} // namespace

TForm10::TForm10(TComponent* Owner) : TForm(Owner) {
    SetName("Form10");
    SetCaption("Mis Series y Folios");
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(660);
    SetClientHeight(300);

    ActionList1 = new TActionList(this);
    if (Data)
        ActionList1->SetImages(Data->ImageList1);
    Action1 = new TAction(ActionList1);
    Action1->SetCaption("&Agregar Serie/Folio");
    Action2 = new TAction(ActionList1);
    Action2->SetCaption("A&ctualizar");
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);
    ToolBar1->AddAction(Action2);

    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetAlign(TAlign::alClient);
    StringGrid1->SetColCount(13);
    StringGrid1->SetRowCount(1);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetDefaultRowHeight(20);
    StringGrid1->SetOptions({TGridOption::goColSizing, TGridOption::goRowSelect});
    StringGrid1->SetDefaultDrawing(false);
    for (int c = 0; c < 13; ++c) {
        StringGrid1->SetColWidths(c, kColumnas[c].ancho);
        StringGrid1->SetCells(c, 0, kColumnas[c].titulo);
    }

    StaticText1 = new TStaticText(this);
    StaticText1->SetBorderStyle(TStaticBorderStyle::sbsSingle);
    StaticText1->SetColor(clInfoBk);
    StaticText1->SetBounds(0, 0, 90, 18);
    StaticText1->SetVisible(false);

    Action1->OnExecute = Handler(this, &TForm10::Action1Execute);
    Action2->OnExecute = Handler(this, &TForm10::Action2Execute);
    StringGrid1->OnMouseUp = Handler(this, &TForm10::StringGrid1MouseUp);
    StringGrid1->OnMouseMove = Handler(this, &TForm10::StringGrid1MouseMove);
    StringGrid1->OnDrawCell = Handler(this, &TForm10::StringGrid1DrawCell);

    OnCreate = Handler(this, &TForm10::FormCreate);
    OnClose = Handler(this, &TForm10::FormClose);
    // Called last, after every handler is assigned, so FormCreate fills the grid with the handlers
    // already wired.
    DoCreate();
}

TForm10::~TForm10() {
    // Clears the global only while it still points at this window.
    if (Form10 == this)
        Form10 = nullptr;
}

void TForm10::FormCreate(TObject*) {
    RefreshSeriesList();
}

void TForm10::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form10, Action);
}

void TForm10::RefreshSeriesList() {
    const std::vector<TSerieFila> filas = Reglas().Lista();
    // One header row plus one row per series, so with no series only the header remains.
    StringGrid1->SetRowCount(1 + int(filas.size()));
    int r = 1;
    for (const TSerieFila& f : filas) {
        // The icon columns keep empty text; their content is drawn in StringGrid1DrawCell.
        for (int c = 0; c < 4; ++c)
            StringGrid1->SetCells(c, r, "");
        StringGrid1->SetCells(4, r, f.sucname);
        StringGrid1->SetCells(5, r, f.serie);
        StringGrid1->SetCells(6, r, IntToStr(f.fini));
        StringGrid1->SetCells(7, r, IntToStr(f.fdin));
        StringGrid1->SetCells(8, r, IntToStr(f.cant));
        StringGrid1->SetCells(9, r, IntToStr(f.folio));
        StringGrid1->SetCells(10, r, IntToStr(f.exped));
        StringGrid1->SetCells(11, r, TSeriesFolios::NombreTipo(f.tipo));
        StringGrid1->SetCells(12, r, "");
        ++r;
    }
    for (int fila = 0; fila < StringGrid1->RowCount(); ++fila)
        StringGrid1->SetRowHeights(fila, 20);
    StringGrid1->Invalidate();
}

void TForm10::Action2Execute(TObject*) {
    RefreshSeriesList();
}

bool TForm10::Permitido() {
    // With no company open the check is skipped; otherwise verificaAcceso decides for the right
    // foliosagregar.
    return !Data || Data->verificaAcceso(TPermiso::foliosagregar);
}

void TForm10::Action1Execute(TObject*) {
    if (!Permitido())
        return;
    // The editor is created on first use with Application as owner. It frees itself on close, so a
    // later click creates a fresh one with default values.
    if (!Form20)
        Form20 = new TForm20(Application);
    Form20->ShowModal();
}

void TForm10::ComandoFila(int ACol, int ARow) {
    // Ignores the header row and any row outside the grid, including a row of -1.
    if (ARow < 1 || ARow >= StringGrid1->RowCount())
        return;
    if (ACol == 1) {
        if (!Permitido())
            return;
        if (Dialogs().MessageBox(TSeriesFolios::Titulo(), "¿Desea editar la serie?", MsgIcon::Question,
                                 MsgButtons::YesNo) != ModalResult::Yes)
            return;
        if (!Form20)
            Form20 = new TForm20(Application);
        // Passes the row's cell texts from columns 4 to 11, so the editor shows what the grid
        // shows rather than a fresh read of the table.
        Form20->LoadSeriesRow(StringGrid1->Cells(4, ARow), StringGrid1->Cells(5, ARow),
                              StringGrid1->Cells(6, ARow), StringGrid1->Cells(7, ARow),
                              StringGrid1->Cells(8, ARow), StringGrid1->Cells(9, ARow),
                              StringGrid1->Cells(10, ARow), StringGrid1->Cells(11, ARow));
        Form20->ShowModal();
    } else if (ACol == 2) {
        if (!Permitido())
            return;
        if (Dialogs().MessageBox(TSeriesFolios::Titulo(), "¿Desea eliminar esta serie?", MsgIcon::Question,
                                 MsgButtons::YesNo) != ModalResult::Yes)
            return;
        // Deletes by the branch name and code shown in the row, and the grid is refilled whether
        // or not a record was found.
        Reglas().Elimina(StringGrid1->Cells(4, ARow), StringGrid1->Cells(5, ARow));
        RefreshSeriesList();
    }
}

void TForm10::StringGrid1MouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    int col = -1;
    int row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    ComandoFila(col, row);
}

void TForm10::StringGrid1MouseMove(TObject*, TShiftState, int X, int Y) {
    int col = -1;
    int row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    // Only data rows of the edit and delete columns show the hint. It is placed 10 pixels below
    // and to the right of the pointer, offset by the grid's position on the form.
    if (row > 0 && (col == 1 || col == 2)) {
        StaticText1->SetCaption(col == 1 ? "Editar Serie" : "Eliminar Serie");
        StaticText1->SetLeft(StringGrid1->Left() + X + 10);
        StaticText1->SetTop(StringGrid1->Top() + Y + 10);
        StaticText1->SetVisible(true);
        StaticText1->BringToFront();
    } else {
        StaticText1->SetVisible(false);
    }
}

void TForm10::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    TCanvas& canvas = StringGrid1->Canvas();
    if (ARow == 0) {
        canvas.Brush().Color = clBlack;
        canvas.Font().SetColor(clWhite);
    } else {
        canvas.Brush().Color = clWhite;
        canvas.Font().SetColor(clBlack);
    }
    canvas.FillRect(Rect);
    // Icons go in columns 0 to 2 of data rows, each only when its index exists in the image list.
    if (ARow > 0 && ACol <= 2 && Data && Data->ImageList1) {
        const int imagen = ACol == 0 ? kImagenEstado : ACol == 1 ? kImagenEditar : kImagenEliminar;
        if (imagen < Data->ImageList1->Count())
            Data->ImageList1->Draw(canvas, Rect.Left + 2, Rect.Top + 2, imagen);
    }
    const std::string texto = StringGrid1->Cells(ACol, ARow);
    // Columns below 4 show no text; the rest centre it. For example, a 78-pixel cell with 30-pixel
    // text starts the text 24 pixels from its left edge.
    if (ACol >= 4) {
        const int x = Rect.Left + (Rect.Width() - canvas.TextWidth(texto)) / 2;
        const int y = Rect.Top + (Rect.Height() - canvas.TextHeight(texto)) / 2;
        canvas.TextRect(Rect, x, y, texto);
    }
    // Every cell gets a black frame, drawn after the fill and the text.
    canvas.Brush().Color = clBlack;
    canvas.FrameRect(Rect);
}

void ShowForm10() {
    ShowSingleWindow(Form10);
    Form10->BringToFront();
}
