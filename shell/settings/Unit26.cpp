/*
 * Builds the mini-printer window in code and moves its choices between the controls and
 * printers.ini. The constructor creates the controls with defaults, and FormCreate then overwrites
 * them from the file when it exists. There are two save paths. The Guardar action parses the line
 * advance, does a full save and closes. The hidden default button does a partial save and stays
 * open. A single instance lives in Form26, and the destructor clears it.
 */
#include "Unit26.h"

#include "ChildWindows.h"
#include "Format.h"
#include "PrinterSettings.h"
#include "Program.h"

// Null until ShowForm26 creates the window, and null again once that window is destroyed.
TForm26* Form26 = nullptr;

namespace {
// Room for a device path or a queue name; the file keeps any length.
constexpr int kLargoPuerto = 255;
} // namespace

TForm26::TForm26(TComponent* Owner) : TForm(Owner) {
    SetName("Form26");
    SetCaption("MiniPrinters");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(400);
    SetClientHeight(250);
    Font().SetStyle({TFontStyle::fsBold});

    ActionList1 = new TActionList(this);
    Action1 = new TAction(ActionList1);
    Action1->SetCaption("Guardar");
    Action1->OnExecute = Handler(this, &TForm26::Action1Execute);
    Action2 = new TAction(ActionList1);
    Action2->SetCaption("Cancelar");
    Action2->OnExecute = Handler(this, &TForm26::Action2Execute);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetHeight(40);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);
    ToolBar1->AddAction(Action2);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Configuración MiniPrinter");
    GroupBox1->SetBounds(8, 46, 384, 196);
    RadioButton1 = new TRadioButton(GroupBox1);
    RadioButton1->SetCaption("Impresión Directa ESC/POS");
    RadioButton1->SetBounds(10, 22, 218, 20);
    RadioButton2 = new TRadioButton(GroupBox1);
    RadioButton2->SetCaption("Impresión con Driver");
    RadioButton2->SetBounds(10, 46, 218, 20);
    RadioButton1->SetChecked(true);
    Label3 = new TLabel(GroupBox1);
    Label3->SetCaption("Puerto");
    Label3->SetBounds(232, 24, 60, 16);
    // The port is LPTn, COMn, a device path such as /dev/usb/lp0 or a print queue's name.
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(280, 20, 94, 22);
    Edit1->SetMaxLength(kLargoPuerto);
    Edit1->SetText("LPT1");
    CheckBox1 = new TCheckBox(GroupBox1);
    CheckBox1->SetCaption("Imprimir Siempre Factura Ticket");
    CheckBox1->SetBounds(10, 72, 260, 20);
    Label2 = new TLabel(GroupBox1);
    Label2->SetCaption("Interlineado");
    Label2->SetBounds(232, 52, 60, 16);
    Edit2 = new TEdit(GroupBox1);
    Edit2->SetBounds(320, 48, 54, 22);
    Edit2->SetText("12");
    Label1 = new TLabel(GroupBox1);
    Label1->SetAutoSize(false);
    Label1->SetBounds(10, 104, 364, 80);
    Label1->SetCaption("Con ESC/POS el ticket va directo al puerto; con\n"
                       "Driver se imprime por una cola del sistema (CUPS).\n"
                       "Puerto: LPT1, COM1, una ruta de dispositivo como\n"
                       "/dev/usb/lp0 o el nombre de la cola de impresión.");

    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetCaption("Acpetar");
    // ClientHeight is 250 here, so both buttons sit at 290, below the client area.
    BitBtn1->SetBounds(100, ClientHeight() + 40, 90, 28);
    BitBtn1->SetDefault(true);
    BitBtn1->OnClick = Handler(this, &TForm26::BitBtn1Click);
    BitBtn2 = new TBitBtn(this);
    BitBtn2->SetCaption("Cancelar");
    BitBtn2->SetBounds(200, ClientHeight() + 40, 90, 28);
    BitBtn2->SetCancel(true);
    BitBtn2->OnClick = Handler(this, &TForm26::BitBtn2Click);

    // OnCreate is set just before DoCreate so that FormCreate runs once every control above
    // exists.
    OnCreate = Handler(this, &TForm26::FormCreate);
    OnClose = Handler(this, &TForm26::FormClose);
    DoCreate();
}

TForm26::~TForm26() {
    // Clears the global only when it still points here, so another instance stored there is left
    // alone.
    if (Form26 == this)
        Form26 = nullptr;
}

void TForm26::FormCreate(TObject*) {
    const std::string folder = ProgramFolder();
    // Without the file the controls keep the constructor's values: LPT1, 12, ESC/POS and
    // unchecked.
    if (!PrinterSettings::FileExists(folder))
        return;
    const PrinterSettings s = PrinterSettings::Read(folder);
    Edit2->SetText(IntToStr(s.interlineado));
    // Only driver 1 checks the ESC/POS button; any other stored value selects the driver button.
    if (s.EscPos())
        RadioButton1->SetChecked(true);
    else
        RadioButton2->SetChecked(true);
    Edit1->SetText(s.port);
    CheckBox1->SetChecked(s.always);
}

void TForm26::Action1Execute(TObject*) {
    // The line advance is converted before anything is written: a bad one leaves the file as it was.
    const int interlineado = StrToInt(Edit2->Text());
    // Also stores the QR size as 210 in both alto and ancho.
    PrinterSettings::WriteFull(ProgramFolder(), ChosenDriver(), Edit1->Text(), interlineado,
                               CheckBox1->Checked());
    Dialogs().MessageBox(std::string(ProductName) + " Printers", "Configuración Guardada", MsgIcon::Warning,
                         MsgButtons::Ok);
    Close();
}

// Closes without writing anything.
void TForm26::Action2Execute(TObject*) {
    Close();
}

void TForm26::BitBtn1Click(TObject*) {
    // No line advance here: interlineado and the QR size stay as the file holds them, and the
    // window stays open after the message.
    PrinterSettings::WritePartial(ProgramFolder(), ChosenDriver(), Edit1->Text(), CheckBox1->Checked());
    Dialogs().MessageBox("Printers", "Configuración Guardada", MsgIcon::Warning, MsgButtons::Ok);
}

void TForm26::BitBtn2Click(TObject*) {
    Close();
}

void TForm26::FormClose(TObject*, TCloseAction& Action) {
    // Hands the global pointer to the shared closing routine.
    CloseBackToMainWindow(Form26, Action);
}

void ShowForm26() {
    ShowSingleWindow(Form26);
}
