#pragma once
// The window "Matriz - Sucursal": the company's main office and its one branch, with their
// addresses and seal certificates. Its rules live in TMatrizSucursal; the window moves data
// between its boxes and those rules.

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "MatrizSucursal.h"
#include "StdCtrls.h"

#include <memory>

class TForm4 : public TForm {
public:
    explicit TForm4(TComponent* Owner);
    ~TForm4() override;

    TToolBar* ToolBar1;
    TActionList* ActionList1;
    TAction* Action1; // "Guardar"
    TAction* Action2; // "&Eliminar"
    TAction* Action3; // "&Limpiar"

    TLabel* Label1; // "Alias Sucursal - Matriz"
    TComboBox* ComboBox1;
    TRadioButton* RadioButton1; // "Matriz"
    TRadioButton* RadioButton2; // "Sucursal"

    TLabel* Label6; // "Calle"
    TEdit* Edit18;
    TLabel* Label7; // "No. Ext"
    TEdit* Edit19;
    TLabel* Label8; // "No. Int"
    TEdit* Edit20;
    TLabel* Label9; // "Colonia"
    TEdit* Edit21;
    TLabel* Label10; // "CP."
    TEdit* Edit22;
    TLabel* Label2; // "Localidad"
    TEdit* Edit1;
    TLabel* Label3; // "Municipio"
    TEdit* Edit2;
    TLabel* Label4; // "Estado"
    TEdit* Edit3;
    TLabel* Label5; // "País"
    TEdit* Edit4;
    TLabel* Label11; // "Teléfono"
    TEdit* Edit15;
    TLabel* Label12; // "Email"
    TEdit* Edit16;

    TLabel* Label13; // "Sello"
    TEdit* Edit12;
    TButton* Button1;
    TLabel* Label14; // "Certificado"
    TEdit* Edit13;
    TButton* Button2;
    TLabel* Label15; // "Password"
    TEdit* Edit14;
    TLabel* Label16; // "Serie Certificado"
    TEdit* Edit11;
    TLabel* Label17; // "Caducidad"
    TDateTimePicker* DateTimePicker1;

    TBitBtn* BitBtn1;
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TOpenDialog* OpenDialog1; // certificate
    TOpenDialog* OpenDialog2; // key

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void ComboBox1DblClick(TObject* Sender);
    void ComboBox1KeyPress(TObject* Sender, char32_t& Key);
    void BitBtn1Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void limpiaSucursal();

    // The label of the box a save check names.
    TLabel* EtiquetaDe(CampoSucursal campo) const;

private:
    TMatrizSucursal Reglas() const;
    TDatosSucursal Datos() const;
    void MuestraDomicilioEmisor();
    void AplicaTipo();
};

extern TForm4* Form4;

// "Sucursal - Matriz" of the main window: creates the window on first use and shows it.
void ShowForm4();
