/*
 * Builds the tax-regime dialog in code: a drop-down list of fixed regime names and a Continuar
 * button. On show, it writes an empty regime for the open company when the regime file is missing.
 * Continuar with a choice saves that choice, stores it in the data module and closes the dialog.
 * Every close then runs openMainForm, which calls the replaceable creators of the main window and
 * the document explorer, in that order, and focuses the main window.
 */
#include "RegimenFiscal.h"

#include "AdvancedSettings.h"
#include "Program.h"
#include "Unit9.h"

#include "Unit1.h"
#include "WindowsToCome.h"

#include <filesystem>

// The destructor empties this global when it points to the form being destroyed.
TRegimenFiscalFrm* RegimenFiscalFrm = nullptr;

namespace RegimenFiscal {

// The default creator has Application create Form1 into its global and returns it.
std::function<TForm*()> CreaVentanaPrincipal = []() -> TForm* {
    Application->CreateForm(Form1);
    return Form1;
};

// The default opener of the explorer.
std::function<void()> CreaExploradorCFD = VentanaPorVenir::AbreForm2;

} // namespace RegimenFiscal

TRegimenFiscalFrm::TRegimenFiscalFrm(TComponent* Owner) : TForm(Owner) {
    SetName("RegimenFiscalFrm");
    SetCaption("Régimen Fiscal");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    // An empty set leaves the title bar without its buttons.
    SetBorderIcons({});
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(376);
    SetClientHeight(141);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetBounds(12, 10, 352, 20);
    Label1->Font().SetStyle({TFontStyle::fsBold});
    Label1->Font().SetSize(12);
    Label1->SetCaption("Régimen Fiscal");

    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetBounds(8, 38, 364, 16);
    Label2->Font().SetSize(7);
    Label2->SetCaption("Seleccione su Régimen Fiscal, puede modificarlo posteriormente en el");

    Label3 = new TLabel(this);
    Label3->SetName("Label3");
    Label3->SetBounds(8, 56, 364, 16);
    Label3->Font().SetSize(7);
    Label3->SetCaption("menú \"Configuración -> Avanzadas\"");

    ComboBox1 = new TComboBox(this);
    ComboBox1->SetName("ComboBox1");
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(12, 80, 352, 24);
    for (const char* regimen :
         {"SUELDOS Y SALARIOS", "ACTIVIDAD EMPRESARIAL Y PROFESIONAL", "REGIMEN INTERMEDIARIO",
          "PEQUEÑO CONTRIBUYENTE", "ARRENDAMIENTO", "ENAJENACION DE BIENES", "ADQUISICION DE BIENES",
          "INTERESES", "OBTENCION DE PREMIOS", "DIVIDENDOS", "DEMAS INGRESOS P. F.",
          "GENERAL DE LEY PERSONAS MORALES", "CONSOLIDACION FISCAL", "REGIMEN SIMPLIFICADO",
          "P.M. FIN NO LUCRATIVO"})
        ComboBox1->Items().Add(regimen);
    // With no item selected, Text stays empty until the user picks one, and Button1Click returns
    // early until then.
    ComboBox1->SetItemIndex(-1);

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetCaption("Continuar");
    Button1->SetBounds(284, 110, 80, 25);
    Button1->OnClick = Handler(this, &TRegimenFiscalFrm::Button1Click);

    OnShow = Handler(this, &TRegimenFiscalFrm::FormShow);
    OnClose = Handler(this, &TRegimenFiscalFrm::FormClose);
    DoCreate();
}

TRegimenFiscalFrm::~TRegimenFiscalFrm() {
    // The global is cleared only when it holds this form, so a global already pointing at another
    // instance keeps it.
    if (RegimenFiscalFrm == this)
        RegimenFiscalFrm = nullptr;
}

void TRegimenFiscalFrm::FormShow(TObject*) {
    std::error_code ec;
    // A failing existence check counts as missing, and an empty regime is written for the open
    // company.
    if (Data && !std::filesystem::exists(RegimenFiscalFile::FilePath(ProgramFolder()), ec))
        RegimenFiscalFile::Save(ProgramFolder(), Data->claveEmpresa, "");
}

void TRegimenFiscalFrm::Button1Click(TObject*) {
    const std::string regimen = ComboBox1->Text();
    // With no choice, nothing is saved and the dialog stays open.
    if (regimen.empty())
        return;
    saveRegimen(regimen);
    if (Data)
        Data->regimenFiscal = regimen;
    // Closing runs FormClose, which opens the main window.
    Close();
}

void TRegimenFiscalFrm::FormClose(TObject*, TCloseAction&) {
    // The main window opens on every close of the dialog, not only after Continuar.
    openMainForm();
}

void TRegimenFiscalFrm::saveRegimen(const std::string& regimen) {
    if (Data)
        RegimenFiscalFile::Save(ProgramFolder(), Data->claveEmpresa, regimen);
}

void TRegimenFiscalFrm::openMainForm() {
    // A creator left empty is skipped. The main window is created before the explorer.
    TForm* principal = RegimenFiscal::CreaVentanaPrincipal ? RegimenFiscal::CreaVentanaPrincipal() : nullptr;
    if (RegimenFiscal::CreaExploradorCFD)
        RegimenFiscal::CreaExploradorCFD();
    // Focus is given only when the window can take it.
    if (principal && principal->CanFocus())
        principal->SetFocus();
}
