/*
 * Builds the invoice editor window TForm8 in code and keeps the unit-wide totals and concept state
 * in step with it. The constructor lays out the menus, the receptor group, the concept entry and
 * the lower group with the grid, totals and buttons. FormCreate then resets the Unit8 state, reads
 * the company's settings and draws the first totals. RecalculateTotals reads its options from the
 * window's boxes, has TTotalesFactura compute them, and writes the rows and labels back. The
 * global Form8 is the shared link: the Unit8 functions that read the window return at once while
 * it is null.
 */
#include "Unit8.h"

#include "ChildWindows.h"
#include "CompanyTables.h"
#include "ConceptGridCell.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "EditorControls.h"
#include "EditorRules.h"
#include "EditorWindow.h"
#include "Format.h"
#include "IepsCalculation.h"
#include "ImgList.h"
#include "Productos.h"
#include "ProgramFolder.h"
#include "ProgramPictures.h"
#include "ReceptorEditor.h"
#include "SmallDialogs.h"
#include "TotalsDisplay.h"
#include "Unit21.h"
#include "Unit9.h"

#include <filesystem>

TForm8* Form8 = nullptr;

namespace {

// Joins the program folder, "db" and the company key glued to the file name: key "E1" with
// "IVA.ini" gives db/E1IVA.ini. It dereferences Data, so callers check Data first.
std::string RutaEmpresa(const std::string& archivo) {
    return (std::filesystem::path(ProgramFolder()) / "db" / (Data->claveEmpresa + archivo)).string();
}

} // namespace

TForm8::TForm8(TComponent* AOwner) : TForm(AOwner) {
    MarcoEditor(this, "Form8", "Factura Comercial", 743, 756);

    // The menus come first because CreaConcepto and CreaInferior hang PopupMenu1 on their groups
    // and the grid.
    CreaMenus();
    CreaReceptor();
    CreaConcepto();
    CreaInferior();
    CreaDialogosArchivo();
    ConectaCampos();

    ConectaVentanaEditor(*this);
    EscOcultaListas(*this);
    // Runs last, once every control the creation handlers may touch exists.
    DoCreate();
}

TForm8::~TForm8() {
    // Clears the global only when it still points at this window, so destroying another instance
    // leaves the live editor reachable.
    if (Form8 == this)
        Form8 = nullptr;
}

void TForm8::CreaMenus() {
    PopupMenu1 = new TPopupMenu(this);
    issh = OpcionEn(PopupMenu1, nullptr, "issh", "Concepto que Causa ISSH");
    isf = OpcionEn(PopupMenu1, nullptr, "isf", "Concepto que causa Retención Sobre Flete");
    iepsm = OpcionEn(PopupMenu1, nullptr, "iepsm", "Concepto que causa IEPS (Tabaco y Alcohol)");
    ConceptoquecausaIEPSGasolina1 =
        OpcionEn(PopupMenu1, nullptr, "ConceptoquecausaIEPSGasolina1", "Concepto que causa IEPS (Gasolina)");
    itemeiva = OpcionEn(PopupMenu1, nullptr, "itemeiva", "Concepto Exento de IVA");
    itemtiva = OpcionEn(PopupMenu1, nullptr, "itemtiva", "Concepto IVA 0%");
    InfoAduana = OpcionEn(PopupMenu1, nullptr, "InfoAduana", "Información Aduanera");
    Descripcinadicional1 = OpcionEn(PopupMenu1, nullptr, "Descripcinadicional1", "Descripción adicional");

    CreaMenuArchivo(*this);
}

void TForm8::CreaReceptor() {
    // The group's size, the name box and its list, "+", the address.
    const MedidasReceptor medidas{
        727, 262, 265, 420, 420, 690, 19, 26, 52, 120, 48, 596, TStaticBorderStyle::sbsSunken};
    CreaCabeceraReceptor(*this, JvPopupMenu1, medidas);
    TGroupBox* g = GroupBox1;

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

    Label34 = EtiquetaEn(g, "Forma", 10, 124);
    ComboBox7 = ListaEn(g, 60, 120, 160, {"Factura Normal", "Nota de Credito"});
    Label30 = EtiquetaEn(g, "Forma de pago", 235, 124);
    ComboBox6 = ListaEn(g, 330, 120, 250,
                        {"PAGO EN UNA SOLA EXHIBICION", "PARCIALIDADES", "PARCIALIDAD X DE Y"}, false);
    Label32 = EtiquetaEn(g, "", 10, 150);
    Label43 = EtiquetaEn(g, "", 300, 150);
    Label44 = EtiquetaEn(g, "", 560, 150);

    Label27 = EtiquetaEn(g, "Metodo de pago", 10, 176);
    ComboBox5 = new TComboBox(g);
    ComboBox5->SetBounds(110, 172, 200, 22);
    for (const std::string& metodo : ReglasFactura::MetodosPago())
        ComboBox5->Items().Add(metodo);
    // The four buttons sit 26 pixels apart from x=315, giving x=315, 341, 367 and 393.
    const char* flechas[] = {"+", "-", "▲", "▼"};
    TSpeedButton** botones[] = {&SpeedButton2, &SpeedButton3, &SpeedButton4, &SpeedButton5};
    for (int i = 0; i < 4; ++i) {
        *botones[i] = new TSpeedButton(g);
        (*botones[i])->SetCaption(flechas[i]);
        (*botones[i])->SetBounds(315 + i * 26, 171, 24, 24);
    }
    ListBox5 = new TListBox(g);
    ListBox5->SetBounds(422, 172, 160, 52);
    Label42 = EtiquetaEn(g, "Número de Cuenta", 592, 172);
    Edit10 = CajaEn(g, 592, 188, 124);

    Label7 = EtiquetaEn(g, "Orden de Compra", 10, 206);
    CheckBox9 = CasillaEn(g, "Detallista", 120, 204, 90);
    Edit4 = CajaEn(g, 215, 202, 100, "", 15);

    chk1 = CasillaEn(g, "Mostrar Divisas", 10, 234, 120);
    Label12 = EtiquetaEn(g, "Moneda", 135, 236);
    ComboBox1 =
        ListaEn(g, 190, 232, 225,
                {"MXN Moneda Nacional (Peso Mexicano)", "USD Dolar Estadounidense", "EUR Moneda Europea"});
    CheckBox1 = CasillaEn(g, "Factura a Credito", 422, 234, 140);
    Label26 = EtiquetaEn(g, "Fecha Limite de pago", 592, 214);
    DateTimePicker1 = new TDateTimePicker(g);
    DateTimePicker1->SetBounds(592, 232, 124, 22);

    CreaListasClientes(*this, medidas);

    // Value holders: kept as window state, never shown.
    ComboBox10 = ListaEn(g, 0, 0, 10, {"IVA Tasa 0%", "Excento de IVA", "IVA Normal"});
    ComboBox2 =
        ListaEn(g, 0, 0, 10, {"Venta Normal", "Venta a publico general", "Venta a extranjeros sin RFC"});
    Edit20 = CajaEn(g, 0, 0, 10, "N/A", 50);
    ListBox4 = new TListBox(g);
    Memo1 = new TMemo(g);
    CheckBox5 = CasillaEn(g, "Codigo de barras", 0, 0, 10);
    CheckBox6 = CasillaEn(g, "Enviar por email", 0, 0, 10);
    DateTimePicker2 = new TDateTimePicker(g);
    // These hidden controls hold values the editor reads and writes, so they must exist even
    // though they are never shown.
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

    Label14 = EtiquetaEn(g, "Unidad", 10, 18);
    ComboBox3 = ListaEn(
        g, 10, 34, 80,
        {"PZA", "SERVICIO", "KG", "L (gs)", "LT", "MT", "CAJA", "PAQUETE", "HORA", "NO APLICA"}, false);
    Label16 = EtiquetaEn(g, "Descripcion", 95, 18);
    Edit13 = CajaEn(g, 95, 34, 300);
    Label15 = EtiquetaEn(g, "Cantidad", 400, 18);
    Edit12 = CajaEn(g, 400, 34, 70, "0.0", 9);
    Label17 = EtiquetaEn(g, "Precio", 475, 18);
    Edit14 = CajaEn(g, 475, 34, 80, "0.00", 13);
    Label18 = EtiquetaEn(g, "Importe", 560, 18);
    Edit15 = CajaEn(g, 560, 34, 90, "0.00");
    Edit15->SetEnabled(false);
    for (TEdit* e : {Edit12, Edit14, Edit15})
        e->SetAlignment(TAlignment::taRightJustify);
    BitBtn1 = BotonEn(g, "Agregar", 655, 30, 62, 28);

    campoOP = CasillaEn(g, "Campo Opcional", 10, 68, 120);
    identifica = CajaEn(g, 135, 66, 150);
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
    ComboBox12 = ListaEn(GroupBox8, 155, 14, 190, {});
    Edit9 = CajaEn(GroupBox8, 350, 14, 45, "", 6);
    Label41 = EtiquetaEn(GroupBox8, "%", 399, 18);

    ListBox3 = new TListBox(g);
    ListBox3->SetBounds(95, 56, 300, 50);
    ListBox3->SetVisible(false);
    // Only the group's direct controls get the menu, so right-clicking any box of the concept
    // entry opens the concept options. GroupBox8 gets it too, but its radio buttons do not.
    for (int i = 0; i < g->ControlCount(); ++i)
        g->Controls(i)->SetPopupMenu(PopupMenu1);
}

void TForm8::CreaInferior() {
    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetBounds(8, 374, 727, 378);
    GroupBox3->SetPopupMenu(JvPopupMenu1);
    TGroupBox* g = GroupBox3;

    StringGrid1 = RejillaConceptosEn(g, 8, 14, 711, PopupMenu1);

    GroupBox5 = new TGroupBox(g);
    GroupBox5->SetCaption("Condiciones de Pago");
    GroupBox5->SetBounds(8, 172, 250, 70);
    CheckBox4 = CasillaEn(GroupBox5, "Mostrar pagaré", 8, 18, 150);
    CheckBox4->SetEnabled(false);
    Label5 = EtiquetaEn(GroupBox5, "Intereses moratorios", 6, 46);
    Edit3 = CajaEn(GroupBox5, 136, 42, 34, "0.0", 5);
    Edit3->SetEnabled(false);
    Label6 = EtiquetaEn(GroupBox5, "% mensual.", 173, 46);

    Label40 = EtiquetaEn(g, "Series y Folios", 8, 254);
    ComboBox9 = ListaEn(g, 110, 250, 148, {});
    Label25 = EtiquetaEn(g, "Matriz - Sucursal", 8, 282);
    ComboBox4 = ListaEn(g, 110, 278, 148, {});

    // Builds one local-tax box: a name defaulting to "N/A", a rate defaulting to "0", a "%" sign
    // and an amount label. The two calls stack the transferred and retained boxes 68 pixels apart.
    auto impuestoLocal = [g](TGroupBox*& caja, const char* titulo, int y, TEdit*& nombre, TEdit*& tasa,
                             TLabel*& signo, TLabel*& monto) {
        caja = new TGroupBox(g);
        caja->SetCaption(titulo);
        caja->SetBounds(266, y, 196, 64);
        nombre = CajaEn(caja, 8, 22, 80, "N/A", 15);
        tasa = CajaEn(caja, 92, 22, 40, "0", 5);
        signo = EtiquetaEn(caja, "%", 135, 26);
        monto = EtiquetaEn(caja, "$  0.00", 8, 46);
    };
    impuestoLocal(GroupBox7, "Impuesto Local Trasladado", 172, Edit5, Edit6, Label35, Label28);
    impuestoLocal(GroupBox6, "Impuesto Local Retenido", 240, Edit7, Edit8, Label36, Label29);

    GroupBox4 = new TGroupBox(g);
    GroupBox4->SetBounds(470, 166, 249, 206);
    TGroupBox* t = GroupBox4;
    const int xMonto = 118;
    const int anchoMonto = 125;
    // Each totals row is 21 pixels below the last, so row 8 (Total) sits at 10 + 8*21 = 178 inside
    // the 206-pixel box.
    auto fila = [](int i) { return 10 + i * 21; };
    Label19 = EtiquetaEn(t, "Sub-Total:", 6, fila(0) + 3);
    Label22 = MontoEn(t, xMonto, fila(0), anchoMonto, 12);
    CheckBox8 = CasillaEn(t, "Desc:", 6, fila(1) + 1, 60);
    Edit21 = CajaEn(t, 70, fila(1), 44, "0");
    Edit21->SetEnabled(false);
    Label33 = MontoEn(t, xMonto, fila(1), anchoMonto, 12);
    Label10 = EtiquetaEn(t, "IEPS:", 6, fila(2) + 3);
    Label9 = MontoEn(t, xMonto, fila(2), anchoMonto, 12);
    Label20 = EtiquetaEn(t, "IVA:", 6, fila(3) + 3);
    Edit16 = CajaEn(t, 70, fila(3), 44, "", 5);
    Label23 = MontoEn(t, xMonto, fila(3), anchoMonto, 12);
    CheckBox2 = CasillaEn(t, "Ret. IVA %", 6, fila(4) + 1, 100);
    Label38 = MontoEn(t, xMonto, fila(4), anchoMonto, 12);
    CheckBox3 = CasillaEn(t, "ISN", 6, fila(5) + 1, 60);
    Edit22 = CajaEn(t, 70, fila(5), 44, "0");
    Edit22->SetEnabled(false);
    Label37 = MontoEn(t, xMonto, fila(5), anchoMonto, 12);
    ComboBox8 = ListaEn(t, 6, fila(6), 60, {"ISSH", "RSF"}, false);
    Edit23 = CajaEn(t, 70, fila(6), 44, "0");
    Edit23->SetEnabled(false);
    Label39 = MontoEn(t, xMonto, fila(6), anchoMonto, 12);
    Label8 = EtiquetaEn(t, "Servicios:", 6, fila(7) + 3);
    JvValidateEdit1 = new TValidateEdit(t, TValidateDisplay::Currency);
    JvValidateEdit1->SetBounds(xMonto + 25, fila(7), anchoMonto - 25, 22);
    JvValidateEdit1->SetMaxLength(8);
    JvValidateEdit1->SetEnabled(false);
    Label21 = EtiquetaEn(t, "Total:", 6, fila(8) + 3);
    Label24 = MontoEn(t, xMonto, fila(8), anchoMonto, 12);
    for (TLabel* l : {Label19, Label10, Label20, Label8, Label21})
        l->Font().SetStyle({TFontStyle::fsBold});

    BitBtn3 = BotonEn(g, "Limpiar Campos", 8, 316, 120, 40);
    BitBtn2 = BotonEn(g, "Generar Factura", 138, 316, 120, 40);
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
    MuestraGlobosReceptor(*this);
    MuestraGlobosRetenciones(*this, "Traslado local, Impuesto Sobre Servicios de Hospedaje\n\r(en la mayoria "
                                    "de los estados es de 2% pero existen algunos que es del 3%)");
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
    // Index 2 is "IVA Normal", the full-rate default.
    ComboBox10->SetItemIndex(2);
    // 6
    TitulosConceptos(StringGrid1);
    // 7
    Unit8::Total = Unit8::Subtotal = Unit8::IvaAmount = Unit8::DiscountAmount = 0;
    Unit8::RowCount = 0;
    LoadingDraft = false;
    // The settings come before the first totals: they need the rate and the precision option.
    LeeAjustes();
    // The global must point at this window before RecalculateTotals, which returns without doing
    // anything while Form8 is null.
    Form8 = this;
    // With zero rows the fuel-price scan is skipped and every total comes out from an empty table.
    Unit8::RecalculateTotals(StringGrid1, 0);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    // 8, 9
    if (Data) {
        LlenaSucursales(ComboBox4);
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
    // Taken last, after LeeAjustes has put the current rate in Edit16, so it records the rate the
    // editor opened with.
    Unit8::InitialIvaText = Edit16->Text();
}

void TForm8::LeeAjustes() {
    // 10
    Unit8::IvaRateText.clear();
    if (Data) {
        // The rate read for today's date also goes to Data, so other parts reading Data->tasaIVA
        // see the same value.
        Unit8::IvaRateText = Productos::LeeTasaIVA(RutaEmpresa("IVA.ini"), Date());
        Data->tasaIVA = Unit8::IvaRateText;
    } else {
        // Without company data the rate falls back by date: 16 from 2010-01-01 on, 15 before.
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
            // A field counts as enabled only when its label is non-empty, so blank labels switch
            // their fields off.
            AdditionalInfo->Enabled[k] = !a.aditional[k].empty();
        }
        AdditionalFieldsShown = a.see;
        ServicesEnabled = a.services;
        JvValidateEdit1->SetEnabled(ServicesEnabled);
        Donataria = a.donataria;
        DonatAuthorizationNumber = a.nautorizacion;
        DonatAuthorizationDate = a.fautorizacion;
        ViewConfig = a;
        // Settings whose authorization date is still the "none" marker never count as donataria,
        // whatever their flag says.
        if (DonatAuthorizationDate == AdvancedSettings::NoAuthorizationDate())
            Donataria = false;
    }
    // 13
    if (PrinterSettings::FileExists(ProgramFolder())) {
        Printer = PrinterSettings::Read(ProgramFolder());
        // When the printer settings' always flag is set, the description box is limited to 13
        // characters; otherwise its limit is set to 0.
        Edit13->SetMaxLength(Printer.always ? 13 : 0);
    }
}

void TForm8::FormShow(TObject*) {
    RadioButton3->SetChecked(true);
    // The handler is called directly so the normal-sale setup is applied on every showing.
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
    // The shared concept list outlives the window, so it is emptied here to keep the next editor
    // from inheriting rows.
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
    // Runs whether or not the user agreed to clear, so the IEPS controls are locked again either
    // way.
    bloqueaIEPSta();
}

void TForm8::ApplicationEvents1ShortCut(TObject*, uint16_t& Key, TShiftState) {
    // Escape hides the three drop-down suggestion lists without touching their contents.
    if (Key == VK_ESCAPE) {
        ListBox1->SetVisible(false);
        ListBox2->SetVisible(false);
        ListBox3->SetVisible(false);
    }
}

void TForm8::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    // The filled-row count tells the painter which rows hold concepts; the precision option picks
    // how amounts are drawn.
    DibujaCeldaConcepto(StringGrid1, ACol, ARow, Rect, Unit8::RowCount, Precision());
}

void TForm8::ShowReceptorAddress() {
    // Focus moves only when the checkbox can take it, since SetFocus on a hidden or disabled
    // control would fail.
    if (CheckBox1->CanFocus())
        CheckBox1->SetFocus();
    StaticText1->SetCaption(
        ReglasFactura::DireccionReceptor(Receptor, ReglasFactura::BlancoDireccion::Extra));
}

std::string TForm8::PatronImporte() const {
    return TTotalesFactura::PatronImporte(Precision());
}

namespace Unit8 {

// Rows 1 to n of the concept table are the concepts; row 0 holds the column titles. Every option
// is read from the window as it stands, so a box change only counts once this runs again.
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

    // The local tax totals start at zero before the rows are rewritten, so amounts from the
    // previous run never carry over.
    LocalTransferredTotal = LocalRetainedTotal = 0;
    FilasConceptos(grid, n);

    const TResultadoTotales r = TTotalesFactura::Calcula(ConceptTable, n, op);
    AssignTotals(r);
    MuestraTipoIva(*f, r);
    // A non-empty choice means the rows call for ISSH or RSF, so its rate box opens and the list
    // shows that tax. An empty choice leaves both as they were.
    if (!r.eleccionIsshRsf.empty()) {
        f->Edit23->SetEnabled(true);
        f->ComboBox8->SetText(r.eleccionIsshRsf);
    }
    EscribeFilasConceptos(grid, r);
    f->IepsByRate = r.iepsPorTasa;
    // The computed retained rate is stored back, so the next call starts from it.
    if (f->RetainedIvaRate)
        f->RetainedIvaRate->Value = r.tasaRetenida;

    const TEtiquetasTotales e = TTotalesFactura::Etiquetas(r, op.precision);
    MuestraEtiquetasTotales(*f, e);
    // Forces a repaint so the drawn cells follow the new row values.
    grid->Invalidate();
}

void DeleteConceptRow(int row) {
    RemoveConceptRow(row);
    // Removing the last row zeroes every total and sets the ISSH/RSF choice back to none with a
    // rate of "0". With rows left, the totals stay as they were until the next recalculation.
    if (RowCount == 0) {
        Total = Subtotal = IvaAmount = DiscountAmount = RetainedIva = IsnAmount = IsshAmount = IepsTotal = 0;
        if (Form8) {
            Form8->ComboBox8->SetItemIndex(-1);
            Form8->Edit23->SetText("0");
        }
    }
    // The grid is repainted in both cases so the removed row disappears at once.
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
    // Internal number and locality go back to "N/A" rather than empty, unlike the other address
    // parts.
    r.noi = "N/A";
    r.loc = "N/A";
    f->SpecialData = {};
    f->PrivateText.clear();
    VaciaEncabezado(*f);
}

void ClearConcepts() {
    TForm8* f = Form8;
    if (!f)
        return;
    if (ConceptItems)
        ConceptItems->Clear();
    // Zeroing the count first makes FilasConceptos rebuild an empty grid.
    RowCount = 0;
    FilasConceptos(f->StringGrid1, 0);
    Subtotal = IvaAmount = Total = DiscountAmount = IsnAmount = RetainedIva = IsshAmount = LocalTransferred =
        LocalRetained = 0;
    VaciaEntradaConcepto(*f);
    f->identifica->Clear();
    f->campoOP->SetChecked(false);
    // Two formats: with grouping, 1234.5 shows as "$  1,234.50"; without grouping, the same value
    // shows as "$  1234.50".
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
    // Puts the sale type back to normal and the payment form, currency and method lists back to
    // their first items, matching what FormCreate and FormShow set.
    f->RadioButton3->SetChecked(true);
    f->ComboBox6->SetItemIndex(0);
    f->ComboBox5->SetItemIndex(0);
    f->ListBox5->Clear();
}

} // namespace Unit8
