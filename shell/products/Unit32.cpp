/*
 * The product entry window builds its tool bar and two group boxes in code. It wires value-change
 * handlers into a chain: purchase price or profit gives the sale price, the discount gives the
 * price before taxes, and that base gives VAT, the additional tax and the final price. Each
 * handler writes a box whose own handler carries the chain on. The constructor ends with DoCreate,
 * so FormCreate reads the company's VAT rate only after every box exists. act1Execute gathers the
 * boxes into a TProducto, marks failing labels red, and saves through Productos::Guarda into
 * Data->Productos.
 */
#include "Unit32.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Format.h"
#include "Productos.h"
#include "Program.h"
#include "Unit9.h"

#include <filesystem>

TForm32* Form32 = nullptr;

namespace {

// The label sits 4 pixels below y, so its 16-pixel text lines up with a 22-pixel box placed at the
// same y.
TLabel* Etiqueta(TWinControl* padre, const std::string& texto, int x, int y) {
    auto* l = new TLabel(padre);
    l->SetCaption(texto);
    l->SetBounds(x, y + 4, 150, 16);
    return l;
}

// Returns the same pointer with its own type, so a TEdit, TComboBox or TValidateEdit can be stored
// in its typed member.
template <class T> T* Caja(T* caja, int x, int y, int ancho) {
    caja->SetBounds(x, y, ancho, 22);
    return caja;
}

} // namespace

TForm32::TForm32(TComponent* Owner) : TForm(Owner) {
    SetName("Form32");
    SetCaption("Productos");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(470);

    ActionList1 = new TActionList(this);
    act1 = new TAction(ActionList1);
    act1->SetName("act1");
    act1->SetCaption("Guardar");
    act2 = new TAction(ActionList1);
    act2->SetName("act2");
    act2->SetCaption("Eliminar");
    act3 = new TAction(ActionList1);
    act3->SetName("act3");
    act3->SetCaption("Limpiar");
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alLeft);
    ToolBar1->SetWidth(80);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(act1);
    ToolBar1->AddAction(act2);
    ToolBar1->AddAction(act3);

    // Leaves room for the 80-pixel tool bar aligned on the left.
    constexpr int x0 = 90;
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetBounds(x0, 8, 460, 160);
    lbl1 = Etiqueta(GroupBox1, "No. de Control", 12, 20);
    edt1 = Caja(new TEdit(GroupBox1), 180, 20, 180);
    edt1->SetMaxLength(25);
    lbl2 = Etiqueta(GroupBox1, "Código de Barras", 12, 46);
    edt2 = Caja(new TEdit(GroupBox1), 180, 46, 180);
    edt2->SetMaxLength(25);
    lbl3 = Etiqueta(GroupBox1, "Categoria", 12, 72);
    cbb1 = Caja(new TComboBox(GroupBox1), 180, 72, 180);
    // A drop-down list accepts only listed items; "S/C" is the only one added here, and FormCreate
    // selects it.
    cbb1->SetStyle(TComboBoxStyle::csDropDownList);
    cbb1->Items().Add("S/C");
    lbl4 = Etiqueta(GroupBox1, "Descripción", 12, 98);
    edt3 = Caja(new TEdit(GroupBox1), 180, 98, 270);
    edt3->SetMaxLength(255);
    lbl5 = Etiqueta(GroupBox1, "Descripción Corta", 12, 124);
    edt4 = Caja(new TEdit(GroupBox1), 180, 124, 180);
    edt4->SetMaxLength(14);
    edt4->SetEnabled(false);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Precios, Descuentos e Impuestos");
    GroupBox2->SetBounds(x0, 174, 460, 288);
    lbl14 = Etiqueta(GroupBox2, "Precio de Compra", 12, 20);
    edt14 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Currency), 180, 20, 120);
    lbl15 = Etiqueta(GroupBox2, "Utilidad %", 12, 46);
    edt15 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Percent), 180, 46, 120);
    lbl6 = Etiqueta(GroupBox2, "Precio de Venta", 12, 72);
    edt5 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Currency), 180, 72, 120);
    edt5->SetReadOnly(true);
    lbl8 = Etiqueta(GroupBox2, "Motivo de Descuento", 12, 98);
    edt8 = Caja(new TEdit(GroupBox2), 180, 98, 140);
    edt8->SetMaxLength(50);
    lbl9 = Etiqueta(GroupBox2, "Tasa %", 326, 98);
    edt9 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Percent), 372, 98, 82);
    lbl10 = Etiqueta(GroupBox2, "Precio antes de Impuestos", 12, 124);
    edt10 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Currency), 180, 124, 120);
    edt10->SetReadOnly(true);
    lbl7 = Etiqueta(GroupBox2, "Tasa %", 12, 150);
    edt7 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Percent), 180, 150, 80);
    chk1 = new TCheckBox(GroupBox2);
    chk1->SetCaption("Excento de IVA");
    chk1->SetBounds(280, 152, 130, 18);
    lbl11 = Etiqueta(GroupBox2, "IVA", 12, 176);
    edt6 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Number), 180, 176, 120);
    edt6->SetReadOnly(true);
    lbl12 = Etiqueta(GroupBox2, "Impuesto Adicional", 12, 202);
    cbb2 = Caja(new TComboBox(GroupBox2), 180, 202, 140);
    cbb2->SetStyle(TComboBoxStyle::csDropDownList);
    // Index 0 is the placeholder "Impuestos Opcionales", which cbb2Change and act1Execute treat as
    // no additional tax.
    for (const char* impuesto : {"Impuestos Opcionales", "IEPS", "ISSH"})
        cbb2->Items().Add(impuesto);
    lbl13 = Etiqueta(GroupBox2, "Tasa %", 326, 202);
    edt11 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Percent), 372, 202, 82);
    lbl16 = Etiqueta(GroupBox2, "Impuesto", 12, 228);
    edt12 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Number), 180, 228, 120);
    lbl17 = Etiqueta(GroupBox2, "Precio Final", 12, 254);
    edt13 = Caja(new TValidateEdit(GroupBox2, TValidateDisplay::Currency), 180, 254, 120);
    edt13->SetReadOnly(true);

    // Nothing is discounted nor additionally taxed until a reason or a tax is given.
    edt9->SetEnabled(false);
    edt11->SetEnabled(false);
    edt15->SetValue(25);

    // Purchase price and profit share one handler because the sale price depends on both.
    edt14->OnValueChanged = Handler(this, &TForm32::edt14ValueChanged);
    edt15->OnValueChanged = Handler(this, &TForm32::edt14ValueChanged);
    edt5->OnValueChanged = Handler(this, &TForm32::edt5ValueChanged);
    edt9->OnValueChanged = Handler(this, &TForm32::edt9ValueChanged);
    edt10->OnValueChanged = Handler(this, &TForm32::edt10ValueChanged);
    // A change in either tax rate redoes both taxes and the final price from the base in edt10.
    edt7->OnValueChanged = Handler(this, &TForm32::edt10ValueChanged);
    edt11->OnValueChanged = Handler(this, &TForm32::edt10ValueChanged);
    edt8->OnChange = Handler(this, &TForm32::edt8Change);
    cbb2->OnChange = Handler(this, &TForm32::cbb2Change);
    chk1->OnClick = Handler(this, &TForm32::chk1Click);
    act1->OnExecute = Handler(this, &TForm32::act1Execute);
    OnCreate = Handler(this, &TForm32::FormCreate);
    // OnCreate is assigned just above, so DoCreate runs FormCreate once the window is fully built.
    DoCreate();
}

TForm32::~TForm32() {
    // The global is cleared only when it still points to this window.
    if (Form32 == this)
        Form32 = nullptr;
}

// The rate text is kept in m_tasaIVA, so chk1Click can restore it after the exemption is lifted.
// The file is <program folder>/db/<company key>IVA.ini.
void TForm32::FormCreate(TObject*) {
    cbb1->SetItemIndex(0);
    cbb2->SetItemIndex(0);
    const std::string archivo =
        (std::filesystem::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "IVA.ini")).string();
    m_tasaIVA = Productos::LeeTasaIVA(archivo, Date());
    edt7->SetValue(StrToFloat(m_tasaIVA));
}

void TForm32::edt14ValueChanged(TObject*) {
    // For example, purchase 100 with profit 25 gives 125 in edt5.
    edt5->SetValue(Productos::PrecioVenta(edt14->Value(), edt15->Value()));
}

void TForm32::edt5ValueChanged(TObject*) {
    edt10->SetValue(Productos::PrecioAntesImpuestos(edt5->Value(), edt9->Value()));
}

void TForm32::edt9ValueChanged(TObject* Sender) {
    edt5ValueChanged(Sender);
}

void TForm32::edt10ValueChanged(TObject*) {
    const double base = edt10->Value();
    edt6->SetValue(Productos::Impuesto(base, edt7->Value()));
    edt12->SetValue(Productos::Impuesto(base, edt11->Value()));
    // The final price reads edt6 and edt12 back after they are set, so it adds the taxes exactly
    // as the boxes hold them.
    edt13->SetValue(Productos::PrecioFinal(edt6->Value(), edt12->Value(), base));
}

void TForm32::edt8Change(TObject*) {
    // A reason of fewer than 6 characters, such as "Promo", turns the discount rate off and sets
    // it to 0, so no discount remains applied.
    if (Utf8Length(edt8->Text()) < 6) {
        edt9->SetEnabled(false);
        edt9->SetValue(0);
    } else {
        edt9->SetEnabled(true);
    }
}

void TForm32::cbb2Change(TObject*) {
    // Index -1 (no selection) and index 0 (the placeholder) both count as no tax.
    if (cbb2->ItemIndex() <= 0) {
        edt11->SetEnabled(false);
        edt11->SetValue(0);
    } else {
        edt11->SetEnabled(true);
    }
}

void TForm32::chk1Click(TObject*) {
    if (chk1->Checked()) {
        edt7->SetEnabled(false);
        edt7->SetValue(0);
    } else {
        edt7->SetEnabled(true);
        // Restores the rate read in FormCreate, not a rate the user typed before ticking the box.
        edt7->SetValue(StrToFloat(m_tasaIVA));
    }
}

void TForm32::act1Execute(TObject*) {
    // Labels are reset first, so only the fields failing this attempt stay red.
    for (TLabel* etiqueta : {lbl1, lbl2, lbl4, lbl14})
        etiqueta->Font().SetColor(clBlack);

    Productos::TProducto p;
    p.ncontrol = edt1->Text();
    p.codebar = edt2->Text();
    p.categoria = cbb1->Text();
    p.desc = edt3->Text();
    p.descc = edt4->Text();
    p.precioc = edt14->Value();
    p.util = edt15->Value();
    p.preciov = edt5->Value();
    p.mdesc = edt8->Text();
    p.tdesc = edt9->Value();
    p.precioai = edt10->Value();
    // For example, sale price 125 less price before taxes 112.5 gives a discount amount of 12.5.
    p.mtdesc = p.preciov - p.precioai;
    p.tasa = edt7->Value();
    p.iva = edt6->Value();
    p.nimp = cbb2->ItemIndex() > 0 ? cbb2->Text() : "";
    p.otasa = edt11->Value();
    p.oimp = edt12->Value();
    p.impview = chk1->Checked() ? "Excento de IVA" : "";
    p.preciof = edt13->Value();

    const Productos::TCamposInvalidos invalidos = Productos::Valida(p);
    if (invalidos.ncontrol)
        lbl1->Font().SetColor(clRed);
    if (invalidos.codebar)
        lbl2->Font().SetColor(clRed);
    if (invalidos.desc)
        lbl4->Font().SetColor(clRed);
    if (invalidos.precioc)
        lbl14->Font().SetColor(clRed);
    // Returns without saving and leaves the window open for correction.
    if (invalidos.Alguno())
        return;

    Productos::Guarda(*Data->Productos, p);
    const ModalResult respuesta = Dialogs().MessageBox(std::string(ProductName) + " Productos",
                                                       "El producto se ha agregado ¿Desea capturar otro?",
                                                       MsgIcon::Question, MsgButtons::YesNo);
    // Any answer other than Yes closes the window; Yes leaves it open with its boxes unchanged.
    if (respuesta != ModalResult::Yes)
        Close();
}

void AbreForm32() {
    ShowSingleWindow(Form32);
}
