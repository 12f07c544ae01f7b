#pragma once
// "Cuentas por Cobrar": the open receivables of the company in an owner-drawn grid, with two
// commands per row: close the receivable because a credit note annuls its document, or settle the
// whole debt.

#include "Forms.h"
#include "Grids.h"
#include "Receivables.h"
#include "StdCtrls.h"

class TForm25 : public TForm {
public:
    explicit TForm25(TComponent* Owner);
    ~TForm25() override;

    TStringGrid* StringGrid1;
    TStaticText* StaticText1; // the hint over the command columns

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGrid1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void StringGrid1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // Refills the grid from the open receivables.
    void LoadReceivables();
    // Settles the whole debt of the receivable of that document, then refills the grid.
    void SettleReceivable(const std::string& idfact);
    // Closes the receivable of that document without payment, then refills the grid.
    void CancelByCreditNote(const std::string& idfact);
    // The commands of a data row, each behind its question: column 1 closes by credit note,
    // column 2 settles.
    void CellCommand(int ACol, int ARow);

private:
    TReceivables Receivables() const;
    // Runs one command; a refused write is shown, and the grid is refilled either way.
    template <class Command> void Run(const char* what, Command command);
};

extern TForm25* Form25;

// "Cuentas por Cobrar" of the main window: creates the window on first use and shows it.
void ShowForm25();
