// The receptor group, the payment terms, the currency, the branch and series, the tax options of
// the totals panel, and the field handlers of the invoice editor's boxes.

#include "Unit8.h"

#include "CatalogoClientes.h"
#include "ClientLookupLists.h"
#include "CompanyTables.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "EditorRules.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Parcialidades.h"
#include "ReceptorEditor.h"
#include "SmallDialogs.h"
#include "Unit21.h"
#include "Unit9.h"
#include "Utf8.h"
#include "bstr.h"

namespace {

// Upper-case A–Z only; it is used by kU1 and kU3, while the wider rules use KeyChars::Letters.
const std::u32string kAZ = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The key sets of the editor's boxes.
const KeyRule kN = KeyRule::Upper(KeyChars::Digits + U"." + KeyChars::Backspace).OneDot();
// Like kN but also accepts a minus sign; only the price box Edit14 uses it, so prices can be
// negative.
const KeyRule kNMenos = KeyRule::Upper(KeyChars::Digits + U".-" + KeyChars::Backspace).OneDot();
// Used for the local tax names Edit5 and Edit7 and for the payment form box.
const KeyRule kU1 = KeyRule::Upper(kAZ + KeyChars::Digits + KeyChars::Space + KeyChars::Backspace);
// kU1 plus "%", for the discount reason Edit20.
const KeyRule kU3 = KeyRule::Upper(kAZ + KeyChars::Digits + KeyChars::Space + KeyChars::Backspace + U"%");
const std::u32string kLetras = KeyChars::Letters + KeyChars::Digits;
// Used for the concept description Edit13 and the payment method box ComboBox5.
const KeyRule kU4 =
    KeyRule::Upper(kLetras + KeyChars::Space + KeyChars::Backspace + U"-/()@$&,.%\"'+\\!=?*_;{}:#");
// Used for the receptor name Edit1.
const KeyRule kU5 = KeyRule::Upper(kLetras + KeyChars::Space + KeyChars::Backspace + U"(@$&.,'\"");
// Letters, digits and "&" without spaces, for the RFC box Edit2.
const KeyRule kU6 = KeyRule::Upper(kLetras + KeyChars::Backspace + U"&");
// Letters, digits and "-", for the order number Edit4.
const KeyRule kU7 = KeyRule::Upper(kLetras + KeyChars::Backspace + U"-");

// A box's number as its leave handler writes it: empty or "." count 0.
std::string Formatea(const char* patron, const std::string& texto) {
    // A lone "." counts as zero, so with "########0.00" it is rewritten as "0.00" rather than
    // parsed.
    return FormatFloat(patron, texto.empty() || texto == "." ? 0 : NumeroDeCaja(texto));
}

} // namespace

void TForm8::ConectaCampos() {
    // Recomputes through the global Form8 rather than `this`, so these handlers do nothing until
    // Form8 is set.
    const auto recalcula = [] {
        if (Form8)
            Unit8::RecalculateTotals(Form8->StringGrid1, Unit8::RowCount);
    };
    // Leave handlers of the amount boxes: numbers written in their pattern.
    const auto importe = [this](TEdit* caja) {
        // Leave handler for the quantity Edit12 and the amount Edit15, reformatting them in the
        // current amount pattern.
        caja->OnExit = [this, caja](TObject*) {
            caja->SetText(Formatea(TTotalesFactura::PatronImporte(Precision()), caja->Text()));
        };
    };
    importe(Edit12);
    importe(Edit15);
    Edit14->OnExit = [this](TObject*) {
        Edit14->SetText(Formatea(TTotalesFactura::PatronImporte(Precision()), Edit14->Text()));
        // Leaving the price also rewrites the amount as quantity × price, six decimals with
        // Precision() and two otherwise: 2 × 9.5 gives "19.00".
        Edit15->SetText(FormatFloat(Precision() ? "0.000000" : "0.00",
                                    NumeroDeCaja(Edit12->Text()) * NumeroDeCaja(Edit14->Text())));
    };
    Edit3->OnExit = [this](TObject*) { Edit3->SetText(Formatea("########0.00", Edit3->Text())); };
    // Tax percentages: written with two decimals and the totals recalculated.
    for (TEdit* caja : {Edit6, Edit8, Edit16, Edit22, Edit23, Edit21})
        caja->OnExit = [caja, recalcula](TObject*) {
            // Tax and discount percentages are reformatted on leave, and the totals follow.
            caja->SetText(Formatea("########0.00", caja->Text()));
            recalcula();
        };
    for (TEdit* nombre : {Edit5, Edit7})
        nombre->OnExit = [nombre, recalcula](TObject*) {
            // A local tax name of two characters or fewer, e.g. "AB", becomes "N/A".
            if (utf8::Length(nombre->Text()) <= 2)
                nombre->SetText("N/A");
            recalcula();
        };
    Edit20->OnExit = [this, recalcula](TObject*) {
        // A discount reason must be longer than 7 characters. A shorter one becomes "N/A" and
        // disables the discount percentage.
        const bool motivo = utf8::Length(Edit20->Text()) > 7;
        if (!motivo)
            Edit20->SetText("N/A");
        Edit21->SetEnabled(motivo);
        recalcula();
    };
    ComboBox6->OnExit = [this](TObject*) {
        // A payment form shorter than 8 characters falls back to the first item.
        if (utf8::Length(ComboBox6->Text()) < 8)
            ComboBox6->SetItemIndex(0);
    };
    const auto cambioTasa = [this, recalcula](TEdit* caja) {
        return [this, caja, recalcula](TObject*) {
            // The totals follow only once the text is longer than 3 characters ("16.00" yes, "16"
            // no). The data module's VAT rate always takes Edit16's text, whichever of the three
            // boxes changed.
            if (utf8::Length(caja->Text()) > 3) {
                if (Data)
                    Data->tasaIVA = Edit16->Text();
                recalcula();
            }
        };
    };
    for (TEdit* caja : {Edit16, Edit22, Edit23})
        caja->OnChange = cambioTasa(caja);
    // The discount percentage also recomputes only past 3 characters.
    Edit21->OnChange = [this, recalcula](TObject*) {
        if (utf8::Length(Edit21->Text()) > 3)
            recalcula();
    };
    // Set before the key rules, which keep the handlers a box already has.
    Edit2->OnKeyPress = Handler(this, &TForm8::Edit2KeyPress);

    // Key rules after the boxes' own handlers, which they keep. A box that empties its default
    // on entering gets it back when it is left untouched.
    const auto vacia = [](const KeyRule& regla, std::vector<std::string> textos) {
        // Builds a copy of the rule that empties the box on entering while it holds one of
        // `textos`.
        return KeyRule(regla).EmptyOnEnterWhenHolding(std::move(textos));
    };
    AttachKeyRule(Edit12, vacia(kN, {"0.0", "0.00"}));
    AttachKeyRule(Edit14, vacia(kNMenos, {"0.00"}));
    AttachKeyRule(Edit15, vacia(kN, {"0.00"}));
    AttachKeyRule(Edit9, kN);
    AttachKeyRule(Edit3, vacia(kN, {"0.0", "0.00"}));
    for (TEdit* caja : {Edit6, Edit8, Edit22, Edit23, Edit21})
        AttachKeyRule(caja, vacia(kN, {"0", "0.00"}));
    // The VAT box empties on entering when it shows 15, 16 or 0.00.
    AttachKeyRule(Edit16, vacia(kN, {"15", "16", "0.00"}));
    AttachKeyRule(Edit5, vacia(kU1, {"N/A"}));
    AttachKeyRule(Edit7, vacia(kU1, {"N/A"}));
    // The payment form box empties on every entering, whatever it holds.
    AttachKeyRule(ComboBox6, KeyRule(kU1).EmptyOnEnter());
    AttachKeyRule(Edit20, vacia(kU3, {"N/A"}));
    AttachKeyRule(Edit13, kU4);
    AttachKeyRule(ComboBox5, kU4);
    AttachKeyRule(Edit1, kU5);
    AttachKeyRule(Edit2, kU6);
    AttachKeyRule(Edit4, kU7);

    // Concept entry.
    BitBtn1->OnClick = Handler(this, &TForm8::BitBtn1Click);
    StringGrid1->OnMouseUp = Handler(this, &TForm8::StringGrid1MouseUp);
    StringGrid1->OnDrawCell = Handler(this, &TForm8::StringGrid1DrawCell);
    Edit13->OnKeyUp = Handler(this, &TForm8::Edit13KeyUp);
    ListBox3->OnDblClick = Handler(this, &TForm8::ListBox3DblClick);
    Edit13->OnChange = Handler(this, &TForm8::Edit13Change);
    Edit13->OnDblClick = Handler(this, &TForm8::Edit13DblClick);
    issh->OnClick = Handler(this, &TForm8::isshClick);
    isf->OnClick = Handler(this, &TForm8::isfClick);
    InfoAduana->OnClick = Handler(this, &TForm8::InfoAduanaClick);
    itemeiva->OnClick = Handler(this, &TForm8::itemeivaClick);
    itemtiva->OnClick = Handler(this, &TForm8::itemtivaClick);
    iepsm->OnClick = Handler(this, &TForm8::iepsmClick);
    RadioButton1->OnClick = Handler(this, &TForm8::RadioButton1Click);
    // Both IEPS kind buttons share one handler, which reads which of the two is checked.
    RadioButton2->OnClick = Handler(this, &TForm8::RadioButton1Click);
    ComboBox12->OnChange = Handler(this, &TForm8::ComboBox12Change);
    ConceptoquecausaIEPSGasolina1->OnClick = Handler(this, &TForm8::ConceptoquecausaIEPSGasolina1Click);
    ComboBox3->OnChange = Handler(this, &TForm8::ComboBox3Change);
    campoOP->OnClick = Handler(this, &TForm8::campoOPClick);
    Descripcinadicional1->OnClick = Handler(this, &TForm8::Descripcinadicional1Click);

    // Taxes.
    N161->OnClick = Handler(this, &TForm8::N161Click);
    N111->OnClick = Handler(this, &TForm8::N111Click);
    CheckBox8->OnClick = Handler(this, &TForm8::CheckBox8Click);
    CheckBox2->OnClick = Handler(this, &TForm8::CheckBox2Click);
    CheckBox3->OnClick = Handler(this, &TForm8::CheckBox3Click);
    ComboBox8->OnChange = Handler(this, &TForm8::ComboBox8Change);
    JvValidateEdit1->OnValueChanged = Handler(this, &TForm8::JvValidateEdit1Change);

    // Receptor and terms.
    Edit1->OnKeyUp = Handler(this, &TForm8::Edit1KeyUp);
    Edit2->OnKeyUp = Handler(this, &TForm8::Edit2KeyUp);
    Edit1->OnDblClick = Handler(this, &TForm8::Edit1DblClick);
    Edit2->OnDblClick = Handler(this, &TForm8::Edit2DblClick);
    ListBox1->OnDblClick = Handler(this, &TForm8::ListBox1DblClick);
    ListBox2->OnDblClick = Handler(this, &TForm8::ListBox2DblClick);
    for (TListBox* lista : {ListBox1, ListBox2})
        lista->OnMouseUp = [lista](TObject*, TMouseButton boton, TShiftState, int, int) {
            if (boton == TMouseButton::mbRight)
                lista->SetVisible(false);
        };
    SpeedButton1->OnClick = Handler(this, &TForm8::SpeedButton1Click);
    RadioButton3->OnClick = Handler(this, &TForm8::RadioButton3Click);
    RadioButton4->OnClick = Handler(this, &TForm8::RadioButton4Click);
    RadioButton5->OnClick = Handler(this, &TForm8::RadioButton5Click);
    RadioButton6->OnClick = Handler(this, &TForm8::RadioButton6Click);
    ComboBox2->OnChange = Handler(this, &TForm8::ComboBox2Change);
    ComboBox6->OnChange = Handler(this, &TForm8::ComboBox6Change);
    SpeedButton2->OnClick = Handler(this, &TForm8::SpeedButton2Click);
    SpeedButton3->OnClick = Handler(this, &TForm8::SpeedButton3Click);
    SpeedButton4->OnClick = Handler(this, &TForm8::SpeedButton4Click);
    SpeedButton5->OnClick = Handler(this, &TForm8::SpeedButton5Click);
    CheckBox1->OnClick = Handler(this, &TForm8::CheckBox1Click);
    CheckBox4->OnClick = Handler(this, &TForm8::CheckBox4Click);
    CheckBox9->OnClick = Handler(this, &TForm8::CheckBox9Click);
    chk1->OnClick = Handler(this, &TForm8::chk1Click);
    ComboBox1->OnChange = Handler(this, &TForm8::ComboBox1Change);
    ComboBox7->OnChange = Handler(this, &TForm8::ComboBox7Change);
    ComboBox4->OnChange = Handler(this, &TForm8::ComboBox4Change);
    InformacinAdicional1->OnClick = Handler(this, &TForm8::InformacinAdicional1Click);
    BitBtn3->OnClick = Handler(this, &TForm8::BitBtn3Click);
    BitBtn2->OnClick = Handler(this, &TForm8::BitBtn2Click);
    ImportarFactura1->OnClick = Handler(this, &TForm8::ImportarFactura1Click);
    GuardarFactura1->OnClick = Handler(this, &TForm8::GuardarFactura1Click);
    AbrirFactura1->OnClick = Handler(this, &TForm8::AbrirFactura1Click);
}

// Taxes

void TForm8::N161Click(TObject*) {
    // Sets the VAT rate to 16, recomputes with it, checks the 16 menu item, and records 16 as the
    // initial rate.
    Unit8::IvaRateText = "16";
    Edit16->SetText("16");
    Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    N161->SetChecked(true);
    N111->SetChecked(false);
    Unit8::InitialIvaText = "16";
}

void TForm8::N111Click(TObject*) {
    // Same as N161Click with 11.
    Unit8::IvaRateText = "11";
    Edit16->SetText("11");
    Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    N111->SetChecked(true);
    N161->SetChecked(false);
    Unit8::InitialIvaText = "11";
}

void TForm8::CheckBox8Click(TObject*) {
    // Checking asks for a reason in the discount dialog. A non-empty reason enables the
    // percentage; an empty one, or no dialog, unchecks the box.
    if (CheckBox8->Checked()) {
        std::string motivo;
        if (MotivoDescuentoFrm) {
            MotivoDescuentoFrm->ShowModal();
            motivo = MotivoDescuentoFrm->Edit1->Text();
        }
        if (!motivo.empty()) {
            Edit20->SetText(motivo);
            Edit21->SetEnabled(true);
            Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
        } else {
            Edit21->SetEnabled(false);
            Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
            CheckBox8->SetChecked(false);
        }
    } else {
        // Unchecking zeroes the percentage before recomputing, then resets the reason to "N/A" and
        // clears the dialog's box.
        Edit21->SetText("0");
        Edit21->SetEnabled(false);
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
        Edit20->SetText("N/A");
        if (MotivoDescuentoFrm)
            MotivoDescuentoFrm->Edit1->Clear();
    }
}

void TForm8::CheckBox2Click(TObject*) {
    // In silent mode the box changes without any recalculation.
    if (Unit8::SilentMode)
        return;
    // Loading a draft or unchecking only recomputes. Checking asks for the retained VAT rate
    // first, and recomputes only when PideRetencionIva returns true.
    if (LoadingDraft || !CheckBox2->Checked()) {
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
        return;
    }
    if (PideRetencionIva(this, CheckBox2, Edit2->Text(), RetainedIvaRate.get()))
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
}

void TForm8::CheckBox3Click(TObject*) {
    Edit22->SetEnabled(CheckBox3->Checked());
}

void TForm8::ComboBox8Change(TObject*) {
    // The ISSH/RSF percentage is enabled only when the box text matches one of its items exactly.
    Edit23->SetEnabled(ComboBox8->Items().IndexOf(ComboBox8->Text()) >= 0);
}

void TForm8::JvValidateEdit1Change(TObject*) {
    // A negative services value does not recompute the totals.
    if (JvValidateEdit1->Value() >= 0)
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
}

// Client look-ups

void TForm8::Edit1KeyUp(TObject*, uint16_t& Key, TShiftState) {
    // Only a normal sale looks clients up by name.
    if (RadioButton3->Checked())
        BuscaClientesPorNombre(*this, Key);
}

void TForm8::Edit2KeyUp(TObject*, uint16_t& Key, TShiftState) {
    // RFC look-up runs in every sale type, unlike the name look-up.
    BuscaClientesPorRfc(*this, Key);
}

void TForm8::Edit1DblClick(TObject*) {
    AbreListaBusqueda(ListBox1);
}

void TForm8::Edit2DblClick(TObject*) {
    AbreListaBusqueda(ListBox2);
}

void TForm8::MuestraCliente(bool conCorreo, const TCliente& c) {
    // A stored name of "N/A" is shown empty. The mail is copied only when `conCorreo` is true, so
    // an Enter on the RFC keeps the mail already set.
    Edit1->SetText(c.razon == "N/A" ? std::string() : c.razon);
    Edit2->SetText(c.rfc);
    Receptor.direccion = c.direccion;
    Receptor.noe = c.noe;
    Receptor.noi = c.noi;
    Receptor.colonia = c.colonia;
    Receptor.cp = c.cp;
    Receptor.loc = c.loc;
    Receptor.mun = c.mun;
    Receptor.edo = c.edo;
    Receptor.pais = c.pais;
    ShowReceptorAddress();
    if (conCorreo)
        Receptor.mail = c.mail;
}

void TForm8::ListBox1DblClick(TObject*) {
    // Nothing is chosen: the boxes are left as they are. A chosen entry is shown even when no
    // stored client matches it.
    const auto elegido = ClienteElegido(ListBox1, ClaveCliente::Nombre);
    if (!elegido)
        return;
    Edit1->SetText(elegido->entrada == "N/A" ? std::string() : elegido->entrada);
    if (elegido->hallado)
        MuestraCliente(true, elegido->cliente);
}

void TForm8::ListBox2DblClick(TObject*) {
    const auto elegido = ClienteElegido(ListBox2, ClaveCliente::Rfc);
    if (!elegido)
        return;
    Edit2->SetText(elegido->entrada);
    if (elegido->hallado)
        MuestraCliente(true, elegido->cliente);
}

bool TForm8::PasaCompuerta() {
    // Without a data module the client window is never opened.
    return Data && Data->verificaAcceso(TPermiso::clientes);
}

void TForm8::AbreClienteRegistro() {
    AbreClienteDeEditor(this, ClientWindow, false);
}

void TForm8::AbreClienteCaptura() {
    AbreClienteDeEditor(this, ClientWindow, true);
}

void TForm8::Edit2KeyPress(TObject*, char32_t& Key) {
    // Only Enter on an RFC longer than 10 characters looks it up. A found client is shown without
    // its mail; otherwise the user is offered the client window, subject to the access check.
    if (Key != 13 || utf8::Length(Edit2->Text()) <= 10 || !Data)
        return;
    TCliente c;
    if (TCatalogoClientes(*Data->QNTDB).CargaPorRfc(Trim(Edit2->Text()), c)) {
        MuestraCliente(false, c);
        return;
    }
    if (Dialogs().MessageBox("Clientes", "Cliente Inexistente ¿Desea agregarlo ahora?", MsgIcon::Question,
                             MsgButtons::YesNo) == ModalResult::Yes &&
        PasaCompuerta())
        AbreClienteRegistro();
}

void TForm8::SpeedButton1Click(TObject*) {
    if (PasaCompuerta())
        AbreClienteRegistro();
}

// Sale type

void TForm8::ReiniciaReceptor() {
    // noi and loc become "N/A", and the other address parts and the name are emptied. The RFC is
    // left to each sale type.
    Receptor.noi = "N/A";
    Receptor.loc = "N/A";
    for (std::string* parte : {&Receptor.direccion, &Receptor.noe, &Receptor.colonia, &Receptor.cp,
                               &Receptor.mun, &Receptor.edo, &Receptor.pais})
        parte->clear();
    Edit1->Clear();
}

// Every sale-type handler resets the receptor, applies its own setup only when its button is now
// checked, and always ends in TerminaTipoVenta.
void TForm8::RadioButton3Click(TObject*) {
    ReiniciaReceptor();
    if (RadioButton3->Checked()) {
        Edit2->Clear();
        Edit2->SetEnabled(true);
        SpeedButton1->SetEnabled(true);
    }
    TerminaTipoVenta();
}

void TForm8::VentaAlPublico() {
    PoneVentaAlPublico(*this);
}

void TForm8::TerminaTipoVenta() {
    // With no concepts there is nothing to recompute.
    if (Unit8::RowCount > 0)
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    ShowReceptorAddress();
}

void TForm8::RadioButton4Click(TObject*) {
    ReiniciaReceptor();
    if (RadioButton4->Checked()) {
        ListBox2->Clear();
        ListBox2->SetVisible(false);
        VentaAlPublico();
        SpeedButton1->SetEnabled(false);
    }
    TerminaTipoVenta();
}

void TForm8::RadioButton6Click(TObject*) {
    ReiniciaReceptor();
    if (RadioButton6->Checked()) {
        ListBox2->Clear();
        ListBox2->SetVisible(false);
        VentaAlPublico();
        SpeedButton1->SetEnabled(false);
    }
    TerminaTipoVenta();
}

void TForm8::RadioButton5Click(TObject*) {
    ReiniciaReceptor();
    if (RadioButton5->Checked()) {
        ListBox2->Clear();
        ListBox2->SetVisible(false);
        // A foreign sale uses a fixed RFC the user cannot edit, then opens client capture for the
        // remaining data.
        Edit2->SetText("XEXX010101000");
        Edit2->SetEnabled(false);
        SpeedButton1->SetEnabled(false);
        AbreClienteCaptura();
    }
    TerminaTipoVenta();
}

void TForm8::ComboBox2Change(TObject*) {
    ReiniciaReceptor();
    // Index 0 is a normal sale, 1 the public and 2 a foreign one; any other index only resets the
    // receptor.
    switch (ComboBox2->ItemIndex()) {
    case 0:
        Edit2->Clear();
        Edit2->SetEnabled(true);
        break;
    case 1:
        VentaAlPublico();
        break;
    case 2:
        Edit2->SetText("XEXX010101000");
        Edit2->SetEnabled(false);
        AbreClienteCaptura();
        break;
    default:
        break;
    }
    TerminaTipoVenta();
}

// Payment form and methods

void TForm8::ComboBox6Change(TObject*) {
    EligeFormaPago(ComboBox6, Label32, Label43, Label44);
}

void TForm8::SpeedButton2Click(TObject*) {
    // An empty method, or one already in the list, is not added.
    const std::string metodo = ComboBox5->Text();
    if (metodo.empty())
        return;
    for (int i = 0; i < ListBox5->Items().Count(); ++i)
        if (ListBox5->Items()[i] == metodo)
            return;
    ListBox5->Items().Add(metodo);
}

void TForm8::SpeedButton3Click(TObject*) {
    if (const int i = ListBox5->ItemIndex(); i >= 0)
        ListBox5->Items().Delete(i);
}

void TForm8::SpeedButton4Click(TObject*) {
    const int i = ListBox5->ItemIndex();
    // Moves the selection up one place; the first item, or no selection, stays put.
    if (i <= 0)
        return;
    const std::string metodo = ListBox5->Items()[i];
    ListBox5->Items().Delete(i);
    ListBox5->Items().Insert(i - 1, metodo);
    ListBox5->SetItemIndex(i - 1);
}

void TForm8::SpeedButton5Click(TObject*) {
    const int i = ListBox5->ItemIndex();
    // Moves the selection down one place; the last item, or no selection, stays put.
    if (i < 0 || i + 1 >= ListBox5->Items().Count())
        return;
    const std::string metodo = ListBox5->Items()[i];
    ListBox5->Items().Delete(i);
    ListBox5->Items().Insert(i + 1, metodo);
    ListBox5->SetItemIndex(i + 1);
}

std::string TForm8::PaymentMethodCodes() const {
    std::vector<std::string> elegidos;
    for (int i = 0; i < ListBox5->Items().Count(); ++i)
        elegidos.push_back(ListBox5->Items()[i]);
    // With no method added to the list, the one the box shows is the document's.
    if (elegidos.empty() && ComboBox5->ItemIndex() >= 0)
        elegidos.push_back(ComboBox5->Text());
    // The list's order is the order the codes are built from.
    return ReglasFactura::CodigosMetodosPago(elegidos);
}

// Credit, currency, series

void TForm8::CheckBox1Click(TObject*) {
    // A credit invoice enables the due date and the promissory note option.
    DateTimePicker1->SetEnabled(CheckBox1->Checked());
    CheckBox4->SetEnabled(CheckBox1->Checked());
}

void TForm8::CheckBox4Click(TObject*) {
    Edit3->SetEnabled(CheckBox4->Checked());
}

void TForm8::CheckBox9Click(TObject*) {
    Edit4->SetEnabled(CheckBox9->Checked());
}

void TForm8::chk1Click(TObject*) {
    ComboBox1->SetEnabled(chk1->Checked());
}

void TForm8::ComboBox1Change(TObject*) {
    // Any currency other than the first item checks "Mostrar Divisas".
    chk1->SetChecked(ComboBox1->ItemIndex() != 0);
}

void TForm8::CargaSeries(int tipo) {
    // The series list is emptied first, so without a data module it stays empty.
    ComboBox9->Clear();
    if (!Data)
        return;
    for (const std::string& serie : BranchSeries(*Data->QNTDB, Data->claveEmpresa, ComboBox4->Text(), tipo))
        ComboBox9->Items().Add(serie);
    // When the branch has series, the first one is selected.
    if (ComboBox9->Items().Count() > 0)
        ComboBox9->SetItemIndex(0);
}

void TForm8::LoadSeries() {
    // The document kind's index plus one selects the series type: the first kind gives 1, and no
    // selection (-1) gives 0.
    CargaSeries(ComboBox7->ItemIndex() + 1);
}

void TForm8::ComboBox7Change(TObject*) {
    LoadSeries();
}

void TForm8::ComboBox4Change(TObject*) {
    LoadSeries();
}

std::string TForm8::BuildDonatariasFragment() const {
    // A non-donataria issuer gets an empty fragment.
    if (!Donataria)
        return {};
    return ReglasFactura::NodoDonatarias(DonatAuthorizationNumber, DonatAuthorizationDate);
}

// Document extras

void TForm8::InformacinAdicional1Click(TObject*) {
    MuestraInformacionAdicional(this, AdditionalFieldsShown, *AdditionalInfo);
}

void TForm8::Descripcinadicional1Click(TObject*) {
    TDescAdiF* descripcion = TDescAdiF::Instance();
    // The extra description is marked inactive before asking, so a No, or no dialog instance,
    // leaves it out.
    if (descripcion)
        descripcion->Active = false;
    if (Dialogs().MessageBox("Facturación", "¿Desea agregar una descripción adicional de la factura?",
                             MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes &&
        descripcion) {
        descripcion->Active = true;
        descripcion->ShowModal();
    }
}
