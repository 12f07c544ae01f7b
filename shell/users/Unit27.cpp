/*
 * The users window, built entirely in code: an add group (name, masked password, type), a list of
 * the stored users with remove and add buttons, and one right box per kCasillas entry. Every read
 * and write of dbpass goes through the users session of TUserSession::Actual, so a login state
 * must exist. Picking a listed user loads its row into the boxes, and choosing a type ticks or
 * clears every box. Adding needs permisosMarcados, which each box click recomputes. Removing and
 * adding both end by reloading the list through listaUsuarios.
 */
#include "Unit27.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "KeyFilter.h"
#include "Program.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

// The open users window, or null. The destructor clears it when this is that window.
TForm27* Form27 = nullptr;

namespace {

// One right box: its right, component name, caption and whether it is shown.
struct DefinicionCasilla {
    TPermiso Permiso;
    const char* Nombre;
    const char* Caption;
    bool Visible;
};

// The boxes in the column order of dbpass; the hidden ones keep their rights stored and loaded.
constexpr DefinicionCasilla kCasillas[NumPermisos]{
    {TPermiso::cancel, "CheckBox1", "Cancelar", false},
    {TPermiso::printers, "CheckBox2", "Printers", true},
    {TPermiso::divisas, "CheckBox3", "Divisas", true},
    {TPermiso::folios, "CheckBox4", "Folios", true},
    {TPermiso::Matriz, "CheckBox6", "Matriz ", true},
    {TPermiso::facturar, "CheckBox7", "Facturar", true},
    {TPermiso::recibo, "CheckBox8", "Recibos", true},
    {TPermiso::exportar, "CheckBox9", "Exportar", true},
    {TPermiso::importar, "CheckBox10", "Importar", true},
    {TPermiso::foliosagregar, "CheckBox11", "Agregar Folios", true},
    {TPermiso::visor, "CheckBox12", "Visor", true},
    {TPermiso::buzon, "CheckBox13", "Buzon", false},
    {TPermiso::contabilidad, "CheckBox14", "Contabilidad", false},
    {TPermiso::coi, "CheckBox15", "Exportar COI", false},
    {TPermiso::cxc, "CheckBox23", "CxC", false},
    {TPermiso::clientes, "CheckBox16", "Clientes", true},
    {TPermiso::reportesat, "CheckBox5", "Reporte Sat", true},
    {TPermiso::reporteerp, "checkbox22", "Reporte ERP", true},
    {TPermiso::graficos, "CheckBox17", "Graficos", false},
    {TPermiso::micolor, "CheckBox24", "My Color", false},
    {TPermiso::usuarios, "CheckBox18", "Usuarios", true},
    {TPermiso::avanzadas, "CheckBox19", "Avanzada", true},
    {TPermiso::bridge, "CheckBox20", "Bridge", true},
    {TPermiso::factbridge, "CheckBox21", "F. Bridge", true},
};

std::string TituloSeguridad() {
    return std::string(ProductName) + " Seguridad";
}

// The picture of a button without caption: a sign on a coloured square.
void DibujaBoton(TSpeedButton* boton, TColor color, const char* signo) {
    // The glyph is redrawn in place as a 20 by 20 square. The sign is centred by subtracting half
    // its text size from the midpoint, so a sign 8 pixels wide starts at x = 6.
    TBitmap& glifo = boton->Glyph();
    glifo.SetSize(20, 20);
    TCanvas& canvas = glifo.Canvas();
    canvas.Brush().Color = color;
    canvas.FillRect({0, 0, 20, 20});
    canvas.Brush().Style = TBrushStyle::bsClear;
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetSize(12);
    canvas.Font().SetStyle({TFontStyle::fsBold});
    canvas.TextOut(10 - canvas.TextWidth(signo) / 2, 10 - canvas.TextHeight(signo) / 2, signo);
    boton->GlyphChanged();
}

} // namespace

TForm27::TForm27(TComponent* Owner) : TForm(Owner) {
    SetName("Form27");
    SetCaption("Usuarios");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(515);
    SetClientHeight(273);
    Font().SetStyle({TFontStyle::fsBold});

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Agregar");
    GroupBox2->SetBounds(8, 4, 238, 118);
    Label1 = new TLabel(GroupBox2);
    Label1->SetCaption("Usuario");
    Label1->SetBounds(10, 24, 80, 16);
    Edit1 = new TEdit(GroupBox2);
    Edit1->SetBounds(98, 20, 132, 22);
    Edit1->SetMaxLength(30);
    Label2 = new TLabel(GroupBox2);
    Label2->SetCaption("Contraseña");
    Label2->SetBounds(10, 54, 80, 16);
    Edit2 = new TEdit(GroupBox2);
    Edit2->SetBounds(98, 50, 132, 22);
    Edit2->SetMaxLength(13);
    Edit2->SetPasswordChar('*');
    Label3 = new TLabel(GroupBox2);
    Label3->SetCaption("Tipo");
    Label3->SetBounds(10, 84, 80, 16);
    ComboBox1 = new TComboBox(GroupBox2);
    // A drop-down list only. Index 0 is administrator and index 1 is normal user, and that index
    // is the value stored in the tipo column.
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(98, 80, 132, 22);
    ComboBox1->Items().Add("Administrador");
    ComboBox1->Items().Add("Usuario Normal");

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Usuarios Agregados");
    GroupBox1->SetBounds(8, 128, 238, 137);
    ListBox1 = new TListBox(GroupBox1);
    ListBox1->SetBounds(10, 22, 178, 50);
    // Hidden until listaUsuarios finds at least one user.
    ListBox1->SetVisible(false);
    SpeedButton1 = new TSpeedButton(GroupBox1);
    SpeedButton1->SetBounds(196, 22, 32, 32);
    DibujaBoton(SpeedButton1, RGB(192, 32, 32), "-");
    SpeedButton1->SetHint("Eliminar usuario");
    SpeedButton1->SetShowHint(true);
    SpeedButton2 = new TSpeedButton(GroupBox1);
    SpeedButton2->SetBounds(196, 60, 32, 32);
    DibujaBoton(SpeedButton2, RGB(32, 128, 48), "+");
    SpeedButton2->SetHint("Agregar usuario");
    SpeedButton2->SetShowHint(true);

    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetCaption("Permisos");
    GroupBox3->SetBounds(254, 4, 253, 261);
    // Same order as kCasillas, so the i-th field receives the box named by kCasillas[i]. CheckBox5
    // sits at position 16 because the table follows the dbpass column order, not the numbers in
    // the names.
    TCheckBox** campos[NumPermisos] = {&CheckBox1,  &CheckBox2,  &CheckBox3,  &CheckBox4,  &CheckBox6,
                                       &CheckBox7,  &CheckBox8,  &CheckBox9,  &CheckBox10, &CheckBox11,
                                       &CheckBox12, &CheckBox13, &CheckBox14, &CheckBox15, &CheckBox23,
                                       &CheckBox16, &CheckBox5,  &checkbox22, &CheckBox17, &CheckBox24,
                                       &CheckBox18, &CheckBox19, &CheckBox20, &CheckBox21};
    int mostradas = 0;
    for (int i = 0; i < NumPermisos; ++i) {
        const DefinicionCasilla& def = kCasillas[i];
        TCheckBox* casilla = new TCheckBox(GroupBox3);
        casilla->SetName(def.Nombre);
        casilla->SetCaption(def.Caption);
        casilla->SetVisible(def.Visible);
        if (def.Visible) {
            // Shown boxes fill two columns, 120 wide and 25 apart. Hidden boxes get no place and
            // do not advance the count. The fifth shown box (mostradas 4) lands at column 0, row
            // 2: x 8, y 72.
            casilla->SetBounds(8 + (mostradas % 2) * 120, 22 + (mostradas / 2) * 25, 120, 20);
            ++mostradas;
        }
        casilla->OnClick = Handler(this, &TForm27::CheckBoxClick);
        *campos[i] = casilla;
        // Indexed by the right's enum value, so Casilla finds a box by its right. Hidden boxes are
        // included and still carry their rights.
        m_casillas[size_t(def.Permiso)] = casilla;
    }

    ComboBox1->OnChange = Handler(this, &TForm27::ComboBox1Change);
    ListBox1->OnClick = Handler(this, &TForm27::ListBox1Click);
    SpeedButton1->OnClick = Handler(this, &TForm27::SpeedButton1Click);
    SpeedButton2->OnClick = Handler(this, &TForm27::SpeedButton2Click);
    Edit1->OnKeyPress = Handler(this, &TForm27::Edit1KeyPress);
    // The name and password boxes take the same key rule.
    Edit2->OnKeyPress = Handler(this, &TForm27::Edit1KeyPress);

    OnCreate = Handler(this, &TForm27::FormCreate);
    OnClose = Handler(this, &TForm27::FormClose);
    // Comes last, after every handler including OnCreate is assigned.
    DoCreate();
}

TForm27::~TForm27() {
    if (Form27 == this)
        Form27 = nullptr;
}

TSession& TForm27::Sesion() const {
    TUserSession* sesion = TUserSession::Actual();
    // Without a current login state there is no users session, so each query here fails with this
    // message.
    if (!sesion)
        throw Exception("No hay una empresa abierta.");
    return sesion->SesionUsuarios();
}

void TForm27::FormCreate(TObject*) {
    listaUsuarios();
    // Set after the list loads, so no right counts as ticked until a box is clicked.
    permisosMarcados = false;
}

void TForm27::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form27, Action);
}

void TForm27::listaUsuarios() {
    // Each reload resets the type to "Usuario Normal".
    ComboBox1->SetItemIndex(1);
    ListBox1->Clear();
    TQuery query(Sesion());
    query.SQL.SetText("select usuario from " + QuoteIdent(kTablaUsuarios));
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        ListBox1->Items().Add(SpanishCollation::Upper(query.FieldByName("usuario").AsString()));
    // With no rows, the list keeps its former visibility and gets no selection.
    if (ListBox1->Items().Count() > 0) {
        ListBox1->SetVisible(true);
        ListBox1->SetItemIndex(0);
        ListBox1->SetHeight(50);
    }
}

void TForm27::ComboBox1Change(TObject*) {
    const int tipo = ComboBox1->ItemIndex();
    // When nothing is selected (-1), nothing changes. Administrator ticks every box and normal
    // user clears every box, hidden ones included.
    if (tipo != 0 && tipo != 1)
        return;
    for (TCheckBox* casilla : m_casillas)
        casilla->SetChecked(tipo == 0);
}

void TForm27::CheckBoxClick(TObject*) {
    permisosMarcados = getPermisos();
}

bool TForm27::getPermisos() {
    // Only shown boxes count, so rights ticked only on hidden boxes never allow adding a user.
    for (const DefinicionCasilla& def : kCasillas)
        if (def.Visible && Casilla(def.Permiso)->Checked())
            return true;
    return false;
}

void TForm27::ListBox1Click(TObject*) {
    const int i = ListBox1->ItemIndex();
    // A click with no selection is ignored.
    if (i >= 0)
        muestraPermisos(ListBox1->Items()[i]);
}

void TForm27::muestraPermisos(const std::string& nombre) {
    TQuery query(Sesion());
    // coalesce lets a stored null name match an empty one. Unlike the delete and existence
    // queries, this one has no collation, so the lowered name must match exactly.
    query.SQL.SetText("select * from " + QuoteIdent(kTablaUsuarios) +
                      " where coalesce(usuario, '') = :usuario");
    query.ParamByName("usuario").SetAsString(SpanishCollation::Lower(nombre));
    query.Open();
    // An unknown name leaves the boxes as they were.
    if (query.IsEmpty())
        return;
    query.First();
    // Each right's column is read by its name, so hidden boxes are loaded too.
    for (int i = 0; i < NumPermisos; ++i) {
        const TPermiso permiso = PermisoEn(i);
        Casilla(permiso)->SetChecked(query.FieldByName(NombrePermiso(permiso)).AsBoolean());
    }
}

void TForm27::SpeedButton1Click(TObject*) {
    const int i = ListBox1->ItemIndex();
    if (i < 0)
        return;
    TQuery query(Sesion());
    // The row is matched under the collation named by SpanishCollation::Name, with the shown name
    // lowered again.
    query.SQL.SetText("delete from " + QuoteIdent(kTablaUsuarios) +
                      " where coalesce(usuario, '') = :usuario collate " +
                      QuoteIdent(SpanishCollation::Name));
    query.ParamByName("usuario").SetAsString(SpanishCollation::Lower(ListBox1->Items()[i]));
    query.ExecSQL();
    // Reloading selects the first remaining user and resets the type.
    listaUsuarios();
}

void TForm27::SpeedButton2Click(TObject*) {
    // The flag decides, not the boxes themselves, and only a box click refreshes the flag.
    if (!permisosMarcados) {
        Dialogs().MessageBox(TituloSeguridad(), "Debe seleccionar por lo menos un permiso.", MsgIcon::Warning,
                             MsgButtons::Ok);
        return;
    }

    const std::string usuario = Edit1->Text();
    const std::string clave = Edit2->Text();
    TQuery existe(Sesion());
    existe.SQL.SetText("select usuario from " + QuoteIdent(kTablaUsuarios) +
                       " where coalesce(usuario, '') = :usuario collate " +
                       QuoteIdent(SpanishCollation::Name));
    // The name is checked as typed, under the Spanish collation.
    existe.ParamByName("usuario").SetAsString(usuario);
    existe.Open();
    // When the name already exists, nothing is written and no message appears, but the list is
    // still reloaded.
    if (existe.IsEmpty()) {
        TTable tabla(Sesion(), kTablaUsuarios);
        tabla.Open();
        tabla.Append();
        tabla.FieldByName("usuario").SetAsString(usuario);
        // Only the hash from TUserSession::HashClave is stored.
        tabla.FieldByName("pass").SetAsString(TUserSession::HashClave(clave));
        // Combo index 0 or 1 becomes the type.
        tabla.FieldByName("tipo").SetAsInteger(ComboBox1->ItemIndex());
        for (int i = 0; i < NumPermisos; ++i) {
            const TPermiso permiso = PermisoEn(i);
            // All 24 rights are written, hidden boxes included.
            tabla.FieldByName(NombrePermiso(permiso)).SetAsBoolean(Casilla(permiso)->Checked());
        }
        tabla.Post();
        // The password is never shown back: one asterisk stands for each of its characters.
        Dialogs().MessageBox(TituloSeguridad(),
                             "Su clave de Acceso es:" + usuario + "#" + std::string(clave.size(), '*'),
                             MsgIcon::Warning, MsgButtons::Ok);
    }
    listaUsuarios();
}

void TForm27::Edit1KeyPress(TObject* Sender, char32_t& Key) {
    // The password box is masked: a refused or lowered key is told in a balloon, or the user
    // would store a password other than the one typed.
    static const KeyRule claves =
        KeyRule::Lower(KeyChars::LowerLetters + KeyChars::Digits + U"&" + KeyChars::Backspace);
    // Key becomes whatever the rule returns. The rule admits lower-case letters, digits, "&" and
    // backspace, so "#" can never enter a name or password and stays free to split the access key.
    Key = claves.Type(dynamic_cast<TControl*>(Sender), Key);
}
