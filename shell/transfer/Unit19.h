/*
 * Declares the export window's controls: a one-character separator box with a TAB check box, a
 * status label, status text and progress bar, two actions on a tool bar, and a save dialog. The
 * private Exporta takes which catalogue, a Transferencia::Catalogo, is written.
 */
#pragma once
// "Exportar Archivos": writes dbconcept or dbclientes to a delimited file in the import's format.

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Transferencia.h"

class TForm19 : public TForm {
public:
    explicit TForm19(TComponent* Owner);
    ~TForm19() override;

    TGroupBox* GroupBox1;
    TLabel* Label1;
    TEdit* Edit1;
    TCheckBox* CheckBox1;
    TLabel* Label2;
    TStaticText* StaticText1;
    TProgressBar* ProgressBar1;
    TActionList* ActionList1;
    TAction* Action1;
    TAction* Action2;
    TToolBar* ActionToolBar1;
    TSaveDialog* SaveDialog1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void CheckBox1Click(TObject* Sender);
    void CheckBox1Exit(TObject* Sender);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);

private:
    void Exporta(Transferencia::Catalogo catalogo);
};

extern TForm19* Form19;
