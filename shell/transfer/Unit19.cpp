/*
 * Exports the products or clients table to a delimited file. Exporta reads the separator, asks for
 * a path and hands the table to Transferencia::Exporta. That call writes Windows-1252 lines and
 * reports progress into StaticText1 and ProgressBar1.
 */
#include "Unit19.h"

#include "ChildWindows.h"
#include "Program.h"
#include "Unit9.h"
#include "VentanaTransferencia.h"

TForm19* Form19 = nullptr;

TForm19::TForm19(TComponent* Owner) : TForm(Owner) {
    SetName("Form19");
    SetCaption("Exportar Archivos");
    ConstruyeVentanaTransferencia(this,
                                  {GroupBox1, Label1, Edit1, CheckBox1, Label2, StaticText1, ProgressBar1,
                                   ActionList1, Action1, Action2, ActionToolBar1},
                                  "Compilando Archivo", true);
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter =
        "archivo delimitado por comas (Excel)|*.csv|archivo delimitado por tabulador (*.txt)|*.txt";
    SaveDialog1->DefaultExt = "csv";

    CheckBox1->OnClick = Handler(this, &TForm19::CheckBox1Click);
    CheckBox1->OnExit = Handler(this, &TForm19::CheckBox1Exit);
    Action1->OnExecute = Handler(this, &TForm19::Action1Execute);
    Action2->OnExecute = Handler(this, &TForm19::Action2Execute);
    OnCreate = Handler(this, &TForm19::FormCreate);
    OnClose = Handler(this, &TForm19::FormClose);
    DoCreate();
}

TForm19::~TForm19() {
    if (Form19 == this)
        Form19 = nullptr;
}

void TForm19::FormCreate(TObject*) {
    SaveDialog1->Title = std::string("Exportar ") + ProductName;
}

void TForm19::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form19, Action);
}

// Edit1 is disabled while tab is ticked, since Separador ignores it then; the exit handler repeats
// the check.
void TForm19::CheckBox1Click(TObject*) {
    Edit1->SetEnabled(!CheckBox1->Checked());
}

void TForm19::CheckBox1Exit(TObject*) {
    Edit1->SetEnabled(!CheckBox1->Checked());
}

// Here Action1 exports products and Action2 clients.
void TForm19::Action1Execute(TObject*) {
    Exporta(Transferencia::Catalogo::Productos);
}

void TForm19::Action2Execute(TObject*) {
    Exporta(Transferencia::Catalogo::Clientes);
}

void TForm19::Exporta(Transferencia::Catalogo catalogo) {
    const std::string separador = Transferencia::Separador(CheckBox1->Checked(), Edit1->Text());
    // The status is cleared first, so a missing separator leaves no older message.
    StaticText1->SetCaption("");
    // Without a separator the fields of a line could not be told apart.
    if (separador.empty()) {
        Edit1->SetFocus();
        return;
    }
    // Cancelling the dialog changes nothing. A refused row or a failed write throws out of
    // Transferencia::Exporta.
    if (!SaveDialog1->Execute())
        return;
    Transferencia::TAvance avance = AvanceEn(StaticText1, ProgressBar1);
    // Data->Conceptos holds the products and Data->Clientes the clients, the same tables the
    // import window fills.
    TTable& tabla = catalogo == Transferencia::Catalogo::Productos ? *Data->Conceptos : *Data->Clientes;
    Transferencia::Exporta(tabla, catalogo, separador, SaveDialog1->FileName, avance);
}
