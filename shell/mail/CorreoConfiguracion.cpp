/*
 * Window for the mail server settings: host, port and user name. FormCreate fills the three boxes
 * from what Correo::LeeConfiguracion reads from Data->QMail. Choosing a provider overwrites host
 * and port from kProveedores, and "otro" clears them for hand entry. Guardar checks the port with
 * Correo::esPuertoValido and only then writes the three texts to Data->Mail through
 * Correo::GuardaConfiguracion. Cancelar closes the window, and AbreCorreoConfiguracion shows it
 * through ShowSingleWindow with the global CorreoConfiguracion.
 */
#include "CorreoConfiguracion.h"

#include "ChildWindows.h"
#include "CorreoReglas.h"
#include "DialogService.h"
#include "KeyFilter.h"
#include "Program.h"
#include "Unit9.h"

// The destructor resets this to null only when it still refers to the window being destroyed.
TCorreoConfiguracion* CorreoConfiguracion = nullptr;

namespace {

struct Proveedor {
    const char* Nombre;
    const char* Host;
    const char* Puerto;
};

// The list's order fixes the ports: implicit TLS for the first two, STARTTLS for the third.
constexpr Proveedor kProveedores[] = {
    {"Gmail", "smtp.gmail.com", "465"},
    {"Yahoo! Mail", "smtp.mail.yahoo.com", "465"},
    {"Outlook / Hotmail", "smtp-mail.outlook.com", "587"},
};

} // namespace

TCorreoConfiguracion::TCorreoConfiguracion(TComponent* Owner) : TForm(Owner) {
    SetName("CorreoConfiguracion");
    SetCaption("CorreoConfiguracion");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(330);
    SetClientHeight(170);

    ActionList1 = new TActionList(this);
    Action1 = new TAction(ActionList1);
    Action1->SetName("Action1");
    Action1->SetCaption("&Guardar");
    Action2 = new TAction(ActionList1);
    Action2->SetName("Action2");
    Action2->SetCaption("&Cancelar");
    MainMenu1 = new TMainMenu(this);
    // Each menu item is linked to its action, so the menu offers Guardar and Cancelar.
    for (TAction* accion : {Action1, Action2}) {
        auto* item = new TMenuItem(MainMenu1);
        item->SetAction(accion);
        MainMenu1->Items()->Add(item);
    }
    SetMenu(MainMenu1);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Configuración del correo electrónico");
    GroupBox1->SetBounds(8, 8, 314, 150);
    Label4 = new TLabel(GroupBox1);
    Label4->SetCaption("Servidor de Correo");
    Label4->SetBounds(12, 26, 110, 16);
    ComboBox1 = new TComboBox(GroupBox1);
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(130, 22, 170, 22);
    // List indexes match kProveedores, with "otro" appended last; ComboBox1Change relies on this.
    for (const Proveedor& p : kProveedores)
        ComboBox1->Items().Add(p.Nombre);
    ComboBox1->Items().Add("otro");
    Label1 = new TLabel(GroupBox1);
    Label1->SetCaption("Host");
    Label1->SetBounds(12, 58, 110, 16);
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(130, 54, 170, 22);
    Edit1->SetMaxLength(100);
    Label2 = new TLabel(GroupBox1);
    Label2->SetCaption("Puerto");
    Label2->SetBounds(12, 88, 110, 16);
    Edit2 = new TEdit(GroupBox1);
    Edit2->SetBounds(130, 84, 70, 22);
    Edit2->SetMaxLength(25);
    // Typing only limits the port to digits; its range is checked when saving.
    AttachKeyRule(Edit2, KeyRule::Upper(KeyChars::Digits + KeyChars::Backspace));
    Label3 = new TLabel(GroupBox1);
    Label3->SetCaption("Usuario");
    Label3->SetBounds(12, 118, 110, 16);
    Edit3 = new TEdit(GroupBox1);
    Edit3->SetBounds(130, 114, 170, 22);
    Edit3->SetMaxLength(100);

    ComboBox1->OnChange = Handler(this, &TCorreoConfiguracion::ComboBox1Change);
    Action1->OnExecute = Handler(this, &TCorreoConfiguracion::Action1Execute);
    Action2->OnExecute = Handler(this, &TCorreoConfiguracion::Action2Execute);
    // OnCreate is assigned just before DoCreate, so FormCreate runs after every control exists.
    OnCreate = Handler(this, &TCorreoConfiguracion::FormCreate);
    DoCreate();
}

TCorreoConfiguracion::~TCorreoConfiguracion() {
    if (CorreoConfiguracion == this)
        CorreoConfiguracion = nullptr;
}

void TCorreoConfiguracion::FormCreate(TObject*) {
    const Correo::TConfiguracionCorreo configuracion = Correo::LeeConfiguracion(*Data->QMail);
    Edit1->SetText(configuracion.host);
    Edit2->SetText(configuracion.puerto);
    Edit3->SetText(configuracion.usuario);
}

void TCorreoConfiguracion::ComboBox1Change(TObject*) {
    const int i = ComboBox1->ItemIndex();
    // Index 2 sets smtp-mail.outlook.com and 587. "otro" (index 3) or no selection (-1) empties
    // both boxes.
    if (i >= 0 && i < int(std::size(kProveedores))) {
        Edit1->SetText(kProveedores[i].Host);
        Edit2->SetText(kProveedores[i].Puerto);
    } else {
        Edit1->SetText("");
        Edit2->SetText("");
    }
}

void TCorreoConfiguracion::Action1Execute(TObject*) {
    // A port the mail client could not use is refused before anything is written.
    if (!Correo::esPuertoValido(Edit2->Text())) {
        Dialogs().MessageBox(std::string(ProductName) + " - EMail",
                             "El puerto debe ser un número del 1 al 65535", MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // The three texts go in host, port, user order, the same order FormCreate reads them back.
    Correo::GuardaConfiguracion(*Data->Mail, {Edit1->Text(), Edit2->Text(), Edit3->Text()});
    Dialogs().MessageBox(std::string(ProductName) + " - EMail", "Guardado con éxito", MsgIcon::Information,
                         MsgButtons::Ok);
}

void TCorreoConfiguracion::Action2Execute(TObject*) {
    Close();
}

void AbreCorreoConfiguracion() {
    ShowSingleWindow(CorreoConfiguracion);
}
