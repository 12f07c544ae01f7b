#pragma once
// "Productos": captures a product of the company's catalogue dbProductos, works out its price
// chain from the purchase price and saves it under its bar code. Closing only hides the window, so
// it comes back with its values.

#include "ActnList.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "ValidateEdit.h"

#include <string>

class TForm32 : public TForm {
public:
    explicit TForm32(TComponent* Owner);
    ~TForm32() override;

    TToolBar* ToolBar1;
    TActionList* ActionList1;
    TAction* act1;
    TAction* act2;
    TAction* act3;

    TGroupBox* GroupBox1;
    TLabel* lbl1;
    TEdit* edt1;
    TLabel* lbl2;
    TEdit* edt2;
    TLabel* lbl3;
    TComboBox* cbb1;
    TLabel* lbl4;
    TEdit* edt3;
    TLabel* lbl5;
    TEdit* edt4;

    TGroupBox* GroupBox2;
    TLabel* lbl14;
    TValidateEdit* edt14;
    TLabel* lbl15;
    TValidateEdit* edt15;
    TLabel* lbl6;
    TValidateEdit* edt5;
    TLabel* lbl8;
    TEdit* edt8;
    TLabel* lbl9;
    TValidateEdit* edt9;
    TLabel* lbl10;
    TValidateEdit* edt10;
    TLabel* lbl7;
    TValidateEdit* edt7;
    TCheckBox* chk1;
    TLabel* lbl11;
    TValidateEdit* edt6;
    TLabel* lbl12;
    TComboBox* cbb2;
    TLabel* lbl13;
    TValidateEdit* edt11;
    TLabel* lbl16;
    TValidateEdit* edt12;
    TLabel* lbl17;
    TValidateEdit* edt13;

    void FormCreate(TObject* Sender);
    void edt14ValueChanged(TObject* Sender);
    void edt5ValueChanged(TObject* Sender);
    void edt9ValueChanged(TObject* Sender);
    void edt10ValueChanged(TObject* Sender);
    void edt8Change(TObject* Sender);
    void cbb2Change(TObject* Sender);
    void chk1Click(TObject* Sender);
    void act1Execute(TObject* Sender);

private:
    // The VAT rate read when the window was made; unticking "Excento de IVA" brings it back.
    std::string m_tasaIVA;
};

extern TForm32* Form32;

// The main window's "Productos": creates the window on first use and shows it.
void AbreForm32();
