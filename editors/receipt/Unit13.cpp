/*
 * Builds the receipt window Form13 in code and keeps its totals and its reset in step with the
 * boxes. The constructor creates the menu, the receptor, concept and totals groups and the file
 * dialogs, then connects the fields. FormCreate sets the number format, the default choices, the
 * balloon hints, the branches and series when company Data exists, the IVA rate and the settings.
 * RecalculateTotals reads the boxes into a TEntradaRecibo, computes the totals with TotalesRecibo
 * and writes the captions. The Unit13 functions reach the window only through the global Form13
 * and do nothing when it is null; Unit13::IvaRateText is set by LeeTasaIva and put back into
 * Edit16 by ClearReceptor.
 */
#include "Unit13.h"

#include "ChildWindows.h"
#include "CompanyTables.h"
#include "EditorControls.h"
#include "EditorRules.h"
#include "EditorWindow.h"
#include "Format.h"
#include "Productos.h"
#include "Program.h"
#include "ProgramFolder.h"
#include "ReceptorEditor.h"
#include "Unit21.h"
#include "Unit9.h"

#include <filesystem>

// The Unit13 functions below reach the window only through this pointer; the destructor empties
// it.
TForm13* Form13 = nullptr;

namespace {

// An amount of the totals group: bold, 12 points, right-aligned; retentions in red.
TLabel* Monto(TWinControl* padre, int x, int y, int ancho, bool rojo = false) {
    TLabel* l = MontoEn(padre, x, y, ancho, 12, 22);
    if (rojo)
        l->Font().SetColor(clRed);
    return l;
}

} // namespace

TForm13::TForm13(TComponent* AOwner) : TForm(AOwner) {
    // The groups are built in this order because the totals group is a child of GroupBox2, and
    // ConectaCampos and DoCreate run only after every control exists.
    MarcoEditor(this, "Form13", "Recibo Fiscal", 706, 690);
    Font().SetStyle({TFontStyle::fsBold});

    CreaMenu();
    CreaReceptor();
    CreaConcepto();
    CreaTotales();
    CreaDialogosArchivo();
    SetPopupMenu(PopupMenu1);
    ConectaCampos();

    ConectaVentanaEditor(*this);
    DoCreate();
}

TForm13::~TForm13() {
    // The global is emptied only when it points at this instance, so a pointer to another window
    // is kept.
    if (Form13 == this)
        Form13 = nullptr;
}

void TForm13::CreaMenu() {
    PopupMenu1 = new TPopupMenu(this);
    GuardarFactura1 = OpcionEn(PopupMenu1, nullptr, "GuardarFactura1", "Guardar Recibo");
    AbrirFactura1 = OpcionEn(PopupMenu1, nullptr, "AbrirFactura1", "Abrir Recibo");
    // A caption of "-" gives a separator line between the file items and the
    // additional-information item.
    OpcionEn(PopupMenu1, nullptr, "N1", "-");
    InformacinAdicional1 = OpcionEn(PopupMenu1, nullptr, "InformacinAdicional1", "Información Adicional");
}

void TForm13::CreaReceptor() {
    // The group's size, the name box and its list, "+", the address.
    const MedidasReceptor medidas{
        690, 240, 275, 370, 370, 652, 19, 26, 56, 140, 50, 538, TStaticBorderStyle::sbsSingle};
    CreaCabeceraReceptor(*this, PopupMenu1, medidas);
    TGroupBox* g = GroupBox1;

    Label4 = EtiquetaEn(g, "Tipo de Factura", 10, 100);
    ComboBox2 =
        ListaEn(g, 140, 96, 210, {"Venta Normal", "Venta a publico general", "Venta a extranjeros sin RFC"});
    Label5 = EtiquetaEn(g, "Tipo de IVA", 370, 100);
    // The item order matches ReceiptIvaKind (0 Zero, 1 Exempt, 2 Normal), and index 2 is the
    // default everywhere it is reset.
    ComboBox10 = ListaEn(g, 470, 96, 208, {"IVA Tasa 0%", "Excento de IVA", "IVA Normal"});

    CheckBox6 = CasillaEn(g, "Mostrar Divisas", 10, 128, 130);
    Label6 = EtiquetaEn(g, "Moneda", 140, 130);
    // The item order matches the snapshot's currency index: 0 pesos, 1 USD, 2 EUR.
    ComboBox1 =
        ListaEn(g, 195, 126, 285,
                {"MXN Moneda Nacional (Peso Mexicano)", "USD Dolar Estadounidense", "EUR Moneda Europea"});
    CheckBox1 = CasillaEn(g, "Factura a Credito", 490, 128, 150);

    Label8 = EtiquetaEn(g, "Forma de recibo", 10, 160);
    // The item order matches ReceiptKind (0 Fee, 1 Lease); FormCreate renames item 0 for a donee.
    ComboBox7 = ListaEn(g, 140, 156, 210, {"Honorario", "Arrendamiento de Inmueble"});
    ComboBox7->SetHint(
        "Seleccione el tipo de Recibo:\r\na) Honorario o Donativo en Efectivo\r\nb) Arrendamiento de "
        "Inmuebles");
    ComboBox7->SetShowHint(true);
    Label7 = EtiquetaEn(g, "Fecha Limite de pago", 370, 160);
    DateTimePicker1 = new TDateTimePicker(g);
    DateTimePicker1->SetBounds(530, 156, 148, 22);
    // The due date starts disabled, and ClearReceptor disables it again.
    DateTimePicker1->SetEnabled(false);

    Label9 = EtiquetaEn(g, "Forma de pago", 10, 190);
    ComboBox6 = ListaEn(g, 140, 186, 250,
                        {"PAGO EN UNA SOLA EXHIBICION", "PARCIALIDADES", "PARCIALIDAD X DE Y"}, false);
    Label10 = EtiquetaEn(g, "Método de pago", 400, 190);
    ComboBox5 = ListaEn(g, 520, 186, 158,
                        {"CHEQUE", "DEPOSITO EN CUENTA", "EFECTIVO", "TARJETA DE CREDITO",
                         "TARJETA DE DEBITO", "DONATIVO EN ESPECIE", "NO IDENTIFICADO"},
                        false);
    Label11 = EtiquetaEn(g, "", 10, 216);
    Label29 = EtiquetaEn(g, "", 250, 216);
    Label41 = EtiquetaEn(g, "", 470, 216);
    Label12 = EtiquetaEn(g, "Num Cta Pago", 400, 218);
    Edit5 = CajaEn(g, 520, 214, 158);
    // These three captions are plain, unlike the bold window, and FormShow empties them on every
    // show.
    for (TLabel* l : {Label11, Label29, Label41})
        l->Font().SetStyle({});

    CreaListasClientes(*this, medidas);
}

void TForm13::CreaConcepto() {
    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Concepto");
    GroupBox2->SetBounds(8, 248, 690, 436);
    GroupBox2->SetPopupMenu(PopupMenu1);
    TGroupBox* g = GroupBox2;

    Label13 = EtiquetaEn(g, "Unidad", 10, 20);
    ComboBox8 =
        ListaEn(g, 10, 36, 170,
                {"No Aplica", "KILO",          "GRAMO",    "METRO LINEAL", "METRO CUADRADO", "METRO CUBICO",
                 "PIEZA",     "CABEZA",        "LITRO",    "PAR",          "KILOWATT",       "MILLAR",
                 "JUEGO",     "KILOWATT/HORA", "TONELADA", "BARRIL",       "GRAMO NETO",     "DECENAS",
                 "CIENTOS",   "DOCENAS",       "CAJA",     "BOTELLA"});
    Label14 = EtiquetaEn(g, "Motivo de descuento", 190, 20);
    Edit20 = CajaEn(g, 190, 36, 200, "N/A", 50);

    Label15 = EtiquetaEn(g, "Concepto", 10, 66);
    Memo1 = new TMemo(g);
    Memo1->SetBounds(10, 82, 380, 110);
    // The concept text is limited to 650 characters.
    Memo1->SetMaxLength(650);
    Memo1->SetWordWrap(true);
    ListBox3 = new TListBox(g);
    ListBox3->SetBounds(10, 192, 380, 50);
    ListBox3->SetVisible(false);

    Label18 = EtiquetaEn(g, "No. de Cuenta Predial", 10, 200);
    Edit3 = CajaEn(g, 10, 216, 380, "", 100);
    // The cuenta predial starts disabled, and ClearReceptor empties and disables it again.
    Edit3->SetEnabled(false);

    GroupBox4 = new TGroupBox(g);
    GroupBox4->SetCaption("Pagare");
    GroupBox4->SetBounds(10, 246, 380, 70);
    CheckBox2 = CasillaEn(GroupBox4, "Mostrar Pagaré", 8, 18, 160);
    CheckBox2->SetEnabled(false);
    Label19 = EtiquetaEn(GroupBox4, "Intereses moratorios", 8, 46);
    Edit4 = CajaEn(GroupBox4, 170, 42, 50, "0.0", 5);
    Edit4->SetEnabled(false);
    Label20 = EtiquetaEn(GroupBox4, "% Mensual", 226, 46);

    Label21 = EtiquetaEn(g, "Series y Folios", 10, 330);
    ComboBox9 = ListaEn(g, 140, 326, 250, {});
    Label25 = EtiquetaEn(g, "Matriz - Sucursal", 10, 358);
    ComboBox4 = ListaEn(g, 140, 354, 250, {});

    BitBtn3 = BotonEn(g, "Limpiar Campos", 10, 386, 180, 40);
    BitBtn2 = BotonEn(g, "Generar Recibo", 210, 386, 180, 40);

    // Off-screen: never seen by the user.
    Edit12 = CajaEn(this, -200, -200, 60, "0");
    Edit12->SetEnabled(false);
}

void TForm13::CreaTotales() {
    GroupBox3 = new TGroupBox(GroupBox2);
    GroupBox3->SetBounds(400, 12, 282, 416);
    GroupBox3->SetPopupMenu(PopupMenu1);
    TGroupBox* t = GroupBox3;
    const int xMonto = 130;
    const int anchoMonto = 144;
    // Row i sits at y = 14 + 29·i; for example the total, row 12, is at 362, and its label at 366.
    const auto fila = [](int i) { return 14 + i * 29; };

    Label26 = EtiquetaEn(t, "Monto:", 8, fila(0) + 4);
    Edit13 = CajaEn(t, xMonto, fila(0), anchoMonto, "0.00", 13);
    Edit13->SetAlignment(TAlignment::taRightJustify);
    Label27 = EtiquetaEn(t, "Desc:", 8, fila(1) + 4);
    Edit21 = CajaEn(t, 60, fila(1), 44, "0", 5);
    Edit21->SetEnabled(false);
    EtiquetaEn(t, "%", 107, fila(1) + 4);
    Label33 = Monto(t, xMonto, fila(1), anchoMonto);
    Label28 = EtiquetaEn(t, "Sub-Total:", 8, fila(2) + 4);
    Label17 = Monto(t, xMonto, fila(2), anchoMonto);
    Label30 = EtiquetaEn(t, "IVA:", 8, fila(3) + 4);
    // The "15" is only a starting value: FormCreate replaces it through LeeTasaIva.
    Edit16 = CajaEn(t, 60, fila(3), 44, "15", 5);
    EtiquetaEn(t, "%", 107, fila(3) + 4);
    Label23 = Monto(t, xMonto, fila(3), anchoMonto);

    Label31 = EtiquetaEn(t, "Impuesto Local Trasladado", 8, fila(4) + 6);
    Edit15 = CajaEn(t, 8, fila(5), 50, "N/A", 4);
    Edit22 = CajaEn(t, 62, fila(5), 44, "0", 5);
    Edit22->SetEnabled(false);
    EtiquetaEn(t, "%", 109, fila(5) + 4);
    Label37 = Monto(t, xMonto, fila(5), anchoMonto);

    CheckBox4 = CasillaEn(t, "Retenciones", 8, fila(6) + 2, 140);
    CheckBox4->SetEnabled(false);
    Label32 = EtiquetaEn(t, "IVA RET:", 8, fila(7) + 4);
    RadioButton1 = new TRadioButton(t);
    RadioButton1->SetCaption("2/3");
    RadioButton1->SetBounds(74, fila(7) + 2, 100, 20);
    RadioButton2 = new TRadioButton(t);
    RadioButton2->SetCaption("100%");
    RadioButton2->SetBounds(178, fila(7) + 2, 90, 20);
    for (TRadioButton* r : {RadioButton1, RadioButton2})
        r->SetEnabled(false);
    // The retained IVA amount has a row of its own, below the radio buttons, and is red like the
    // other retentions.
    Label16 = Monto(t, xMonto, fila(8), anchoMonto, true);
    CheckBox5 = CasillaEn(t, "ISR RET:", 8, fila(9) + 2, 90);
    CheckBox5->SetEnabled(false);
    Edit14 = CajaEn(t, 98, fila(9), 62, "0", 7);
    Edit14->SetEnabled(false);
    Label22 = Monto(t, 164, fila(9), 110, true);

    Label34 = EtiquetaEn(t, "Impuesto Local Retenido", 8, fila(10) + 6);
    Edit24 = CajaEn(t, 8, fila(11), 50, "N/A", 4);
    Edit23 = CajaEn(t, 62, fila(11), 44, "0", 5);
    Edit23->SetEnabled(false);
    EtiquetaEn(t, "%", 109, fila(11) + 4);
    Label38 = Monto(t, xMonto, fila(11), anchoMonto, true);

    Label35 = EtiquetaEn(t, "Total:", 8, fila(12) + 8);
    Label24 = Monto(t, xMonto, fila(12) + 4, anchoMonto);
    for (TEdit* e : {Edit21, Edit16, Edit22, Edit14, Edit23})
        e->SetAlignment(TAlignment::taRightJustify);
}

void TForm13::FormCreate(TObject*) {
    // 1
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    // 2
    ComboBox1->SetItemIndex(0);
    ComboBox2->SetItemIndex(0);
    ComboBox4->SetItemIndex(0);
    // Index 2 of the payment method list is "EFECTIVO", and index 2 of the IVA kinds is "IVA
    // Normal".
    ComboBox5->SetItemIndex(2);
    ComboBox6->SetItemIndex(0);
    ComboBox7->SetItemIndex(0);
    ComboBox10->SetItemIndex(2);
    DateTimePicker1->SetDate(Date());
    // 3, 4
    UseOwnLayout = false;
    LayoutTemplate.clear();
    LayoutInvoiceFormat.clear();
    SaveDialog1->Title = ProductName;
    OpenDialog1->Title = ProductName;
    AdditionalInfo = TAditionalInfo();
    // 5
    MuestraGlobosReceptor(*this);
    MuestraGlobos({
        {Edit2, "RFC", "Presione F1 para buscar un cliente registrado"},
        {Edit1, "Razon Social", "Presione F1 para buscar un cliente registrado"},
        {Edit24, "Impuesto Local Retenido",
         "Coloque aqui el Impuesto Local Retenido ejemplo\r\nISN: Impuesto Sobre Nomina\r\nICED: Impuesto "
         "Cedular"},
        {Edit15, "Impuesto Local Trasladado",
         "Coloque aqui el Impuesto Local Trasladado ejemplo\r\nISSH: Impuesto Sobre Servicio de Hospedaje"},
    });
    // Without company Data, neither the branch list nor the series list is filled.
    if (Data) {
        // 6, 7
        LlenaSucursales(ComboBox4);
        LoadSeries();
    }
    // 8
    LeeTasaIva();
    // 9
    ShowCurrency = false;
    // 10, 11
    LeeAjustes();
    // 12
    ComboBox7->Items().SetStrings(0, IsDonee ? "Donativo en efectivo" : "Honorario");
    ComboBox7->SetItemIndex(0);
}

void TForm13::LeeTasaIva() {
    // The shared rate is cleared first, so it never keeps a previous company's value.
    Unit13::IvaRateText.clear();
    if (Data) {
        const std::string archivo =
            (std::filesystem::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "IVA.ini")).string();
        // Reads the company's rate for today's date from db/<key>IVA.ini under the program folder,
        // and stores it in Data for the rest of the program.
        Unit13::IvaRateText = Productos::LeeTasaIVA(archivo, Date());
        Data->tasaIVA = Unit13::IvaRateText;
    } else {
        // Without Data, 31 Dec 2009 gives "15" and 1 Jan 2010 or later gives "16".
        Unit13::IvaRateText = Date() >= EncodeDate(2010, 1, 1) ? "16" : "15";
    }
    Edit16->SetText(Unit13::IvaRateText);
}

void TForm13::LeeAjustes() {
    const std::string clave = Data ? Data->claveEmpresa : std::string();
    // The settings are read only when there is company Data and its settings file exists.
    if (!Data || !AdvancedSettings::FileExists(ProgramFolder(), clave))
        return;
    TakeSettings(AdvancedSettings::Read(ProgramFolder(), clave, AdvancedSettings::NoAuthorizationDate()));
}

void TForm13::FormShow(TObject*) {
    // On every show, the currency list goes back to pesos and is disabled.
    ComboBox1->SetEnabled(false);
    ComboBox1->SetItemIndex(0);
    ComboBox6->SetItemIndex(0);
    for (TLabel* l : {Label11, Label29, Label41})
        l->SetCaption("");
    if (Edit2->CanFocus())
        Edit2->SetFocus();
    double tasa = 0;
    // The caption is updated only when the IVA box holds a number, because LeyendaDosTercios
    // raises on anything else.
    if (Data && TryStrToFloat(Edit16->Text(), tasa))
        RadioButton1->SetCaption(TotalesRecibo::LeyendaDosTercios(Edit16->Text()));
    ComboBox8->SetItemIndex(0);
}

void TForm13::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form13, Action);
}

void TForm13::ShowReceptorAddress() {
    if (CheckBox1->CanFocus())
        CheckBox1->SetFocus();
    StaticText1->SetCaption(
        ReglasFactura::DireccionReceptor(Receptor, ReglasFactura::BlancoDireccion::Sencillo));
}

void TForm13::LoadSeries() {
    // Refills the series of the branch currently shown in ComboBox4 and selects the first one;
    // with no series, nothing is selected.
    ComboBox9->Clear();
    if (!Data)
        return;
    for (const std::string& serie : BranchSeries(*Data->QNTDB, Data->claveEmpresa, ComboBox4->Text(), 1))
        ComboBox9->Items().Add(serie);
    if (ComboBox9->Items().Count() > 0)
        ComboBox9->SetItemIndex(0);
}

TEntradaRecibo TForm13::EntradaTotales() const {
    TEntradaRecibo e;
    e.monto = Edit13->Text();
    e.descuento = Edit21->Text();
    e.iva = Edit16->Text();
    e.isr = Edit14->Text();
    e.localTrasladado = Edit22->Text();
    e.localRetenido = Edit23->Text();
    // If both buttons were checked, "100%" would win over "2/3".
    e.retencion = RadioButton2->Checked()   ? RetencionIva::Toda
                  : RadioButton1->Checked() ? RetencionIva::DosTercios
                                            : RetencionIva::Ninguna;
    e.seisDecimales = SixDecimals;
    return e;
}

void TForm13::RecalculateTotals() {
    // Computed first: a box that holds no number stops here and every label keeps its text.
    const TTotalesRecibo t = TotalesRecibo::Calcula(EntradaTotales());
    // An empty ISR box is written back as "0.0" only after Calcula succeeded, because Calcula
    // counts empty as 0 anyway.
    if (Edit14->Text().empty())
        Edit14->SetText("0.0");
    Unit13::AssignTotals(t);
    // The "2/3" choice names the rate it retains, which follows the IVA box.
    RadioButton1->SetCaption(TotalesRecibo::LeyendaDosTercios(Edit16->Text()));
    const TEtiquetasRecibo e = TotalesRecibo::Etiquetas(t, SixDecimals);
    Label33->SetCaption(e.descuento);
    Label17->SetCaption(e.subtotal);
    Label23->SetCaption(e.iva);
    Label37->SetCaption(e.localTrasladado);
    Label16->SetCaption(e.ivaRetenido);
    Label22->SetCaption(e.isrRetenido);
    Label38->SetCaption(e.localRetenido);
    Label24->SetCaption(e.total);
}

void TForm13::BitBtn3Click(TObject*) {
    // "Limpiar Campos" clears the whole receipt, not only the receptor.
    Unit13::ClearReceptor();
}

namespace Unit13 {

void ResetTotals() {
    TForm13* f = Form13;
    if (!f)
        return;
    // The stored totals become zeros before the captions are changed, so both match an empty
    // receipt.
    AssignTotals(TTotalesRecibo{});
    const TEtiquetasRecibo e = TotalesRecibo::EtiquetasEnCero(f->SixDecimals);
    f->Label33->SetCaption(e.descuento);
    f->Label17->SetCaption(e.subtotal);
    f->Label23->SetCaption(e.iva);
    f->Label16->SetCaption(e.ivaRetenido);
    f->Label22->SetCaption(e.isrRetenido);
    f->Label24->SetCaption(e.total);
    // The ISR box gets "0", not the "0.0" that RecalculateTotals writes.
    f->Edit14->SetText("0");
    f->Label37->SetCaption(e.localTrasladado);
    f->Label38->SetCaption(e.localRetenido);
    // Both retention buttons end unchecked and disabled until something enables them again.
    for (TRadioButton* r : {f->RadioButton1, f->RadioButton2}) {
        r->SetChecked(false);
        r->SetEnabled(false);
    }
    f->CheckBox4->SetChecked(false);
    // The interest box and the pagaré box go back to the values CreaConcepto gave them.
    f->Edit4->SetText("0.0");
    f->CheckBox2->SetChecked(false);
    f->ComboBox1->SetEnabled(false);
    f->ComboBox1->SetItemIndex(0);
    f->CheckBox6->SetChecked(false);
}

void ClearReceptor() {
    TForm13* f = Form13;
    if (!f)
        return;
    // 1
    f->Edit2->Clear();
    f->Edit1->Clear();
    f->ResetReceptor();
    // 2
    f->Edit21->SetText("0");
    f->Edit21->SetEnabled(false);
    f->ShowCurrency = false;
    f->Edit20->SetText("N/A");
    f->Edit15->SetText("N/A");
    f->Edit24->SetText("N/A");
    f->Memo1->Clear();
    // 3
    f->ComboBox2->SetItemIndex(0);
    f->ComboBox10->SetItemIndex(2);
    // Setting the kind in code runs no change handler: the IVA box is put back as the window
    // showed it, or the next receipt would charge the rate of the previous kind under "IVA Normal".
    f->Edit16->SetText(Unit13::IvaRateText);
    f->Edit16->SetEnabled(true);
    f->ComboBox7->SetItemIndex(0);
    f->CheckBox1->SetChecked(false);
    f->DateTimePicker1->SetEnabled(false);
    f->Edit22->SetText("0");
    f->Edit23->SetText("0");
    f->Edit13->SetText("0.00");
    f->Edit3->Clear();
    f->Edit3->SetEnabled(false);
    // 4
    f->LoadSeries();
    // 5
    f->ShowReceptorAddress();
    // Runs after the address is shown, so the totals group ends at zeros whatever the earlier
    // steps left in it.
    ResetTotals();
    // 6
    f->CheckBox5->SetChecked(false);
}

} // namespace Unit13
