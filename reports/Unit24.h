#pragma once
// "Mis Cuentas Contables": the balances of the fixed chart of accounts for the month and the year
// the tabs choose, and the accounting report of that month.

#include "AccountBalances.h"
#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Grids.h"
#include "StdCtrls.h"

class TForm24 : public TForm {
public:
    explicit TForm24(TComponent* Owner);
    ~TForm24() override;

    TTabControl* TabControl1; // years, 2009 up to the current one
    TTabControl* TabControl2; // months
    TGroupBox* GroupBox1;
    TStringGrid* StringGrid1; // the month
    TGroupBox* GroupBox2;
    TStringGrid* StringGrid2; // the year
    TActionList* ActionList1;
    TAction* Action1; // "Imprimir"
    TToolBar* ActionToolBar1;
    TSaveDialog* SaveDialog1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TabControl1Change(TObject* Sender);
    void TabControl2Change(TObject* Sender);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGrid2DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    // Writes the accounting report of the tabs' month and offers it in the preview.
    void Action1Execute(TObject* Sender);

    void LoadAccountBalances(int month, int year);
    int SelectedMonth() const { return TabControl2->TabIndex() + 1; }
    int SelectedYear() const;

private:
    void DrawCell(TStringGrid* grid, int ACol, int ARow, TRect Rect);
    std::vector<AccountBalances::TBalance> m_month;
    std::vector<AccountBalances::TBalance> m_year;
};

extern TForm24* Form24;

// "Mis Cuentas" of the main window: creates the window on first use and shows it.
void ShowForm24();
