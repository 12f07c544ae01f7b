#pragma once
// The list "Mis Series y Folios": every series of the company in an owner-drawn grid, with an edit
// and a delete icon on each row. Adding, editing and deleting pass the access-key gate of the
// right foliosagregar.

#include "ActnList.h"
#include "Forms.h"
#include "Grids.h"
#include "StdCtrls.h"

class TForm10 : public TForm {
public:
    explicit TForm10(TComponent* Owner);
    ~TForm10() override;

    TToolBar* ToolBar1;
    TActionList* ActionList1;
    TAction* Action1; // "&Agregar Serie/Folio"
    TAction* Action2; // "A&ctualizar"
    TStringGrid* StringGrid1;
    // The hover hint over the edit and delete columns.
    TStaticText* StaticText1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
    void StringGrid1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGrid1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    // Fills the grid again from dbseries; the editor calls it after a save.
    void RefreshSeriesList();
    // The grid commands of a data row: column 1 edits, column 2 deletes.
    void ComandoFila(int ACol, int ARow);

private:
    bool Permitido();
};

extern TForm10* Form10;

// "Series y Folios" of the main window: creates the list on first use and shows it.
void ShowForm10();
