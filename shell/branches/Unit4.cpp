/*
 * The window where the open company's main office and branch are entered, loaded, saved and
 * deleted. Each action reads the boxes into a TDatosSucursal through Datos and hands them to a
 * TMatrizSucursal, which Reglas builds anew from the open company. That class checks, copies,
 * seals and writes. The window only writes back what Carga returns, turns red the labels Guarda
 * reports and resets boxes. The toolbar actions run the handlers of hidden buttons, picking a
 * certificate reads its number and expiry through TSigner, and Form4 points at the one open
 * instance.
 */
#include "Unit4.h"

#include "ChildWindows.h"
#include "DateTime.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FieldLimits.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Program.h"
#include "SelloSucursal.h"
#include "Signer.h"
#include "Unit9.h"

#include <cctype>

TForm4* Form4 = nullptr;

namespace {

// Characters that street and colony accept besides letters and space; kNumero, for the house
// numbers, accepts '/' but not '.' or ','.
const std::u32string kDireccion = U"0123456789(@$&.,'\"";
const std::u32string kNumero = U"0123456789(@$&/'\"";

// cadu as stored: four year digits, a separator, two month digits, a separator, two day digits.
TDateTime LeeCaducidad(const std::string& texto) {
    // True only when all n characters from `desde` exist and are digits; the size check stops a
    // short text from being read past its end.
    auto digitos = [&](size_t desde, size_t n) {
        for (size_t i = desde; i < desde + n; ++i)
            if (i >= texto.size() || !std::isdigit(static_cast<unsigned char>(texto[i])))
                return false;
        return true;
    };
    // Only the digit positions are checked, not the separators: "yyyy/MM/dd" is read like
    // "yyyy-MM-dd", and anything shorter than 10 characters throws.
    if (texto.size() < 10 || !digitos(0, 4) || !digitos(5, 2) || !digitos(8, 2))
        throw EConvertError("'" + texto + "' no es una fecha válida");
    return EncodeDate(std::stoi(texto.substr(0, 4)), std::stoi(texto.substr(5, 2)),
                      std::stoi(texto.substr(8, 2)));
}

} // namespace

TForm4::TForm4(TComponent* Owner) : TForm(Owner) {
    SetName("Form4");
    SetCaption("Matriz - Sucursal");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(560);
    SetClientHeight(420);

    ActionList1 = new TActionList(this);
    Action1 = new TAction(ActionList1);
    Action1->SetCaption("Guardar");
    Action2 = new TAction(ActionList1);
    Action2->SetCaption("&Eliminar");
    Action3 = new TAction(ActionList1);
    Action3->SetCaption("&Limpiar");
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);
    ToolBar1->AddAction(Action2);
    ToolBar1->AddAction(Action3);

    auto etiqueta = [this](const char* caption, int x, int y) {
        TLabel* l = new TLabel(this);
        l->SetCaption(caption);
        l->SetBounds(x, y + 4, 120, 16);
        return l;
    };
    auto caja = [this](int x, int y, int w) {
        TEdit* e = new TEdit(this);
        e->SetBounds(x, y, w, 22);
        return e;
    };

    // The main office is the default kind: with Matriz checked, the alias box takes no typing and
    // reads "MATRIZ".
    Label1 = etiqueta("Alias Sucursal - Matriz", 10, 50);
    ComboBox1 = new TComboBox(this);
    ComboBox1->SetBounds(150, 50, 200, 22);
    RadioButton1 = new TRadioButton(this);
    RadioButton1->SetCaption("Matriz");
    RadioButton1->SetBounds(370, 50, 80, 20);
    RadioButton2 = new TRadioButton(this);
    RadioButton2->SetCaption("Sucursal");
    RadioButton2->SetBounds(460, 50, 90, 20);
    RadioButton1->SetChecked(true);

    Label6 = etiqueta("Calle", 10, 80);
    Edit18 = caja(150, 80, 390);
    Label7 = etiqueta("No. Ext", 10, 108);
    Edit19 = caja(150, 108, 100);
    Label8 = etiqueta("No. Int", 270, 108);
    Edit20 = caja(340, 108, 100);
    Label9 = etiqueta("Colonia", 10, 136);
    Edit21 = caja(150, 136, 390);
    Label10 = etiqueta("CP.", 10, 164);
    Edit22 = caja(150, 164, 100);
    // CP and phone accept digits only, through their key rules further down.
    Edit22->SetMaxLength(6);
    Label2 = etiqueta("Localidad", 10, 192);
    Edit1 = caja(150, 192, 390);
    Label3 = etiqueta("Municipio", 10, 220);
    Edit2 = caja(150, 220, 390);
    Label4 = etiqueta("Estado", 10, 248);
    Edit3 = caja(150, 248, 170);
    Label5 = etiqueta("País", 330, 248);
    Edit4 = caja(370, 248, 170);
    Edit4->SetText("MEXICO");
    Label11 = etiqueta("Teléfono", 10, 276);
    Edit15 = caja(150, 276, 170);
    Label12 = etiqueta("Email", 330, 276);
    Edit16 = caja(370, 276, 170);

    Label13 = etiqueta("Sello", 10, 304);
    Edit12 = caja(150, 304, 350);
    Edit12->SetReadOnly(true);
    Button1 = new TButton(this);
    Button1->SetCaption("?");
    Button1->SetBounds(510, 304, 30, 22);
    Label14 = etiqueta("Certificado", 10, 332);
    Edit13 = caja(150, 332, 350);
    Edit13->SetReadOnly(true);
    Button2 = new TButton(this);
    Button2->SetCaption("?");
    Button2->SetBounds(510, 332, 30, 22);
    Label15 = etiqueta("Password", 10, 360);
    Edit14 = caja(150, 360, 110);
    Edit14->SetPasswordChar('*');
    // The certificate number has 20 digits: its box shows them all.
    Label16 = etiqueta("Serie Certificado", 266, 360);
    Edit11 = caja(390, 360, 166);
    Edit11->SetMaxLength(20);
    Label17 = etiqueta("Caducidad", 10, 388);
    DateTimePicker1 = new TDateTimePicker(this);
    DateTimePicker1->SetBounds(150, 388, 120, 22);
    DateTimePicker1->SetFormat("yyyy'-'MM'-'dd");
    // The caducidad box will not take a date before this one.
    DateTimePicker1->SetMinDate(EncodeDate(1992, 1, 1));
    // Address boxes are tied to dbdirsuc columns and the remaining data boxes to dbsucursales
    // columns, the tables their values are saved to.
    LimitToFields(
        "dbdirsuc",
        {{Edit18, "direccion"}, {Edit19, "noe"}, {Edit20, "noi"}, {Edit21, "colonia"}, {Edit22, "cp"}});
    LimitToFields("dbsucursales", {{Edit1, "local"},
                                   {Edit2, "muni"},
                                   {Edit3, "edo"},
                                   {Edit4, "pais"},
                                   {Edit15, "tel"},
                                   {Edit16, "mail"},
                                   {Edit11, "seriecer"}});

    // The buttons are never shown; they only carry the handlers the toolbar actions run.
    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetVisible(false);
    BitBtn3 = new TBitBtn(this);
    BitBtn3->SetVisible(false);
    BitBtn4 = new TBitBtn(this);
    BitBtn4->SetVisible(false);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog2 = new TOpenDialog(this);

    // Own key handlers go first: the key rules keep them and run before them.
    ComboBox1->OnKeyPress = Handler(this, &TForm4::ComboBox1KeyPress);
    // Letters, space and backspace, the base set that the alias, locality, municipality, state and
    // country boxes accept, and that the address rules extend.
    const std::u32string letras = KeyChars::Letters + KeyChars::Space + KeyChars::Backspace;
    AttachKeyRule(ComboBox1, KeyRule::Upper(letras));
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4})
        AttachKeyRule(e, KeyRule::Upper(letras));
    for (TEdit* e : {Edit18, Edit21})
        AttachKeyRule(e, KeyRule::Upper(letras + kDireccion).EmptyOnEnter());
    for (TEdit* e : {Edit19, Edit20})
        AttachKeyRule(e, KeyRule::Upper(letras + kNumero).EmptyOnEnter());
    for (TEdit* e : {Edit22, Edit15})
        AttachKeyRule(
            e, KeyRule::Upper(KeyChars::Digits + KeyChars::Backspace).EmptyOnEnter().EmptyWhenShorter(5));
    // Email is kept in lower case and limited to letters, digits and "_-@.".
    AttachKeyRule(Edit16,
                  KeyRule::Lower(KeyChars::LowerLetters + KeyChars::Digits + U"_-@." + KeyChars::Backspace)
                      .EmptyOnEnter()
                      .EmptyWhenShorter(5));
    // The certificate number takes digits only and, unlike the address boxes, keeps its text on
    // Enter.
    AttachKeyRule(Edit11, KeyRule::Upper(KeyChars::Digits + KeyChars::Backspace));

    // Toolbar and hidden buttons reach the same handlers, so saving, deleting and clearing behave
    // alike from either.
    Action1->OnExecute = [this](TObject*) { BitBtn1Click(BitBtn1); };
    Action2->OnExecute = [this](TObject*) { BitBtn3Click(BitBtn3); };
    Action3->OnExecute = [this](TObject*) { BitBtn4Click(BitBtn4); };
    BitBtn1->OnClick = Handler(this, &TForm4::BitBtn1Click);
    BitBtn3->OnClick = Handler(this, &TForm4::BitBtn3Click);
    BitBtn4->OnClick = Handler(this, &TForm4::BitBtn4Click);
    RadioButton1->OnClick = Handler(this, &TForm4::RadioButton1Click);
    RadioButton2->OnClick = Handler(this, &TForm4::RadioButton2Click);
    Button1->OnClick = Handler(this, &TForm4::Button1Click);
    Button2->OnClick = Handler(this, &TForm4::Button2Click);
    ComboBox1->OnDblClick = Handler(this, &TForm4::ComboBox1DblClick);

    OnCreate = Handler(this, &TForm4::FormCreate);
    OnClose = Handler(this, &TForm4::FormClose);
    // DoCreate runs FormCreate, which calls Reglas, so building the window throws when no company
    // is open.
    DoCreate();
}

// Form4 is cleared only when it points at this window, so destroying some other instance leaves
// the current pointer alone.
TForm4::~TForm4() {
    if (Form4 == this)
        Form4 = nullptr;
}

// A fresh rules object per action, bound to whichever company is open at that moment; throws when
// there is none.
TMatrizSucursal TForm4::Reglas() const {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    return TMatrizSucursal(*Data->QNTDB, Data->claveEmpresa, SelloSucursal::CarpetaCertikey(),
                           SelloSucursal::ArchivoLlaveInstalacion());
}

// Takes every box as it stands, with no trimming; checking is left to Valida inside Guarda.
TDatosSucursal TForm4::Datos() const {
    TDatosSucursal d;
    d.alias = ComboBox1->Text();
    d.matriz = RadioButton1->Checked();
    d.direccion = Edit18->Text();
    d.noe = Edit19->Text();
    d.noi = Edit20->Text();
    d.colonia = Edit21->Text();
    d.cp = Edit22->Text();
    d.local = Edit1->Text();
    d.muni = Edit2->Text();
    d.edo = Edit3->Text();
    d.pais = Edit4->Text();
    d.tel = Edit15->Text();
    d.mail = Edit16->Text();
    d.llave = Edit12->Text();
    d.certificado = Edit13->Text();
    d.password = Edit14->Text();
    d.seriecer = Edit11->Text();
    // The same yyyy-MM-dd form in which cadu is stored and LeeCaducidad reads it back.
    d.cadu = FormatDateTime("yyyy-mm-dd", DateTimePicker1->Date());
    return d;
}

// Maps each box that Guarda reports to the label that turns red; the closing return is only
// reached for a value outside the enum.
TLabel* TForm4::EtiquetaDe(CampoSucursal campo) const {
    switch (campo) {
    case CampoSucursal::Alias:
        return Label1;
    case CampoSucursal::Municipio:
        return Label3;
    case CampoSucursal::Estado:
        return Label4;
    case CampoSucursal::Pais:
        return Label5;
    case CampoSucursal::Calle:
        return Label6;
    case CampoSucursal::Colonia:
        return Label9;
    case CampoSucursal::CP:
        return Label10;
    case CampoSucursal::NoExt:
        return Label7;
    case CampoSucursal::SerieCertificado:
        return Label16;
    case CampoSucursal::Certificado:
        return Label14;
    case CampoSucursal::Sello:
        return Label13;
    case CampoSucursal::Password:
        return Label15;
    }
    return Label1;
}

// Fills only the address boxes from the company's issuer address; phone, email and the seal boxes
// keep their text, and with no company open nothing changes.
void TForm4::MuestraDomicilioEmisor() {
    if (!Data)
        return;
    const TDomicilioEmisor& dom = Data->emisorDomicilio;
    Edit1->SetText(dom.localidad);
    Edit2->SetText(dom.municipio);
    Edit3->SetText(dom.estado);
    Edit4->SetText(dom.pais);
    Edit18->SetText(dom.calle);
    Edit19->SetText(dom.noExterior);
    Edit20->SetText(dom.noInterior);
    Edit21->SetText(dom.colonia);
    Edit22->SetText(dom.cp);
}

// Order matters: the issuer address is shown first, then the stored MATRIZ record is loaded over
// it. Carga leaves parts without a record as they are, so a company with no stored main office
// sees its issuer address.
void TForm4::FormCreate(TObject*) {
    DateTimePicker1->SetDate(Date());
    ComboBox1->Items().Clear();
    for (const std::string& alias : Reglas().Aliases())
        ComboBox1->Items().Add(alias);
    ComboBox1->SetText("MATRIZ");
    MuestraDomicilioEmisor();
    ComboBox1DblClick(ComboBox1);
    OpenDialog1->Title = std::string("Certificado de Sello de Facturación ") + ProductName;
    OpenDialog2->Title = std::string("Llave de Sello de Facturación ") + ProductName;
    OpenDialog1->Filter = "Certificado de Sello de Facturación (*.cer)|*.cer";
    OpenDialog2->Filter = "Llave Sello de Facturación (*.key)|*.key";
}

void TForm4::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form4, Action);
}

// Checking Matriz forces the alias to MATRIZ and reloads the issuer address. Checking Sucursal
// blanks the alias only while it still says MATRIZ, so a branch name already typed is kept.
void TForm4::AplicaTipo() {
    if (RadioButton1->Checked()) {
        ComboBox1->SetText("MATRIZ");
        MuestraDomicilioEmisor();
        Label5->SetVisible(false);
    } else if (ComboBox1->Text() == "MATRIZ") {
        ComboBox1->SetText("");
    }
}

void TForm4::RadioButton1Click(TObject*) {
    AplicaTipo();
}

void TForm4::RadioButton2Click(TObject*) {
    AplicaTipo();
}

void TForm4::ComboBox1KeyPress(TObject*, char32_t& Key) {
    // The main office's name is fixed.
    if (RadioButton1->Checked())
        Key = 0;
}

// Picking a certificate fills its path, its number and the caducidad from the file itself, so the
// user does not type them.
void TForm4::Button2Click(TObject*) {
    if (!OpenDialog1->Execute())
        return;
    Edit13->SetText(OpenDialog1->FileName);
    TSigner signer;
    signer.SetCertificateFile(OpenDialog1->FileName);
    std::string numero;
    signer.GetCertificateNumber(numero);
    Edit11->SetText(numero);
    std::string caducidad;
    signer.GetCertificateExpiry(caducidad);
    const TDateTime vence = StrToDateTime(caducidad);
    DateTimePicker1->SetDate(vence);
    // A certificate that ends today can no longer seal a whole day's documents.
    if (Date() >= DateTimePicker1->Date())
        Dialogs().MessageBox(TMatrizSucursal::Titulo(), "Su certificado ya ha caducado, ¡Use alguno válido!",
                             MsgIcon::Information, MsgButtons::Ok);
}

// Only the path is taken; whether the key opens with the password is checked when saving.
void TForm4::Button1Click(TObject*) {
    if (!OpenDialog2->Execute())
        return;
    Edit12->SetText(OpenDialog2->FileName);
}

// Starts from the boxes as shown, so the parts Carga finds no record for stay untouched. The
// record's fields and the address row are written back independently.
void TForm4::ComboBox1DblClick(TObject*) {
    TDatosSucursal d = Datos();
    const TCargaSucursal cargado = Reglas().Carga(ComboBox1->Text(), d);
    if (cargado.registro) {
        if (d.matriz)
            RadioButton1->SetChecked(true);
        else
            RadioButton2->SetChecked(true);
        Edit1->SetText(d.local);
        Edit2->SetText(d.muni);
        Edit3->SetText(d.edo);
        Edit4->SetText(d.pais);
        Edit11->SetText(d.seriecer);
        Edit12->SetText(d.llave);
        Edit13->SetText(d.certificado);
        Edit14->SetText(d.password);
        Edit15->SetText(d.tel);
        Edit16->SetText(d.mail);
        // A stored cadu of the wrong form throws here, after the other record boxes have already
        // been filled.
        DateTimePicker1->SetDate(LeeCaducidad(d.cadu));
    }
    if (cargado.direccion) {
        Edit18->SetText(d.direccion);
        Edit19->SetText(d.noe);
        Edit20->SetText(d.noi);
        Edit21->SetText(d.colonia);
        Edit22->SetText(d.cp);
    }
}

// All twelve checked labels are handed to the marks first; each box Guarda reports then has its
// label checked false.
void TForm4::BitBtn1Click(TObject*) {
    LabelMarks marcas({Label1, Label3, Label4, Label5, Label6, Label9, Label10, Label7, Label16, Label14,
                       Label13, Label15});
    std::vector<CampoSucursal> malos;
    const ResultadoSucursal r = Reglas().Guarda(Datos(), malos);
    for (CampoSucursal c : malos)
        marcas.Check(EtiquetaDe(c), false);
    // The window hides after an add or when the company already has that kind; after a change, no
    // change, refusal or bad data it stays open.
    if (r == ResultadoSucursal::Agregada || r == ResultadoSucursal::LimiteAlcanzado)
        Hide();
}

// Elimina asks first; the boxes are cleared only when the user confirmed and the records were
// deleted.
void TForm4::BitBtn3Click(TObject*) {
    if (Reglas().Elimina(ComboBox1->Text()))
        limpiaSucursal();
}

void TForm4::BitBtn4Click(TObject*) {
    limpiaSucursal();
}

// Resets to a new main office: locality, municipality, state, country, number, key, certificate
// and password are emptied, while the street address boxes, phone and email keep their text.
void TForm4::limpiaSucursal() {
    ComboBox1->SetText("MATRIZ");
    RadioButton1->SetChecked(true);
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit11, Edit12, Edit13, Edit14})
        e->SetText("");
    DateTimePicker1->SetDate(Date());
}

// Form4 is used right after the call, so ShowSingleWindow has to leave it pointing at the shown
// window.
void ShowForm4() {
    ShowSingleWindow(Form4);
    Form4->BringToFront();
}
