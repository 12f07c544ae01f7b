#pragma once
// The advanced-settings window "Configuraciones Avanzadas": the company's donee authorisation,
// own print layout files, six-decimal precision and currency suffix (AdvancedSettings.h owns the
// file), and the company's tax regime. Opened from the main window's "Avanzadas".

#include "ActnList.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <string>

class TForm35 : public TForm {
public:
    explicit TForm35(TComponent* Owner);
    ~TForm35() override;

    TActionList* ActionList1;
    TAction* Action1; // "&Guardar"
    TAction* Action2; // "&Cancelar"
    TToolBar* ToolBar1;
    TGroupBox* GroupBox1; // "Regimen Fiscal"
    TComboBox* ComboBox2;
    TGroupBox* GroupBox2; // "Información para Donatarias"
    TCheckBox* CheckBox1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TDateTimePicker* DateTimePicker1;
    TGroupBox* GroupBox3; // "Templates e InvoiceFormat"
    TCheckBox* CheckBox2;
    TLabel* Label3;
    TEdit* Edit2;
    TSpeedButton* SpeedButton1;
    TLabel* Label4;
    TEdit* Edit3;
    TSpeedButton* SpeedButton2;
    TGroupBox* GroupBox4; // "Precisión y Moneda"
    TCheckBox* CheckBox5;
    TLabel* Label5;
    TComboBox* ComboBox1;
    TTimer* Timer1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, char32_t& Key);
    void ComboBox2KeyPress(TObject* Sender, char32_t& Key);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    // Writes the company's regime into RegimenFiscal.ini (created when missing).
    void saveRegimen(const std::string& regimen);

private:
    void MuestraRegimen();
};

extern TForm35* Form35;
// Creates the window into Form35 on first use and shows it.
void ShowForm35();
