/*
 * Builds and runs the installments dialog. The constructor places both groups on the same
 * rectangle, so MuestraGrupo decides which one is visible, and key rules limit the number boxes to
 * digits. On every show the boxes are reset and the company's precision option is read to decide
 * whether the parent's total shows with 2 or 6 decimals. In "Pago Parcialidad", F1 in the UUID box
 * lists matching parent UUIDs from the store library. Picking one, or leaving the box with 36
 * characters, fills in that parent's y, total and date through MuestraPadre. EligeFormaPago opens
 * the dialog modally from an editor's payment box and writes the editor's labels from what the
 * boxes hold.
 */
#include "Parcialidades.h"

#include "AdvancedSettings.h"
#include "DialogService.h"
#include "EditorControls.h"
#include "EditorRules.h"
#include "Exceptions.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Pelvora.h"
#include "ProgramFolder.h"
#include "Unit9.h"
#include "Utf8.h"
#include "bstr.h"

#include <memory>

// While this is null, EligeFormaPago only empties the labels and returns.
TParcialidadesFrm* ParcialidadesFrm = nullptr;

namespace {

TLabel* Etiqueta(TWinControl* padre, const char* texto, int x, int y) {
    return EtiquetaEn(padre, texto, x, y);
}

TEdit* Caja(TWinControl* padre, int x, int y, int ancho) {
    return CajaEn(padre, x, y, ancho);
}

// The company's key and folder as the store library takes them.
struct Empresa {
    // Each handler makes a fresh Empresa, so the lookup uses the company open at that moment. With
    // no Data, both strings are empty.
    bstr::Owned rfc{Data ? Data->claveEmpresa : std::string()};
    bstr::Owned carpeta{Data ? Data->carpetaEmpresa : std::string()};
};

} // namespace

TParcialidadesFrm::TParcialidadesFrm(TComponent* AOwner) : TForm(AOwner) {
    SetName("ParcialidadesFrm");
    SetCaption("Parcialidades");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(400);
    SetClientHeight(230);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Parcialidades");
    GroupBox1->SetBounds(8, 8, 384, 214);
    Label1 = Etiqueta(GroupBox1, "Número total de Parcialidades", 12, 30);
    JvEdit1 = Caja(GroupBox1, 220, 26, 80);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Pago Parcialidad");
    // These bounds match GroupBox1, so the two groups overlap completely and only MuestraGrupo
    // tells them apart.
    GroupBox2->SetBounds(8, 8, 384, 214);
    Label2 = Etiqueta(GroupBox2, "Folio Fiscal Original", 12, 26);
    Edit2 = Caja(GroupBox2, 12, 44, 360);
    // 36 is the length Edit2Exit requires before it looks the parent up.
    Edit2->SetMaxLength(36);
    Label3 = Etiqueta(GroupBox2, "Parcialidad", 12, 80);
    JvEdit2 = Caja(GroupBox2, 100, 76, 50);
    Label4 = Etiqueta(GroupBox2, "de", 160, 80);
    JvEdit3 = Caja(GroupBox2, 185, 76, 50);
    Label5 = Etiqueta(GroupBox2, "Monto total Original", 12, 112);
    JvEdit4 = Caja(GroupBox2, 160, 108, 140);
    JvEdit4->SetAlignment(TAlignment::taRightJustify);
    Label6 = Etiqueta(GroupBox2, "Fecha Original", 12, 144);
    Edit1 = Caja(GroupBox2, 160, 140, 160);
    // Stays hidden until Edit1KeyUp finds the date invalid; FormClose acts only when it is
    // visible.
    Label7 = Etiqueta(GroupBox2, "Fecha no válida", 160, 168);
    Label7->Font().SetColor(clRed);
    Label7->SetVisible(false);
    ListBox1 = new TListBox(GroupBox2);
    // The list lies over the "Parcialidad" row and part of the total, which is why Edit2KeyUp
    // brings it to the front.
    ListBox1->SetBounds(12, 66, 360, 50);
    ListBox1->SetVisible(false);

    const KeyRule numero = KeyRule::Upper(KeyChars::Digits + KeyChars::Backspace);
    AttachKeyRule(JvEdit1, numero);
    AttachKeyRule(JvEdit2, numero);
    AttachKeyRule(JvEdit3, numero);
    AttachKeyRule(JvEdit4, KeyRule::Upper(KeyChars::Digits + U"." + KeyChars::Backspace).OneDot());

    Edit2->OnKeyUp = Handler(this, &TParcialidadesFrm::Edit2KeyUp);
    Edit2->OnExit = Handler(this, &TParcialidadesFrm::Edit2Exit);
    ListBox1->OnDblClick = Handler(this, &TParcialidadesFrm::ListBox1DblClick);
    Edit1->OnKeyUp = Handler(this, &TParcialidadesFrm::Edit1KeyUp);
    OnShow = Handler(this, &TParcialidadesFrm::FormShow);
    OnClose = Handler(this, &TParcialidadesFrm::FormClose);
    DoCreate();
}

void TParcialidadesFrm::MuestraGrupo(TGroupBox* grupo) {
    MuestraSoloGrupo(grupo, {GroupBox1, GroupBox2});
}

void TParcialidadesFrm::MuestraMonto(const std::string& total) {
    double valor = 0;
    // For example, "1234.5" shows as "1234.50", or as "1234.500000" with six decimals. Text that
    // is not a number, including an empty string, is shown as it is.
    if (TryStrToFloat(total, valor))
        JvEdit4->SetText(FormatFloat(m_decimals == 6 ? "0.000000" : "0.00", valor));
    else
        JvEdit4->SetText(total);
}

void TParcialidadesFrm::FormShow(TObject*) {
    // Reset to 2 on every show; it becomes 6 only when the settings file exists and its precision
    // option is set.
    m_decimals = 2;
    if (Data && AdvancedSettings::FileExists(ProgramFolder(), Data->claveEmpresa))
        m_decimals = AdvancedSettings::Read(ProgramFolder(), Data->claveEmpresa,
                                            AdvancedSettings::NoAuthorizationDate())
                             .precision
                         ? 6
                         : 2;
    Label7->SetVisible(false);
    Edit2->Clear();
    JvEdit2->Clear();
    JvEdit3->Clear();
    Edit1->Clear();
    // Shows "0.00", or "0.000000" with six decimals.
    MuestraMonto("0.0");
    ListBox1->SetVisible(false);
}

void TParcialidadesFrm::Edit2KeyUp(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_F1)
        return;
    ListBox1->SetVisible(false);
    Empresa e;
    const bstr::Owned prefijo(Edit2->Text());
    // The list is the store library's new object: it goes once read.
    const std::unique_ptr<TComprobantePadreList> padres(
        getComprobantesPadreByLike(e.rfc.Get(), e.carpeta.Get(), prefijo.Get()));
    // With no match, the list stays hidden and keeps the items it had before.
    if (!padres || padres->Count() == 0)
        return;
    ListBox1->Clear();
    for (int i = 0; i < padres->Count(); ++i)
        ListBox1->Items().Add(bstr::Text(padres->Items(i)->uuid));
    ListBox1->SetHeight(50);
    ListBox1->SetVisible(true);
    ListBox1->BringToFront();
    // Selecting the first item gives the double-click handler a valid ItemIndex.
    ListBox1->SetItemIndex(0);
}

void TParcialidadesFrm::MuestraPadre(const std::string& uuid) {
    Empresa e;
    const bstr::Owned clave(uuid);
    const std::unique_ptr<TComprobantePadre> padre(
        getComprobantePadreByUUID(e.rfc.Get(), e.carpeta.Get(), clave.Get()));
    // When no parent is found, y and the total go blank.
    JvEdit3->SetText(padre ? bstr::Text(padre->nParcialidad) : std::string());
    MuestraMonto(padre ? bstr::Text(padre->total) : std::string());
    const std::string fecha = padre ? bstr::Text(padre->fecha) : std::string();
    if (!ReglasFactura::FechaPadreLegible(fecha)) {
        std::string conBlanco = fecha;
        // For example, "2020-01-05T10:00:00" is named in the message as "2020-01-05 10:00:00". The
        // throw comes after y and the total were set, so those keep the parent's values while
        // Edit1 keeps its old text.
        if (const size_t t = conBlanco.find('T'); t != std::string::npos)
            conBlanco[t] = ' ';
        throw EConvertError("'" + conBlanco + "' no es una fecha y hora válida");
    }
    Edit1->SetText(fecha);
}

void TParcialidadesFrm::ListBox1DblClick(TObject*) {
    ListBox1->SetVisible(false);
    const int i = ListBox1->ItemIndex();
    // With nothing selected, the list is only hidden.
    if (i < 0)
        return;
    const std::string uuid = ListBox1->Items()[i];
    Edit2->SetText(uuid);
    MuestraPadre(uuid);
    // The parent's installments are asked for as they always were; nothing reads them, and a
    // failure of that call changes nothing.
    try {
        Empresa e;
        const bstr::Owned clave(uuid);
        std::unique_ptr<TComprobanteParcialidadList>(
            getComprobantesParcialidadByPadre(e.rfc.Get(), e.carpeta.Get(), clave.Get()));
    } catch (const std::exception&) {
    }
    // This is reached only when MuestraPadre did not throw. x is then emptied so the user types it
    // for the chosen parent.
    JvEdit2->Clear();
}

void TParcialidadesFrm::Edit2Exit(TObject*) {
    // The length is counted in characters, not bytes.
    if (utf8::Length(Edit2->Text()) != 36)
        return;
    MuestraPadre(Edit2->Text());
    JvEdit2->Clear();
}

void TParcialidadesFrm::Edit1KeyUp(TObject*, uint16_t&, TShiftState) {
    // The date is checked again on every key release, so the warning follows each edit.
    Label7->SetVisible(!ReglasFactura::FechaParcialidadValida(Edit1->Text()));
}

void TParcialidadesFrm::FormClose(TObject*, TCloseAction&) {
    // Closing with a valid date leaves every box as the user left it for EligeFormaPago to read.
    if (!Label7->Visible())
        return;
    // With the UUID emptied, EligeFormaPago puts the payment form back to index 0. Edit1 is given
    // a fixed date text.
    Edit2->Clear();
    JvEdit2->Clear();
    JvEdit3->Clear();
    Edit1->SetText("2012-02-02T12:00:00");
    ShowMessage("Fecha no válida");
}

void EligeFormaPago(TComboBox* forma, TLabel* detalle, TLabel* folio, TLabel* fecha) {
    detalle->SetCaption("");
    folio->SetCaption("");
    fecha->SetCaption("");
    // The labels are emptied even when the dialog does not exist.
    TParcialidadesFrm* p = ParcialidadesFrm;
    if (!p)
        return;
    if (forma->ItemIndex() == 1) {
        p->MuestraGrupo(p->GroupBox1);
        p->ShowModal();
        const std::string n = p->JvEdit1->Text();
        // For example, "3" gives "Parcialidades 3", while "0" or an empty box sets the form back
        // to index 0.
        if (!n.empty() && n != "0")
            detalle->SetCaption("Parcialidades " + n);
        else
            forma->SetItemIndex(0);
    } else if (forma->ItemIndex() == 2) {
        p->MuestraGrupo(p->GroupBox2);
        p->ShowModal();
        // With a UUID but x or y empty, the form stays at index 2 and all three labels stay empty.
        if (p->Edit2->Text().empty()) {
            forma->SetItemIndex(0);
        } else if (!p->JvEdit2->Text().empty() && !p->JvEdit3->Text().empty()) {
            detalle->SetCaption("Parcialidad " + p->JvEdit2->Text() + " de " + p->JvEdit3->Text() +
                                "     Monto Orig: " + p->JvEdit4->Text());
            folio->SetCaption("Folio Orig: " + p->Edit2->Text());
            // The date's spaces become 'T', so "2020-01-05 10:00:00" shows as
            // "2020-01-05T10:00:00".
            fecha->SetCaption("Fecha Orig: " + StringReplaceAll(p->Edit1->Text(), " ", "T"));
        }
    }
}
