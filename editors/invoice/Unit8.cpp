#include "Unit8.h"

#include "CalculoIEPS.h"
#include "CeldaConceptos.h"
#include "ChildWindows.h"
#include "CompanyTables.h"
#include "ControlesEditor.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "DialogosPequenos.h"
#include "Format.h"
#include "ImgList.h"
#include "Productos.h"
#include "ProgramFolder.h"
#include "ProgramPictures.h"
#include "ReglasFactura.h"
#include "Unit21.h"
#include "Unit9.h"

#include <filesystem>

TForm8* Form8 = nullptr;

namespace {

TLabel* Etiqueta(TWinControl* padre, const std::string& texto, int x, int y) {
    return EtiquetaEn(padre, texto, x, y);
}

TEdit* Caja(TWinControl* padre, int x, int y, int ancho, const std::string& texto = "", int maximo = 0) {
    return CajaEn(padre, x, y, ancho, texto, maximo);
}

TComboBox* Lista(TWinControl* padre, int x, int y, int ancho, std::initializer_list<const char*> items,
                 bool soloLista = true) {
    return ListaEn(padre, x, y, ancho, items, soloLista);
}

TCheckBox* Casilla(TWinControl* padre, const std::string& texto, int x, int y, int ancho) {
    return CasillaEn(padre, texto, x, y, ancho);
}

// An amount of the totals panel: bold, 12 points, right-aligned.
TLabel* Monto(TWinControl* padre, int x, int y, int ancho) {
    auto* l = new TLabel(padre);
    l->SetAutoSize(false);
    l->SetAlignment(TAlignment::taRightJustify);
    l->Font().SetStyle({TFontStyle::fsBold});
    l->Font().SetSize(12);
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

std::string RutaEmpresa(const std::string& archivo) {
    return (std::filesystem::path(ProgramFolder()) / "db" / (Data->claveEmpresa + archivo)).string();
}

} // namespace

TForm8::TForm8(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form8");
    SetCaption("Factura Comercial");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(743);
    SetClientHeight(756);
    SetKeyPreview(true);

    CreaMenus();
    CreaReceptor();
    CreaConcepto();
    CreaInferior();
    CreaDialogosArchivo();
    ConectaCampos();

    OnCreate = Handler(this, &TForm8::FormCreate);
    OnShow = Handler(this, &TForm8::FormShow);
    OnClose = Handler(this, &TForm8::FormClose);
    // Esc hides the drop lists wherever the focus is.
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        ApplicationEvents1ShortCut(sender, key, shift);
    };
    DoCreate();
}

TForm8::~TForm8() {
    if (Form8 == this)
        Form8 = nullptr;
}

void TForm8::CreaMenus() {
    PopupMenu1 = new TPopupMenu(this);
    issh = Opcion(PopupMenu1, nullptr, "issh", "Concepto que Causa ISSH");
    isf = Opcion(PopupMenu1, nullptr, "isf", "Concepto que causa Retención Sobre Flete");
    iepsm = Opcion(PopupMenu1, nullptr, "iepsm", "Concepto que causa IEPS (Tabaco y Alcohol)");
    ConceptoquecausaIEPSGasolina1 =
        Opcion(PopupMenu1, nullptr, "ConceptoquecausaIEPSGasolina1", "Concepto que causa IEPS (Gasolina)");
    itemeiva = Opcion(PopupMenu1, nullptr, "itemeiva", "Concepto Exento de IVA");
    itemtiva = Opcion(PopupMenu1, nullptr, "itemtiva", "Concepto IVA 0%");
    InfoAduana = Opcion(PopupMenu1, nullptr, "InfoAduana", "Información Aduanera");
    Descripcinadicional1 = Opcion(PopupMenu1, nullptr, "Descripcinadicional1", "Descripción adicional");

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
}

void TForm8::CreaReceptor() {
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Datos Fiscales de Receptor");
    GroupBox1->SetBounds(8, 4, 727, 262);
    GroupBox1->SetPopupMenu(JvPopupMenu1);
    TGroupBox* g = GroupBox1;

    Label2 = Etiqueta(g, "RFC", 10, 24);
    Edit2 = Caja(g, 45, 20, 130, "", 13);
    Label1 = Etiqueta(g, "Razon Social", 185, 24);
    Edit1 = Caja(g, 265, 20, 420);
    SpeedButton1 = new TSpeedButton(g);
    SpeedButton1->SetCaption("+");
    SpeedButton1->SetBounds(690, 19, 26, 24);
    SpeedButton1->SetHint(
        "Agregar Clientes,\r\nPresione este Boton si desea abrir la ventana para agregar Clientes.");
    SpeedButton1->SetShowHint(true);

    Label3 = Etiqueta(g, "Verificar Dirección", 10, 52);
    StaticText1 = new TStaticText(g);
    StaticText1->SetBounds(120, 48, 596, 38);
    StaticText1->SetColor(clWhite);
    StaticText1->SetBorderStyle(TStaticBorderStyle::sbsSunken);

    RadioButton3 = new TRadioButton(g);
    RadioButton3->SetCaption("Venta Normal");
    RadioButton3->SetBounds(10, 92, 150, 20);
    RadioButton4 = new TRadioButton(g);
    RadioButton4->SetCaption("Venta al Público General");
    RadioButton4->SetBounds(165, 92, 190, 20);
    RadioButton5 = new TRadioButton(g);
    RadioButton5->SetCaption("Venta a Extranjeros sin RFC");
    RadioButton5->SetBounds(360, 92, 210, 20);
    RadioButton6 = new TRadioButton(g);
    RadioButton6->SetCaption("Venta Global");
    RadioButton6->SetBounds(580, 92, 130, 20);

    Label34 = Etiqueta(g, "Forma", 10, 124);
    ComboBox7 = Lista(g, 60, 120, 160, {"Factura Normal", "Nota de Credito"});
    Label30 = Etiqueta(g, "Forma de pago", 235, 124);
    ComboBox6 = Lista(g, 330, 120, 250,
                      {"PAGO EN UNA SOLA EXHIBICION", "PARCIALIDADES", "PARCIALIDAD X DE Y"}, false);
    Label32 = Etiqueta(g, "", 10, 150);
    Label43 = Etiqueta(g, "", 300, 150);
    Label44 = Etiqueta(g, "", 560, 150);

    Label27 = Etiqueta(g, "Metodo de pago", 10, 176);
    ComboBox5 = new TComboBox(g);
    ComboBox5->SetBounds(110, 172, 200, 22);
    for (const std::string& metodo : ReglasFactura::MetodosPago())
        ComboBox5->Items().Add(metodo);
    const char* flechas[] = {"+", "-", "▲", "▼"};
    TSpeedButton** botones[] = {&SpeedButton2, &SpeedButton3, &SpeedButton4, &SpeedButton5};
    for (int i = 0; i < 4; ++i) {
        *botones[i] = new TSpeedButton(g);
        (*botones[i])->SetCaption(flechas[i]);
        (*botones[i])->SetBounds(315 + i * 26, 171, 24, 24);
    }
    ListBox5 = new TListBox(g);
    ListBox5->SetBounds(422, 172, 160, 52);
    Label42 = Etiqueta(g, "Número de Cuenta", 592, 172);
    Edit10 = Caja(g, 592, 188, 124);

    Label7 = Etiqueta(g, "Orden de Compra", 10, 206);
    CheckBox9 = Casilla(g, "Detallista", 120, 204, 90);
    Edit4 = Caja(g, 215, 202, 100, "", 15);

    chk1 = Casilla(g, "Mostrar Divisas", 10, 234, 120);
    Label12 = Etiqueta(g, "Moneda", 135, 236);
    ComboBox1 =
        Lista(g, 190, 232, 225,
              {"MXN Moneda Nacional (Peso Mexicano)", "USD Dolar Estadounidense", "EUR Moneda Europea"});
    CheckBox1 = Casilla(g, "Factura a Credito", 422, 234, 140);
    Label26 = Etiqueta(g, "Fecha Limite de pago", 592, 214);
    DateTimePicker1 = new TDateTimePicker(g);
    DateTimePicker1->SetBounds(592, 232, 124, 22);

    ListBox2 = new TListBox(g);
    ListBox2->SetBounds(45, 42, 130, 50);
    ListBox2->SetVisible(false);
    ListBox1 = new TListBox(g);
    ListBox1->SetBounds(265, 42, 420, 50);
    ListBox1->SetVisible(false);

    // Value holders: kept as window state, never shown.
    ComboBox10 = Lista(g, 0, 0, 10, {"IVA Tasa 0%", "Excento de IVA", "IVA Normal"});
    ComboBox2 =
        Lista(g, 0, 0, 10, {"Venta Normal", "Venta a publico general", "Venta a extranjeros sin RFC"});
    Edit20 = Caja(g, 0, 0, 10, "N/A", 50);
    ListBox4 = new TListBox(g);
    Memo1 = new TMemo(g);
    CheckBox5 = Casilla(g, "Codigo de barras", 0, 0, 10);
    CheckBox6 = Casilla(g, "Enviar por email", 0, 0, 10);
    DateTimePicker2 = new TDateTimePicker(g);
    for (TControl* oculto : std::initializer_list<TControl*>{ComboBox10, ComboBox2, Edit20, ListBox4, Memo1,
                                                             CheckBox5, CheckBox6, DateTimePicker2})
        oculto->SetVisible(false);
}

void TForm8::CreaConcepto() {
    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Concepto");
    GroupBox2->SetBounds(8, 270, 727, 100);
    GroupBox2->SetPopupMenu(PopupMenu1);
    TGroupBox* g = GroupBox2;

    Label14 = Etiqueta(g, "Unidad", 10, 18);
    ComboBox3 =
        Lista(g, 10, 34, 80,
              {"PZA", "SERVICIO", "KG", "L (gs)", "LT", "MT", "CAJA", "PAQUETE", "HORA", "NO APLICA"}, false);
    Label16 = Etiqueta(g, "Descripcion", 95, 18);
    Edit13 = Caja(g, 95, 34, 300);
    Label15 = Etiqueta(g, "Cantidad", 400, 18);
    Edit12 = Caja(g, 400, 34, 70, "0.0", 9);
    Label17 = Etiqueta(g, "Precio", 475, 18);
    Edit14 = Caja(g, 475, 34, 80, "0.00", 13);
    Label18 = Etiqueta(g, "Importe", 560, 18);
    Edit15 = Caja(g, 560, 34, 90, "0.00");
    Edit15->SetEnabled(false);
    for (TEdit* e : {Edit12, Edit14, Edit15})
        e->SetAlignment(TAlignment::taRightJustify);
    BitBtn1 = new TBitBtn(g);
    BitBtn1->SetCaption("Agregar");
    BitBtn1->SetBounds(655, 30, 62, 28);

    campoOP = Casilla(g, "Campo Opcional", 10, 68, 120);
    identifica = Caja(g, 135, 66, 150);
    identifica->SetEnabled(false);
    identifica->SetHint("NoIdentificación");
    identifica->SetShowHint(true);

    GroupBox8 = new TGroupBox(g);
    GroupBox8->SetCaption("IEPS");
    GroupBox8->SetBounds(300, 56, 417, 40);
    RadioButton1 = new TRadioButton(GroupBox8);
    RadioButton1->SetCaption("Tabaco");
    RadioButton1->SetBounds(8, 16, 70, 20);
    RadioButton2 = new TRadioButton(GroupBox8);
    RadioButton2->SetCaption("Alcohol");
    RadioButton2->SetBounds(80, 16, 70, 20);
    ComboBox12 = Lista(GroupBox8, 155, 14, 190, {});
    Edit9 = Caja(GroupBox8, 350, 14, 45, "", 6);
    Label41 = Etiqueta(GroupBox8, "%", 399, 18);

    ListBox3 = new TListBox(g);
    ListBox3->SetBounds(95, 56, 300, 50);
    ListBox3->SetVisible(false);
    for (int i = 0; i < g->ControlCount(); ++i)
        g->Controls(i)->SetPopupMenu(PopupMenu1);
}

void TForm8::CreaInferior() {
    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetBounds(8, 374, 727, 378);
    GroupBox3->SetPopupMenu(JvPopupMenu1);
    TGroupBox* g = GroupBox3;

    StringGrid1 = new TStringGrid(g);
    StringGrid1->SetBounds(8, 14, 711, 152);
    StringGrid1->SetColCount(6);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetOptions({TGridOption::goRowSelect});
    StringGrid1->SetDefaultDrawing(false);
    StringGrid1->SetPopupMenu(PopupMenu1);
    AnchosColumnasConcepto(StringGrid1);

    GroupBox5 = new TGroupBox(g);
    GroupBox5->SetCaption("Condiciones de Pago");
    GroupBox5->SetBounds(8, 172, 250, 70);
    CheckBox4 = Casilla(GroupBox5, "Mostrar pagaré", 8, 18, 150);
    CheckBox4->SetEnabled(false);
    Label5 = Etiqueta(GroupBox5, "Intereses moratorios", 6, 46);
    Edit3 = Caja(GroupBox5, 136, 42, 34, "0.0", 5);
    Edit3->SetEnabled(false);
    Label6 = Etiqueta(GroupBox5, "% mensual.", 173, 46);

    Label40 = Etiqueta(g, "Series y Folios", 8, 254);
    ComboBox9 = Lista(g, 110, 250, 148, {});
    Label25 = Etiqueta(g, "Matriz - Sucursal", 8, 282);
    ComboBox4 = Lista(g, 110, 278, 148, {});

    auto impuestoLocal = [g](TGroupBox*& caja, const char* titulo, int y, TEdit*& nombre, TEdit*& tasa,
                             TLabel*& signo, TLabel*& monto) {
        caja = new TGroupBox(g);
        caja->SetCaption(titulo);
        caja->SetBounds(266, y, 196, 64);
        nombre = Caja(caja, 8, 22, 80, "N/A", 15);
        tasa = Caja(caja, 92, 22, 40, "0", 5);
        signo = Etiqueta(caja, "%", 135, 26);
        monto = Etiqueta(caja, "$  0.00", 8, 46);
    };
    impuestoLocal(GroupBox7, "Impuesto Local Trasladado", 172, Edit5, Edit6, Label35, Label28);
    impuestoLocal(GroupBox6, "Impuesto Local Retenido", 240, Edit7, Edit8, Label36, Label29);

    GroupBox4 = new TGroupBox(g);
    GroupBox4->SetBounds(470, 166, 249, 206);
    TGroupBox* t = GroupBox4;
    const int xMonto = 118;
    const int anchoMonto = 125;
    auto fila = [](int i) { return 10 + i * 21; };
    Label19 = Etiqueta(t, "Sub-Total:", 6, fila(0) + 3);
    Label22 = Monto(t, xMonto, fila(0), anchoMonto);
    CheckBox8 = Casilla(t, "Desc:", 6, fila(1) + 1, 60);
    Edit21 = Caja(t, 70, fila(1), 44, "0");
    Edit21->SetEnabled(false);
    Label33 = Monto(t, xMonto, fila(1), anchoMonto);
    Label10 = Etiqueta(t, "IEPS:", 6, fila(2) + 3);
    Label9 = Monto(t, xMonto, fila(2), anchoMonto);
    Label20 = Etiqueta(t, "IVA:", 6, fila(3) + 3);
    Edit16 = Caja(t, 70, fila(3), 44, "", 5);
    Label23 = Monto(t, xMonto, fila(3), anchoMonto);
    CheckBox2 = Casilla(t, "Ret. IVA %", 6, fila(4) + 1, 100);
    Label38 = Monto(t, xMonto, fila(4), anchoMonto);
    CheckBox3 = Casilla(t, "ISN", 6, fila(5) + 1, 60);
    Edit22 = Caja(t, 70, fila(5), 44, "0");
    Edit22->SetEnabled(false);
    Label37 = Monto(t, xMonto, fila(5), anchoMonto);
    ComboBox8 = Lista(t, 6, fila(6), 60, {"ISSH", "RSF"}, false);
    Edit23 = Caja(t, 70, fila(6), 44, "0");
    Edit23->SetEnabled(false);
    Label39 = Monto(t, xMonto, fila(6), anchoMonto);
    Label8 = Etiqueta(t, "Servicios:", 6, fila(7) + 3);
    JvValidateEdit1 = new TValidateEdit(t, TValidateDisplay::Currency);
    JvValidateEdit1->SetBounds(xMonto + 25, fila(7), anchoMonto - 25, 22);
    JvValidateEdit1->SetMaxLength(8);
    JvValidateEdit1->SetEnabled(false);
    Label21 = Etiqueta(t, "Total:", 6, fila(8) + 3);
    Label24 = Monto(t, xMonto, fila(8), anchoMonto);
    for (TLabel* l : {Label19, Label10, Label20, Label8, Label21})
        l->Font().SetStyle({TFontStyle::fsBold});

    BitBtn3 = new TBitBtn(g);
    BitBtn3->SetCaption("Limpiar Campos");
    BitBtn3->SetBounds(8, 316, 120, 40);
    BitBtn2 = new TBitBtn(g);
    BitBtn2->SetCaption("Generar Factura");
    BitBtn2->SetBounds(138, 316, 120, 40);
    BitBtn2->Font().SetStyle({TFontStyle::fsBold});
}

void TForm8::FormCreate(TObject*) {
    // 1
    Unit8::InitialIvaText.clear();
    Unit8::IepsRates.Clear();
    IepsDialogConcept = false;
    IepsDialogRate = 0;
    IepsDialogAmount = 0;
    // 2
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    DateTimePicker1->SetDate(Date());
    // 3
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
             {"Retencion Local", "Traslado local, Impuesto Sobre Servicios de Hospedaje\n\r(en la mayoria de "
                                 "los estados es de 2% pero existen algunos que es del 3%)"}},
            {Edit1, {"Razon Social", "Presione F1 para buscar un cliente registrado"}},
            {Edit2, {"RFC", "Presione F1 para buscar un cliente registrado"}},
        };
        for (const auto& [control, globo] : globos)
            Data->muestraGlobo(control, 1, globo.first, globo.second, fondo, 0);
    }
    // 4
    ImportedDate = false;
    ImportedDateText.clear();
    SpecialData = {};
    PrivateText.clear();
    ViewConfig.uses = false;
    ViewConfig.templateFile.clear();
    ViewConfig.invoiceFormat.clear();
    // 5
    for (TComboBox* c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7})
        c->SetItemIndex(0);
    ComboBox10->SetItemIndex(2);
    // 6
    const char* titulos[] = {"", "Uni", "Descripcion", "Cant", "Precio", "Importe"};
    for (int c = 1; c < 6; ++c)
        StringGrid1->SetCells(c, 0, titulos[c]);
    // 7
    Unit8::Total = Unit8::Subtotal = Unit8::IvaAmount = Unit8::DiscountAmount = 0;
    Unit8::RowCount = 0;
    LoadingDraft = false;
    // The settings come before the first totals: they need the rate and the precision option.
    LeeAjustes();
    Form8 = this;
    Unit8::RecalculateTotals(StringGrid1, 0);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    // 8, 9
    if (Data) {
        ComboBox4->Items().Clear();
        for (const std::string& sucursal : BranchAliases(*Data->QNTDB, Data->claveEmpresa))
            ComboBox4->Items().Add(sucursal);
        const int matriz = ComboBox4->Items().IndexOf("MATRIZ");
        ComboBox4->SetItemIndex(matriz >= 0 ? matriz : 0);
        CargaSeries(1);
    }
    // 15
    ComboBox7->Items().SetStrings(0, Donataria ? "Donativo en especie" : "Factura Normal");
    ComboBox7->SetItemIndex(0);
    // 16
    InfoAduana->SetVisible(true);
    InfoAduana->SetEnabled(true);
    bloqueaIEPSta();
    JvValidateEdit1->SetDecimals(2);
    Unit8::InitialIvaText = Edit16->Text();
}

void TForm8::LeeAjustes() {
    // 10
    Unit8::IvaRateText.clear();
    if (Data) {
        Unit8::IvaRateText = Productos::LeeTasaIVA(RutaEmpresa("IVA.ini"), Date());
        Data->tasaIVA = Unit8::IvaRateText;
    } else {
        Unit8::IvaRateText = Date() >= EncodeDate(2010, 1, 1) ? "16" : "15";
    }
    Edit16->SetText(Unit8::IvaRateText);
    // 11
    AdditionalInfo = std::make_unique<TAditionalInfo>();
    RetainedIvaRate = std::make_unique<TReal>();
    // 12, 14
    const std::string clave = Data ? Data->claveEmpresa : std::string();
    if (Data && AdvancedSettings::FileExists(ProgramFolder(), clave)) {
        const AdvancedSettings a =
            AdvancedSettings::Read(ProgramFolder(), clave, AdvancedSettings::NoAuthorizationDate());
        for (size_t k = 0; k < 6; ++k) {
            AdditionalInfo->Labels[k] = a.aditional[k];
            AdditionalInfo->Enabled[k] = !a.aditional[k].empty();
        }
        AdditionalFieldsShown = a.see;
        ServicesEnabled = a.services;
        JvValidateEdit1->SetEnabled(ServicesEnabled);
        Donataria = a.donataria;
        DonatAuthorizationNumber = a.nautorizacion;
        DonatAuthorizationDate = a.fautorizacion;
        ViewConfig = a;
        if (DonatAuthorizationDate == AdvancedSettings::NoAuthorizationDate())
            Donataria = false;
    }
    // 13
    if (PrinterSettings::FileExists(ProgramFolder())) {
        Printer = PrinterSettings::Read(ProgramFolder());
        Edit13->SetMaxLength(Printer.always ? 13 : 0);
    }
}

void TForm8::FormShow(TObject*) {
    RadioButton3->SetChecked(true);
    RadioButton3Click(RadioButton3);
    if (TDescAdiF* descripcion = TDescAdiF::Instance())
        descripcion->Memo1->Clear();
    Edit4->SetEnabled(false);
    ComboBox1->SetEnabled(false);
    InfoAduana->SetVisible(true);
    InfoAduana->SetEnabled(true);
    BitBtn2->SetEnabled(true);
}

void TForm8::FormClose(TObject*, TCloseAction& Action) {
    if (Unit8::ConceptItems)
        Unit8::ConceptItems->Clear();
    AdditionalInfo.reset();
    CloseBackToMainWindow(Form8, Action);
}

void TForm8::BitBtn3Click(TObject*) {
    if (Dialogs().MessageBox(TituloEditor(" Facturación"), "¿Desea borrar los datos?", MsgIcon::Question,
                             MsgButtons::YesNo) == ModalResult::Yes) {
        Unit8::ClearReceptor();
        Unit8::ClearConcepts();
    }
    bloqueaIEPSta();
}

void TForm8::ApplicationEvents1ShortCut(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        ListBox1->SetVisible(false);
        ListBox2->SetVisible(false);
        ListBox3->SetVisible(false);
    }
}

void TForm8::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    DibujaCeldaConcepto(StringGrid1, ACol, ARow, Rect, Unit8::RowCount, Precision());
}

void TForm8::ShowReceptorAddress() {
    if (CheckBox1->CanFocus())
        CheckBox1->SetFocus();
    StaticText1->SetCaption(
        ReglasFactura::DireccionReceptor(Receptor, ReglasFactura::BlancoDireccion::Extra));
}

std::string TForm8::PatronImporte() const {
    return TTotalesFactura::PatronImporte(Precision());
}

namespace Unit8 {

void RecalculateTotals(TStringGrid* grid, int n) {
    TForm8* f = Form8;
    if (!f)
        return;
    TOpcionesTotales op;
    op.iva = f->Edit16->Text();
    op.descuento = f->Edit21->Text();
    op.ivaNormal = IvaRateText;
    op.retieneIva = f->CheckBox2->Checked();
    op.tasaRetenida = f->RetainedIvaRate ? f->RetainedIvaRate->Value : 0;
    op.isn = f->CheckBox3->Checked();
    op.tasaIsn = f->Edit22->Text();
    op.tasaIsshRsf = f->Edit23->Text();
    op.tasaLocalTrasladado = f->Edit6->Text();
    op.tasaLocalRetenido = f->Edit8->Text();
    op.servicios = f->ServicesEnabled;
    op.montoServicios = f->JvValidateEdit1->Value();
    op.precision = f->Precision();
    for (int i = 1; i <= n; ++i)
        if (TTotalesFactura::LineaPrecioCombustible(ConceptTable.At(colDescripcion, i)) >= 0) {
            op.preciosCombustible = CalculoIEPS::LeeOCrea(CalculoIEPS::RutaArchivo());
            break;
        }

    LocalTransferredTotal = LocalRetainedTotal = 0;
    grid->SetRowCount(n > 0 ? n + 1 : 2);
    if (n == 0)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, 1, "");

    const TResultadoTotales r = TTotalesFactura::Calcula(ConceptTable, n, op);
    AssignTotals(r);
    if (r.tipoIva != TipoIva::Ninguno) {
        f->ComboBox10->SetItemIndex(int(r.tipoIva));
        f->Edit16->SetText(r.textoIva);
        f->Edit16->SetEnabled(r.ivaHabilitado);
    }
    if (!r.eleccionIsshRsf.empty()) {
        f->Edit23->SetEnabled(true);
        f->ComboBox8->SetText(r.eleccionIsshRsf);
    }
    for (int i = 0; i < int(r.filas.size()); ++i)
        for (int c = 0; c < 5; ++c)
            grid->SetCells(c + 1, i + 1, r.filas[size_t(i)][size_t(c)]);
    f->IepsByRate = r.iepsPorTasa;
    if (f->RetainedIvaRate)
        f->RetainedIvaRate->Value = r.tasaRetenida;

    const TEtiquetasTotales e = TTotalesFactura::Etiquetas(r, op.precision);
    f->Label22->SetCaption(e.subtotal);
    f->Label33->SetCaption(e.descuento);
    f->Label9->SetCaption(e.ieps);
    f->Label23->SetCaption(e.iva);
    f->Label38->SetCaption(e.ivaRetenido);
    f->Label37->SetCaption(e.isn);
    f->Label39->SetCaption(e.isshRsf);
    f->Label28->SetCaption(e.localTrasladado);
    f->Label29->SetCaption(e.localRetenido);
    f->Label24->SetCaption(e.total);
    grid->Invalidate();
}

void DeleteConceptRow(int row) {
    RemoveConceptRow(row);
    if (RowCount == 0) {
        Total = Subtotal = IvaAmount = DiscountAmount = RetainedIva = IsnAmount = IsshAmount = IepsTotal = 0;
        if (Form8) {
            Form8->ComboBox8->SetItemIndex(-1);
            Form8->Edit23->SetText("0");
        }
    }
    if (Form8)
        Form8->StringGrid1->Invalidate();
}

void ClearReceptor() {
    TForm8* f = Form8;
    if (!f)
        return;
    f->ImportedDate = false;
    f->ImportedDateText.clear();
    f->Edit1->Clear();
    f->Edit2->Clear();
    TReceptorCliente& r = f->Receptor;
    r.direccion.clear();
    r.noe.clear();
    r.colonia.clear();
    r.cp.clear();
    r.mun.clear();
    r.edo.clear();
    r.pais.clear();
    r.noi = "N/A";
    r.loc = "N/A";
    f->SpecialData = {};
    f->PrivateText.clear();
    f->Edit21->SetEnabled(false);
    f->Edit21->SetText("0");
    f->Edit4->Clear();
    f->Edit20->SetText("N/A");
    f->ComboBox2->SetItemIndex(0);
    f->ComboBox10->SetItemIndex(2);
    f->CheckBox1->SetChecked(false);
    f->DateTimePicker1->SetEnabled(false);
    f->CheckBox2->SetChecked(false);
    f->CheckBox3->SetChecked(false);
    f->Edit22->SetText("0");
    f->Edit23->SetText("0");
    f->ComboBox8->SetItemIndex(-1);
    f->ComboBox7->SetItemIndex(0);
    f->LoadSeries();
    f->ShowReceptorAddress();
}

void ClearConcepts() {
    TForm8* f = Form8;
    if (!f)
        return;
    if (ConceptItems)
        ConceptItems->Clear();
    RowCount = 0;
    f->StringGrid1->SetRowCount(2);
    for (int c = 0; c < f->StringGrid1->ColCount(); ++c)
        f->StringGrid1->SetCells(c, 1, "");
    Subtotal = IvaAmount = Total = DiscountAmount = IsnAmount = RetainedIva = IsshAmount = LocalTransferred =
        LocalRetained = 0;
    f->Edit5->SetText("N/A");
    f->Edit7->SetText("N/A");
    f->Edit6->SetText("0");
    f->Edit8->SetText("0");
    f->ComboBox3->SetItemIndex(0);
    f->Edit13->Clear();
    f->Edit12->SetText("0.0");
    f->Edit14->SetText("0.00");
    f->Edit15->SetText("0.00");
    f->identifica->Clear();
    f->campoOP->SetChecked(false);
    const auto etiqueta = [](double v) { return "$  " + FormatFloat("###,###,##0.00", v); };
    const auto corta = [](double v) { return "$  " + FormatFloat("########0.00", v); };
    f->Label22->SetCaption(etiqueta(Subtotal));
    f->Label23->SetCaption(etiqueta(IvaAmount));
    f->Label24->SetCaption(etiqueta(Total));
    f->Label33->SetCaption(etiqueta(DiscountAmount));
    f->Label28->SetCaption(corta(LocalTransferred));
    f->Label29->SetCaption(corta(LocalRetained));
    f->Label9->SetCaption(corta(IepsTotal));
    f->JvValidateEdit1->SetText("$  0.00");
    IepsRates.Clear();
    f->Edit3->SetText("0.0");
    f->CheckBox4->SetChecked(false);
    f->CheckBox9->SetChecked(false);
    f->chk1->SetChecked(false);
    f->ComboBox1->SetItemIndex(0);
    f->Edit10->Clear();
    f->ComboBox5->SetItemIndex(0);
    f->Label32->SetCaption("");
    f->Label43->SetCaption("");
    f->Label44->SetCaption("");
    f->RadioButton3->SetChecked(true);
    f->ComboBox6->SetItemIndex(0);
    f->ComboBox5->SetItemIndex(0);
    f->ListBox5->Clear();
}

} // namespace Unit8
