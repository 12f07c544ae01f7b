/*
 * An IEPS calculator window with two groups in one place, fuel and tobacco or alcohol, with
 * MuestraGrupo showing one of them. Fuel prices come from a price file held line by line in the
 * hidden ListBox1, three lines per fuel. Choosing a fuel copies its prices into the boxes, and any
 * input change recalculates while litres are given. m_llenando blocks that recalculation while
 * code fills the boxes. On close, a non-zero result is written into the caller's concept fields
 * through m_destino.
 */
#include "IEPSG.h"

#include "EditorControls.h"
#include "EditorRules.h"
#include "Exceptions.h"
#include "Format.h"
#include "InvoiceTotals.h"
#include "KeyFilter.h"

TIEPSF* IEPSF = nullptr;

namespace {

TLabel* Etiqueta(TWinControl* padre, const std::string& texto, int x, int y) {
    return EtiquetaEn(padre, texto, x, y);
}

// Numeric boxes are right-aligned, and result boxes are read-only.
TEdit* Caja(TWinControl* padre, int x, int y, int ancho, bool soloLectura = false) {
    TEdit* e = CajaEn(padre, x, y, ancho);
    e->SetAlignment(TAlignment::taRightJustify);
    e->SetReadOnly(soloLectura);
    return e;
}

// Removes thousands separators before the values go to the concept fields: "1,234.50" becomes
// "1234.50".
std::string SinComas(const std::string& texto) {
    return StringReplaceAll(texto, ",", "");
}

// Used for the tobacco and alcohol quantity and price: digits, the dot and backspace, with OneDot;
// the fuel boxes also allow the comma.
const KeyRule kNumero = KeyRule::Upper(KeyChars::Digits + U"." + KeyChars::Backspace).OneDot();

} // namespace

TIEPSF::TIEPSF(TComponent* AOwner) : TForm(AOwner) {
    SetName("IEPSF");
    SetCaption("IEPS");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(300);

    // Never shown: it only holds the lines of the price file.
    ListBox1 = new TListBox(this);
    ListBox1->SetBounds(0, 0, 10, 10);
    ListBox1->SetVisible(false);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Tabaco y Alcohol");
    GroupBox2->SetBounds(8, 8, 504, 284);
    RadioButton1 = new TRadioButton(GroupBox2);
    RadioButton1->SetCaption("Tabaco");
    RadioButton1->SetBounds(12, 24, 80, 20);
    RadioButton2 = new TRadioButton(GroupBox2);
    RadioButton2->SetCaption("Alcohol");
    RadioButton2->SetBounds(100, 24, 80, 20);
    ComboBox2 = new TComboBox(GroupBox2);
    ComboBox2->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox2->SetBounds(200, 22, 290, 22);
    Etiqueta(GroupBox2, "Producto", 12, 58);
    Edit2 = Caja(GroupBox2, 120, 54, 370);
    Edit2->SetAlignment(TAlignment::taLeftJustify);
    Etiqueta(GroupBox2, "Cantidad", 12, 88);
    Edit4 = Caja(GroupBox2, 120, 84, 100);
    Etiqueta(GroupBox2, "Precio", 240, 88);
    Edit5 = Caja(GroupBox2, 300, 84, 100);
    Etiqueta(GroupBox2, "% IEPS", 12, 118);
    Edit3 = Caja(GroupBox2, 120, 114, 100);
    Etiqueta(GroupBox2, "IVA", 240, 118);
    // Read-only; TipoClick shows the VAT rate in it.
    Edit1 = Caja(GroupBox2, 300, 114, 100, true);
    const char* nombres[] = {"Subtotal", "IEPS", "IVA", "Total"};
    // Addresses of the members, so the loop below stores each new box in its field.
    TEdit** resultados[] = {&Edit6, &Edit7, &Edit8, &Edit9};
    for (int i = 0; i < 4; ++i) {
        Etiqueta(GroupBox2, nombres[i], 12, 152 + i * 28);
        *resultados[i] = Caja(GroupBox2, 120, 148 + i * 28, 140, true);
    }
    Edit4->SetText("0");
    for (TEdit* e : {Edit5, Edit6, Edit7, Edit8, Edit9})
        e->SetText("0.00");
    SpeedButton2 = new TSpeedButton(GroupBox2);
    SpeedButton2->SetCaption("Calcular");
    SpeedButton2->SetBounds(300, 148, 100, 25);
    AttachKeyRule(Edit4, kNumero);
    AttachKeyRule(Edit5, kNumero);
    AttachKeyRule(Edit2, KeyRule::UpperAny());
    RadioButton1->OnClick = Handler(this, &TIEPSF::TipoClick);
    RadioButton2->OnClick = Handler(this, &TIEPSF::TipoClick);
    ComboBox2->OnChange = Handler(this, &TIEPSF::ComboBox2Change);
    SpeedButton2->OnClick = [this](TObject*) { CalculaIEPSTabacoAlcohol(); };

    // Same bounds as GroupBox2; which one the user sees is left to MuestraGrupo.
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Gasolina");
    GroupBox1->SetBounds(8, 8, 504, 284);
    Etiqueta(GroupBox1, "Combustible", 12, 28);
    ComboBox1 = new TComboBox(GroupBox1);
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(120, 24, 220, 22);
    // Index 0 is treated as no fuel by ComboBox1Change and FormClose.
    for (const std::string& c : CalculoIEPS::Combustibles())
        ComboBox1->Items().Add(c);
    Etiqueta(GroupBox1, "Litros", 12, 62);
    JvEdit1 = Caja(GroupBox1, 120, 58, 100);
    Etiqueta(GroupBox1, "Precio Público", 12, 92);
    JvEdit2 = Caja(GroupBox1, 120, 88, 100);
    Etiqueta(GroupBox1, "Precio Pemex", 240, 92);
    JvEdit3 = Caja(GroupBox1, 340, 88, 100);
    Etiqueta(GroupBox1, "IEPS", 12, 122);
    JvEdit4 = Caja(GroupBox1, 120, 118, 100);
    Etiqueta(GroupBox1, "IVA", 240, 122);
    Label12 = Etiqueta(GroupBox1, "0.16", 340, 122);
    SpeedButton1 = new TSpeedButton(GroupBox1);
    SpeedButton1->SetCaption("Guardar precios");
    SpeedButton1->SetBounds(350, 56, 140, 25);
    const char* columnas[] = {"Sin IEPS", "IEPS", "Desglose"};
    const char* filas[] = {"Subtotal", "IVA", "Total"};
    for (int c = 0; c < 3; ++c)
        Etiqueta(GroupBox1, columnas[c], 120 + c * 125, 156);
    for (int f = 0; f < 3; ++f) {
        Etiqueta(GroupBox1, filas[f], 12, 180 + f * 30);
        for (int c = 0; c < 3; ++c)
            Resultado[f][c] = Caja(GroupBox1, 120 + c * 125, 176 + f * 30, 115, true);
    }
    for (TEdit* e : {JvEdit1, JvEdit2, JvEdit3, JvEdit4}) {
        AttachKeyRule(e, KeyRule::Upper(KeyChars::Digits + U".," + KeyChars::Backspace));
        // Every edit recalculates, unless code is filling the boxes or the litres box is empty.
        e->OnChange = Handler(this, &TIEPSF::EntradaChange);
    }
    ComboBox1->OnChange = Handler(this, &TIEPSF::ComboBox1Change);
    SpeedButton1->OnClick = Handler(this, &TIEPSF::SpeedButton1Click);

    // The price file is made when missing and kept in the list. The window is made at start-up,
    // where a fault could not be shown: a file that cannot be read leaves the list empty, and
    // showing the calculator or saving prices reads it again and reports it.
    try {
        LeePrecios();
    } catch (const Exception&) {
    }
    ComboBox1->SetItemIndex(0);
    OnShow = Handler(this, &TIEPSF::FormShow);
    OnClose = Handler(this, &TIEPSF::FormClose);
    DoCreate();
}

void TIEPSF::MuestraGrupo(TGroupBox* grupo) {
    MuestraSoloGrupo(grupo, {GroupBox1, GroupBox2});
}

void TIEPSF::LeePrecios() {
    // Cleared first, so a read that throws leaves the list empty.
    ListBox1->Clear();
    for (const std::string& linea : CalculoIEPS::LeeOCrea(CalculoIEPS::RutaArchivo()))
        ListBox1->Items().Add(linea);
}

std::vector<std::string> TIEPSF::Lineas() const {
    std::vector<std::string> lineas;
    for (int i = 0; i < ListBox1->Items().Count(); ++i)
        lineas.push_back(ListBox1->Items()[i]);
    return lineas;
}

void TIEPSF::FormShow(TObject*) {
    // m_llenando keeps the clearing of the four boxes from triggering EntradaChange.
    m_llenando = true;
    ComboBox1->SetItemIndex(0);
    for (TEdit* e : {JvEdit1, JvEdit2, JvEdit3, JvEdit4})
        e->Clear();
    m_llenando = false;
    Label12->SetCaption(FloatToStr(VatRate));
    RadioButton1->SetChecked(true);
    Edit4->SetText("0");
    Edit2->Clear();
    for (TEdit* e : {Edit5, Edit6, Edit7, Edit8, Edit9})
        e->SetText("0.00");
    // Retries the read the constructor could not do; here a failure propagates to whoever shows
    // the window.
    if (ListBox1->Items().Count() == 0)
        LeePrecios();
}

void TIEPSF::ComboBox1Change(TObject*) {
    const int combustible = ComboBox1->ItemIndex();
    m_llenando = true;
    if (combustible <= 0) {
        JvEdit2->Clear();
        JvEdit3->Clear();
        JvEdit4->Clear();
    } else {
        const int primera = (combustible - 1) * 3;
        JvEdit2->SetText(CalculoIEPS::Valor(ListBox1->Items()[primera]));
        JvEdit3->SetText(CalculoIEPS::Valor(ListBox1->Items()[primera + 1]));
        JvEdit4->SetText(CalculoIEPS::Valor(ListBox1->Items()[primera + 2]));
    }
    m_llenando = false;
    // One calculation after all three boxes are filled, instead of one per box.
    if (!JvEdit1->Text().empty())
        CalculaIEPS();
}

void TIEPSF::EntradaChange(TObject*) {
    if (!m_llenando && !JvEdit1->Text().empty())
        CalculaIEPS();
}

void TIEPSF::CalculaIEPS() {
    Label12->SetCaption(FloatToStr(VatRate));
    // The public price in JvEdit2 takes no part in the calculation.
    const CalculoIEPS::TGasolina r =
        CalculoIEPS::CalculaIEPS(JvEdit1->Text(), JvEdit3->Text(), JvEdit4->Text(), VatRate);
    Resultado[0][1]->SetText(FloatToStr(r.ieps));
    Resultado[0][2]->SetText(FloatToStr(r.subtotal));
    Resultado[1][0]->SetText(FloatToStr(r.iva));
    Resultado[1][2]->SetText(FloatToStr(r.iva));
    Resultado[2][2]->SetText(FloatToStr(r.total));
}

void TIEPSF::SpeedButton1Click(TObject*) {
    // Only a file read whole is written, with what it holds now.
    LeePrecios();
    std::vector<std::string> lineas = Lineas();
    CalculoIEPS::FijaPrecios(lineas, ComboBox1->ItemIndex(), JvEdit2->Text(), JvEdit3->Text(),
                             JvEdit4->Text());
    CalculoIEPS::Escribe(CalculoIEPS::RutaArchivo(), lineas);
    ListBox1->Clear();
    for (const std::string& linea : lineas)
        ListBox1->Items().Add(linea);
}

void TIEPSF::TipoClick(TObject*) {
    Edit3->Clear();
    // VatRate is a fraction: 0.16 shows as 16%.
    Edit1->SetText(FloatToStr(VatRate * 100) + "%");
    ComboBox2->Clear();
    const auto& clases =
        RadioButton1->Checked() ? ReglasFactura::ClasesTabaco() : ReglasFactura::ClasesAlcohol();
    for (const auto& c : clases)
        ComboBox2->Items().Add(c.nombre);
}

void TIEPSF::ComboBox2Change(TObject*) {
    const int porcentaje = ReglasFactura::PorcentajeClase(ComboBox2->Text());
    // A negative result marks an unknown class and leaves Edit3 as it was.
    if (porcentaje >= 0)
        Edit3->SetText(std::to_string(porcentaje) + "%");
}

void TIEPSF::CalculaIEPSTabacoAlcohol() {
    // The rate goes in as a variable and is put back into Edit3, so the box shows whatever the
    // calculation leaves in it.
    std::string tasa = Edit3->Text();
    const CalculoIEPS::TTabacoAlcohol r =
        CalculoIEPS::CalculaIEPSTabacoAlcohol(Edit4->Text(), Edit5->Text(), tasa);
    Edit3->SetText(tasa);
    Edit6->SetText(FormatFloat("0.00", r.subtotal));
    Edit7->SetText(FormatFloat("0.00", r.ieps));
    Edit8->SetText(FormatFloat("0.00", r.iva));
    Edit9->SetText(FormatFloat("0.00", r.total));
}

void TIEPSF::FormClose(TObject*, TCloseAction&) {
    const TDestinoIEPS& d = m_destino;
    // Opened without a destination, closing writes nothing.
    if (!d.descripcion)
        return;
    // The fuel result needs a fuel chosen and litres other than "0.0000"; it sets no rate or IEPS
    // amount.
    if (ComboBox1->ItemIndex() > 0 && JvEdit1->Text() != "0.0000") {
        d.descripcion->SetText("COMBUSTIBLE " + ComboBox1->Text());
        d.cantidad->SetText(SinComas(JvEdit1->Text()));
        d.precio->SetText(SinComas(JvEdit2->Text()));
        d.importe->SetText(SinComas(Resultado[0][2]->Text()));
        *d.concepto = true;
    }
    // A zero or empty tobacco or alcohol total keeps the fuel values, if any; otherwise the lines
    // below overwrite the same fields.
    if (Edit9->Text() == "0.00" || Edit9->Text().empty())
        return;
    d.descripcion->SetText(Edit2->Text());
    d.cantidad->SetText(Edit4->Text());
    d.precio->SetText(Edit5->Text());
    d.importe->SetText(Edit6->Text());
    *d.concepto = true;
    const std::string tasa = Edit3->Text();
    *d.tasa = NumeroDeCaja(tasa.substr(0, tasa.find('%')));
    *d.monto = StrToFloat(Edit7->Text());
}
