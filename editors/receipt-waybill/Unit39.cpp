/*
 * Builds the waybill editor window entirely in code, keeps one instance in the global Form39, and
 * provides Unit39 helpers that act on that instance. The constructor creates menus, group boxes
 * and controls through the Crea* methods, sets the event handlers and then runs DoCreate.
 * FormCreate then sets defaults, reads the rate and settings files, publishes Form39 and loads
 * branches and series. The Unit39 free functions act through Form39 and return without effect when
 * no editor exists. Generating the waybill is delegated to the replaceable OnGenerarCartaPorte
 * hook, which by default calls Unit39::GenerateWaybill.
 */
#include "Unit39.h"

#include "CeldaConceptos.h"

#include "ChildWindows.h"
#include "CompanyTables.h"
#include "ControlesEditor.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "DialogosPequenos.h"
#include "Format.h"
#include "ImportacionFactura.h"
#include "Productos.h"
#include "Program.h"
#include "ProgramFolder.h"
#include "ReglasFactura.h"
#include "Unit21.h"
#include "Unit39Road.h"
#include "Unit40.h"
#include "Unit9.h"

#include <filesystem>

// Set in FormCreate and cleared only by the instance it points to; each Unit39 helper checks it
// before use.
TForm39* Form39 = nullptr;

// A static hook that BitBtn2Click calls only if it is set; replacing it changes what "Generar
// Carta Porte" does for every instance.
std::function<void(TForm39&)> TForm39::OnGenerarCartaPorte = [](TForm39& f) { Unit39::GenerateWaybill(f); };

namespace {

// An amount of the totals panel: bold, right-aligned.
TLabel* Monto(TWinControl* padre, int x, int y, int ancho) {
    // With auto-size off, the label keeps the given width, so the right alignment lines amounts up
    // at the box's right edge. "$  0.00", with two spaces, is the same caption ClearConcepts
    // restores.
    auto* l = new TLabel(padre);
    l->SetAutoSize(false);
    l->SetAlignment(TAlignment::taRightJustify);
    l->Font().SetStyle({TFontStyle::fsBold});
    l->Font().SetSize(11);
    l->SetBounds(x, y, ancho, 20);
    l->SetCaption("$  0.00");
    return l;
}

TMenuItem* Opcion(TMenu* menu, TMenuItem* padre, const char* nombre, const char* texto) {
    auto* item = new TMenuItem(menu);
    item->SetName(nombre);
    item->SetCaption(texto);
    (padre ? padre : menu->Items())->Add(item);
    return item;
}

TBitBtn* Boton(TWinControl* padre, const char* texto, int x, int y, int ancho, int alto) {
    auto* b = new TBitBtn(padre);
    b->SetCaption(texto);
    b->SetBounds(x, y, ancho, alto);
    return b;
}

} // namespace

TForm39::TForm39(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form39");
    SetCaption("Carta Porte");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(763);
    SetClientHeight(794);
    // Key preview lets the form's OnKeyDown see each key before the focused control does, which
    // the Esc handling below depends on.
    SetKeyPreview(true);

    // Menus come first because the group boxes built next attach PopupMenu1 and JvPopupMenu1.
    CreaMenus();
    CreaReceptor();
    CreaTransporte();
    CreaConcepto();
    CreaInferior();
    CreaTotales();
    CreaDialogosArchivo();
    ConectaCampos();

    OnCreate = Handler(this, &TForm39::FormCreate);
    OnShow = Handler(this, &TForm39::FormShow);
    OnClose = Handler(this, &TForm39::FormClose);
    // Esc hides the drop lists wherever the focus is.
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        ApplicationEvents1ShortCut(sender, key, shift);
    };
    // Runs last, so the creation handler (FormCreate) finds every control built and every handler
    // set.
    DoCreate();
}

TForm39::~TForm39() {
    // The global is cleared only if it still names this window, so destroying another instance
    // leaves it alone.
    if (Form39 == this)
        Form39 = nullptr;
}

void TForm39::CreaMenus() {
    PopupMenu1 = new TPopupMenu(this);
    issh = Opcion(PopupMenu1, nullptr, "issh", "Concepto que Causa ISSH");
    isf = Opcion(PopupMenu1, nullptr, "isf", "Concepto que causa Retención Sobre Flete");
    iepsm = Opcion(PopupMenu1, nullptr, "iepsm", "Concepto que causa IEPS");
    itemeiva = Opcion(PopupMenu1, nullptr, "itemeiva", "Concepto Excento de IVA");
    itemtiva = Opcion(PopupMenu1, nullptr, "itemtiva", "Concepto IVA 0%");
    InfoAduana = Opcion(PopupMenu1, nullptr, "InfoAduana", "Información Aduanera");
    InfoAduana->SetVisible(false);
    Descripcinadicional1 = Opcion(PopupMenu1, nullptr, "Descripcinadicional1", "Descripción adicional");
    Descripcinadicional1->SetVisible(false);

    JvPopupMenu1 = new TPopupMenu(this);
    ImportarFactura1 = Opcion(JvPopupMenu1, nullptr, "ImportarFactura1", "Importar Factura");
    Opcion(JvPopupMenu1, nullptr, "N1", "-");
    GuardarFactura1 = Opcion(JvPopupMenu1, nullptr, "GuardarFactura1", "Guardar Factura");
    AbrirFactura1 = Opcion(JvPopupMenu1, nullptr, "AbrirFactura1", "Abrir Factura");
    Opcion(JvPopupMenu1, nullptr, "N2", "-");
    InformacinAdicional1 = Opcion(JvPopupMenu1, nullptr, "InformacinAdicional1", "Información Adicional");
    IVA1 = Opcion(JvPopupMenu1, nullptr, "IVA1", "IVA");
    N161 = Opcion(JvPopupMenu1, IVA1, "N161", "16%");
    N111 = Opcion(JvPopupMenu1, IVA1, "N111", "11%");
    // 16% is the initially checked IVA option.
    N161->SetChecked(true);
}

void TForm39::CreaReceptor() {
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Datos Fiscales de Receptor");
    GroupBox1->SetBounds(8, 4, 747, 248);
    GroupBox1->SetPopupMenu(JvPopupMenu1);
    TGroupBox* g = GroupBox1;

    Label2 = EtiquetaEn(g, "RFC", 10, 24);
    Edit2 = CajaEn(g, 45, 20, 130, "", 13);
    Label1 = EtiquetaEn(g, "Razon Social", 185, 24);
    Edit1 = CajaEn(g, 275, 20, 424);
    SpeedButton1 = new TSpeedButton(g);
    SpeedButton1->SetCaption("+");
    SpeedButton1->SetBounds(705, 20, 32, 24);
    SpeedButton1->SetHint(
        "Agregar Clientes,\r\nPresione este Boton si desea abrir la ventana para agregar Clientes.");
    SpeedButton1->SetShowHint(true);

    Label3 = EtiquetaEn(g, "Verificar Dirección", 10, 56);
    StaticText1 = new TStaticText(g);
    StaticText1->SetBounds(140, 50, 597, 38);
    StaticText1->SetColor(clWhite);
    StaticText1->SetBorderStyle(TStaticBorderStyle::sbsSingle);

    Label11 = EtiquetaEn(g, "Tipo de Factura", 10, 100);
    ComboBox2 =
        ListaEn(g, 140, 96, 230, {"Venta Normal", "Venta a publico general", "Venta a extranjeros sin RFC"});
    CheckBox7 = CasillaEn(g, "Detallista", 390, 98, 90);
    Label12 = EtiquetaEn(g, "Orden de Compra", 485, 100);
    Edit4 = CajaEn(g, 600, 96, 137, "", 15);
    Edit4->SetEnabled(false);

    Label26 = EtiquetaEn(g, "Moneda", 10, 130);
    ComboBox1 =
        ListaEn(g, 140, 126, 280,
                {"MXN Moneda Nacional (Peso Mexicano)", "USD Dolar Estadounidense", "EUR Moneda Europea"});
    chk1 = CasillaEn(g, "Mostrar Divisas", 430, 128, 140);
    CheckBox1 = CasillaEn(g, "Factura a Credito", 580, 128, 157);

    Label5 = EtiquetaEn(g, "Motivo del descuento", 10, 160);
    Edit20 = CajaEn(g, 140, 156, 280, "N/A", 50);
    Label30 = EtiquetaEn(g, "Fecha Limite de pago", 430, 160);
    DateTimePicker1 = new TDateTimePicker(g);
    DateTimePicker1->SetBounds(580, 156, 157, 22);
    DateTimePicker1->SetEnabled(false);

    Label27 = EtiquetaEn(g, "Forma de pago", 10, 190);
    ComboBox6 = ListaEn(g, 140, 186, 280,
                        {"PAGO EN UNA SOLA EXHIBICION", "PARCIALIDADES", "PARCIALIDAD X DE Y"}, false);
    Label42 = EtiquetaEn(g, "Metodo de pago", 430, 190);
    ComboBox5 = ListaEn(g, 580, 186, 157,
                        {"Cheque", "Deposito en cuenta", "Efectivo", "Tarjeta de credito",
                         "Tarjeta de debito", "Donativo en especie", "No Identificado"},
                        false);
    Label34 = EtiquetaEn(g, "", 10, 214);
    Label43 = EtiquetaEn(g, "", 250, 214);
    Label41 = EtiquetaEn(g, "", 10, 230);
    for (TLabel* l : {Label34, Label41, Label43})
        l->Font().SetStyle({});
    EtiquetaEn(g, "Número de Cuenta", 430, 218);
    Edit9 = CajaEn(g, 580, 214, 157);

    // The drop lists lie over the boxes below them.
    ListBox2 = new TListBox(g);
    ListBox2->SetBounds(45, 42, 130, 50);
    ListBox2->SetVisible(false);
    ListBox1 = new TListBox(g);
    ListBox1->SetBounds(275, 42, 430, 50);
    ListBox1->SetVisible(false);
}

void TForm39::CreaTransporte() {
    GroupBox6 = new TGroupBox(this);
    GroupBox6->SetCaption("Detalles del Transporte");
    GroupBox6->SetBounds(8, 254, 747, 56);
    GroupBox6->SetPopupMenu(JvPopupMenu1);
    TGroupBox* g = GroupBox6;
    const int ancho = 140;
    // The buttons are spaced 146 pixels apart, 140 wide plus a 6-pixel gap; the last one is 146
    // wide.
    BitBtn4 = Boton(g, "Origen/Destino", 10, 22, ancho, 26);
    BitBtn5 = Boton(g, "Chofer", 10 + 146, 22, ancho, 26);
    BitBtn6 = Boton(g, "Matricula(s)", 10 + 2 * 146, 22, ancho, 26);
    BitBtn7 = Boton(g, "Mercancias", 10 + 3 * 146, 22, ancho, 26);
    BitBtn8 = Boton(g, "Fecha del Transporte", 10 + 4 * 146, 22, 146, 26);
}

void TForm39::CreaConcepto() {
    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Concepto");
    GroupBox2->SetBounds(8, 312, 747, 70);
    GroupBox2->SetPopupMenu(PopupMenu1);
    TGroupBox* g = GroupBox2;
    Label14 = EtiquetaEn(g, "Unidad", 10, 20);
    ComboBox3 =
        ListaEn(g, 10, 38, 120,
                {"No Aplica", "KILO",          "GRAMO",    "METRO LINEAL", "METRO CUADRADO", "METRO CUBICO",
                 "PIEZA",     "CABEZA",        "LITRO",    "PAR",          "KILOWATT",       "MILLAR",
                 "JUEGO",     "KILOWATT/HORA", "TONELADA", "BARRIL",       "GRAMO NETO",     "DECENAS",
                 "CIENTOS",   "DOCENAS",       "CAJA",     "BOTELLA"},
                false);
    Label16 = EtiquetaEn(g, "Descripción", 136, 20);
    Edit13 = CajaEn(g, 136, 38, 290);
    Label15 = EtiquetaEn(g, "Cantidad", 432, 20);
    Edit12 = CajaEn(g, 432, 38, 60, "0.00");
    Label17 = EtiquetaEn(g, "Precio", 498, 20);
    Edit14 = CajaEn(g, 498, 38, 70, "0.00");
    Label18 = EtiquetaEn(g, "Importe", 574, 20);
    Edit15 = CajaEn(g, 574, 38, 76, "0.00");
    for (TEdit* e : {Edit12, Edit14, Edit15})
        e->SetAlignment(TAlignment::taRightJustify);
    BitBtn1 = Boton(g, "Agregar", 656, 36, 82, 26);
    ListBox3 = new TListBox(g);
    ListBox3->SetBounds(136, 60, 290, 50);
    ListBox3->SetVisible(false);
    // Every control in the concept box gets PopupMenu1, so the per-concept tax options open from
    // any of its fields.
    for (int i = 0; i < g->ControlCount(); ++i)
        g->Controls(i)->SetPopupMenu(PopupMenu1);
}

void TForm39::CreaInferior() {
    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetBounds(8, 386, 747, 152);
    // Column 0 has no title, and the five data columns are 1 to 5. Two rows with one fixed row
    // keep a blank data row when there are no concepts.
    StringGrid1->SetColCount(6);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetOptions({TGridOption::goRowSelect});
    StringGrid1->SetDefaultDrawing(false);
    StringGrid1->SetPopupMenu(PopupMenu1);
    AnchosColumnasConcepto(StringGrid1);

    GroupBox5 = new TGroupBox(this);
    GroupBox5->SetCaption("Pagaré");
    GroupBox5->SetBounds(8, 542, 250, 72);
    GroupBox5->SetPopupMenu(JvPopupMenu1);
    CheckBox4 = CasillaEn(GroupBox5, "Mostrar pagaré", 8, 22, 150);
    CheckBox4->SetEnabled(false);
    Label6 = EtiquetaEn(GroupBox5, "Interés mensual %", 8, 48);
    Edit3 = CajaEn(GroupBox5, 150, 44, 60, "0.0", 5);
    Edit3->SetEnabled(false);

    GroupBox7 = new TGroupBox(this);
    GroupBox7->SetCaption("Impuesto Local Trasladado");
    GroupBox7->SetBounds(8, 618, 250, 50);
    GroupBox7->SetPopupMenu(JvPopupMenu1);
    Edit5 = CajaEn(GroupBox7, 8, 20, 90, "N/A", 15);
    Edit6 = CajaEn(GroupBox7, 104, 20, 44, "0", 5);
    Label28 = Monto(GroupBox7, 152, 21, 92);
    GroupBox8 = new TGroupBox(this);
    GroupBox8->SetCaption("Impuesto Local Retenido");
    GroupBox8->SetBounds(8, 672, 250, 50);
    GroupBox8->SetPopupMenu(JvPopupMenu1);
    Edit7 = CajaEn(GroupBox8, 8, 20, 90, "N/A", 15);
    Edit8 = CajaEn(GroupBox8, 104, 20, 44, "0", 5);
    Label29 = Monto(GroupBox8, 152, 21, 92);
    for (TLabel* l : {Label28, Label29})
        l->Font().SetSize(9);

    Label40 = EtiquetaEn(this, "Series y Folios", 268, 548);
    ComboBox9 = ListaEn(this, 268, 566, 240, {});
    Label25 = EtiquetaEn(this, "Matriz - Sucursal", 268, 598);
    ComboBox4 = ListaEn(this, 268, 616, 240, {});
    BitBtn3 = Boton(this, "Limpiar Campos", 268, 684, 240, 40);
    BitBtn2 = Boton(this, "Generar Carta Porte", 268, 734, 240, 48);
    BitBtn2->Font().SetStyle({TFontStyle::fsBold});

    // Right of the client area: never seen by the user.
    Label4 = EtiquetaEn(this, "Tipo de IVA", 800, 10);
    ComboBox10 = ListaEn(this, 800, 30, 160, {"IVA Tasa 0%", "Excento de IVA", "IVA Normal"});
    ComboBox7 = ListaEn(this, 800, 60, 160, {"Factura Normal", "Nota de Credito"});
    ListBox4 = new TListBox(this);
    ListBox4->SetBounds(800, 90, 160, 50);
    Memo1 = new TMemo(this);
    Memo1->SetBounds(800, 150, 160, 50);
    CheckBox5 = CasillaEn(this, "Codigo de barras", 800, 210, 160);
    CheckBox5->SetVisible(false);
    CheckBox6 = CasillaEn(this, "Enviar por email", 800, 240, 160);
    CheckBox6->SetVisible(false);
}

void TForm39::CreaTotales() {
    GroupBox4 = new TGroupBox(this);
    GroupBox4->SetBounds(516, 542, 239, 248);
    GroupBox4->SetPopupMenu(JvPopupMenu1);
    TGroupBox* t = GroupBox4;
    const int xMonto = 112;
    const int anchoMonto = 120;
    // Row i is placed at 10 + 26·i. Row 3 carries both the IEPS pair and the retained-IVA check
    // and amount, and FormCreate hides the IEPS pair.
    const auto fila = [](int i) { return 10 + i * 26; };
    Label19 = EtiquetaEn(t, "Sub-Total:", 6, fila(0) + 3);
    Label22 = Monto(t, xMonto, fila(0), anchoMonto);
    Label7 = EtiquetaEn(t, "Desc:", 6, fila(1) + 3);
    Edit21 = CajaEn(t, 60, fila(1), 44, "0", 5);
    Edit21->SetEnabled(false);
    Label33 = Monto(t, xMonto, fila(1), anchoMonto);
    Label20 = EtiquetaEn(t, "IVA:", 6, fila(2) + 3);
    // "15" is only the initial text; LeeAjustes writes the configured rate over it.
    Edit16 = CajaEn(t, 60, fila(2), 44, "15", 5);
    Label23 = Monto(t, xMonto, fila(2), anchoMonto);
    Label10 = EtiquetaEn(t, "IEPS:", 6, fila(3) + 3);
    Label9 = Monto(t, xMonto, fila(3), anchoMonto);
    CheckBox2 = CasillaEn(t, "Ret. IVA %", 6, fila(3) + 1, 100);
    Label38 = Monto(t, xMonto, fila(3), anchoMonto);
    CheckBox3 = CasillaEn(t, "ISN", 6, fila(4) + 1, 54);
    Edit22 = CajaEn(t, 60, fila(4), 44, "0");
    Edit22->SetEnabled(false);
    Label37 = Monto(t, xMonto, fila(4), anchoMonto);
    ComboBox8 = ListaEn(t, 6, fila(5), 52, {"ISSH", "RSF"}, false);
    Edit23 = CajaEn(t, 60, fila(5), 44, "0");
    Edit23->SetEnabled(false);
    Label39 = Monto(t, xMonto, fila(5), anchoMonto);
    Label8 = EtiquetaEn(t, "Servicios:", 6, fila(6) + 3);
    // Up to eight characters with two decimals, enabled only when the advanced settings allow
    // services.
    JvValidateEdit1 = new TValidateEdit(t, TValidateDisplay::Currency);
    JvValidateEdit1->SetBounds(xMonto, fila(6), anchoMonto, 22);
    JvValidateEdit1->SetMaxLength(8);
    JvValidateEdit1->SetDecimals(2);
    JvValidateEdit1->SetEnabled(false);
    Label21 = EtiquetaEn(t, "Total:", 6, fila(7) + 8);
    Label24 = Monto(t, xMonto, fila(7) + 6, anchoMonto);
    Label24->Font().SetSize(12);
    for (TLabel* l : {Label19, Label7, Label20, Label10, Label8, Label21})
        l->Font().SetStyle({TFontStyle::fsBold});
    for (TEdit* e : {Edit21, Edit16, Edit22, Edit23, Edit6, Edit8})
        e->SetAlignment(TAlignment::taRightJustify);
}

void TForm39::CreaDialogosArchivo() {
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = "Invoice Import|*.txt|Invoice Import Standar|*.iss";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = "Invoice Open Format|*.isf";
    SaveDialog1->DefaultExt = "*.isf";
    OpenDialog2 = new TOpenDialog(this);
    OpenDialog2->Filter = "Invoice Open Format|*.isf";
}

void TForm39::FormCreate(TObject*) {
    // 1
    Label10->SetVisible(false);
    Label9->SetVisible(false);
    iepsm->SetVisible(false);
    // These are the program-wide format settings, so every parse and format of amounts expects "."
    // for decimals and "," for thousands.
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    DateTimePicker1->SetDate(Date());
    // 2
    if (Data) {
        const TColor fondo = 15793151;
        const std::pair<TControl*, std::pair<const char*, const char*>> globos[] = {
            {ComboBox6, {"Forma de Pago", "Pago en una sola Exhibicion o Parcialidad n de x"}},
            {Edit20, {"Motivo de descuento", "Motivo por el cual se realiza el descuento"}},
            {StaticText1, {"Direccion", "Muestra la direccion del cliente"}},
            {CheckBox1,
             {"Facurar a credito",
              "Habilita la leyenda y condiciones de pago para la venta a credito y/o pago con cheque"}},
            {DateTimePicker1,
             {"Fecha Limite de pago", "Fecha limite que mostrara la factura para ser pagada"}},
            {ComboBox10, {"Tipo de IVA", "Elija el tipo de IVA, Traslado,Tasa 0% o Exento"}},
            {ComboBox2,
             {"Tipo de Factura",
              "Elija el tipo de factura, Venta Normal, Venta a Publico Gral. o Venta a extranjeros"}},
            {ComboBox5, {"Metodo de Pago", "Elija el metodo de pago, Efectivo, Cheque, Etc..."}},
            {ComboBox9, {"Series/Folios", "Elija la serie a utilizar: Serie -> Folio"}},
            {CheckBox2, {"IVA Ret. 100%", "Retencion que aplican instancia de gobierno"}},
            {CheckBox3, {"ISN", "Retencion local, Impuesto Sobre Nomina"}},
            {ComboBox8,
             {"Retencion Local", "Traslado local, Impuesto Sobre Servicios de Hospedaje\r\n(en la mayoria de "
                                 "los estados es de 2% pero existen algunos que es del 3%)"}},
            {Edit1, {"Razon Social", "Presione F1 para buscar un cliente registrado"}},
            {Edit2, {"RFC", "Presione F1 para buscar un cliente registrado"}},
        };
        for (const auto& [control, globo] : globos)
            Data->muestraGlobo(control, 1, globo.first, globo.second, fondo, 0);
    }
    // 3
    OpenDialog1->Title = ProductName;
    OpenDialog2->Title = ProductName;
    SaveDialog1->Title = ProductName;
    SpecialData = {};
    ViewUses = false;
    TemplateFile.clear();
    FormatFile.clear();
    // 4
    for (TComboBox* c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox6, ComboBox7})
        c->SetItemIndex(0);
    ComboBox10->SetItemIndex(2);
    ComboBox5->SetItemIndex(2);
    // 5
    const char* titulos[] = {"", "Uni", "Descripcion", "Cant", "Precio", "Importe"};
    for (int c = 1; c < 6; ++c)
        StringGrid1->SetCells(c, 0, titulos[c]);
    Unit39::ZeroTotals();
    Unit39::ConceptCount = 0;
    LoadingDraft = false;
    // 8 to 11 first: the totals need the rate and the precision option.
    LeeAjustes();
    // Published before the recalculation, because RecalculateTotals returns without doing anything
    // while Form39 is null.
    Form39 = this;
    Unit39::RecalculateTotals(StringGrid1, 0);
    // Restores the single blank data row under the header after the recalculation.
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    // 6, 7
    if (Data) {
        ComboBox4->Items().Clear();
        for (const std::string& sucursal : BranchAliases(*Data->QNTDB, Data->claveEmpresa))
            ComboBox4->Items().Add(sucursal);
        const int matriz = ComboBox4->Items().IndexOf("MATRIZ");
        // The "MATRIZ" branch is preferred, falling back to the first listed branch.
        ComboBox4->SetItemIndex(matriz >= 0 ? matriz : 0);
        // Series depend on the selected branch's text, so they are loaded after the branch is
        // chosen.
        LoadSeries();
    }
    // 12
    ComboBox7->Items().SetStrings(0, Donataria ? "Donativo en especie" : "Factura Normal");
    ComboBox7->SetItemIndex(0);
    Donataria = false;
}

void TForm39::LeeAjustes() {
    // 8
    if (Data) {
        const std::string archivo =
            (std::filesystem::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "IVA.ini")).string();
        // The rate is read from the company's "<clave>IVA.ini" under "db" for today's date and
        // shared through Data->tasaIVA.
        Unit39::IvaRateText = Productos::LeeTasaIVA(archivo, Date());
        Data->tasaIVA = Unit39::IvaRateText;
    } else {
        // Without Data the rate follows the date: "16" on or after 2010-01-01, "15" before.
        Unit39::IvaRateText = Date() >= EncodeDate(2010, 1, 1) ? "16" : "15";
    }
    Edit16->SetText(Unit39::IvaRateText);
    // 9, 11
    AdditionalInfo = TAditionalInfo();
    TaxRates = TReal();
    const std::string clave = Data ? Data->claveEmpresa : std::string();
    if (Data && AdvancedSettings::FileExists(ProgramFolder(), clave)) {
        TakeSettings(AdvancedSettings::Read(ProgramFolder(), clave, AdvancedSettings::NoAuthorizationDate()));
        JvValidateEdit1->SetEnabled(ServicesEnabled);
    }
    // 10
    if (PrinterSettings::FileExists(ProgramFolder())) {
        TakePrinter(PrinterSettings::Read(ProgramFolder()));
        // In the control framework, a maximum length of 0 means no limit, so the description is
        // capped at 13 characters only when TicketAlways is set.
        Edit13->SetMaxLength(TicketAlways ? 13 : 0);
    }
}

void TForm39::FormShow(TObject*) {
    // Captures the IVA box text each time the window is shown.
    Unit39::TipoIva = Edit16->Text();
    chk1->SetChecked(false);
    ComboBox1->SetItemIndex(0);
    ComboBox1->SetEnabled(false);
    Edit4->SetEnabled(false);
    // Clears the additional-description window's memo only if that window exists.
    if (TDescAdiF* descripcion = TDescAdiF::Instance())
        descripcion->Memo1->Clear();
}

void TForm39::FormClose(TObject*, TCloseAction& Action) {
    AdditionalInfo = TAditionalInfo();
    // Transport details are cleared on close, along with Form40's two boxes when that window
    // exists. Closing then follows CloseBackToMainWindow, which receives Action.
    Unit39::rDetallesTransporte.Clear();
    if (DetallesTransporteFRM40) {
        DetallesTransporteFRM40->Edit1->Clear();
        DetallesTransporteFRM40->Edit2->Clear();
    }
    CloseBackToMainWindow(Form39, Action);
}

void TForm39::ShowReceptorAddress() {
    StaticText1->SetCaption(
        ReglasFactura::DireccionReceptor(Receptor, ReglasFactura::BlancoDireccion::Extra));
    // CanFocus guards against focusing a hidden or disabled check box.
    if (CheckBox1->CanFocus())
        CheckBox1->SetFocus();
}

void TForm39::LoadSeries() {
    // The list is emptied even without Data, so no series from a previous branch remains
    // selectable.
    ComboBox9->Clear();
    if (!Data)
        return;
    for (const std::string& serie : BranchSeries(*Data->QNTDB, Data->claveEmpresa, ComboBox4->Text(), 3))
        ComboBox9->Items().Add(serie);
    if (ComboBox9->Items().Count() > 0)
        ComboBox9->SetItemIndex(0);
}

std::string TForm39::PatronImporte() const {
    return TTotalesFactura::PatronImporte(SixDecimals);
}

void TForm39::BitBtn3Click(TObject*) {
    // Nothing is cleared unless the user answers Yes; receptor and concepts are then cleared
    // together.
    if (Dialogs().MessageBox(TituloEditor(" Facturación"), "¿Desea borrar los datos?", MsgIcon::Question,
                             MsgButtons::YesNo) == ModalResult::Yes) {
        Unit39::ClearReceptor();
        Unit39::ClearConcepts();
    }
}

void TForm39::BitBtn2Click(TObject*) {
    if (OnGenerarCartaPorte)
        OnGenerarCartaPorte(*this);
}

void TForm39::ApplicationEvents1ShortCut(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        ListBox1->SetVisible(false);
        ListBox2->SetVisible(false);
        ListBox3->SetVisible(false);
    }
}

// Reads the tax boxes as text, and Totals interprets them.
TOpcionesTotales TForm39::CajasTotales() const {
    TOpcionesTotales op;
    op.iva = Edit16->Text();
    op.descuento = Edit21->Text();
    op.retieneIva = CheckBox2->Checked();
    op.isn = CheckBox3->Checked();
    op.tasaIsn = Edit22->Text();
    op.tasaIsshRsf = Edit23->Text();
    op.tasaLocalTrasladado = Edit6->Text();
    op.tasaLocalRetenido = Edit8->Text();
    op.montoServicios = JvValidateEdit1->Value();
    return op;
}

namespace Unit39 {

void RecalculateTotals(TStringGrid* grid, int n) {
    TForm39* f = Form39;
    if (!f)
        return;
    // Computed first: a box that holds no number stops here and the window keeps what it showed.
    const TResultadoTotales r = Totals(*f, f->CajasTotales(), n);
    // Concept count n needs n + 1 rows (3 concepts, 4 rows); with no concepts, one blank row is
    // kept and cleared.
    grid->SetRowCount(n > 0 ? n + 1 : 2);
    if (n == 0)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, 1, "");
    // Ninguno leaves the IVA type, rate text and its enabled state as they were. Otherwise the
    // enum's value is used directly as the IVA type's list index.
    if (r.tipoIva != TipoIva::Ninguno) {
        f->ComboBox10->SetItemIndex(int(r.tipoIva));
        f->Edit16->SetText(r.textoIva);
        f->Edit16->SetEnabled(r.ivaHabilitado);
    }
    // An ISSH or RSF choice enables its rate box and selects index 0 for "ISSH", 1 for "RSF".
    if (!r.eleccionIsshRsf.empty()) {
        f->Edit23->SetEnabled(true);
        f->ComboBox8->SetItemIndex(r.eleccionIsshRsf == "ISSH" ? 0 : 1);
    }
    // Result rows fill grid rows 1 onward, columns 1 to 5; column 0 is never written.
    for (int i = 0; i < int(r.filas.size()); ++i)
        for (int c = 0; c < 5; ++c)
            grid->SetCells(c + 1, i + 1, r.filas[size_t(i)][size_t(c)]);
    const TEtiquetasTotales e = TTotalesFactura::Etiquetas(r, f->SixDecimals, true);
    f->Label22->SetCaption(e.subtotal);
    f->Label33->SetCaption(e.descuento);
    f->Label23->SetCaption(e.iva);
    f->Label38->SetCaption(e.ivaRetenido);
    f->Label37->SetCaption(e.isn);
    f->Label9->SetCaption(e.ieps);
    f->Label39->SetCaption(e.isshRsf);
    f->Label28->SetCaption(e.localTrasladado);
    f->Label29->SetCaption(e.localRetenido);
    f->Label24->SetCaption(e.total);
    grid->Invalidate();
}

void DeleteConceptRow(int k) {
    RemoveConceptRow(k);
    // After the last concept is removed, the totals are zeroed and the ISSH/RSF choice and rate
    // are cleared with them.
    if (ConceptCount == 0) {
        ZeroTotals();
        if (Form39) {
            Form39->ComboBox8->SetItemIndex(-1);
            Form39->Edit23->SetText("0");
        }
    }
    if (Form39)
        Form39->StringGrid1->Invalidate();
}

void ClearReceptor() {
    TForm39* f = Form39;
    if (!f)
        return;
    // 1
    f->Edit1->Clear();
    f->Edit2->Clear();
    // ResetReceptor runs before ShowReceptorAddress at the end, so the address panel shows the
    // emptied receptor.
    f->ResetReceptor();
    f->SpecialData = {};
    // 2
    f->Edit21->SetText("0");
    f->Edit21->SetEnabled(false);
    f->Edit4->Clear();
    f->Edit20->SetText("N/A");
    f->ComboBox2->SetItemIndex(0);
    f->ComboBox10->SetItemIndex(2);
    f->CheckBox1->SetChecked(false);
    f->CheckBox2->SetChecked(false);
    f->CheckBox3->SetChecked(false);
    f->DateTimePicker1->SetEnabled(false);
    f->Edit22->SetText("0");
    f->Edit23->SetText("0");
    f->ComboBox8->SetItemIndex(-1);
    f->ComboBox7->SetItemIndex(0);
    // 3
    f->LoadSeries();
    // 4
    f->ShowReceptorAddress();
}

void ClearConcepts() {
    TForm39* f = Form39;
    if (!f)
        return;
    // The count is reset before the grid, so later recalculations see no concepts.
    ConceptCount = 0;
    f->StringGrid1->SetRowCount(2);
    for (int c = 0; c < f->StringGrid1->ColCount(); ++c)
        f->StringGrid1->SetCells(c, 1, "");
    ZeroTotals();
    f->Edit5->SetText("N/A");
    f->Edit7->SetText("N/A");
    f->Edit6->SetText("0");
    f->Edit8->SetText("0");
    f->ComboBox3->SetItemIndex(0);
    f->Edit13->Clear();
    f->Edit12->SetText("0.0");
    f->Edit14->SetText("0.00");
    f->Edit15->SetText("0.00");
    for (TLabel* l : {f->Label22, f->Label23, f->Label24, f->Label33, f->Label28, f->Label29})
        l->SetCaption("$  0.00");
    f->JvValidateEdit1->SetValue(0);
    f->Edit3->SetText("0.0");
    f->CheckBox4->SetChecked(false);
    f->CheckBox7->SetChecked(false);
    f->chk1->SetChecked(false);
    f->Edit4->Clear();
    f->Edit4->SetEnabled(false);
    f->ComboBox1->SetItemIndex(0);
    f->ComboBox1->SetEnabled(false);
    f->ComboBox6->SetItemIndex(0);
    for (TLabel* l : {f->Label34, f->Label41, f->Label43})
        l->SetCaption("");
}

bool SelectOrAddComboItem(TComboBox* combo, const std::string& text) {
    // Both combo helpers delegate unchanged to the invoice editor's versions in Unit8.
    return Unit8::SelectOrAddComboItem(combo, text);
}

void SelectComboText(TComboBox* combo, const std::string& text) {
    Unit8::SelectComboText(combo, text);
}

} // namespace Unit39
