#pragma once
// The mail settings window "CorreoConfiguracion": the SMTP server, port and user name kept in
// dbMail for all companies. It never asks for nor stores a password. Created on first use into
// its global and shown modeless; closing only hides it, so it keeps its boxes as left.

#include "ActnList.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

class TCorreoConfiguracion : public TForm {
public:
    explicit TCorreoConfiguracion(TComponent* Owner);
    ~TCorreoConfiguracion() override;

    TGroupBox* GroupBox1;
    TLabel* Label4;
    TComboBox* ComboBox1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TEdit* Edit2;
    TLabel* Label3;
    TEdit* Edit3;

    TActionList* ActionList1;
    TAction* Action1;
    TAction* Action2;
    TMainMenu* MainMenu1;

    void FormCreate(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
};

extern TCorreoConfiguracion* CorreoConfiguracion;

// The main window's "Enviar por e-mail": creates the window on first use and shows it.
void AbreCorreoConfiguracion();
