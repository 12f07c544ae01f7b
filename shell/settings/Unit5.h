#pragma once
// The exchange-rate window "Divisas": the sale and purchase rates of the dollar and the euro in
// divisas.ini (ExchangeRates.h owns the file). Opened from the main window's "Divisas".

#include "ActnList.h"
#include "Forms.h"
#include "StdCtrls.h"

class TForm5 : public TForm {
public:
    explicit TForm5(TComponent* Owner);
    ~TForm5() override;

    TActionList* ActionList1;
    TAction* Action1; // "&Guardar"
    TAction* Action2; // "&Cancelar"
    TToolBar* ToolBar1;
    TGroupBox* GroupBox1; // "Tipo de Cambio"
    TGroupBox* GroupBox2; // "Dolar Estadounidense USD"
    TGroupBox* GroupBox3; // "Euro EUR"
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TEdit* Edit1; // USD sale
    TEdit* Edit2; // USD purchase
    TEdit* Edit3; // EUR sale
    TEdit* Edit4; // EUR purchase

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
    // Shared by the four rate boxes; the key rule empties a box on entering.
    void Edit2Exit(TObject* Sender);
    void Edit2KeyPress(TObject* Sender, char32_t& Key);
};

extern TForm5* Form5;
// Creates the window into Form5 on first use and shows it.
void ShowForm5();
