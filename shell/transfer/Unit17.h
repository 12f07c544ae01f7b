#pragma once
// "Importar Archivos": reads products into dbconcept or clients into dbclientes from a delimited
// file. The whole file is checked first and stored in one transaction.

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Transferencia.h"

class TForm17 : public TForm {
public:
    explicit TForm17(TComponent* Owner);
    ~TForm17() override;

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
    TOpenDialog* OpenDialog1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void CheckBox1Click(TObject* Sender);
    void CheckBox1Exit(TObject* Sender);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);

private:
    void Importa(Transferencia::Catalogo catalogo);
};

extern TForm17* Form17;
