// The receipt editor's boxes: their key rules, what they show when they are entered and left,
// when they recalculate the totals, and the rules of the retention, currency, credit, pagaré,
// receipt kind, IVA kind and payment form controls.

#include "Unit13.h"

#include "DialogService.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Parcialidades.h"
#include "SmallDialogs.h"
#include "Unit9.h"
#include "Utf8.h"

namespace {

const std::u32string kAZ = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::u32string kLetras = KeyChars::Letters + KeyChars::Digits;
// The key sets of the receipt's boxes. A refused key shows the balloon hint naming the accepted
// characters: accented vowels are not part of any set of the receipt's text.
const KeyRule kNombre = KeyRule::Upper(kLetras + KeyChars::Space + KeyChars::Backspace + U"(@$&.,\"'");
const KeyRule kRfc = KeyRule::Upper(kLetras + KeyChars::Backspace + U"&");
const KeyRule kConcepto =
    KeyRule::Upper(kLetras + KeyChars::Space + KeyChars::Backspace + U"(@$&),.%'\"+\\-/!=?*_;{}:#");
const KeyRule kPredial = KeyRule::Upper(kAZ + KeyChars::Digits + KeyChars::Backspace);
const KeyRule kNombreImpuesto =
    KeyRule::Upper(kAZ + KeyChars::Digits + KeyChars::Space + KeyChars::Backspace);
const KeyRule kMotivo = KeyRule::Upper(kAZ + KeyChars::Digits + KeyChars::Space + KeyChars::Backspace + U"%");
// Amounts and percentages: digits and one decimal point.
const KeyRule kNumero = KeyRule(LetterCase::Keep, KeyChars::Digits + U"." + KeyChars::Backspace).OneDot();

KeyRule VaciaCon(const KeyRule& regla, std::vector<std::string> textos) {
    return KeyRule(regla).EmptyOnEnterWhenHolding(std::move(textos));
}

// A box's number as its leave handler reads it: empty or "." count 0.
double Valor(const std::string& texto) {
    return texto.empty() || texto == "." ? 0 : StrToFloat(texto);
}

// A percentage held to four decimals first, as a fixed-point value.
double Porcentaje(const std::string& texto) {
    return texto.empty() || texto == "." ? 0 : StrToCurr(texto).ToDouble();
}

// The leave rule's result: an empty text becomes "0".
std::string NoVacio(const std::string& texto) {
    return texto.empty() ? "0" : texto;
}

} // namespace

void TForm13::ConectaCampos() {
    // Own handlers first: the key rules keep them and run before them.
    Edit13->OnExit = Handler(this, &TForm13::Edit13Exit);
    Edit21->OnExit = Handler(this, &TForm13::Edit21Exit);
    Edit21->OnChange = Handler(this, &TForm13::Edit21Change);
    Edit16->OnExit = Handler(this, &TForm13::Edit16Exit);
    Edit16->OnChange = Handler(this, &TForm13::Edit16Change);
    Edit14->OnExit = Handler(this, &TForm13::Edit14Exit);
    Edit14->OnChange = Handler(this, &TForm13::Edit14Change);
    Edit22->OnExit = Handler(this, &TForm13::Edit22Exit);
    Edit22->OnChange = Handler(this, &TForm13::Edit22Change);
    Edit23->OnExit = Handler(this, &TForm13::Edit23Exit);
    Edit23->OnChange = Handler(this, &TForm13::Edit23Change);
    Edit15->OnExit = Handler(this, &TForm13::Edit15Exit);
    Edit24->OnExit = Handler(this, &TForm13::Edit24Exit);
    Edit20->OnExit = Handler(this, &TForm13::Edit20Exit);
    ComboBox6->OnExit = Handler(this, &TForm13::ComboBox6Exit);
    Edit12->OnExit = Handler(this, &TForm13::Edit12Exit);
    Edit12->OnChange = Handler(this, &TForm13::Edit12Change);
    Edit4->OnExit = Handler(this, &TForm13::Edit4Exit);
    Edit2->OnChange = Handler(this, &TForm13::Edit2Change);
    Edit2->OnKeyPress = Handler(this, &TForm13::Edit2KeyPress);
    // The concept is one paragraph: Enter puts no line break into it.
    Memo1->OnKeyPress = [](TObject*, char32_t& key) {
        if (key == U'\r' || key == U'\n')
            key = 0;
    };

    AttachKeyRule(Edit1, kNombre);
    AttachKeyRule(Edit2, kRfc);
    AttachKeyFilter(Memo1, kConcepto);
    AttachKeyRule(Edit3, kPredial);
    AttachKeyRule(Edit13, VaciaCon(kNumero, {"0.00"}));
    AttachKeyRule(Edit21, VaciaCon(kNumero, {"0"}));
    AttachKeyRule(Edit16, VaciaCon(kNumero, {"15"}));
    AttachKeyRule(Edit14, VaciaCon(kNumero, {"0", "0.0000"}));
    AttachKeyRule(Edit22, VaciaCon(kNumero, {"0", "0.00"}));
    AttachKeyRule(Edit23, VaciaCon(kNumero, {"0", "0.00"}));
    AttachKeyRule(Edit12, VaciaCon(kNumero, {"0", "0.0000"}));
    AttachKeyRule(Edit15, VaciaCon(kNombreImpuesto, {"N/A"}));
    AttachKeyRule(Edit24, VaciaCon(kNombreImpuesto, {"N/A"}));
    AttachKeyRule(Edit20, VaciaCon(kMotivo, {"N/A"}));
    AttachKeyRule(Edit4, VaciaCon(kNumero, {"0.0"}));
    AttachKeyRule(ComboBox6, KeyRule(kNombreImpuesto).EmptyOnEnter());
    AttachKeyRule(ComboBox5, KeyRule::UpperAny());

    // Look-ups.
    Edit1->OnKeyUp = Handler(this, &TForm13::Edit1KeyUp);
    Edit1->OnDblClick = Handler(this, &TForm13::Edit1DblClick);
    Edit2->OnKeyUp = Handler(this, &TForm13::Edit2KeyUp);
    Edit2->OnDblClick = Handler(this, &TForm13::Edit2DblClick);
    Memo1->OnKeyUp = Handler(this, &TForm13::Memo1KeyUp);
    ListBox1->OnDblClick = Handler(this, &TForm13::ListBox1DblClick);
    ListBox2->OnDblClick = Handler(this, &TForm13::ListBox2DblClick);
    ListBox3->OnDblClick = Handler(this, &TForm13::ListBox3DblClick);
    ComboBox2->OnChange = Handler(this, &TForm13::ComboBox2Change);
    // Esc hides the drop lists wherever the focus is.
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        ApplicationEvents1ShortCut(sender, key, shift);
    };

    // Side controls.
    GuardarFactura1->OnClick = Handler(this, &TForm13::GuardarFactura1Click);
    AbrirFactura1->OnClick = Handler(this, &TForm13::AbrirFactura1Click);
    InformacinAdicional1->OnClick = Handler(this, &TForm13::InformacinAdicional1Click);
    SpeedButton1->OnClick = Handler(this, &TForm13::SpeedButton1Click);
    BitBtn3->OnClick = Handler(this, &TForm13::BitBtn3Click);
    BitBtn2->OnClick = Handler(this, &TForm13::BitBtn2Click);
    CheckBox4->OnClick = Handler(this, &TForm13::CheckBox4Click);
    RadioButton1->OnClick = Handler(this, &TForm13::RadioButton1Click);
    RadioButton2->OnClick = Handler(this, &TForm13::RadioButton2Click);
    CheckBox5->OnClick = Handler(this, &TForm13::CheckBox5Click);
    CheckBox6->OnClick = Handler(this, &TForm13::CheckBox6Click);
    ComboBox1->OnChange = Handler(this, &TForm13::ComboBox1Change);
    CheckBox1->OnClick = Handler(this, &TForm13::CheckBox1Click);
    CheckBox2->OnClick = Handler(this, &TForm13::CheckBox2Click);
    ComboBox7->OnChange = Handler(this, &TForm13::ComboBox7Change);
    ComboBox10->OnChange = Handler(this, &TForm13::ComboBox10Change);
    ComboBox6->OnChange = Handler(this, &TForm13::ComboBox6Change);
}

// Leaving the boxes: each value read before the box changes, so a text that is no number keeps
// its box as it was.

void TForm13::Edit13Exit(TObject*) {
    Edit13->SetText(NoVacio(FormatFloat(TotalesRecibo::PatronMonto(SixDecimals), Valor(Edit13->Text()))));
    RecalculateTotals();
}

void TForm13::Edit21Exit(TObject*) {
    Edit21->SetText(NoVacio(FormatFloat("########0.00", Porcentaje(Edit21->Text()))));
    RecalculateTotals();
}

void TForm13::Edit16Exit(TObject*) {
    Edit16->SetText(NoVacio(FormatFloat("########0.00", Porcentaje(Edit16->Text()))));
    RecalculateTotals();
}

void TForm13::Edit22Exit(TObject*) {
    Edit22->SetText(NoVacio(FormatFloat("########0.00", Porcentaje(Edit22->Text()))));
    RecalculateTotals();
}

void TForm13::Edit23Exit(TObject*) {
    Edit23->SetText(NoVacio(FormatFloat("########0.00", Porcentaje(Edit23->Text()))));
}

void TForm13::Edit14Exit(TObject*) {
    Edit14->SetText(NoVacio(FormatFloat("########0.0000", Valor(Edit14->Text()))));
}

void TForm13::Edit12Exit(TObject*) {
    Edit12->SetText(NoVacio(FormatFloat("########0.0000", Valor(Edit12->Text()))));
}

void TForm13::Edit4Exit(TObject*) {
    const std::string t = Edit4->Text();
    Edit4->SetText(t.empty() || t == "." ? "0.00" : FormatFloat("########0.00", StrToCurr(t).ToDouble()));
}

// A local tax's name of fewer than three characters is no tax: "N/A" and its rate disabled.
// "N/A" itself is what an untouched box gets back.
static void SaleNombreImpuesto(TEdit* nombre, TEdit* tasa) {
    const std::string t = nombre->Text();
    const bool hay = utf8::Length(t) >= 3 && t != "N/A";
    if (!hay)
        nombre->SetText("N/A");
    tasa->SetEnabled(hay);
}

void TForm13::Edit15Exit(TObject*) {
    SaleNombreImpuesto(Edit15, Edit22);
    RecalculateTotals();
}

void TForm13::Edit24Exit(TObject*) {
    SaleNombreImpuesto(Edit24, Edit23);
    RecalculateTotals();
}

void TForm13::Edit20Exit(TObject*) {
    // The percentage stays when the reason goes; it is only disabled.
    const bool motivo = utf8::Length(Edit20->Text()) >= 8;
    if (!motivo)
        Edit20->SetText("N/A");
    Edit21->SetEnabled(motivo);
    RecalculateTotals();
}

void TForm13::ComboBox6Exit(TObject*) {
    if (utf8::Length(ComboBox6->Text()) <= 7)
        ComboBox6->SetItemIndex(0);
}

// Changes: a short value (three characters at most) does not recalculate; leaving the box
// formats it, and that change does.

void TForm13::Edit21Change(TObject*) {
    if (utf8::Length(Edit21->Text()) > 3)
        RecalculateTotals();
}

void TForm13::Edit16Change(TObject*) {
    if (utf8::Length(Edit16->Text()) <= 3)
        return;
    if (Data)
        Data->tasaIVA = Edit16->Text();
    RecalculateTotals();
}

void TForm13::Edit22Change(TObject*) {
    if (utf8::Length(Edit22->Text()) > 3)
        RecalculateTotals();
}

void TForm13::Edit23Change(TObject*) {
    if (utf8::Length(Edit23->Text()) > 3)
        RecalculateTotals();
}

void TForm13::Edit14Change(TObject*) {
    if (utf8::Length(Edit14->Text()) <= 3)
        return;
    const double v = StrToFloat(Edit14->Text());
    if (v <= 0.0001 || v >= 100)
        Edit14->Clear();
    else
        RecalculateTotals();
}

void TForm13::Edit12Change(TObject*) {
    if (utf8::Length(Edit12->Text()) <= 3)
        return;
    const double v = StrToFloat(Edit12->Text());
    if (v <= 0.0001 || v > 100)
        Edit12->Clear();
    else
        RecalculateTotals();
}

// Retentions

void TForm13::Edit2Change(TObject*) {
    // Retentions apply to a company receptor: an RFC of 12 characters.
    const bool moral = utf8::Length(Edit2->Text()) == 12;
    CheckBox4->SetEnabled(moral);
    CheckBox5->SetEnabled(moral);
}

void TForm13::CheckBox4Click(TObject*) {
    if (!CheckBox4->Checked()) {
        for (TRadioButton* r : {RadioButton1, RadioButton2}) {
            r->SetChecked(false);
            r->SetEnabled(false);
        }
        RecalculateTotals();
        return;
    }
    RadioButton1->SetEnabled(true);
    const std::string rfc = Edit2->Text();
    if (rfc.empty()) {
        Dialogs().MessageBox(TituloEditor(" Recibos"), "RFC Receptor No Valido", MsgIcon::Warning,
                             MsgButtons::Ok);
        CheckBox4->SetChecked(false);
        return;
    }
    // All of the IVA is retained only between a person issuer (13-character key) and a company.
    const std::string clave = Data ? Data->claveEmpresa : std::string();
    RadioButton2->SetEnabled(utf8::Length(clave) == 13 && utf8::Length(rfc) == 12 && rfc != "XAXX010101000" &&
                             rfc != "XEXX010101000");
}

void TForm13::RadioButton1Click(TObject*) {
    RecalculateTotals();
}

void TForm13::RadioButton2Click(TObject*) {
    RecalculateTotals();
}

void TForm13::CheckBox5Click(TObject*) {
    if (CheckBox5->Checked()) {
        Edit14->SetText(FormatFloat("########0.0000", 10));
    } else {
        Edit14->SetText("0");
        RecalculateTotals();
    }
}

// Currency, credit, pagaré

void TForm13::CheckBox6Click(TObject*) {
    ComboBox1->SetEnabled(CheckBox6->Checked());
    ComboBox1->SetItemIndex(0);
    ShowCurrency = false;
}

void TForm13::ComboBox1Change(TObject*) {
    ShowCurrency = ComboBox1->ItemIndex() > 0;
}

void TForm13::CheckBox1Click(TObject*) {
    DateTimePicker1->SetEnabled(CheckBox1->Checked());
    CheckBox2->SetEnabled(CheckBox1->Checked());
}

void TForm13::CheckBox2Click(TObject*) {
    Edit4->SetEnabled(CheckBox2->Checked());
}

// Receipt kind, IVA kind, payment form

void TForm13::ComboBox7Change(TObject*) {
    // Only a lease carries the property's cuenta predial.
    Edit3->SetEnabled(ComboBox7->ItemIndex() == 1);
    Edit3->Clear();
}

void TForm13::ComboBox10Change(TObject*) {
    const bool normal = ComboBox10->ItemIndex() == 2;
    if (ComboBox10->ItemIndex() == 0 || ComboBox10->ItemIndex() == 1 || normal) {
        Edit16->SetText(normal ? "16" : "0");
        Edit16->SetEnabled(normal);
    }
    RecalculateTotals();
}

void TForm13::ComboBox6Change(TObject*) {
    EligeFormaPago(ComboBox6, Label11, Label29, Label41);
}

// Extras

void TForm13::InformacinAdicional1Click(TObject*) {
    MuestraInformacionAdicional(this, ShowAdditionalFields, AdditionalInfo);
}
