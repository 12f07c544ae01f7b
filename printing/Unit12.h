#pragma once
// "Personalizar Plantilla": the company logo that the printed documents carry (db/<company
// key>dimage.bmp, at most 200 x 90 pixels), the invoice colour (db/<company key>Colors.ini; its
// group is present but disabled) and the print personalisations of the ODBC bridge, one folder
// each under Personalizaciones, whose elements' ids the window lists.

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <string>

class TForm12 : public TForm {
public:
    explicit TForm12(TComponent* Owner);
    ~TForm12() override;

    TScrollBox* ScrollBox1; // the client area with its scroll bars
    TGroupBox* GroupBox1;   // "Agregar Logo"
    TLabel* Label1;         // "Seleccionar Archivo"
    TEdit* Edit1;
    TButton* Button1; // "?"
    TLabel* Label2;   // the size limit, two lines
    TGroupBox* GroupBox2;
    TActionList* ActionManager1;
    TToolBar* ActionToolBar1;
    TAction* Action1;     // "Guardar Logo"
    TAction* Action2;     // "Guardar Color" (no visible item)
    TAction* Action3;     // "Limpiar"
    TBitBtn* BitBtn1;     // "Cargar Logotipo" (hidden)
    TBitBtn* BitBtn2;     // "Limpiar" (hidden)
    TBitBtn* BitBtn3;     // "Cambiar Color" (hidden)
    TGroupBox* GroupBox3; // "Cambiar Color", disabled
    TCheckBox* CheckBox1;
    TLabel* Label3; // "Seleccionar Color"
    TColorBox* ColorBox1;
    TCheckBox* CheckBox2;
    TSpinEdit* SpinEdit1; // red
    TSpinEdit* SpinEdit2; // green
    TSpinEdit* SpinEdit3; // blue
    TImage* Image1;
    TLabel* Label4;       // "Muestra"
    TGroupBox* GroupBox4; // "Personalización Bridge ODBC Access/SQL"
    TLabel* Label5;       // "Personalizaciones"
    TComboBox* ComboBox1;
    TButton* Button2; // "Agregar Personalización"
    TPageControl* PageControl1;
    TListBox* ListBox1; // "Campos Adicionales"
    TListBox* ListBox2; // "Etiquetas"
    TListBox* ListBox4; // "Leyendas"
    TListBox* ListBox3; // "Firmas"
    TListBox* ListBox5; // "Imagenes"
    TOpenDialog* OpenDialog1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Button1Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void ColorBox1Change(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox2Exit(TObject* Sender);
    void SpinEdit1Change(TObject* Sender);
    void SpinEdit2Change(TObject* Sender);
    void SpinEdit3Change(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void Button2Click(TObject* Sender);

    // The ids of the chosen personalisation's elements, in their five lists.
    void getFormatoImpresion();
    // The personalisation names, sorted, none chosen.
    void ActualizaPersonalizaciones();

    // The largest logo the printed documents take.
    static constexpr int kLogoMaxWidth = 200;
    static constexpr int kLogoMaxHeight = 90;

private:
    void PaintSample(TColor colour);
    void SpinEditChange();
    void ClearIdLists();
    std::string LogoFile() const;
};

extern TForm12* Form12;
