/*
 * Builds the editors' small dialogs in code. TAditionalData, TInfoAduanera, TMultiEdit and
 * TIvaComponent each keep a target pointer that is set after construction. Each writes it only in
 * its close handler, and nothing when the target was never set. TMotivoDescuentoFrm has no close
 * handler and ends through its button's modal result. All of them share DialogoFijo's frame and
 * key rules built on kBasicos.
 */
#include "SmallDialogs.h"

#include "DialogService.h"
#include "EditorControls.h"
#include "EditorRules.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Program.h"
#include "Unit9.h"

TMultiEdit* MultiEdit = nullptr;
TInfoAduanera* InfoAduanera = nullptr;
TMotivoDescuentoFrm* MotivoDescuentoFrm = nullptr;
TForm15* Form15 = nullptr;

std::string TituloEditor(const std::string& contexto) {
    // The context is appended as given, so it carries its own leading space, as in " Facturas".
    return std::string(ProductName) + contexto;
}

namespace {

void DialogoFijo(TForm* f, const char* nombre, const char* caption, int ancho, int alto) {
    f->SetName(nombre);
    f->SetCaption(caption);
    // bsDialog keeps the size fixed; the client width and height then size the area inside the
    // frame.
    f->SetBorderStyle(TFormBorderStyle::bsDialog);
    f->SetFormStyle(TFormStyle::fsStayOnTop);
    f->SetPosition(TPosition::poScreenCenter);
    f->SetClientWidth(ancho);
    f->SetClientHeight(alto);
}

TLabel* Etiqueta(TWinControl* padre, const std::string& texto, int x, int y) {
    return EtiquetaEn(padre, texto, x, y);
}

// Keys every text box here accepts; each dialog appends its own punctuation to these.
const std::u32string kBasicos = KeyChars::Letters + KeyChars::Digits + KeyChars::Space + KeyChars::Backspace;

} // namespace

// TAditionalData

TAditionalData::TAditionalData(TComponent* AOwner) : TForm(AOwner) {
    DialogoFijo(this, "AditionalData", "Información Adicional", 420, 230);
    Label7 =
        Etiqueta(this, "Una vez completados los campos solo cierre la ventana, estos se guardaran", 10, 8);
    Label8 = Etiqueta(this, "automaticamente.", 10, 24);
    const KeyRule regla = KeyRule::Upper(kBasicos + U"-/()@$&,.%'\"");
    for (int k = 0; k < 6; ++k) {
        // Rows are 29 pixels apart, each label 4 below its box's top. The sixth box starts at 193
        // and ends at 215, inside the 230-high client area.
        Labels[size_t(k)] = Etiqueta(this, "Campo Opcional " + std::to_string(k + 1), 10, 52 + k * 29);
        Edits[size_t(k)] = new TEdit(this);
        Edits[size_t(k)]->SetBounds(190, 48 + k * 29, 220, 22);
        Edits[size_t(k)]->SetMaxLength(120);
        AttachKeyRule(Edits[size_t(k)], regla);
    }
    OnClose = Handler(this, &TAditionalData::FormClose);
    DoCreate();
}

void TAditionalData::LoadInfo(TAditionalInfo* info) {
    m_info = info;
    for (size_t k = 0; k < 6; ++k) {
        // An empty stored value leaves the box blank; a disabled field still shows its value.
        if (!info->Values[k].empty())
            Edits[k]->SetText(info->Values[k]);
        Edits[k]->SetEnabled(info->Enabled[k]);
        // info must not be null: it is read here and kept for FormClose.
        Labels[k]->SetCaption("Campo Opcional \"" + info->Labels[k] + "\"");
    }
}

void TAditionalData::FormClose(TObject*, TCloseAction& Action) {
    if (m_info)
        for (size_t k = 0; k < 6; ++k)
            m_info->Values[k] = Edits[k]->Text();
    // caFree deletes the form once closed, so each dialog object serves one showing.
    Action = TCloseAction::caFree;
}

// TInfoAduanera

TInfoAduanera::TInfoAduanera(TComponent* AOwner) : TForm(AOwner) {
    DialogoFijo(this, "InfoAduanera", "Información Aduanera", 360, 120);
    Label1 = Etiqueta(this, "Aduana", 10, 14);
    Edit1 = new TEdit(this);
    Edit1->SetBounds(110, 10, 240, 22);
    Edit1->SetMaxLength(255);
    Label2 = Etiqueta(this, "Pedimento", 10, 46);
    Edit2 = new TEdit(this);
    Edit2->SetBounds(110, 42, 140, 22);
    Edit2->SetMaxLength(15);
    Label3 = Etiqueta(this, "Fecha", 10, 78);
    DateTimePicker1 = new TDateTimePicker(this);
    DateTimePicker1->SetBounds(110, 74, 140, 22);
    DateTimePicker1->SetDate(Date());
    DateTimePicker1->SetMaxDate(Date());
    AttachKeyRule(Edit1, KeyRule::Upper(kBasicos + U"-/(),."));
    AttachKeyRule(Edit2, KeyRule::Upper(KeyChars::Digits + KeyChars::Backspace));
    OnClose = Handler(this, &TInfoAduanera::FormClose);
    DoCreate();
}

void TInfoAduanera::FormClose(TObject*, TCloseAction& Action) {
    if (m_target) {
        // A record needs both the office and the number. Otherwise it is only marked invalid, and
        // its earlier values stay.
        if (!Edit1->Text().empty() && !Edit2->Text().empty()) {
            m_target->Valid = true;
            m_target->Aduana = Edit1->Text();
            m_target->Pedimento = Edit2->Text();
            // The date is kept in two forms, year first and day first.
            m_target->Fecha = FormatDateTime("yyyy-mm-dd", DateTimePicker1->Date());
            m_target->FechaDMA = FormatDateTime("dd/mm/yyyy", DateTimePicker1->Date());
        } else {
            m_target->Valid = false;
        }
    }
    Action = TCloseAction::caFree;
}

// TMultiEdit

TMultiEdit::TMultiEdit(TComponent* AOwner) : TForm(AOwner) {
    DialogoFijo(this, "MultiEdit", "Concepto", 420, 160);
    Memo1 = new TMemo(this);
    Memo1->SetBounds(0, 0, 420, 160);
    Memo1->SetWordWrap(true);
    Memo1->SetScrollBars(TScrollStyle::ssVertical);
    // Enter starts no new line: the concept is one line.
    Memo1->OnKeyPress = [](TObject*, char32_t& key) {
        if (key == 13 || key == 10)
            key = 0;
    };
    AttachKeyFilter(Memo1, KeyRule::Upper(kBasicos + U"-/()@$&,.%'\"+\\!=?*_;{}:#"));
    Memo1->OnChange = Handler(this, &TMultiEdit::Memo1Change);
    OnClose = Handler(this, &TMultiEdit::FormClose);
    DoCreate();
}

void TMultiEdit::SetTarget(TEdit* target) {
    m_target = target;
    // target must not be null; an empty box leaves the memo blank.
    if (!target->Text().empty())
        Memo1->SetText(target->Text());
}

void TMultiEdit::Memo1Change(TObject*) {
    // SetText below raises OnChange again. The flag makes that nested call return, so the cut and
    // the warning happen once.
    if (m_cutting)
        return;
    bool cortado = false;
    // cortado reports whether PrimerosCaracteres shortened the text to kMaxLength; unshortened
    // text is left alone.
    const std::string texto = ReglasFactura::PrimerosCaracteres(Memo1->Text(), kMaxLength, cortado);
    if (!cortado)
        return;
    m_cutting = true;
    Memo1->SetText(texto);
    m_cutting = false;
    Dialogs().MessageBox(TituloEditor(" Facturas"),
                         "¡Texto demasiado largo, se ajusta a los primeros " + std::to_string(kMaxLength) +
                             " caracteres!",
                         MsgIcon::Warning, MsgButtons::Ok);
}

void TMultiEdit::FormClose(TObject*, TCloseAction& Action) {
    // The memo's text replaces the box's, even when the memo is empty.
    if (m_target)
        m_target->SetText(Memo1->Text());
    Action = TCloseAction::caFree;
}

// TMotivoDescuentoFrm

TMotivoDescuentoFrm::TMotivoDescuentoFrm(TComponent* AOwner) : TForm(AOwner) {
    DialogoFijo(this, "MotivoDescuentoFrm", "Motivo del Descuento", 360, 90);
    Label1 = Etiqueta(this, "Motivo del descuento", 10, 10);
    Edit1 = new TEdit(this);
    Edit1->SetBounds(10, 28, 340, 22);
    Edit1->SetMaxLength(50);
    AttachKeyRule(Edit1, KeyRule::Upper(kBasicos + U"%"));
    Button1 = new TButton(this);
    Button1->SetCaption("Aceptar");
    Button1->SetBounds(270, 58, 80, 25);
    // With a modal result and Default set, Enter or a click ends the modal dialog with Ok; nothing
    // here copies the reason out of Edit1.
    Button1->SetModalResult(ModalResult::Ok);
    Button1->SetDefault(true);
    DoCreate();
}

// TIvaComponent

TIvaComponent::TIvaComponent(TComponent* AOwner) : TForm(AOwner) {
    DialogoFijo(this, "IvaComponent", "% de IVA Retenido", 300, 130);
    Label1 = Etiqueta(this, "Una vez seleccionado el porcentaje solo cierre ", 10, 8);
    Label2 = Etiqueta(this, "la ventana, este se guardara", 10, 24);
    Label3 = Etiqueta(this, "automaticamente.", 10, 40);
    Label4 = Etiqueta(this, "% IVA", 10, 70);
    // The two-thirds figure comes from the company's VAT rate text, which is empty with no company
    // open. It is fixed for the dialog's life.
    m_twoThirds = ReglasFactura::DosTerciosIva(Data ? Data->tasaIVA : std::string());
    RadioButton1 = new TRadioButton(this);
    RadioButton1->SetBounds(70, 66, 110, 20);
    RadioButton1->SetCaption(FloatToStr(m_twoThirds));
    RadioButton2 = new TRadioButton(this);
    RadioButton2->SetBounds(70, 92, 110, 20);
    RadioButton2->SetCaption("100");
    // The two-thirds choice is preselected, so closing without choosing gives that rate.
    RadioButton1->SetChecked(true);
    OnClose = Handler(this, &TIvaComponent::FormClose);
    DoCreate();
}

void TIvaComponent::SetTitle(const std::string& caption, uint8_t mode) {
    SetCaption(caption);
    m_mode = mode;
}

void TIvaComponent::FormClose(TObject*, TCloseAction& Action) {
    if (m_target)
        m_target->Value = RadioButton2->Checked() ? 100 : m_twoThirds;
    Action = TCloseAction::caFree;
}

// TForm15

TForm15::TForm15(TComponent* AOwner) : TForm(AOwner) {
    DialogoFijo(this, "Form15", "Proceso de firma", 300, 70);
    Label1 = Etiqueta(this, "Firmando...", 10, 10);
    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->SetBounds(10, 34, 280, 18);
    DoCreate();
}

void MuestraInformacionAdicional(TComponent* editor, bool activa, TAditionalInfo& info) {
    // An inactive option only warns and creates no dialog.
    if (!activa) {
        Dialogs().MessageBox(TituloEditor(" Facturas"), "Opción inactiva.", MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // Owned by the editor. The close handler writes the fields into info while ShowModal is
    // running, so info must outlive this call.
    auto* dialogo = new TAditionalData(editor);
    dialogo->LoadInfo(&info);
    dialogo->ShowModal();
}
