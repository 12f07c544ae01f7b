/*
 * Builds the advanced-settings window and moves the open company's advanced options and tax regime
 * between its controls and two INI files. FormCreate fills the controls from the company's
 * CONFIGADVANCE file and then loads the regime. FormShow reloads the regime each time the window
 * appears. The Guardar action writes both files and updates the open company's regime. Every
 * company-specific step goes through ClaveEmpresa, which throws when no company is open, and
 * closing after a save goes through a one-shot timer.
 */
#include "Unit35.h"

#include "AdvancedSettings.h"
#include "ChildWindows.h"
#include "Exceptions.h"
#include "KeyFilter.h"
#include "Program.h"
#include "Unit9.h"

// Null until ShowForm35 creates the window, and null again after it is destroyed.
TForm35* Form35 = nullptr;

namespace {

// The keys accepted in the authorisation-number box: letters, digits, space, backspace and the
// listed punctuation.
const KeyRule kAuthorizationKeys = KeyRule::Upper(KeyChars::Letters + KeyChars::Digits + KeyChars::Space +
                                                  KeyChars::Backspace + U"(@$&),.%-/'\"");
const KeyRule kRegimeKeys = KeyRule::UpperAny();

// These are offered in the editable regime box, and its text is what gets saved, so a typed regime
// outside this list is kept too.
const char* const kRegimenes[] = {
    "SUELDOS Y SALARIOS",
    "ACTIVIDAD EMPRESARIAL Y PROFESIONAL",
    "REGIMEN INTERMEDIARIO",
    "PEQUEÑO CONTRIBUYENTE",
    "ARRENDAMIENTO",
    "ENAJENACION DE BIENES",
    "ADQUISICION DE BIENES",
    "INTERESES",
    "OBTENCION DE PREMIOS",
    "DIVIDENDOS",
    "DEMAS INGRESOS P. F.",
    "GENERAL DE LEY PERSONAS MORALES",
    "CONSOLIDACION FISCAL",
    "REGIMEN SIMPLIFICADO",
    "PERSONAS MORALES FIN NO LUCRATIVO",
};

// Throws before any path is built, so no company file is read or written without an open company.
std::string ClaveEmpresa() {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    return Data->claveEmpresa;
}

} // namespace

TForm35::TForm35(TComponent* Owner) : TForm(Owner) {
    SetName("Form35");
    SetCaption("Configuraciones Avanzadas");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(610);
    SetClientHeight(361);
    Font().SetStyle({TFontStyle::fsBold});

    ActionList1 = new TActionList(this);
    Action1 = new TAction(ActionList1);
    Action1->SetCaption("&Guardar");
    Action1->OnExecute = Handler(this, &TForm35::Action1Execute);
    Action2 = new TAction(ActionList1);
    Action2->SetCaption("&Cancelar");
    Action2->OnExecute = Handler(this, &TForm35::Action2Execute);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alRight);
    ToolBar1->SetWidth(90);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);
    ToolBar1->AddAction(Action2);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Regimen Fiscal");
    GroupBox1->SetBounds(8, 4, 504, 56);
    ComboBox2 = new TComboBox(GroupBox1);
    ComboBox2->SetBounds(10, 22, 484, 24);
    for (const char* regimen : kRegimenes)
        ComboBox2->Items().Add(regimen);
    ComboBox2->OnKeyPress = Handler(this, &TForm35::ComboBox2KeyPress);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Información para Donatarias");
    GroupBox2->SetBounds(8, 64, 504, 96);
    CheckBox1 = new TCheckBox(GroupBox2);
    CheckBox1->SetCaption("Permiso para recibir donativos deducibles");
    CheckBox1->SetBounds(10, 22, 400, 20);
    Label1 = new TLabel(GroupBox2);
    Label1->SetCaption("No. autorización");
    Label1->SetBounds(10, 50, 130, 16);
    Edit1 = new TEdit(GroupBox2);
    Edit1->SetBounds(10, 66, 200, 22);
    Edit1->SetMaxLength(20);
    Edit1->OnKeyPress = Handler(this, &TForm35::Edit1KeyPress);
    Label2 = new TLabel(GroupBox2);
    Label2->SetCaption("Fecha de autorización:");
    Label2->SetBounds(240, 50, 180, 16);
    DateTimePicker1 = new TDateTimePicker(GroupBox2);
    DateTimePicker1->SetBounds(240, 66, 150, 22);

    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetCaption("Templates e InvoiceFormat");
    GroupBox3->SetBounds(8, 164, 504, 118);
    CheckBox2 = new TCheckBox(GroupBox3);
    CheckBox2->SetCaption("Usar mi configuración");
    CheckBox2->SetBounds(10, 22, 250, 20);
    Label3 = new TLabel(GroupBox3);
    Label3->SetCaption("Template");
    Label3->SetBounds(10, 50, 110, 16);
    Edit2 = new TEdit(GroupBox3);
    Edit2->SetBounds(120, 46, 334, 22);
    Edit2->SetReadOnly(true);
    SpeedButton1 = new TSpeedButton(GroupBox3);
    SpeedButton1->SetCaption("...");
    SpeedButton1->SetBounds(462, 46, 30, 22);
    SpeedButton1->OnClick = Handler(this, &TForm35::SpeedButton1Click);
    Label4 = new TLabel(GroupBox3);
    Label4->SetCaption("InvoiceFormat");
    Label4->SetBounds(10, 82, 110, 16);
    Edit3 = new TEdit(GroupBox3);
    Edit3->SetBounds(120, 78, 334, 22);
    Edit3->SetReadOnly(true);
    SpeedButton2 = new TSpeedButton(GroupBox3);
    SpeedButton2->SetCaption("...");
    SpeedButton2->SetBounds(462, 78, 30, 22);
    SpeedButton2->OnClick = Handler(this, &TForm35::SpeedButton2Click);

    GroupBox4 = new TGroupBox(this);
    GroupBox4->SetCaption("Precisión y Moneda");
    GroupBox4->SetBounds(8, 286, 504, 66);
    CheckBox5 = new TCheckBox(GroupBox4);
    CheckBox5->SetCaption("6 Decimales");
    CheckBox5->SetBounds(10, 28, 150, 20);
    CheckBox5->SetHint("Seleccione esta casilla si su actividad es enajenar combustibles\n"
                       "o necesita de una doble precisión de 6 Digitos sin redondeo");
    CheckBox5->SetShowHint(true);
    Label5 = new TLabel(GroupBox4);
    Label5->SetCaption("Representación de Moneda");
    Label5->SetBounds(180, 30, 200, 16);
    ComboBox1 = new TComboBox(GroupBox4);
    // A drop-down list: only MXN or MN can be picked, or nothing is selected when the stored
    // suffix matches neither.
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(390, 26, 100, 24);
    ComboBox1->Items().Add("MXN");
    ComboBox1->Items().Add("MN");

    Timer1 = new TTimer(this);
    // Starts disabled; only a confirmed save turns it on.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(200);
    Timer1->OnTimer = Handler(this, &TForm35::Timer1Timer);

    OnCreate = Handler(this, &TForm35::FormCreate);
    OnShow = Handler(this, &TForm35::FormShow);
    OnClose = Handler(this, &TForm35::FormClose);
    DoCreate();
}

TForm35::~TForm35() {
    if (Form35 == this)
        Form35 = nullptr;
}

void TForm35::MuestraRegimen() {
    const std::string folder = ProgramFolder();
    // Without RegimenFiscal.ini the box keeps whatever text it already has.
    if (RegimenFiscalFile::FileExists(folder))
        ComboBox2->SetText(RegimenFiscalFile::Read(folder, ClaveEmpresa()));
}

void TForm35::FormCreate(TObject*) {
    const TDateTime today = Date();
    // Set first so that the picker shows today when the company has no advanced file.
    DateTimePicker1->SetDate(today);
    const std::string folder = ProgramFolder();
    const std::string clave = ClaveEmpresa();
    if (AdvancedSettings::FileExists(folder, clave)) {
        // Today is the fallback, so a file without an authorisation date shows today rather than
        // the editors' 1800 date.
        const AdvancedSettings s = AdvancedSettings::Read(folder, clave, today);
        CheckBox1->SetChecked(s.donataria);
        Edit1->SetText(s.nautorizacion);
        DateTimePicker1->SetDate(s.fautorizacion);
        CheckBox2->SetChecked(s.uses);
        Edit2->SetText(s.templateFile);
        Edit3->SetText(s.invoiceFormat);
        CheckBox5->SetChecked(s.precision);
        // IndexOf gives -1 for a suffix other than MXN or MN, which leaves nothing selected.
        ComboBox1->SetItemIndex(ComboBox1->Items().IndexOf(s.sufijo));
    }
    MuestraRegimen();
}

void TForm35::FormShow(TObject*) {
    // Reloads the regime on every showing, so unsaved typing in the box is replaced by the stored
    // value.
    MuestraRegimen();
}

void TForm35::SpeedButton1Click(TObject*) {
    // The path boxes are read-only, so while Usar mi configuración is unchecked the paths cannot
    // be changed.
    if (!CheckBox2->Checked())
        return;
    FileDialogOptions options;
    options.title = "Seleccione el Template a usar";
    options.filter = "Template (Plantilla de impresión)|*.xml";
    options.defaultExt = "*.xml";
    std::string path;
    if (Dialogs().OpenFile(options, path))
        Edit2->SetText(path);
}

void TForm35::SpeedButton2Click(TObject*) {
    if (!CheckBox2->Checked())
        return;
    FileDialogOptions options;
    options.title = "Seleccione el formato de impresion a usar";
    options.filter = "Invoice Format (Formato de impresión)|*.xml";
    options.defaultExt = "*.xml";
    std::string path;
    if (Dialogs().OpenFile(options, path))
        Edit3->SetText(path);
}

void TForm35::Edit1KeyPress(TObject* Sender, char32_t& Key) {
    // The key becomes whatever the rule returns for it.
    Key = kAuthorizationKeys.Type(dynamic_cast<TControl*>(Sender), Key);
}

void TForm35::ComboBox2KeyPress(TObject* Sender, char32_t& Key) {
    Key = kRegimeKeys.Type(dynamic_cast<TControl*>(Sender), Key);
}

void TForm35::Action1Execute(TObject*) {
    // A fresh value, so aditional, see and services stay at their defaults. Write does not store
    // them, so the file's ADDFIELD section is left untouched.
    AdvancedSettings s;
    s.donataria = CheckBox1->Checked();
    s.nautorizacion = Edit1->Text();
    s.fautorizacion = DateTimePicker1->Date();
    s.uses = CheckBox2->Checked();
    s.templateFile = Edit2->Text();
    s.invoiceFormat = Edit3->Text();
    s.precision = CheckBox5->Checked();
    // When nothing is selected, an empty suffix is stored rather than MXN.
    s.sufijo = ComboBox1->ItemIndex() >= 0 ? ComboBox1->Text() : std::string();
    s.Write(ProgramFolder(), ClaveEmpresa());

    // Yes only arms the 200 ms timer, and the window closes on its tick, so the regime below is
    // saved either way.
    if (Dialogs().MessageBox(ProductName, "configuración guardada ¿Desea cerrar esta ventana?",
                             MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes)
        Timer1->SetEnabled(true);

    const std::string regimen = ComboBox2->Text();
    // The regime is saved even when empty, and after the advanced file, so a failure here leaves
    // that file already written.
    saveRegimen(regimen);
    // Data is not null here because ClaveEmpresa, called inside saveRegimen, would have thrown.
    // This keeps the open company's regime in step with the file.
    Data->regimenFiscal = regimen;
}

void TForm35::saveRegimen(const std::string& regimen) {
    RegimenFiscalFile::Save(ProgramFolder(), ClaveEmpresa(), regimen);
}

void TForm35::Action2Execute(TObject*) {
    // Closes without writing either file.
    Close();
}

void TForm35::Timer1Timer(TObject*) {
    // Disabled first so that the tick closes the window only once.
    Timer1->SetEnabled(false);
    Close();
}

void TForm35::FormClose(TObject*, TCloseAction& Action) {
    // Hands the global pointer to the shared closing routine.
    CloseBackToMainWindow(Form35, Action);
}

void ShowForm35() {
    ShowSingleWindow(Form35);
}
