#pragma once
// "Reporte Mensual": the documents issued in one month, chosen by a year tab and a month tab, in
// an owner-drawn grid. From here a document's XML and PDF are copied to a folder, a document is
// cancelled, and the month is exported as CSV or written as the monthly text report to the tax
// authority (its controls stay hidden).

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Grids.h"
#include "Menus.h"
#include "MonthDocuments.h"
#include "StdCtrls.h"

class TForm7 : public TForm {
public:
    explicit TForm7(TComponent* Owner);
    ~TForm7() override;

    TTabControl* TabControl1; // years, 2009 to the current year
    TTabControl* TabControl2; // months
    TStringGrid* StringGrid1;
    TStaticText* StaticText1; // the hint over the command columns
    TPanel* Panel1;
    TBitBtn* BitBtn4; // "Generar Resumen Contable"
    TBitBtn* BitBtn3; // "Generar Reporte Mensual SAT" (hidden)
    TLabel* Label1;   // "Archivos de sucursales" (hidden)
    TListBox* ListBox1;
    TBitBtn* BitBtn2; // add a branch report (hidden)
    TBitBtn* BitBtn1; // remove it (hidden)
    TEdit* Edit1;
    TActionList* ActionList1;
    TAction* Imprimir;
    TAction* ExportarCsv;
    TPopupMenu* PopupMenu1;
    TMenuItem* Imprimir1;
    TMenuItem* Exportarencvs1;
    TSaveDialog* SaveDialog1; // the monthly report
    TSaveDialog* SaveDialog2; // a folder for the copy command and the accounting summary
    TSaveDialog* SaveDialog3; // the CSV
    TOpenDialog* OpenDialog1; // branch reports

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TabControl1Change(TObject* Sender);
    void TabControl2Change(TObject* Sender);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGrid1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void StringGrid1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void Exportarencvs1Click(TObject* Sender);

    // Refills the grid for the month the tabs select.
    void LoadMonth();
    // Cancels the selected month's document of that idfact, then refills the grid.
    void CancelInvoice(const std::string& idfact);
    // The tax authority's CFDI portal in the desktop's browser.
    void OpenTaxPortal();
    // The commands of a data row: column 1 copies its files, column 2 cancels it.
    void CellCommand(int ACol, int ARow);

    // The month the tabs select: year tab + 2009, month tab + 1.
    TMonth SelectedMonth() const;

private:
    void Opening();
    // Writes the rows into the grid (the header row stays).
    void ShowRows(const std::vector<TMonthRow>& rows);
    void CopyDocument(int row);
    void AskToCancel(int row);
    TMonthDocuments Documents() const;
};

extern TForm7* Form7;

// The portal's address when Quenthora.ini sets none; the cancellation opens the portal for an
// invoice sold on credit.
extern const char* const kTaxPortal;

// "Reporte Mensual" of the main window: creates the window on first use and shows it.
void ShowForm7();
