/*
 * Builds the waybill editor window in code, sets its defaults, and keeps its totals, receptor and
 * concept list in step. The constructor runs the Crea* builders in a fixed order, then wires the
 * fields and the editor frame. FormCreate then resets the boxes, reads the IVA rate and the
 * company and printer settings, and registers the window in the global Form39. The Unit39 routines
 * reach the window only through that global and return when it is null. Totals flow from
 * CajasTotales through Totals into the grid and labels. Generating a waybill goes through the
 * replaceable OnGenerarCartaPorte hook, which by default calls Unit39::GenerateWaybill.
 */
#include "Unit39.h"

#include "ConceptGridCell.h"

#include "ChildWindows.h"
#include "CompanyTables.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "EditorControls.h"
#include "EditorRules.h"
#include "EditorWindow.h"
#include "Format.h"
#include "Productos.h"
#include "Program.h"
#include "ProgramFolder.h"
#include "ReceptorEditor.h"
#include "SmallDialogs.h"
#include "TextImport.h"
#include "TotalsDisplay.h"
#include "Unit21.h"
#include "Unit39Road.h"
#include "Unit40.h"
#include "Unit9.h"

#include <filesystem>

// The one open waybill editor, or null. FormCreate sets it, and the destructor clears it.
TForm39* Form39 = nullptr;

// A static hook, so it can be replaced for every window. BitBtn2Click skips it when it is empty.
std::function<void(TForm39&)> TForm39::OnGenerarCartaPorte = [](TForm39& f) { Unit39::GenerateWaybill(f); };

TForm39::TForm39(TComponent* AOwner) : TForm(AOwner) {
    MarcoEditor(this, "Form39", "Carta Porte", 763, 794);

    // Order matters here. CreaMenus makes PopupMenu1 before CreaConcepto and CreaInferior attach
    // it. CreaTotales, running after CreaInferior, aligns Edit6 and Edit8, which CreaInferior's
    // local-tax groups create.
    CreaMenus();
    CreaReceptor();
    CreaTransporte();
    CreaConcepto();
    CreaInferior();
    CreaTotales();
    CreaDialogosArchivo();
    ConectaCampos();

    ConectaVentanaEditor(*this);
    EscOcultaListas(*this);
    DoCreate();
}

TForm39::~TForm39() {
    // Clears the global only if it still names this window, so a newer editor registered meanwhile
    // keeps its handle.
    if (Form39 == this)
        Form39 = nullptr;
}

void TForm39::CreaMenus() {
    PopupMenu1 = new TPopupMenu(this);
    issh = OpcionEn(PopupMenu1, nullptr, "issh", "Concepto que Causa ISSH");
    isf = OpcionEn(PopupMenu1, nullptr, "isf", "Concepto que causa Retención Sobre Flete");
    iepsm = OpcionEn(PopupMenu1, nullptr, "iepsm", "Concepto que causa IEPS");
    itemeiva = OpcionEn(PopupMenu1, nullptr, "itemeiva", "Concepto Excento de IVA");
    itemtiva = OpcionEn(PopupMenu1, nullptr, "itemtiva", "Concepto IVA 0%");
    InfoAduana = OpcionEn(PopupMenu1, nullptr, "InfoAduana", "Información Aduanera");
    // The customs and additional-description items exist in the menu but start hidden.
    InfoAduana->SetVisible(false);
    Descripcinadicional1 = OpcionEn(PopupMenu1, nullptr, "Descripcinadicional1", "Descripción adicional");
    Descripcinadicional1->SetVisible(false);

    CreaMenuArchivo(*this);
    // N161 is created by CreaMenuArchivo, so it can only be checked after that call.
    N161->SetChecked(true);
}

void TForm39::CreaReceptor() {
    // The group's size, the name box and its list, "+", the address.
    const MedidasReceptor medidas{
        747, 248, 275, 424, 430, 705, 20, 32, 56, 140, 50, 597, TStaticBorderStyle::sbsSingle};
    CreaCabeceraReceptor(*this, JvPopupMenu1, medidas);
    TGroupBox* g = GroupBox1;

    Label11 = EtiquetaEn(g, "Tipo de Factura", 10, 100);
    ComboBox2 =
        ListaEn(g, 140, 96, 230, {"Venta Normal", "Venta a publico general", "Venta a extranjeros sin RFC"});
    CheckBox7 = CasillaEn(g, "Detallista", 390, 98, 90);
    Label12 = EtiquetaEn(g, "Orden de Compra", 485, 100);
    // The purchase-order box takes at most 15 characters and starts disabled. FormShow and
    // ClearConcepts disable it again.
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
    // The three payment captions start empty and unstyled. ClearConcepts empties them again.
    for (TLabel* l : {Label34, Label41, Label43})
        l->Font().SetStyle({});
    EtiquetaEn(g, "Número de Cuenta", 430, 218);
    Edit9 = CajaEn(g, 580, 214, 157);

    // The client lists are built with the same measures as the header, so they line up with its
    // name box.
    CreaListasClientes(*this, medidas);
}

void TForm39::CreaTransporte() {
    GroupBox6 = new TGroupBox(this);
    GroupBox6->SetCaption("Detalles del Transporte");
    GroupBox6->SetBounds(8, 254, 747, 56);
    GroupBox6->SetPopupMenu(JvPopupMenu1);
    TGroupBox* g = GroupBox6;
    const int ancho = 140;
    // Buttons sit 146 apart at x 10, 156, 302, 448 and 594. The last is 146 wide, so it ends at
    // 740, inside the 747-wide group.
    BitBtn4 = BotonEn(g, "Origen/Destino", 10, 22, ancho, 26);
    BitBtn5 = BotonEn(g, "Chofer", 10 + 146, 22, ancho, 26);
    BitBtn6 = BotonEn(g, "Matricula(s)", 10 + 2 * 146, 22, ancho, 26);
    BitBtn7 = BotonEn(g, "Mercancias", 10 + 3 * 146, 22, ancho, 26);
    BitBtn8 = BotonEn(g, "Fecha del Transporte", 10 + 4 * 146, 22, 146, 26);
}

void TForm39::CreaConcepto() {
    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Concepto");
    GroupBox2->SetBounds(8, 312, 747, 70);
    GroupBox2->SetPopupMenu(PopupMenu1);
    TGroupBox* g = GroupBox2;
    Label14 = EtiquetaEn(g, "Unidad", 10, 20);
    // Index 0, "No Aplica", is the one FormCreate selects.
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
    BitBtn1 = BotonEn(g, "Agregar", 656, 36, 82, 26);
    ListBox3 = new TListBox(g);
    ListBox3->SetBounds(136, 60, 290, 50);
    ListBox3->SetVisible(false);
    // Every control in the concept group gets the concept menu, so right-clicking anywhere in the
    // group offers the ISSH, freight, IEPS and IVA choices.
    for (int i = 0; i < g->ControlCount(); ++i)
        g->Controls(i)->SetPopupMenu(PopupMenu1);
}

void TForm39::CreaInferior() {
    // The grid starts at y 386, just below the concept group, which ends at 312 + 70 = 382.
    StringGrid1 = RejillaConceptosEn(this, 8, 386, 747, PopupMenu1);

    GroupBox5 = new TGroupBox(this);
    GroupBox5->SetCaption("Pagaré");
    GroupBox5->SetBounds(8, 542, 250, 72);
    GroupBox5->SetPopupMenu(JvPopupMenu1);
    CheckBox4 = CasillaEn(GroupBox5, "Mostrar pagaré", 8, 22, 150);
    // The promissory-note box and its interest rate start disabled.
    CheckBox4->SetEnabled(false);
    Label6 = EtiquetaEn(GroupBox5, "Interés mensual %", 8, 48);
    Edit3 = CajaEn(GroupBox5, 150, 44, 60, "0.0", 5);
    Edit3->SetEnabled(false);

    // A local tax: its name, its rate and the amount.
    const auto impuestoLocal = [this](const char* titulo, int y, TEdit*& nombre, TEdit*& tasa,
                                      TLabel*& monto) {
        auto* caja = new TGroupBox(this);
        caja->SetCaption(titulo);
        caja->SetBounds(8, y, 250, 50);
        caja->SetPopupMenu(JvPopupMenu1);
        nombre = CajaEn(caja, 8, 20, 90, "N/A", 15);
        tasa = CajaEn(caja, 104, 20, 44, "0", 5);
        monto = MontoEn(caja, 152, 21, 92, 11);
        return caja;
    };
    // The transferred tax takes Edit5, Edit6 and Label28, and the retained tax takes Edit7, Edit8
    // and Label29. Each name starts as "N/A" and each rate as "0". CajasTotales reads Edit6 and
    // Edit8 as the local rates.
    GroupBox7 = impuestoLocal("Impuesto Local Trasladado", 618, Edit5, Edit6, Label28);
    GroupBox8 = impuestoLocal("Impuesto Local Retenido", 672, Edit7, Edit8, Label29);
    for (TLabel* l : {Label28, Label29})
        l->Font().SetSize(9);

    Label40 = EtiquetaEn(this, "Series y Folios", 268, 548);
    ComboBox9 = ListaEn(this, 268, 566, 240, {});
    Label25 = EtiquetaEn(this, "Matriz - Sucursal", 268, 598);
    ComboBox4 = ListaEn(this, 268, 616, 240, {});
    BitBtn3 = BotonEn(this, "Limpiar Campos", 268, 684, 240, 40);
    BitBtn2 = BotonEn(this, "Generar Carta Porte", 268, 734, 240, 48);
    BitBtn2->Font().SetStyle({TFontStyle::fsBold});

    // Right of the client area: never seen by the user.
    Label4 = EtiquetaEn(this, "Tipo de IVA", 800, 10);
    // These boxes still hold values the totals and settings use. FormCreate puts ComboBox10 on
    // index 2 and rewrites ComboBox7's first item.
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
    // Row i sits at 10 + 26·i. For example, row 7 is at 192, and the total is drawn 6 lower, at
    // 198, inside the 248-high group.
    const auto fila = [](int i) { return 10 + i * 26; };
    Label19 = EtiquetaEn(t, "Sub-Total:", 6, fila(0) + 3);
    Label22 = MontoEn(t, xMonto, fila(0), anchoMonto, 11);
    Label7 = EtiquetaEn(t, "Desc:", 6, fila(1) + 3);
    Edit21 = CajaEn(t, 60, fila(1), 44, "0", 5);
    Edit21->SetEnabled(false);
    Label33 = MontoEn(t, xMonto, fila(1), anchoMonto, 11);
    Label20 = EtiquetaEn(t, "IVA:", 6, fila(2) + 3);
    Edit16 = CajaEn(t, 60, fila(2), 44, "15", 5);
    Label23 = MontoEn(t, xMonto, fila(2), anchoMonto, 11);
    Label10 = EtiquetaEn(t, "IEPS:", 6, fila(3) + 3);
    Label9 = MontoEn(t, xMonto, fila(3), anchoMonto, 11);
    // The retained-IVA box and Label38 share row 3 with the IEPS label and amount. FormCreate
    // hides Label10 and Label9, so only the retained IVA shows there.
    CheckBox2 = CasillaEn(t, "Ret. IVA %", 6, fila(3) + 1, 100);
    Label38 = MontoEn(t, xMonto, fila(3), anchoMonto, 11);
    CheckBox3 = CasillaEn(t, "ISN", 6, fila(4) + 1, 54);
    Edit22 = CajaEn(t, 60, fila(4), 44, "0");
    Edit22->SetEnabled(false);
    Label37 = MontoEn(t, xMonto, fila(4), anchoMonto, 11);
    // ISSH or RSF. RecalculateTotals selects 0 for ISSH and 1 for any other choice the concepts
    // report. DeleteConceptRow clears it when no concept is left.
    ComboBox8 = ListaEn(t, 6, fila(5), 52, {"ISSH", "RSF"}, false);
    Edit23 = CajaEn(t, 60, fila(5), 44, "0");
    Edit23->SetEnabled(false);
    Label39 = MontoEn(t, xMonto, fila(5), anchoMonto, 11);
    Label8 = EtiquetaEn(t, "Servicios:", 6, fila(6) + 3);
    // The services amount takes at most 8 characters with 2 decimals. It stays disabled unless
    // LeeAjustes finds advanced settings and ServicesEnabled is on.
    JvValidateEdit1 = new TValidateEdit(t, TValidateDisplay::Currency);
    JvValidateEdit1->SetBounds(xMonto, fila(6), anchoMonto, 22);
    JvValidateEdit1->SetMaxLength(8);
    JvValidateEdit1->SetDecimals(2);
    JvValidateEdit1->SetEnabled(false);
    Label21 = EtiquetaEn(t, "Total:", 6, fila(7) + 8);
    Label24 = MontoEn(t, xMonto, fila(7) + 6, anchoMonto, 11);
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
    // Numbers are written and read with '.' for decimals and ',' for thousands from here on,
    // before any total is computed.
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    DateTimePicker1->SetDate(Date());
    // 2
    MuestraGlobosReceptor(*this);
    MuestraGlobosRetenciones(*this, "Traslado local, Impuesto Sobre Servicios de Hospedaje\r\n(en la mayoria "
                                    "de los estados es de 2% pero existen algunos que es del 3%)");
    // 3
    OpenDialog1->Title = ProductName;
    OpenDialog2->Title = ProductName;
    SaveDialog1->Title = ProductName;
    // The special data and the layout template and format start empty for each new window.
    SpecialData = {};
    ViewUses = false;
    TemplateFile.clear();
    FormatFile.clear();
    // 4
    for (TComboBox* c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox6, ComboBox7})
        c->SetItemIndex(0);
    // ComboBox10 index 2 is "IVA Normal", and ComboBox5 index 2 is "Efectivo".
    ComboBox10->SetItemIndex(2);
    ComboBox5->SetItemIndex(2);
    // 5
    TitulosConceptos(StringGrid1);
    Unit39::ZeroTotals();
    Unit39::ConceptCount = 0;
    LoadingDraft = false;
    // 8 to 11 first: the totals need the rate and the precision option.
    LeeAjustes();
    // The global is set before the first recalculation because RecalculateTotals reads Form39 and
    // returns at once when it is null.
    Form39 = this;
    Unit39::RecalculateTotals(StringGrid1, 0);
    // Two rows with one fixed leaves a single empty data row under the titles.
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    // 6, 7
    if (Data) {
        // Branches come first because LoadSeries reads the branch text in ComboBox4.
        LlenaSucursales(ComboBox4);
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
        // The rate file is named after the company key. For key "ABC" it is db/ABCIVA.ini under
        // the program folder, read for today's date.
        const std::string archivo =
            (std::filesystem::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "IVA.ini")).string();
        Unit39::IvaRateText = Productos::LeeTasaIVA(archivo, Date());
        // Stored on Data as well, so code sharing Data sees the same rate.
        Data->tasaIVA = Unit39::IvaRateText;
    } else {
        // Without a database the rate follows the date alone: "16" from 1 January 2010 on, "15"
        // before it.
        Unit39::IvaRateText = Date() >= EncodeDate(2010, 1, 1) ? "16" : "15";
    }
    // Replaces the "15" the IVA box was created with.
    Edit16->SetText(Unit39::IvaRateText);
    // 9, 11
    AdditionalInfo = TAditionalInfo();
    TaxRates = TReal();
    const std::string clave = Data ? Data->claveEmpresa : std::string();
    // Advanced settings are read only with a database and a file for this company. Otherwise the
    // services box stays disabled.
    if (Data && AdvancedSettings::FileExists(ProgramFolder(), clave)) {
        TakeSettings(AdvancedSettings::Read(ProgramFolder(), clave, AdvancedSettings::NoAuthorizationDate()));
        JvValidateEdit1->SetEnabled(ServicesEnabled);
    }
    // 10
    if (PrinterSettings::FileExists(ProgramFolder())) {
        TakePrinter(PrinterSettings::Read(ProgramFolder()));
        // The description box is limited to 13 characters when TicketAlways is set, and set to 0
        // otherwise.
        Edit13->SetMaxLength(TicketAlways ? 13 : 0);
    }
}

void TForm39::FormShow(TObject*) {
    // TipoIva takes the IVA box's text again on every show.
    Unit39::TipoIva = Edit16->Text();
    chk1->SetChecked(false);
    ComboBox1->SetItemIndex(0);
    ComboBox1->SetEnabled(false);
    Edit4->SetEnabled(false);
    // The additional-description window may not exist, and then nothing is cleared.
    if (TDescAdiF* descripcion = TDescAdiF::Instance())
        descripcion->Memo1->Clear();
}

void TForm39::FormClose(TObject*, TCloseAction& Action) {
    AdditionalInfo = TAditionalInfo();
    // Transport details and the two boxes of the details window are emptied before
    // CloseBackToMainWindow decides the close action.
    Unit39::rDetallesTransporte.Clear();
    if (DetallesTransporteFRM40) {
        DetallesTransporteFRM40->Edit1->Clear();
        DetallesTransporteFRM40->Edit2->Clear();
    }
    CloseBackToMainWindow(Form39, Action);
}

void TForm39::ShowReceptorAddress() {
    // The address is composed by the invoice rules, with the Extra blank style.
    StaticText1->SetCaption(
        ReglasFactura::DireccionReceptor(Receptor, ReglasFactura::BlancoDireccion::Extra));
    // Focus goes to the credit box only if it can take it.
    if (CheckBox1->CanFocus())
        CheckBox1->SetFocus();
}

void TForm39::LoadSeries() {
    ComboBox9->Clear();
    if (!Data)
        return;
    // The series list is rebuilt for the branch currently named in ComboBox4.
    for (const std::string& serie : BranchSeries(*Data->QNTDB, Data->claveEmpresa, ComboBox4->Text(), 3))
        ComboBox9->Items().Add(serie);
    // With no series, ComboBox9 is left with no selection.
    if (ComboBox9->Items().Count() > 0)
        ComboBox9->SetItemIndex(0);
}

std::string TForm39::PatronImporte() const {
    return TTotalesFactura::PatronImporte(SixDecimals);
}

void TForm39::BitBtn3Click(TObject*) {
    // Only a Yes answer clears the receptor and the concepts. No leaves everything as it was.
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

TOpcionesTotales TForm39::CajasTotales() const {
    TOpcionesTotales op;
    // The boxes are passed as text; Totals does the parsing.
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
    FilasConceptos(grid, n);
    MuestraTipoIva(*f, r);
    // A non-empty choice found in the concepts enables the ISSH/RSF rate box and selects the
    // matching entry. An empty choice leaves both as they were.
    if (!r.eleccionIsshRsf.empty()) {
        f->Edit23->SetEnabled(true);
        f->ComboBox8->SetItemIndex(r.eleccionIsshRsf == "ISSH" ? 0 : 1);
    }
    EscribeFilasConceptos(grid, r);
    const TEtiquetasTotales e = TTotalesFactura::Etiquetas(r, f->SixDecimals, true);
    MuestraEtiquetasTotales(*f, e);
    // Repaints the grid so the rewritten rows show.
    grid->Invalidate();
}

void DeleteConceptRow(int k) {
    RemoveConceptRow(k);
    // When the last concept is removed, the totals go to zero and the ISSH/RSF choice and rate
    // reset, so the next concept starts without one.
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
    // Does nothing when no waybill editor is open.
    TForm39* f = Form39;
    if (!f)
        return;
    // 1
    f->Edit1->Clear();
    f->Edit2->Clear();
    f->ResetReceptor();
    f->SpecialData = {};
    // 2 to 4
    VaciaEncabezado(*f);
}

void ClearConcepts() {
    TForm39* f = Form39;
    if (!f)
        return;
    // The count is zeroed before the grid is sized, so the grid and the count agree on an empty
    // list.
    ConceptCount = 0;
    FilasConceptos(f->StringGrid1, 0);
    ZeroTotals();
    VaciaEntradaConcepto(*f);
    // The six amount labels are reset to a zero amount, along with the services value and the
    // interest rate.
    for (TLabel* l : {f->Label22, f->Label23, f->Label24, f->Label33, f->Label28, f->Label29})
        l->SetCaption("$  0.00");
    f->JvValidateEdit1->SetValue(0);
    f->Edit3->SetText("0.0");
    f->CheckBox4->SetChecked(false);
    f->CheckBox7->SetChecked(false);
    f->chk1->SetChecked(false);
    f->Edit4->Clear();
    f->Edit4->SetEnabled(false);
    // The currency goes back to the first item and is locked again, as FormShow leaves it.
    f->ComboBox1->SetItemIndex(0);
    f->ComboBox1->SetEnabled(false);
    f->ComboBox6->SetItemIndex(0);
    for (TLabel* l : {f->Label34, f->Label41, f->Label43})
        l->SetCaption("");
}

bool SelectOrAddComboItem(TComboBox* combo, const std::string& text) {
    // Forwards to the Unit8 routine, which reports whether the text was found or added.
    return Unit8::SelectOrAddComboItem(combo, text);
}

void SelectComboText(TComboBox* combo, const std::string& text) {
    Unit8::SelectComboText(combo, text);
}

} // namespace Unit39
