#pragma once
// The mini-printer window "MiniPrinters": how till tickets are printed, in printers.ini
// (PrinterSettings.h owns the file). Opened from the main window's "MiniPrinters".

#include "ActnList.h"
#include "Forms.h"
#include "StdCtrls.h"

class TForm26 : public TForm {
public:
    explicit TForm26(TComponent* Owner);
    ~TForm26() override;

    TActionList* ActionList1;
    TAction* Action1; // "Guardar"
    TAction* Action2; // "Cancelar"
    TToolBar* ToolBar1;
    TGroupBox* GroupBox1;       // "Configuración MiniPrinter"
    TRadioButton* RadioButton1; // "Impresión Directa ESC/POS"
    TRadioButton* RadioButton2; // "Impresión con Driver"
    TLabel* Label3;             // "Puerto"
    TEdit* Edit1;               // port
    TCheckBox* CheckBox1;       // "Imprimir Siempre Factura Ticket"
    TLabel* Label2;             // "Interlineado"
    TEdit* Edit2;               // line advance
    TLabel* Label1;             // help text
    // Below the visible area: they only answer Enter and Esc.
    TBitBtn* BitBtn1; // "Acpetar", default button
    TBitBtn* BitBtn2; // "Cancelar", cancel button

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);

private:
    int ChosenDriver() const { return RadioButton1->Checked() ? 1 : 2; }
};

extern TForm26* Form26;
// Creates the window into Form26 on first use and shows it.
void ShowForm26();
