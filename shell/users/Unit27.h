#pragma once
// The users window: adds and removes the users of dbpass with their type and rights. Users are
// shared by all companies. A password is stored only as its salted hash, and the window never
// shows it: the password box is masked and the new access key is shown with asterisks.

#include "Forms.h"
#include "StdCtrls.h"
#include "UserSession.h"

#include <array>
#include <string>

class TForm27 : public TForm {
public:
    explicit TForm27(TComponent* Owner);
    ~TForm27() override;

    TGroupBox* GroupBox2;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TEdit* Edit2;
    TLabel* Label3;
    TComboBox* ComboBox1;

    TGroupBox* GroupBox1;
    TListBox* ListBox1;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;

    TGroupBox* GroupBox3;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TCheckBox* CheckBox4;
    TCheckBox* CheckBox5;
    TCheckBox* CheckBox6;
    TCheckBox* CheckBox7;
    TCheckBox* CheckBox8;
    TCheckBox* CheckBox9;
    TCheckBox* CheckBox10;
    TCheckBox* CheckBox11;
    TCheckBox* CheckBox12;
    TCheckBox* CheckBox13;
    TCheckBox* CheckBox14;
    TCheckBox* CheckBox15;
    TCheckBox* CheckBox16;
    TCheckBox* CheckBox17;
    TCheckBox* CheckBox18;
    TCheckBox* CheckBox19;
    TCheckBox* CheckBox20;
    TCheckBox* CheckBox21;
    TCheckBox* checkbox22;
    TCheckBox* CheckBox23;
    TCheckBox* CheckBox24;

    // True while at least one of the shown right boxes is ticked.
    bool permisosMarcados = false;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBox1Change(TObject* Sender);
    void CheckBoxClick(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, char32_t& Key);

    void listaUsuarios();
    bool getPermisos();
    void muestraPermisos(const std::string& nombre);

    // The box of a right.
    TCheckBox* Casilla(TPermiso permiso) const { return m_casillas[size_t(permiso)]; }

private:
    TSession& Sesion() const;
    std::array<TCheckBox*, NumPermisos> m_casillas{};
};

extern TForm27* Form27;
