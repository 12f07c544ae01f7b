/*
 * Imports a delimited file into the products or clients table. Each action picks the catalogue,
 * and Importa reads the separator and the file. It then hands the lines to Transferencia::Importa,
 * which checks and stores them and writes progress and the outcome into StaticText1 and
 * ProgressBar1.
 */
#include "Unit17.h"

#include "ChildWindows.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Program.h"
#include "Unit9.h"
#include "VentanaTransferencia.h"

TForm17* Form17 = nullptr;

TForm17::TForm17(TComponent* Owner) : TForm(Owner) {
    SetName("Form17");
    SetCaption("Importar Archivos");
    // Builds the layout shared with the export window; the handlers below are attached after it.
    ConstruyeVentanaTransferencia(this,
                                  {GroupBox1, Label1, Edit1, CheckBox1, Label2, StaticText1, ProgressBar1,
                                   ActionList1, Action1, Action2, ActionToolBar1},
                                  "Proceso", false);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter =
        "archivo delimitado por comas (*.csv)|*.csv|archivo delimitado por tabulador (*.txt)|*.txt";
    OpenDialog1->DefaultExt = "csv";

    CheckBox1->OnClick = Handler(this, &TForm17::CheckBox1Click);
    CheckBox1->OnExit = Handler(this, &TForm17::CheckBox1Exit);
    Action1->OnExecute = Handler(this, &TForm17::Action1Execute);
    Action2->OnExecute = Handler(this, &TForm17::Action2Execute);
    OnCreate = Handler(this, &TForm17::FormCreate);
    OnClose = Handler(this, &TForm17::FormClose);
    DoCreate();
}

TForm17::~TForm17() {
    if (Form17 == this)
        Form17 = nullptr;
}

void TForm17::FormCreate(TObject*) {
    OpenDialog1->Title = std::string("Importar ") + ProductName;
}

void TForm17::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form17, Action);
}

// When the tab box is ticked, Separador ignores Edit1, so the box is disabled. The exit handler
// repeats this.
void TForm17::CheckBox1Click(TObject*) {
    Edit1->SetEnabled(!CheckBox1->Checked());
}

void TForm17::CheckBox1Exit(TObject*) {
    Edit1->SetEnabled(!CheckBox1->Checked());
}

// Action1 imports clients and Action2 products, the reverse of the export window's order.
void TForm17::Action1Execute(TObject*) {
    Importa(Transferencia::Catalogo::Clientes);
}

void TForm17::Action2Execute(TObject*) {
    Importa(Transferencia::Catalogo::Productos);
}

void TForm17::Importa(Transferencia::Catalogo catalogo) {
    const std::string separador = Transferencia::Separador(CheckBox1->Checked(), Edit1->Text());
    // The status is cleared before any check, so a refused attempt shows no older message.
    StaticText1->SetCaption("");
    // Without a separator there is no field to read: the box must hold one character.
    if (separador.empty()) {
        Edit1->SetFocus();
        return;
    }
    if (!OpenDialog1->Execute())
        return;
    // An unreadable file throws before any line is parsed. The outcome of the import reaches the
    // user only through the status line.
    const std::optional<std::string> bytes = ReadFileContents(OpenDialog1->FileName);
    if (!bytes)
        throw Exception("No se puede abrir el archivo " + OpenDialog1->FileName);
    const std::vector<std::string> lineas = Transferencia::LeeLineas(*bytes);
    Transferencia::TAvance avance = AvanceEn(StaticText1, ProgressBar1);
    TTable& tabla = catalogo == Transferencia::Catalogo::Productos ? *Data->Conceptos : *Data->Clientes;
    Transferencia::Importa(tabla, catalogo, lineas, separador, OpenDialog1->FileName, avance);
}
