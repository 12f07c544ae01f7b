// The waybill editor's boxes and header: key rules, what the boxes do when they are entered and
// left, the client look-ups, the kind of sale, the payment form, currency, credit and pagaré
// controls, the branch and series, and the tax options of the totals panel.

#include "Unit39.h"

#include "CatalogoClientes.h"
#include "ClientLookupLists.h"
#include "DialogService.h"
#include "EditorControls.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Parcialidades.h"
#include "ReceptorEditor.h"
#include "SmallDialogs.h"
#include "Unit21.h"
#include "Unit40.h"
#include "Unit9.h"
#include "Utf8.h"

namespace {

// The tax-name rule is built on these 26 capital letters instead of KeyChars::Letters; every other
// rule starts from kLetras.
const std::u32string kAZ = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::u32string kLetras = KeyChars::Letters + KeyChars::Digits;
// The key sets of the waybill's boxes. A refused key (an accented vowel among them) shows the
// balloon hint naming the accepted characters.
const KeyRule kRazon = KeyRule::Upper(kLetras + KeyChars::Space + KeyChars::Backspace + U"(@$&.,'\"");
// The RFC box takes letters, digits and '&' but no space, so a pasted or typed gap is refused at
// the key.
const KeyRule kRfc = KeyRule::Upper(kLetras + KeyChars::Backspace + U"&");
const KeyRule kOrden = KeyRule::Upper(kLetras + KeyChars::Backspace + U"-");
const KeyRule kDescripcion =
    KeyRule::Upper(kLetras + KeyChars::Space + KeyChars::Backspace + U"-/(@$&),.%\"'+\\!=?*_;{}:#");
const KeyRule kNombreImpuesto =
    KeyRule::Upper(kAZ + KeyChars::Digits + KeyChars::Space + KeyChars::Backspace);
// Numbers keep their case and take only digits, one decimal point and backspace; the same base
// serves every amount, rate and percentage box below.
const KeyRule kNumero = KeyRule(LetterCase::Keep, KeyChars::Digits + U"." + KeyChars::Backspace).OneDot();

// Copies the rule before adding the texts, so kNumero itself stays free of any box's defaults and
// each box gets its own list.
KeyRule VaciaCon(const KeyRule& regla, std::vector<std::string> textos) {
    return KeyRule(regla).EmptyOnEnterWhenHolding(std::move(textos));
}

// A box's number as the leave handlers write it: empty or "." count 0.
std::string Formatea(const std::string& patron, const std::string& texto) {
    // FormatFloat pads with the pattern's zeros, so with "########0.00" an empty box or "."
    // becomes "0.00" and "12.5" becomes "12.50".
    return FormatFloat(patron, texto.empty() || texto == "." ? 0 : NumeroDeCaja(texto));
}

// Does nothing while Form39 is null; otherwise redraws with the unit's current concept count,
// which every handler below relies on.
void Recalcula() {
    if (Form39)
        Unit39::RecalculateTotals(Form39->StringGrid1, Unit39::ConceptCount);
}

} // namespace

void TForm39::ConectaCampos() {
    // Own handlers first: the key rules keep them and run before them.
    Edit12->OnExit = Handler(this, &TForm39::Edit12Exit);
    // Edit12Exit formats whichever box sent the event, so the same handler serves both Edit12 and
    // Edit15.
    Edit15->OnExit = Handler(this, &TForm39::Edit12Exit);
    Edit14->OnExit = Handler(this, &TForm39::Edit14Exit);
    Edit3->OnExit = Handler(this, &TForm39::Edit3Exit);
    // These five boxes get two-decimal formatting and a full recomputation on leaving, whatever
    // the SixDecimals setting.
    for (TEdit* caja : {Edit16, Edit22, Edit23, Edit21, Edit6})
        caja->OnExit = Handler(this, &TForm39::NumericFieldExit);
    // All three share Edit16Change, which checks the sender's length but always stores Edit16's
    // text as the IVA rate.
    for (TEdit* caja : {Edit16, Edit22, Edit23})
        caja->OnChange = Handler(this, &TForm39::Edit16Change);
    Edit21->OnChange = Handler(this, &TForm39::Edit21Change);
    Edit20->OnExit = Handler(this, &TForm39::Edit20Exit);
    Edit5->OnExit = Handler(this, &TForm39::Edit5Exit);
    Edit7->OnExit = Handler(this, &TForm39::Edit7Exit);
    Edit8->OnExit = Handler(this, &TForm39::Edit8Exit);
    ComboBox6->OnExit = Handler(this, &TForm39::ComboBox6Exit);
    // Entering the payment form empties it, so the user types afresh; ComboBox6Exit then
    // normalises what was typed.
    ComboBox6->OnEnter = [this](TObject*) { ComboBox6->SetText(""); };
    Edit2->OnKeyPress = Handler(this, &TForm39::Edit2KeyPress);

    AttachKeyRule(Edit1, kRazon);
    AttachKeyRule(Edit2, kRfc);
    AttachKeyRule(Edit4, kOrden);
    AttachKeyRule(Edit13, kDescripcion);
    AttachKeyRule(Edit5, KeyRule(kNombreImpuesto).EmptyOnEnter());
    AttachKeyRule(Edit7, KeyRule(kNombreImpuesto).EmptyOnEnter());
    AttachKeyRule(Edit3, VaciaCon(kNumero, {"0.0", "0.00"}));
    AttachKeyRule(Edit12, VaciaCon(kNumero, {"0.0", "0.00"}));
    AttachKeyRule(Edit14, VaciaCon(kNumero, {"0.00"}));
    AttachKeyRule(Edit15, VaciaCon(kNumero, {"0.00"}));
    AttachKeyRule(Edit6, VaciaCon(kNumero, {"0", "0.00"}));
    AttachKeyRule(Edit8, VaciaCon(kNumero, {"0", "0.00"}));
    // Entering the VAT box while it holds one of these defaults empties it, so a new rate need not
    // be typed over the old one.
    AttachKeyRule(Edit16, VaciaCon(kNumero, {"15", "16", "0.00"}));
    for (TEdit* caja : {Edit21, Edit22, Edit23})
        AttachKeyRule(caja, VaciaCon(kNumero, {"0", "0.00"}));
    // The discount reason, the unit and the payment form take every key, upper-cased.
    AttachKeyRule(Edit20, KeyRule::UpperAny().EmptyOnEnterWhenHolding({"N/A"}));
    AttachKeyRule(ComboBox3, KeyRule::UpperAny());
    AttachKeyRule(ComboBox6, KeyRule::UpperAny());

    // Look-ups.
    Edit1->OnKeyUp = Handler(this, &TForm39::Edit1KeyUp);
    Edit2->OnKeyUp = Handler(this, &TForm39::Edit2KeyUp);
    Edit1->OnDblClick = Handler(this, &TForm39::Edit1DblClick);
    Edit2->OnDblClick = Handler(this, &TForm39::Edit2DblClick);
    ListBox1->OnDblClick = Handler(this, &TForm39::ListBox1DblClick);
    ListBox2->OnDblClick = Handler(this, &TForm39::ListBox2DblClick);
    ListBox1->OnMouseUp = Handler(this, &TForm39::ListBoxMouseUp);
    ListBox2->OnMouseUp = Handler(this, &TForm39::ListBoxMouseUp);
    SpeedButton1->OnClick = Handler(this, &TForm39::SpeedButton1Click);
    ComboBox2->OnChange = Handler(this, &TForm39::ComboBox2Change);

    // Header.
    CheckBox1->OnClick = Handler(this, &TForm39::CheckBox1Click);
    CheckBox4->OnClick = Handler(this, &TForm39::CheckBox4Click);
    CheckBox7->OnClick = Handler(this, &TForm39::CheckBox7Click);
    chk1->OnClick = Handler(this, &TForm39::chk1Click);
    ComboBox1->OnChange = Handler(this, &TForm39::ComboBox1Change);
    ComboBox6->OnChange = Handler(this, &TForm39::ComboBox6Change);
    ComboBox4->OnChange = Handler(this, &TForm39::ComboBox4Change);
    // The document kind shares the branch handler, so changing either reloads the series.
    ComboBox7->OnChange = Handler(this, &TForm39::ComboBox4Change);
    InformacinAdicional1->OnClick = Handler(this, &TForm39::InformacinAdicional1Click);
    BitBtn3->OnClick = Handler(this, &TForm39::BitBtn3Click);
    BitBtn2->OnClick = Handler(this, &TForm39::BitBtn2Click);
    ImportarFactura1->OnClick = Handler(this, &TForm39::ImportarFactura1Click);
    GuardarFactura1->OnClick = Handler(this, &TForm39::GuardarFactura1Click);
    AbrirFactura1->OnClick = Handler(this, &TForm39::AbrirFactura1Click);

    // Transport details.
    BitBtn4->OnClick = Handler(this, &TForm39::BitBtn4Click);
    BitBtn5->OnClick = Handler(this, &TForm39::BitBtn5Click);
    BitBtn6->OnClick = Handler(this, &TForm39::BitBtn6Click);
    BitBtn7->OnClick = Handler(this, &TForm39::BitBtn7Click);
    BitBtn8->OnClick = Handler(this, &TForm39::BitBtn8Click);

    // Concept entry.
    BitBtn1->OnClick = Handler(this, &TForm39::BitBtn1Click);
    StringGrid1->OnMouseUp = Handler(this, &TForm39::StringGrid1MouseUp);
    StringGrid1->OnDrawCell = Handler(this, &TForm39::StringGrid1DrawCell);
    Edit13->OnKeyUp = Handler(this, &TForm39::Edit13KeyUp);
    ListBox3->OnDblClick = Handler(this, &TForm39::ListBox3DblClick);
    Edit13->OnChange = Handler(this, &TForm39::Edit13Change);
    Edit13->OnDblClick = Handler(this, &TForm39::Edit13DblClick);
    issh->OnClick = Handler(this, &TForm39::isshClick);
    isf->OnClick = Handler(this, &TForm39::isfClick);
    iepsm->OnClick = Handler(this, &TForm39::iepsmClick);
    InfoAduana->OnClick = Handler(this, &TForm39::InfoAduanaClick);
    itemeiva->OnClick = Handler(this, &TForm39::itemeivaClick);
    itemtiva->OnClick = Handler(this, &TForm39::itemtivaClick);
    Descripcinadicional1->OnClick = Handler(this, &TForm39::Descripcinadicional1Click);

    // Taxes.
    CheckBox2->OnClick = Handler(this, &TForm39::CheckBox2Click);
    CheckBox3->OnClick = Handler(this, &TForm39::CheckBox3Click);
    ComboBox8->OnChange = Handler(this, &TForm39::ComboBox8Change);
    ComboBox10->OnChange = Handler(this, &TForm39::ComboBox10Change);
    N161->OnClick = Handler(this, &TForm39::N161Click);
    N111->OnClick = Handler(this, &TForm39::N111Click);
    JvValidateEdit1->OnValueChanged = Handler(this, &TForm39::JvValidateEdit1Change);
}

// Client look-ups

void TForm39::Edit1KeyUp(TObject*, uint16_t& Key, TShiftState) {
    // The key is passed on so the shared look-up can decide from it whether to search or to move
    // into the result list.
    BuscaClientesPorNombre(*this, Key);
}

void TForm39::Edit2KeyUp(TObject*, uint16_t& Key, TShiftState) {
    BuscaClientesPorRfc(*this, Key);
}

void TForm39::Edit1DblClick(TObject*) {
    AbreListaBusqueda(ListBox1);
}

void TForm39::Edit2DblClick(TObject*) {
    AbreListaBusqueda(ListBox2);
}

void TForm39::ListBox1DblClick(TObject*) {
    TomaClienteDeLista(*this, ListBox1, Edit1, ClaveCliente::Nombre);
}

void TForm39::ListBox2DblClick(TObject*) {
    TomaClienteDeLista(*this, ListBox2, Edit2, ClaveCliente::Rfc);
}

// A right click on either result list hides it without taking a client.
void TForm39::ListBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    if (Button == TMouseButton::mbRight)
        if (auto* lista = dynamic_cast<TListBox*>(Sender))
            lista->SetVisible(false);
}

void TForm39::Edit2KeyPress(TObject*, char32_t& Key) {
    // Only when the RFC helper reports an unregistered RFC for this key does the client
    // registration window open.
    if (RfcPorRegistrar(*this, Edit2, Key))
        AbreClienteRegistro();
}

void TForm39::AbreClienteRegistro() {
    // The client window treats the waybill as a plain owner: the catalogue.
    AbreClienteDeEditor(this, ClientWindow, false);
}

void TForm39::SpeedButton1Click(TObject*) {
    // Without Data or without the clients permission the button does nothing.
    if (Data && Data->verificaAcceso(TPermiso::clientes))
        AbreClienteRegistro();
}

void TForm39::TerminaTipoVenta() {
    // Totals are recomputed only when concepts exist, then the address is shown, which also moves
    // the focus to "Factura a Credito".
    if (Unit39::ConceptCount > 0)
        Recalcula();
    ShowReceptorAddress();
}

// Every change starts from an empty receptor: the RFC list is hidden and emptied, the receptor
// reset and the name cleared, before the chosen kind fills it again.
void TForm39::ComboBox2Change(TObject*) {
    ListBox2->SetVisible(false);
    ListBox2->Clear();
    ResetReceptor();
    Edit1->Clear();
    switch (ComboBox2->ItemIndex()) {
    case 1:
        PoneVentaAlPublico(*this);
        TerminaTipoVenta();
        break;
    case 2:
        // The RFC is fixed to this value and locked; the client window then opens in its other
        // mode (true), and the address is shown only after it returns.
        Edit2->SetText("XEXX010101000");
        Edit2->SetEnabled(false);
        if (Unit39::ConceptCount > 0)
            Recalcula();
        AbreClienteDeEditor(this, ClientWindow, true);
        ShowReceptorAddress();
        break;
    default:
        // Any other kind, including none selected, leaves the RFC empty and editable for a normal
        // look-up.
        Edit2->Clear();
        Edit2->SetEnabled(true);
        TerminaTipoVenta();
        break;
    }
}

// Header

void TForm39::CheckBox1Click(TObject*) {
    // The due date and the pagaré checkbox are usable only on a credit sale.
    DateTimePicker1->SetEnabled(CheckBox1->Checked());
    CheckBox4->SetEnabled(CheckBox1->Checked());
}

void TForm39::CheckBox4Click(TObject*) {
    Edit3->SetEnabled(CheckBox4->Checked());
}

void TForm39::CheckBox7Click(TObject*) {
    // The order number is cleared on every toggle, so unticking "Detallista" and ticking it again
    // loses what was typed.
    Edit4->Clear();
    Edit4->SetEnabled(CheckBox7->Checked());
}

void TForm39::chk1Click(TObject*) {
    ComboBox1->SetEnabled(chk1->Checked());
    // Both ticking and unticking return the currency to item 0.
    ComboBox1->SetItemIndex(0);
}

void TForm39::ComboBox1Change(TObject*) {
    // Keeps the checkbox in step with the list: any currency but item 0 ticks "Mostrar Divisas",
    // item 0 unticks it.
    chk1->SetChecked(ComboBox1->ItemIndex() != 0);
}

void TForm39::ComboBox6Change(TObject*) {
    EligeFormaPago(ComboBox6, Label34, Label41, Label43);
}

void TForm39::ComboBox6Exit(TObject*) {
    bool aviso = false;
    // PaymentFormText returns the normalised text and sets aviso when the entry should be written
    // as "PAGO X DE X".
    const std::string texto = Unit39::PaymentFormText(ComboBox6->Text(), aviso);
    if (aviso)
        Dialogs().MessageBox("Correcion", "Favor de colocar PAGO X DE X,", MsgIcon::Warning, MsgButtons::Ok);
    // The box is written back only when normalising changed the text.
    if (texto != ComboBox6->Text())
        ComboBox6->SetText(texto);
}

void TForm39::ComboBox4Change(TObject*) {
    LoadSeries();
}

void TForm39::InformacinAdicional1Click(TObject*) {
    MuestraInformacionAdicional(this, AdditionalFieldsEnabled, AdditionalInfo);
}

// Transport details

void TForm39::AbreDetalles(int modo) {
    // One dialog at a time: the previous one goes before the next is made.
    FreeAndNil(DetallesTransporteFRM40);
    // Owned by Application, so the dialog outlives ShowModal and stays alive until the next call
    // frees it; modes 1 to 5 follow the five buttons in their order.
    DetallesTransporteFRM40 = new TDetallesTransporteFRM40(Application);
    DetallesTransporteFRM40->SetMode(modo);
    DetallesTransporteFRM40->ShowModal();
}

void TForm39::BitBtn4Click(TObject*) {
    AbreDetalles(1);
}

void TForm39::BitBtn5Click(TObject*) {
    AbreDetalles(2);
}

void TForm39::BitBtn6Click(TObject*) {
    AbreDetalles(3);
}

void TForm39::BitBtn7Click(TObject*) {
    AbreDetalles(4);
}

void TForm39::BitBtn8Click(TObject*) {
    AbreDetalles(5);
}

// Boxes of the concept entry and the totals

void TForm39::Edit12Exit(TObject* Sender) {
    if (auto* caja = dynamic_cast<TEdit*>(Sender))
        caja->SetText(Formatea(PatronImporte(), caja->Text()));
}

// The formatted box is multiplied by Edit12 into Edit15, with six or two decimals; for example 3
// and 2.50 give "7.50" with two decimals.
void TForm39::Edit14Exit(TObject*) {
    Edit14->SetText(Formatea(PatronImporte(), Edit14->Text()));
    Edit15->SetText(FormatFloat(SixDecimals ? "0.000000" : "0.00",
                                NumeroDeCaja(Edit12->Text()) * NumeroDeCaja(Edit14->Text())));
}

// Pads to two decimals, for example "16" to "16.00", then recomputes so the totals follow the new
// rate or percentage.
void TForm39::NumericFieldExit(TObject* Sender) {
    if (auto* caja = dynamic_cast<TEdit*>(Sender))
        caja->SetText(Formatea("########0.00", caja->Text()));
    Recalcula();
}

void TForm39::Edit3Exit(TObject*) {
    // The monthly interest is only formatted; it does not enter the totals.
    Edit3->SetText(Formatea("########0.00", Edit3->Text()));
}

void TForm39::Edit16Change(TObject* Sender) {
    auto* caja = dynamic_cast<TEdit*>(Sender);
    // Recomputes only when the text is longer than three characters: typing "8", "8." and "8.0"
    // skips them, "8.00" recalculates; leaving the box recomputes anyway.
    if (!caja || utf8::Length(caja->Text()) <= 3)
        return;
    if (Data)
        Data->tasaIVA = Edit16->Text();
    Recalcula();
}

void TForm39::Edit21Change(TObject*) {
    if (utf8::Length(Edit21->Text()) > 3)
        Recalcula();
}

void TForm39::Edit20Exit(TObject*) {
    // A reason of seven characters or fewer becomes "N/A" and locks the discount; "DESCUENTO" (9)
    // keeps it usable.
    const bool motivo = utf8::Length(Edit20->Text()) > 7;
    if (!motivo)
        Edit20->SetText("N/A");
    // Every exit resets the discount to 0, so editing the reason again discards a percentage
    // already typed.
    Edit21->SetText("0");
    Edit21->SetEnabled(motivo);
    Recalcula();
}

void TForm39::Edit5Exit(TObject*) {
    // A local tax name of two characters or fewer, such as "IS", becomes "N/A" and its rate is
    // zeroed before the totals are redone.
    if (utf8::Length(Edit5->Text()) <= 2) {
        Edit5->SetText("N/A");
        Edit6->SetText("0");
    }
    Recalcula();
}

void TForm39::Edit7Exit(TObject*) {
    if (utf8::Length(Edit7->Text()) <= 2) {
        Edit7->SetText("N/A");
        Edit8->SetText("0");
    }
    Recalcula();
}

void TForm39::Edit8Exit(TObject*) {
    const std::string texto = Edit8->Text();
    // Unlike the other amounts, this one goes through Currency, with empty or "." counting as
    // zero.
    Edit8->SetText(FormatCurr("########0.00", texto.empty() || texto == "." ? Currency() : StrToCurr(texto)));
    Recalcula();
}

void TForm39::CheckBox2Click(TObject*) {
    // While a draft loads, LeeBorrador has already set TaxRates.Value, so ticking keeps that rate
    // without asking; unticking just recomputes.
    if (LoadingDraft || !CheckBox2->Checked()) {
        Recalcula();
        return;
    }
    // The rate is asked for with the receptor's RFC and written into TaxRates; totals change only
    // when the dialog reports a new rate.
    if (PideRetencionIva(this, CheckBox2, Edit2->Text(), &TaxRates))
        Recalcula();
}

void TForm39::CheckBox3Click(TObject*) {
    // Only enables the ISN rate; the totals change when that box is left.
    Edit22->SetEnabled(CheckBox3->Checked());
}

void TForm39::ComboBox8Change(TObject*) {
    // The rate box opens only when the typed text equals an item of the list; free text keeps it
    // locked.
    Edit23->SetEnabled(ComboBox8->Items().IndexOf(ComboBox8->Text()) >= 0);
}

void TForm39::ComboBox10Change(TObject*) {
    // Kind 2 brings back the stored rate from IvaRateText; any other kind zeroes and locks the
    // box.
    if (ComboBox10->ItemIndex() == 2) {
        Edit16->SetText(Unit39::IvaRateText);
        Edit16->SetEnabled(true);
    } else {
        Edit16->SetText("0");
        Edit16->SetEnabled(false);
    }
    Recalcula();
}

void TForm39::MuestraIva(const std::string& tasa, bool once) {
    Unit39::IvaRateText = tasa;
    Unit39::TipoIva = tasa;
    Edit16->SetText(tasa);
    // Called outright because "16" and "11" are three characters or fewer, which Edit16Change
    // skips; the two menu items are then checked as a pair, one on and one off.
    Recalcula();
    N161->SetChecked(!once);
    N111->SetChecked(once);
}

void TForm39::N161Click(TObject*) {
    MuestraIva("16", false);
}

void TForm39::N111Click(TObject*) {
    MuestraIva("11", true);
}

void TForm39::JvValidateEdit1Change(TObject*) {
    // A negative services amount leaves the totals as they were.
    if (JvValidateEdit1->Value() >= 0)
        Recalcula();
}
