/*
 * Builds and runs the program's main window: a top bar whose actions, menu and tool bar are all
 * generated from the tables kAcciones, kMenu and kBarra. CreaAcciones creates one TAction per
 * kAcciones entry and stores it in its named field. CreaMenu and CreaBarra then find those actions
 * by name, so they must run afterwards. Most commands check a permission through Data and open a
 * window through AbreVentana or VentanaPorVenir. Quitting never closes the window directly: the
 * editors are closed and Timer1 ends the application. Timer5 polls the bridge's TXT drop folder
 * and hands pending files to VentanaPorVenir.
 */
#include "Unit1.h"

#include "BridgeSettings.h"
#include "CorreoConfiguracion.h"
#include "DialogService.h"
#include "ErrorCause.h"
#include "IniFiles.h"
#include "InputHold.h"
#include "Program.h"
#include "TSession.h"
#include "Unit10.h"
#include "Unit17.h"
#include "Unit19.h"
#include "Unit21.h"
#include "Unit26.h"
#include "Unit27.h"
#include "Unit3.h"
#include "Unit32.h"
#include "Unit35.h"
#include "Unit36.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit7.h"
#include "Unit9.h"
#include "VKTN_ZLQ.h"
#include "WindowsToCome.h"

#include <chrono>
#include <filesystem>
#include <thread>

TForm1* Form1 = nullptr;

namespace {

// This is the window's height when the traditional view is off; with it on, the window takes the
// work area's full height.
constexpr int kAltoBarra = 113;

using P = TPermiso;

// The action list in its order; "Crear Factura" is the second action, which the TXT bridge runs.
const std::vector<TDefinicionAccion> kAcciones{
    {"Action1", "Sucursal - Matriz", "Configuración", P::Matriz, false},
    {"Action3", "Crear Factura", "CFD", P::facturar, false},
    {"Action4", "Crear Recibo", "CFD", P::recibo, false},
    {"Action5", "Explorador CFD", "Ver", std::nullopt, false},
    {"Action6", "Calendario", "Ver", std::nullopt, false},
    {"Action8", "Reporte Mensual", "Reportes", P::reportesat, false},
    {"Action9", "?", "", std::nullopt, false},
    {"Action10", "Salir", "", std::nullopt, false},
    {"Action20", "Series y Folios", "Configuración", P::folios, false},
    {"Action21", "Clientes", "Configuración", P::clientes, false},
    {"act1", "Productos", "Configuración", std::nullopt, true},
    {"Action11", "Personalizar Plantilla", "Configuración", P::cxc, false},
    {"Action12", "Crear Recibo", "", P::recibo, false},
    {"Action13", "Minimizar", "", std::nullopt, false},
    {"Action14", "Salir", "", std::nullopt, false},
    {"Action16", "Validador de CFD", "Visor", std::nullopt, true},
    {"Action36", "Usuarios", "Configuración", P::usuarios, false},
    {"Action17", "Importar archivos", "Configuración", P::importar, false},
    {"Action18", "Exportar archivos", "Configuración", P::exportar, false},
    {"Action19", "Vista tradicional", "Ver", std::nullopt, false},
    {"Action22", "Mis Cuentas", "Contabilidad", P::contabilidad, false},
    {"Action23", "Cuentas por Cobrar", "Cobranza", P::cxc, false},
    {"Action26", "Enviar por e-mail", "Buzon CFD", P::buzon, false},
    {"Action27", "Soporte", "", std::nullopt, false},
    {"Action28", "Buscar Actualización", "Ver", std::nullopt, false},
    {"Action29", "Graficos", "Reportes", P::graficos, true},
    {"Action30", "Reporte ERP", "Reportes", P::reporteerp, false},
    {"Action7", "Exportar a COI 5.x", "Reportes", P::coi, true},
    {"Action31", "Bridge ODBC", "Configuración", P::bridge, false},
    {"Action32", "Crear Bridge", "CFD", P::factbridge, false},
    {"Action34", "CFD Viewer", "Visor", P::visor, false},
    {"Action35", "MiniPrinters", "Configuración", P::printers, false},
    {"Action37", "Logout", "", std::nullopt, false},
    {"Action2", "Divisas", "Configuración", P::divisas, false},
    {"Action33", "Avanzadas", "Configuración", P::avanzadas, false},
    {"Action41", "Crear Carta Porte", "CFD", P::facturar, false},
};

// Visible is this entry's own visibility; an entry is shown only when this flag and its action's
// visibility are both true.
struct ItemMenu {
    const char* Caption;
    const char* Accion;
    bool Visible;
};

struct MenuBarra {
    const char* Caption;
    std::vector<ItemMenu> Items;
    const char* Accion; // an item of the bar itself
};

// Every Accion named in kMenu and kBarra is also a Nombre in kAcciones, so AccionPorNombre finds
// each of them. A new entry must name an existing action, because the result is used without a
// null check.
const std::vector<MenuBarra> kMenu{
    {"&CFD",
     {{"&Crear Factura", "Action3", false},
      {"C&rear Recibo", "Action4", false},
      {"Cre&ar Carta Porte", "Action41", false},
      {"Cr&ear Bridge", "Action32", true}},
     nullptr},
    {"&Reportes",
     {{"&Reporte Mensual", "Action8", true},
      {"Graficos", "Action29", false},
      {"R&eporte ERP", "Action30", true},
      {"E&xportar a COI 5.x", "Action7", false}},
     nullptr},
    {"&Ver",
     {{"&Explorador CFD", "Action5", true},
      {"&Calendario", "Action6", true},
      {"&Vista tradicional", "Action19", true},
      {"&Buscar Actualización", "Action28", false}},
     nullptr},
    {"C&onfiguración",
     {{"&Sucursal - Matriz", "Action1", true},
      {"S&eries y Folios", "Action20", true},
      {"&Clientes", "Action21", true},
      {"Productos", "act1", false},
      {"&Personalizar Plantilla", "Action11", true},
      {"&Usuarios", "Action36", true},
      {"&Importar archivos", "Action17", true},
      {"E&xportar archivos", "Action18", true},
      {"&Bridge ODBC", "Action31", true},
      {"&MiniPrinters", "Action35", true},
      {"&Divisas", "Action2", true},
      {"&Avanzadas", "Action33", true},
      {"Enviar por e-mail", "Action26", true}},
     nullptr},
    {"V&isor", {{"&Validador de CFD", "Action16", false}, {"&CFD Viewer", "Action34", true}}, nullptr},
    {"?", {}, "Action9"},
    {"&Salir", {}, "Action10"},
};

// These are the tool bar's buttons in left-to-right order, and each entry is also recorded in
// m_barra.
const std::vector<ItemMenu> kBarra{
    {"Crear Bridge", "Action32", true},
    {"Crear Factura", "Action3", true},
    {"Crear Carta Porte", "Action41", false},
    {"Crear Recibo", "Action4", false},
    {"Reporte Mensual", "Action8", true},
    {"Series y Folios", "Action20", true},
    {"Soporte", "Action27", true},
    {"Buscar Actualización", "Action28", true},
    {"Logout", "Action37", true},
    {"Minimizar", "Action13", true},
    {"&Salir", "Action14", true},
};

// Opens a window of the program's own that lives in a global: created on first use, then shown.
template <class T> void AbreVentana(T*& global) {
    // The window is created once, owned by Application, and later calls only show the same object
    // again.
    if (!global)
        global = new T(Application);
    global->Show();
}

} // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    SetName("Form1");
    TUserSession::SetTitleWindow(this);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});

    ActionManager1 = new TActionList(this);
    ActionManager1->SetName("ActionManager1");
    // Without Data the actions are created with no image list.
    if (Data)
        ActionManager1->SetImages(Data->ImageList1);
    // The actions must exist before CreaMenu and CreaBarra run, because both look the actions up
    // by name.
    CreaAcciones();

    ActionMainMenuBar1 = new TMainMenu(this);
    ActionMainMenuBar1->SetName("ActionMainMenuBar1");
    CreaMenu();
    SetMenu(ActionMainMenuBar1);

    ActionToolBar1 = new TToolBar(this);
    ActionToolBar1->SetName("ActionToolBar1");
    ActionToolBar1->SetAlign(TAlign::alTop);
    ActionToolBar1->SetShowCaptions(true);
    CreaBarra();

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    // Both timers start stopped. Timer1 is started only by the quit paths, 100 ms before the
    // application ends.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(100);
    Timer1->OnTimer = Handler(this, &TForm1::Timer1Timer);

    Timer5 = new TTimer(this);
    Timer5->SetName("Timer5");
    Timer5->SetEnabled(false);
    Timer5->SetInterval(1000);
    Timer5->OnTimer = Handler(this, &TForm1::Timer5Timer);

    OnCreate = Handler(this, &TForm1::FormCreate);
    OnResize = Handler(this, &TForm1::FormResize);
    OnClose = Handler(this, &TForm1::FormClose);
    OnDestroy = Handler(this, &TForm1::FormDestroy);
    // DoCreate comes after every handler is assigned, so FormCreate, and the Show inside it, runs
    // with the window fully built.
    DoCreate();
}

TForm1::~TForm1() {
    if (TUserSession::TitleWindow() == this)
        TUserSession::SetTitleWindow(nullptr);
    // Clearing the globals that point here means later code does not find a destroyed window
    // through them.
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreaAcciones() {
    // The fields are listed in kAcciones' order, and entry i of kAcciones is stored into the i-th
    // field. Reordering either list would bind captions and handlers to the wrong field.
    TAction** campos[] = {
        &Action1,  &Action3,  &Action4,  &Action5,  &Action6,  &Action8,  &Action9,  &Action10, &Action20,
        &Action21, &act1,     &Action11, &Action12, &Action13, &Action14, &Action16, &Action36, &Action17,
        &Action18, &Action19, &Action22, &Action23, &Action26, &Action27, &Action28, &Action29, &Action30,
        &Action7,  &Action31, &Action32, &Action34, &Action35, &Action37, &Action2,  &Action33, &Action41};
    static_assert(std::size(campos) == 36);
    for (size_t i = 0; i < kAcciones.size(); ++i) {
        const TDefinicionAccion& def = kAcciones[i];
        TAction* action = new TAction(ActionManager1);
        action->SetName(def.Nombre);
        action->SetCaption(def.Caption);
        // Actions marked Oculta are hidden, which also hides every menu item and button built on
        // them.
        action->SetVisible(!def.Oculta);
        // The category is kept beside the action for Categoria, since TAction itself does not
        // store it here.
        m_categorias.emplace_back(action, def.Categoria);
        *campos[i] = action;
    }

    Action1->OnExecute = Handler(this, &TForm1::Action1Execute);
    Action3->OnExecute = Handler(this, &TForm1::Action3Execute);
    Action4->OnExecute = Handler(this, &TForm1::Action4Execute);
    Action5->OnExecute = Handler(this, &TForm1::Action5Execute);
    Action6->OnExecute = Handler(this, &TForm1::Action6Execute);
    Action8->OnExecute = Handler(this, &TForm1::Action8Execute);
    Action9->OnExecute = Handler(this, &TForm1::Action9Execute);
    Action10->OnExecute = Handler(this, &TForm1::Action10Execute);
    Action20->OnExecute = Handler(this, &TForm1::Action20Execute);
    Action21->OnExecute = Handler(this, &TForm1::Action21Execute);
    act1->OnExecute = Handler(this, &TForm1::act1Execute);
    Action11->OnExecute = Handler(this, &TForm1::Action11Execute);
    // "Crear Recibo" twice: the second is the same command.
    Action12->OnExecute = Handler(this, &TForm1::Action4Execute);
    Action13->OnExecute = Handler(this, &TForm1::Action13Execute);
    // The bar's "Salir" uses the same handler as the menu's "Salir", so both follow the same quit
    // sequence.
    Action14->OnExecute = Handler(this, &TForm1::Action10Execute);
    Action16->OnExecute = Handler(this, &TForm1::Action16Execute);
    Action36->OnExecute = Handler(this, &TForm1::Action36Execute);
    Action17->OnExecute = Handler(this, &TForm1::Action17Execute);
    Action18->OnExecute = Handler(this, &TForm1::Action18Execute);
    Action19->OnExecute = Handler(this, &TForm1::Action19Execute);
    Action22->OnExecute = Handler(this, &TForm1::Action22Execute);
    Action23->OnExecute = Handler(this, &TForm1::Action23Execute);
    Action26->OnExecute = Handler(this, &TForm1::Action26Execute);
    Action27->OnExecute = Handler(this, &TForm1::Action27Execute);
    Action28->OnExecute = Handler(this, &TForm1::Action28Execute);
    Action29->OnExecute = Handler(this, &TForm1::Action29Execute);
    Action30->OnExecute = Handler(this, &TForm1::Action30Execute);
    Action7->OnExecute = Handler(this, &TForm1::Action7Execute);
    Action31->OnExecute = Handler(this, &TForm1::Action31Execute);
    Action32->OnExecute = Handler(this, &TForm1::Action32Execute);
    Action34->OnExecute = Handler(this, &TForm1::Action34Execute);
    Action35->OnExecute = Handler(this, &TForm1::Action35Execute);
    Action37->OnExecute = Handler(this, &TForm1::Action37Execute);
    Action2->OnExecute = Handler(this, &TForm1::Action2Execute);
    Action33->OnExecute = Handler(this, &TForm1::Action33Execute);
    Action41->OnExecute = Handler(this, &TForm1::Action41Execute);
}

// Menu items run their action but keep their own captions (with accelerators) and visibility:
// several actions are shown in the tool bar while their menu items stay hidden.
void TForm1::CreaMenu() {
    TMenuItem* raiz = ActionMainMenuBar1->Items();
    for (const MenuBarra& menu : kMenu) {
        TMenuItem* cabeza = new TMenuItem(ActionMainMenuBar1);
        cabeza->SetCaption(menu.Caption);
        if (menu.Accion) {
            TAction* action = AccionPorNombre(menu.Accion);
            cabeza->OnClick = [action](TObject*) { action->Execute(); };
            // "Salir" while a document waits closes the window afterwards, as its close box does.
            if (action == Action10)
                vcl::ClosesWindow(cabeza, this);
        }
        raiz->Add(cabeza);
        for (const ItemMenu& item : menu.Items) {
            TAction* action = AccionPorNombre(item.Accion);
            TMenuItem* entrada = new TMenuItem(ActionMainMenuBar1);
            entrada->SetCaption(item.Caption);
            // "Graficos" is listed visible: false and its action is hidden too, so it stays out of
            // the menu on either count.
            entrada->SetVisible(item.Visible && action->Visible());
            entrada->OnClick = [action](TObject*) { action->Execute(); };
            if (action == Action19)
                m_vistaTradicional = entrada;
            cabeza->Add(entrada);
        }
    }
}

void TForm1::CreaBarra() {
    for (const ItemMenu& item : kBarra) {
        TAction* action = AccionPorNombre(item.Accion);
        const bool visible = item.Visible && action->Visible();
        // Hidden items are recorded as well, with visible set to false.
        m_barra.push_back({item.Caption, item.Accion, visible});
        // A button shows its action, so a hidden button is simply not placed on the bar.
        if (visible)
            ActionToolBar1->AddAction(action);
        if (action == Action14)
            vcl::ClosesWindow(action, this);
    }
}

const std::vector<TDefinicionAccion>& TForm1::Acciones() {
    return kAcciones;
}

TAction* TForm1::AccionPorNombre(const std::string& nombre) const {
    for (int i = 0; i < ActionManager1->ActionCount(); ++i)
        if (ActionManager1->Actions(i)->Name() == nombre)
            return ActionManager1->Actions(i);
    // An unknown name gives nullptr.
    return nullptr;
}

const std::string& TForm1::Categoria(const TAction* action) const {
    // A function-level static gives an action with no category a reference that stays valid after
    // the call returns.
    static const std::string ninguna;
    for (const auto& [a, categoria] : m_categorias)
        if (a == action)
            return categoria;
    return ninguna;
}

void TForm1::FormCreate(TObject*) {
    SetCaption(ProductName);
    Coloca();
    Show();
    // The pending TXT bridge windows are created only once the main window is on screen.
    BringToFront();
    VentanaPorVenir::CreaPendientesBridgeTXT();
}

// The bar spans the work area's width at its top; the traditional view fills the work area.
void TForm1::Coloca() {
    const TRect area = Screen->WorkAreaRect();
    const int alto = VistaTradicional() ? area.Height() : kAltoBarra;
    // Bounds are set only when they differ. FormResize calls Coloca, so the resize this triggers
    // finds the bounds already matching and stops there.
    if (Left() != area.Left || Top() != area.Top || Width() != area.Width() || Height() != alto)
        SetBounds(area.Left, area.Top, area.Width(), alto);
}

void TForm1::FormResize(TObject*) {
    Coloca();
}

bool TForm1::Permite(TPermiso permiso) {
    // Without Data every permission check fails, so every permission-gated command does nothing.
    return Data && Data->verificaAcceso(permiso);
}

void TForm1::Action1Execute(TObject*) {
    if (Permite(TPermiso::Matriz))
        AbreVentana(Form4);
}

void TForm1::Action3Execute(TObject*) {
    if (Permite(TPermiso::facturar))
        VentanaPorVenir::RestauraOAbreForm8();
}

void TForm1::Action4Execute(TObject*) {
    if (Permite(TPermiso::recibo))
        VentanaPorVenir::RestauraOAbreForm13();
}

void TForm1::Action5Execute(TObject*) {
    VentanaPorVenir::AbreForm2();
}

void TForm1::Action6Execute(TObject*) {
    AbreVentana(Form3);
}

void TForm1::Action8Execute(TObject*) {
    if (Permite(TPermiso::reportesat))
        ShowForm7();
}

void TForm1::Action9Execute(TObject*) {
    AbreVentana(AboutMe_ZLQ);
}

void TForm1::Action10Execute(TObject*) {
    Salir();
}

void TForm1::Salir() {
    VentanaPorVenir::CierraForm8();
    VentanaPorVenir::CierraForm13();
    // Salir only closes the two editors and starts Timer1, which ends the application about 100 ms
    // later.
    Timer1->SetEnabled(true);
}

void TForm1::Action20Execute(TObject*) {
    if (Permite(TPermiso::folios))
        AbreVentana(Form10);
}

void TForm1::Action21Execute(TObject*) {
    if (Permite(TPermiso::clientes))
        AbreVentana(Form21);
}

void TForm1::act1Execute(TObject*) {
    AbreVentana(Form32);
}

void TForm1::Action11Execute(TObject*) {
    if (Permite(TPermiso::cxc))
        VentanaPorVenir::AbreForm12();
}

void TForm1::Action13Execute(TObject*) {
    Application->Minimize();
}

void TForm1::Action16Execute(TObject*) {
    VentanaPorVenir::AbreForm16();
}

void TForm1::Action36Execute(TObject*) {
    if (Permite(TPermiso::usuarios))
        AbreVentana(Form27);
}

void TForm1::Action17Execute(TObject*) {
    if (Permite(TPermiso::importar))
        AbreVentana(Form17);
}

void TForm1::Action18Execute(TObject*) {
    if (Permite(TPermiso::exportar))
        AbreVentana(Form19);
}

void TForm1::Action19Execute(TObject*) {
    // The action's check state is toggled here directly, and the menu item is then made to match
    // it.
    Action19->SetChecked(!Action19->Checked());
    if (m_vistaTradicional)
        m_vistaTradicional->SetChecked(Action19->Checked());
    // Coloca then switches between the 113-pixel bar and the full work area.
    Coloca();
}

void TForm1::Action22Execute(TObject*) {
    if (Permite(TPermiso::contabilidad))
        VentanaPorVenir::AbreForm24();
}

void TForm1::Action23Execute(TObject*) {
    if (Permite(TPermiso::cxc))
        VentanaPorVenir::AbreForm25();
}

void TForm1::Action26Execute(TObject*) {
    // The permission is buzon, and the window that opens is the server settings window, not the
    // send window.
    if (Permite(TPermiso::buzon))
        AbreVentana(CorreoConfiguracion);
}

void TForm1::Action27Execute(TObject*) {
    // The support page is built from Quenthora.ini by Unit1::PaginaSoporte.
    ShellOpenOrTell(std::string(ProductName) + " Soporte", Unit1::PaginaSoporte());
}

// The update search contacts no service and changes nothing.
void TForm1::Action28Execute(TObject*) {}

void TForm1::Action29Execute(TObject*) {
    if (Permite(TPermiso::graficos))
        VentanaPorVenir::AbreForm31();
}

void TForm1::Action30Execute(TObject*) {
    if (Permite(TPermiso::reporteerp))
        VentanaPorVenir::AbreForm29();
}

void TForm1::Action7Execute(TObject*) {
    if (Permite(TPermiso::coi))
        VentanaPorVenir::AbreForm23();
}

void TForm1::Action31Execute(TObject*) {
    if (Permite(TPermiso::bridge))
        VentanaPorVenir::AbreQNTBridge();
}

// The wizard's SAE 3.0 switch chooses the bridge. Both bridges issue invoices, so both need
// factbridge once users exist: the ODBC bridge through the access-key gate, the SAE 3.0 bridge by
// refusing a user without it silently, without the key prompt.
void TForm1::Action32Execute(TObject*) {
    // Without Data an empty company key is passed, and the bridge mode is read from the settings
    // for that key.
    if (!Unit1::PuenteSAE30(Data ? Data->claveEmpresa : std::string())) {
        if (Permite(TPermiso::factbridge))
            VentanaPorVenir::RestauraOAbreBridge();
        return;
    }
    // When no users exist, anyone may open the SAE 3.0 bridge. Once users exist, it takes a
    // started session whose permissions include factbridge; otherwise nothing happens and no
    // message is shown.
    if (Data && (!Data->hayUsuarios() || (Data->sesionIniciada && Data->permisos.factbridge)))
        VentanaPorVenir::RestauraOAbreFacturacionQNT();
}

void TForm1::Action34Execute(TObject*) {
    if (Permite(TPermiso::visor))
        VentanaPorVenir::AbreForm37();
}

void TForm1::Action35Execute(TObject*) {
    if (Permite(TPermiso::printers))
        AbreVentana(Form26);
}

void TForm1::Action37Execute(TObject*) {
    if (Data)
        Data->cierraSesion();
}

void TForm1::Action2Execute(TObject*) {
    if (Permite(TPermiso::divisas))
        AbreVentana(Form5);
}

void TForm1::Action33Execute(TObject*) {
    // The open-editor check comes before the permission check, so the warning appears even to a
    // user who lacks avanzadas.
    if (VentanaPorVenir::ExisteEditor()) {
        Dialogs().MessageBox(
            ProductName,
            "Favor de cerrar las ventanas de facturación antes de abrir Configuraciones Avanzadas.",
            MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    if (Permite(TPermiso::avanzadas))
        AbreVentana(Form35);
}

void TForm1::Action41Execute(TObject*) {
    if (Permite(TPermiso::facturar))
        VentanaPorVenir::RestauraOAbreForm39();
}

void TForm1::muestraVisor(const std::string& pdfPath) {
    try {
        // The previous viewer is freed first, so only one viewer exists at a time.
        FreeAndNil(visorPDF);
        // When no viewer factory is set, the method returns without showing anything.
        if (!VentanaPorVenir::CreaForm22)
            return;
        visorPDF = VentanaPorVenir::CreaForm22(this, pdfPath);
        if (!visorPDF)
            return;
        visorPDF->Repaint();
        // ShowModal blocks here until the user closes the preview.
        visorPDF->ShowModal();
    } catch (...) {
        // The caller made its PDF already; a preview that fails only goes unseen.
        WriteCause("Form1.muestraVisor");
    }
}

void TForm1::muestraCorreo(const std::string& destino, const std::string& nombreReceptor,
                           const std::string& rutaXml) {
    try {
        // Freeing the kept window here is how a window that was only hidden when closed gets
        // released before the next document's window is made.
        FreeAndNil(ventanaCorreo);
        ventanaCorreo = CreaVentanaCorreo(this, destino, nombreReceptor, rutaXml);
        ventanaCorreo->Repaint();
        // Unlike the PDF viewer, the mail window is shown modeless, so muestraCorreo returns at
        // once.
        ventanaCorreo->Show();
    } catch (...) {
        // The document is issued and filed; the user may still mail it later.
        WriteCause("Form1.muestraCorreo");
    }
}

// Closing the window starts the quit sequence instead: the editors close, the bars stop taking
// commands, and the application ends once the timer fires.
void TForm1::FormClose(TObject*, TCloseAction& Action) {
    // caNone keeps the window open; the application ends through Timer1.
    Action = TCloseAction::caNone;
    VentanaPorVenir::CierraForm8();
    VentanaPorVenir::CierraForm13();
    FreeAndNil(visorPDF);
    SetCaption(std::string(ProductName) + " -- Cerrando... Espere mientras se liberan recursos");
    VentanaPorVenir::DeshabilitaArbolForm2();
    TMenuItem* raiz = ActionMainMenuBar1->Items();
    for (int i = 0; i < raiz->Count(); ++i)
        raiz->Items(i)->SetEnabled(false);
    ActionToolBar1->SetEnabled(false);
    Timer1->SetEnabled(true);
}

void TForm1::FormDestroy(TObject*) {
    // If the window is destroyed by any other path, the application still ends.
    Application->Terminate();
}

void TForm1::Timer1Timer(TObject*) {
    // Stopping the timer first makes it fire only once.
    Timer1->SetEnabled(false);
    Application->Terminate();
}

void TForm1::Timer5Timer(TObject*) {
    if (!VentanaPorVenir::FacturacionAutomaticaTXT())
        return;
    std::string carpeta = VentanaPorVenir::CarpetaBridgeTXT();
    // A folder such as "C:/entrada" becomes "C:/entrada/", and the normalized form is stored back
    // for the rest of the bridge code.
    if (carpeta.empty() || carpeta.back() != '/')
        carpeta += '/';
    VentanaPorVenir::SetCarpetaBridgeTXT(carpeta);
    // Files a stopped bridge left in its work folder are finished even with the drop folder empty.
    if (Unit1::CuentaArchivos(carpeta) < 1 && !VentanaPorVenir::TrabajoPendienteTXT())
        return;
    // The timer is stopped before the wait loop, because ProcessMessages inside the loop would
    // otherwise let Timer5 fire again and reenter this handler.
    Timer5->SetEnabled(false);
    // Gives the program that drops the files time to finish writing them.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (std::chrono::steady_clock::now() < fin) {
        Application->ProcessMessages();
        // The loop pumps messages every 20 ms for one second, so the window keeps answering while
        // it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    VentanaPorVenir::ProcesaPendientesTXT();
}

namespace Unit1 {

std::string PaginaSoporte() {
    const TIniFile ini(ProgramFolder() + "/Quenthora.ini");
    // kSitioFabricante is used only when the key is missing from the file.
    std::string sitio = ini.ReadString("Soporte", "sitio", kSitioFabricante);
    // All trailing slashes are dropped, so a value ending in "//" still joins "/web/?p=soporte"
    // with a single slash.
    while (!sitio.empty() && sitio.back() == '/')
        sitio.pop_back();
    return sitio + "/web/?p=soporte";
}

std::string PortalCFDI() {
    const TIniFile ini(ProgramFolder() + "/Quenthora.ini");
    const std::string portal = ini.ReadString("Soporte", "portalcfdi", kPortalCFDI);
    // An empty value present in the file also falls back to kPortalCFDI, which the ReadString
    // default alone would not do.
    return portal.empty() ? kPortalCFDI : portal;
}

bool PuenteSAE30(const std::string& claveEmpresa) {
    return BridgeSettingsFile(ProgramFolder(), claveEmpresa).Sae30Mode();
}

int CuentaArchivos(const std::string& carpeta) {
    std::error_code ec;
    int cuenta = 0;
    // The folder is not searched recursively. A missing folder, or a read error, stops the loop
    // and returns what was counted so far, so a missing folder gives 0.
    for (std::filesystem::directory_iterator it(carpeta, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec))
            ++cuenta;
    return cuenta;
}

} // namespace Unit1
