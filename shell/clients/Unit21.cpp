/*
 * Builds the client window in code and ties its boxes to TCatalogoClientes. Cliente gathers the
 * typed text into a TCliente, the catalogue's static rules check or fill it, and a catalogue made
 * from the open company's session stores it; a loaded client goes back into the boxes through
 * MuestraCliente. The two factory functions turn the same window into an editor's capture or
 * register window by rebinding Action1 and setting retenida, and Destino passes the result to the
 * owner through TDestinoCliente. F1 in the name or RFC box fills a list of matches, where a
 * double-click loads a client, and Escape hides both lists.
 */
#include "Unit21.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FieldLimits.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Program.h"
#include "Unit9.h"

// The catalogue window; the destructor resets this only when it points at the window being freed.
TForm21* Form21 = nullptr;

namespace {

// Every set except kDigitos is built on kLetras, so each one lets Backspace through.
const std::u32string kLetras = KeyChars::Letters + KeyChars::Space + KeyChars::Backspace;
const std::u32string kNombre = kLetras + KeyChars::Digits + U"(@$&.,'\"+\\-/!%)=?*_;{}:#";
const std::u32string kDireccion = kLetras + KeyChars::Digits + U"(@$&-/.,'\"";
const std::u32string kNumero = kLetras + KeyChars::Digits + U"-(@$&/'\"";
const std::u32string kDigitos = KeyChars::Digits + KeyChars::Backspace;

std::string TituloClientes() {
    return std::string(ProductName) + " Clientes";
}

// The name and the interface are both required. A null owner, a window named "Form8" that does not
// implement TDestinoCliente, or an implementer with another name all get catalogue behaviour.
bool EsEditorConDestino(const TForm* ventana) {
    return ventana && (ventana->Name() == "Form8" || ventana->Name() == "Form13") &&
           dynamic_cast<const TDestinoCliente*>(ventana) != nullptr;
}

} // namespace

TForm21::TForm21(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form21");
    SetCaption("Clientes");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(330);
    SetKeyPreview(true);

    ActionList1 = new TActionList(this);
    // With no company open the actions get no images; FormCreate and Catalogo check Data in the
    // same way.
    if (Data)
        ActionList1->SetImages(Data->ImageList1);
    Action1 = new TAction(ActionList1);
    Action1->SetCaption("&Guardar");
    Action2 = new TAction(ActionList1);
    Action2->SetCaption("&Eliminar");
    Action3 = new TAction(ActionList1);
    Action3->SetCaption("&Limpiar");
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alLeft);
    ToolBar1->SetWidth(77);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);
    ToolBar1->AddAction(Action2);
    ToolBar1->AddAction(Action3);

    int y = 10;
    // Lays out one label-and-box row at the current y and moves y down 24 pixels, so the rows are
    // spaced by call order.
    auto fila = [this, &y](TLabel*& label, TEdit*& edit, const char* caption, int ancho) {
        label = new TLabel(this);
        label->SetCaption(caption);
        label->SetBounds(100, y + 4, 130, 16);
        edit = new TEdit(this);
        edit->SetBounds(240, y, ancho, 22);
        y += 24;
    };
    fila(Label1, Edit1, "Razón Soc/Nombre", 300);
    // Each list sits right under its box: Edit1 is at y=10, so its list starts at 10+24=34; Edit2
    // is at 34, so ListBox2 starts at 58.
    ListBox1 = new TListBox(this);
    ListBox1->SetBounds(240, 34, 300, 50);
    ListBox1->SetVisible(false);
    fila(Label2, Edit2, "RFC", 150);
    ListBox2 = new TListBox(this);
    ListBox2->SetBounds(240, 58, 150, 50);
    ListBox2->SetVisible(false);
    fila(Label3, Edit3, "Dirección", 300);
    fila(Label4, Edit4, "No. Ext", 100);
    fila(Label5, Edit5, "No. Int", 100);
    fila(Label6, Edit6, "Colonia", 300);
    fila(Label7, Edit7, "CP", 80);
    fila(Label8, Edit8, "Localidad", 200);
    fila(Label9, Edit9, "Municipio", 200);
    fila(Label10, Edit10, "Estado", 200);
    fila(Label11, Edit11, "País", 200);
    fila(Label18, Edit18, "Teléfono", 120);
    fila(Label19, Edit19, "Email", 300);
    // Brought to the front so an open list covers the rows below it instead of hiding behind them.
    ListBox1->BringToFront();
    ListBox2->BringToFront();

    // Thirteen characters is enough for any RFC that SePuedeGuardar accepts, which needs at least
    // twelve.
    Edit2->SetMaxLength(13);
    Edit7->SetMaxLength(6);
    Edit10->SetMaxLength(20);
    Edit18->SetMaxLength(12);
    Edit19->SetMaxLength(50);
    LimitToFields("dbclientes", {{Edit1, "razon"},
                                 {Edit2, "rfc"},
                                 {Edit3, "direccion"},
                                 {Edit4, "noe"},
                                 {Edit5, "noi"},
                                 {Edit6, "colonia"},
                                 {Edit7, "cp"},
                                 {Edit8, "loc"},
                                 {Edit9, "mun"},
                                 {Edit10, "edo"},
                                 {Edit11, "pais"},
                                 {Edit18, "tel"},
                                 {Edit19, "mail"}});
    // These starting texts are the same ones LimpiaCajas restores and the DefaultWhenEmpty rules
    // below put back.
    Edit5->SetText("N/A");
    Edit8->SetText("N/A");
    Edit11->SetText("MEXICO");
    Edit18->SetText("N/A");
    Edit19->SetText("N/A");

    // Own key handlers go first: the key rules keep them and run before them.
    Edit2->OnKeyPress = Handler(this, &TForm21::Edit2KeyPress);
    AttachKeyRule(Edit1, KeyRule::Upper(kNombre));
    AttachKeyRule(
        Edit2,
        KeyRule::Upper(KeyChars::Letters + KeyChars::Digits + U"&" + KeyChars::Backspace).EmptyOnEnter());
    AttachKeyRule(Edit3, KeyRule::Upper(kDireccion).EmptyOnEnter());
    AttachKeyRule(Edit4, KeyRule::Upper(kNumero).EmptyOnEnter());
    AttachKeyRule(Edit5, KeyRule::Upper(kNumero).EmptyOnEnter().DefaultWhenEmpty("N/A"));
    AttachKeyRule(Edit6, KeyRule::Upper(kDireccion).EmptyOnEnter());
    AttachKeyRule(Edit7, KeyRule::Upper(kDigitos).EmptyOnEnter());
    AttachKeyRule(Edit8, KeyRule::Upper(kLetras).EmptyOnEnter().DefaultWhenEmpty("N/A"));
    AttachKeyRule(Edit9, KeyRule::Upper(kLetras).EmptyOnEnter());
    AttachKeyRule(Edit10, KeyRule::Upper(kLetras).EmptyOnEnter());
    AttachKeyRule(Edit11, KeyRule::Upper(kLetras).EmptyOnEnter().DefaultWhenEmpty("MEXICO"));
    AttachKeyRule(Edit18, KeyRule::Upper(kDigitos).EmptyOnEnter().DefaultWhenEmpty("N/A"));
    // Mail is the only box kept in lower case, and its fallback is triggered by a length under 12
    // rather than by an empty box.
    AttachKeyRule(Edit19,
                  KeyRule::Lower(KeyChars::LowerLetters + KeyChars::Digits + U"_-@." + KeyChars::Backspace)
                      .EmptyOnEnter()
                      .DefaultWhenShorter(12, "N/A"));

    Action1->OnExecute = Handler(this, &TForm21::Action1Execute);
    Action2->OnExecute = Handler(this, &TForm21::Action2Execute);
    Action3->OnExecute = Handler(this, &TForm21::Action3Execute);
    Edit1->OnKeyUp = Handler(this, &TForm21::Edit1KeyUp);
    Edit2->OnKeyUp = Handler(this, &TForm21::Edit2KeyUp);
    Edit1->OnDblClick = Handler(this, &TForm21::Edit1DblClick);
    Edit2->OnDblClick = Handler(this, &TForm21::Edit2DblClick);
    ListBox1->OnDblClick = Handler(this, &TForm21::ListBox1DblClick);
    ListBox2->OnDblClick = Handler(this, &TForm21::ListBox2DblClick);
    // Owned by this window, so the Escape handler stays active for exactly as long as this window
    // exists.
    ApplicationEvents1 = new TApplicationEvents(this);
    ApplicationEvents1->OnShortCut = Handler(this, &TForm21::ApplicationEvents1ShortCut);

    // OnCreate is set just before DoCreate, so FormCreate runs at the end of this constructor,
    // once every box exists.
    OnCreate = Handler(this, &TForm21::FormCreate);
    OnClose = Handler(this, &TForm21::FormClose);
    DoCreate();
}

TForm21::~TForm21() {
    // Freeing an editor's window leaves the catalogue pointer alone, because the two are different
    // objects.
    if (Form21 == this)
        Form21 = nullptr;
}

TForm21* TForm21::CreateForCapture(TComponent* AOwner, const std::string& Caption, TForm* OwnerForm) {
    TForm21* ventana = new TForm21(AOwner);
    ventana->ventanaDestino = OwnerForm;
    ventana->SetCaption(Caption);
    // Capture mode puts the fixed RFC in a disabled box, rebinds Action1 to CargarAFactura and
    // hides Eliminar; any other owner keeps the catalogue actions.
    if (EsEditorConDestino(OwnerForm)) {
        ventana->Action1->SetCaption("Capturar");
        ventana->Action1->OnExecute = [ventana](TObject*) { ventana->CargarAFactura(); };
        ventana->Action2->SetVisible(false);
        ventana->Edit2->SetText("XEXX010101000");
        ventana->Edit2->SetEnabled(false);
    }
    // This is set for every owner, including one that is not an editor, so closing only hides the
    // window.
    ventana->retenida = true;
    ventana->ToolBar1->SetWidth(77);
    return ventana;
}

TForm21* TForm21::CreateForRegister(TComponent* AOwner, TForm* OwnerForm) {
    TForm21* ventana = new TForm21(AOwner);
    ventana->ventanaDestino = OwnerForm;
    // Register mode empties the RFC box and enables it, because here the client is stored and
    // needs a real RFC.
    if (EsEditorConDestino(OwnerForm)) {
        ventana->Action1->SetCaption("Guardar");
        ventana->Action1->OnExecute = [ventana](TObject*) { ventana->GuardarCargarAFactura(); };
        ventana->Action2->SetVisible(false);
        ventana->Edit2->SetText("");
        ventana->Edit2->SetEnabled(true);
    }
    ventana->retenida = true;
    ventana->ToolBar1->SetWidth(77);
    return ventana;
}

// The check runs again on every call; ventanaDestino is a plain TForm*.
TDestinoCliente* TForm21::Destino() const {
    return EsEditorConDestino(ventanaDestino) ? dynamic_cast<TDestinoCliente*>(ventanaDestino) : nullptr;
}

TCatalogoClientes TForm21::Catalogo() const {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    // A new catalogue is built for each use and holds only a reference to the company's session.
    return TCatalogoClientes(*Data->QNTDB);
}

void TForm21::FormCreate(TObject*) {
    if (!Data)
        return;
    const std::string texto = "Presione F1 para buscar un cliente registrado";
    Data->muestraGlobo(Edit1, 1, "Razon Social", texto, 15793151, 0);
    Data->muestraGlobo(Edit2, 1, "RFC", texto, 15793151, 0);
}

void TForm21::FormClose(TObject*, TCloseAction& Action) {
    // A kept window is only hidden; AbreClienteDeEditor frees it the next time the editor opens
    // one.
    if (retenida) {
        Action = TCloseAction::caHide;
        return;
    }
    CloseBackToMainWindow(Form21, Action);
}

// Returns the boxes as typed, with nothing filled; callers apply RellenaVacios themselves when
// they need it.
TCliente TForm21::Cliente() const {
    TCliente c;
    c.razon = Edit1->Text();
    c.rfc = Edit2->Text();
    c.direccion = Edit3->Text();
    c.noe = Edit4->Text();
    c.noi = Edit5->Text();
    c.colonia = Edit6->Text();
    c.cp = Edit7->Text();
    c.loc = Edit8->Text();
    c.mun = Edit9->Text();
    c.edo = Edit10->Text();
    c.pais = Edit11->Text();
    c.tel = Edit18->Text();
    c.mail = Edit19->Text();
    return c;
}

void TForm21::MuestraCliente(const TCliente& c) {
    Edit1->SetText(c.razon);
    Edit2->SetText(c.rfc);
    Edit3->SetText(c.direccion);
    Edit4->SetText(c.noe);
    Edit5->SetText(c.noi);
    Edit6->SetText(c.colonia);
    Edit7->SetText(c.cp);
    Edit8->SetText(c.loc);
    Edit9->SetText(c.mun);
    Edit10->SetText(c.edo);
    Edit11->SetText(c.pais);
    Edit18->SetText(c.tel);
    Edit19->SetText(c.mail);
}

// After a delete, `conContacto` is false, so the phone and mail stay. The country box is emptied
// rather than reset to "MEXICO".
void TForm21::LimpiaCajas(bool conContacto) {
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit6, Edit7, Edit9, Edit10, Edit11})
        e->SetText("");
    Edit5->SetText("N/A");
    Edit8->SetText("N/A");
    if (conContacto) {
        Edit18->SetText("N/A");
        Edit19->SetText("N/A");
    }
}

TLabel* TForm21::EtiquetaDe(CampoCliente campo) const {
    switch (campo) {
    case CampoCliente::Nombre:
        return Label1;
    case CampoCliente::RFC:
        return Label2;
    case CampoCliente::Direccion:
        return Label3;
    case CampoCliente::NoExt:
        return Label4;
    case CampoCliente::NoInt:
        return Label5;
    case CampoCliente::Colonia:
        return Label6;
    case CampoCliente::CP:
        return Label7;
    case CampoCliente::Localidad:
        return Label8;
    case CampoCliente::Municipio:
        return Label9;
    case CampoCliente::Estado:
        return Label10;
    case CampoCliente::Pais:
        return Label11;
    }
    // Reached only for a value outside the enum.
    return Label1;
}

// Boxes that are empty or too short are filled by RellenaVacios and shown again before storing.
// When SePuedeGuardar refuses, nothing is stored and no message appears; the user sees only the
// filled boxes.
void TForm21::Action1Execute(TObject*) {
    LabelMarks marcas(
        {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11});
    TCliente c = Cliente();
    TCatalogoClientes::RellenaVacios(c);
    MuestraCliente(c);
    bool cierra = false;
    if (TCatalogoClientes::SePuedeGuardar(c)) {
        Catalogo().Guarda(c);
        if (Dialogs().MessageBox(TituloClientes(), "El cliente ha sido registrado ¿Desea registrar otro?",
                                 MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes)
            LimpiaCajas(true);
        else
            cierra = true;
    }
    // Only the box loses the "N/A"; the stored row keeps it. For example, an empty name is saved
    // as "N/A" and the box returns to empty.
    if (Edit1->Text() == "N/A")
        Edit1->SetText("");
    // Close comes last, so the message box and the clearing finish first.
    if (cierra)
        Close();
}

void TForm21::Action2Execute(TObject*) {
    // The result of Elimina is not used, so the boxes are cleared except phone and mail whether or
    // not a row was deleted.
    Catalogo().Elimina(Edit2->Text());
    LimpiaCajas(false);
}

void TForm21::Action3Execute(TObject*) {
    if (Dialogs().MessageBox("Clientes", "¿Desea borrar los datos?", MsgIcon::Question, MsgButtons::YesNo) ==
        ModalResult::Yes)
        LimpiaCajas(true);
}

void TForm21::EntregaADestino(const TCliente& c, bool conRfc) {
    // In catalogue mode Destino is null and nothing is delivered.
    if (TDestinoCliente* destino = Destino())
        EntregaCliente(*destino, c, conRfc, true);
}

void EntregaCliente(TDestinoCliente& destino, const TCliente& c, bool conRfc, bool conCorreo) {
    destino.CajaNombreReceptor()->SetText(c.razon);
    if (conRfc)
        destino.CajaRfcReceptor()->SetText(c.rfc);
    TReceptorCliente& r = destino.ReceptorCliente();
    r.direccion = c.direccion;
    r.noe = c.noe;
    r.noi = c.noi;
    r.colonia = c.colonia;
    r.cp = c.cp;
    r.loc = c.loc;
    r.mun = c.mun;
    r.edo = c.edo;
    r.pais = c.pais;
    if (conCorreo)
        r.mail = c.mail;
    // Called last, after every text is in place, so the editor shows the new address.
    destino.ShowReceptorAddress();
}

// Nothing is filled or stored here. Each box that ValidaCaptura reports is marked, and when any is
// marked the window stays open for correction.
void TForm21::CargarAFactura() {
    LabelMarks marcas(
        {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11});
    const TCliente c = Cliente();
    for (CampoCliente campo : TCatalogoClientes::ValidaCaptura(c))
        marcas.Check(EtiquetaDe(campo), false);
    if (!marcas.AllGood())
        return;
    // The RFC stays the editor's own generic foreign RFC.
    EntregaADestino(c, false);
    Close();
}

void TForm21::GuardarCargarAFactura() {
    LabelMarks marcas(
        {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11});
    TCliente c = Cliente();
    TCatalogoClientes::RellenaVacios(c);
    MuestraCliente(c);
    // These two checks match SePuedeGuardar but mark the label that fails, for example Label2 for
    // an 11-character RFC.
    marcas.Check(Label2, Utf8Length(c.rfc) > 11);
    marcas.Check(Label11, Utf8Length(c.pais) >= 3);
    if (!marcas.AllGood())
        return;
    Catalogo().Guarda(c);
    if (Edit1->Text() == "N/A")
        Edit1->SetText("");
    // The name is read back after the "N/A" is cleared, so a name stored as "N/A" reaches the
    // editor empty.
    c.razon = Edit1->Text();
    EntregaADestino(c, true);
    Close();
}

// With no matches the list is emptied and its visibility is left as it was; with matches the first
// one is selected.
void TForm21::MuestraLista(TListBox* lista, const std::vector<std::string>& entradas) {
    lista->Clear();
    for (const std::string& e : entradas)
        lista->Items().Add(e);
    if (!entradas.empty()) {
        lista->SetHeight(50);
        lista->SetVisible(true);
        lista->SetItemIndex(0);
    }
}

// Shows the list even when it is empty, holding whatever the last F1 search left in it.
void TForm21::AbreLista(TListBox* lista) {
    lista->SetHeight(50);
    lista->SetVisible(true);
    if (lista->Items().Count() > 0)
        lista->SetItemIndex(0);
}

// Only F1 searches, and the other list is hidden so the two never show at once.
void TForm21::Edit1KeyUp(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_F1)
        return;
    ListBox2->SetVisible(false);
    MuestraLista(ListBox1, Catalogo().BuscaNombres(Edit1->Text()));
}

void TForm21::Edit2KeyUp(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_F1)
        return;
    ListBox1->SetVisible(false);
    MuestraLista(ListBox2, Catalogo().BuscaRfcs(Edit2->Text()));
}

void TForm21::Edit1DblClick(TObject*) {
    AbreLista(ListBox1);
}

void TForm21::Edit2DblClick(TObject*) {
    AbreLista(ListBox2);
}

void TForm21::ListBox1DblClick(TObject*) {
    const int i = ListBox1->ItemIndex();
    // ItemIndex is negative when nothing is selected.
    if (i < 0)
        return;
    const std::string nombre = ListBox1->Items()[i];
    Edit1->SetText(nombre);
    ListBox1->SetVisible(false);
    TCliente c;
    // When several clients share a name, the first one that matches is loaded.
    if (Catalogo().CargaPorNombre(nombre, c))
        MuestraCliente(c);
}

void TForm21::ListBox2DblClick(TObject*) {
    const int i = ListBox2->ItemIndex();
    if (i < 0)
        return;
    const std::string rfc = ListBox2->Items()[i];
    Edit2->SetText(rfc);
    ListBox2->SetVisible(false);
    TCliente c;
    if (Catalogo().CargaPorRfc(rfc, c))
        MuestraCliente(c);
}

void TForm21::Edit2KeyPress(TObject*, char32_t& Key) {
    // Enter loads a client only once the RFC box holds more than 11 characters, so 12 or 13.
    if (Key != U'\r' || Utf8Length(Edit2->Text()) <= 11)
        return;
    TCliente c;
    if (Catalogo().CargaPorRfc(Edit2->Text(), c))
        MuestraCliente(c);
}

void TForm21::ApplicationEvents1ShortCut(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE)
        return;
    ListBox1->SetVisible(false);
    ListBox2->SetVisible(false);
}

void ShowForm21() {
    // Brought to the front after showing, as with the window's fsStayOnTop style.
    ShowSingleWindow(Form21);
    Form21->BringToFront();
}

void AbreClienteDeEditor(TForm* editor, TForm21*& guardada, bool captura) {
    // The previous window is freed, so each opening starts with fresh boxes, and `editor` is both
    // the owner and the window that gets filled.
    FreeAndNil(guardada);
    guardada = captura ? TForm21::CreateForCapture(editor, "Cliente Extranjero", editor)
                       : TForm21::CreateForRegister(editor, editor);
    guardada->ShowModal();
}
