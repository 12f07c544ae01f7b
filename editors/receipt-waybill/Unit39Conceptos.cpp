// The waybill's concept group: adding the entry row with its questions (the window-free step in
// DatosCartaPorte.cpp), deleting a row from the grid, drawing the grid, the catalogue look-ups and
// the concept flags of the pop-up menu.

#include "Unit39.h"

#include "CatalogoConceptos.h"
#include "CeldaConceptos.h"
#include "ControlesEditor.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "DialogosPequenos.h"
#include "Format.h"
#include "ReglasFactura.h"
#include "Unit9.h"

// Copies the entry controls into a TEntradaConcepto and hands it to Unit39::AddConcept with the
// dialog callbacks. It then writes e's importe and the six flags back to the controls whether or
// not a concept was added. The entry is reset only when AddConcept returns true.
void TForm39::BitBtn1Click(TObject*) {
    TEntradaConcepto e;
    e.unidad = ComboBox3->Text();
    e.descripcion = Edit13->Text();
    e.cantidad = Edit12->Text();
    e.precio = Edit14->Text();
    e.importe = Edit15->Text();
    e.issh = issh->Checked();
    e.isf = isf->Checked();
    e.ieps = iepsm->Checked();
    e.exento = itemeiva->Checked();
    e.tasa0 = itemtiva->Checked();
    e.aduana = InfoAduana->Checked();

    TDialogosConcepto dialogos;
    dialogos.pregunta = [](const std::string& sufijo, const std::string& texto) {
        return Dialogs().MessageBox(TituloEditor(sufijo), texto, MsgIcon::Question, MsgButtons::YesNo) ==
               ModalResult::Yes;
    };
    // The percentage chosen in "% IEPS" is the concept's IEPS rate; the retained-VAT rate stays.
    dialogos.porcentajeIeps = [this](TReal& tasas) {
        TReal eleccion;
        auto* dialogo = new TIvaComponent(this);
        dialogo->SetTitle("% IEPS", 1);
        dialogo->SetTarget(&eleccion);
        dialogo->ShowModal();
        tasas.Value2 = eleccion.Value;
    };
    dialogos.aduana = [this](TInfoAduanas& aduana) {
        auto* dialogo = new TInfoAduanera(this);
        dialogo->SetTarget(&aduana);
        dialogo->ShowModal();
    };
    dialogos.aviso = [](const std::string& sufijo, const std::string& texto) {
        Dialogs().MessageBox(TituloEditor(sufijo), texto, MsgIcon::Warning, MsgButtons::Ok);
    };

    // Without Data, AddConcept receives a null database.
    const bool agregado = Unit39::AddConcept(*this, e, Data ? Data->QNTDB : nullptr, dialogos);
    Edit15->SetText(e.importe);
    issh->SetChecked(e.issh);
    isf->SetChecked(e.isf);
    iepsm->SetChecked(e.ieps);
    itemeiva->SetChecked(e.exento);
    itemtiva->SetChecked(e.tasa0);
    InfoAduana->SetChecked(e.aduana);
    if (!agregado)
        return;
    Unit39::RecalculateTotals(StringGrid1, Unit39::ConceptCount);
    // After a successful add, the entry returns to the first unit, an empty description and "0.00"
    // amounts.
    ComboBox3->SetItemIndex(0);
    Edit13->Clear();
    Edit12->SetText("0.00");
    Edit14->SetText("0.00");
    Edit15->SetText("0.00");
}

void TForm39::StringGrid1MouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (Unit39::ConceptCount == 0)
        return;
    int col = -1, row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    // Only a click in column 0 on a concept row deletes it. The header row 0, rows past
    // ConceptCount and a click outside the cells (which leaves -1) are ignored.
    if (col != 0 || row < 1 || row > Unit39::ConceptCount)
        return;
    Unit39::DeleteConceptRow(row);
    Unit39::RecalculateTotals(StringGrid1, Unit39::ConceptCount);
}

void TForm39::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    // Every row is held at 20 pixels. Checking first means the height is set only when it differs.
    if (StringGrid1->RowHeights(ARow) != 20)
        StringGrid1->SetRowHeights(ARow, 20);
    DibujaCeldaConcepto(StringGrid1, ACol, ARow, Rect, Unit39::ConceptCount, SixDecimals);
}

void TForm39::Edit13KeyUp(TObject*, uint16_t& Key, TShiftState) {
    // Only F1 or F10 runs the catalogue search, and both other lists are hidden so ListBox3 is the
    // only one shown.
    if (Key != VK_F1 && Key != VK_F10)
        return;
    ListBox1->SetVisible(false);
    ListBox2->SetVisible(false);
    if (Data)
        LlenaListaBusqueda(ListBox3, TCatalogoConceptos(*Data->QNTDB).Busca(Edit13->Text()));
}

void TForm39::ListBox3DblClick(TObject*) {
    ListBox3->SetVisible(false);
    const int i = ListBox3->ItemIndex();
    // A double click with no selected item only hides the list.
    if (i < 0)
        return;
    Edit13->SetText(ListBox3->Items()[i]);
    if (Edit13->CanFocus())
        Edit13->SetFocus();
    std::string precio;
    // The price is replaced only when the catalogue returns one for the chosen description.
    if (Data && TCatalogoConceptos(*Data->QNTDB).Precio(Edit13->Text(), precio))
        Edit14->SetText(precio);
}

void TForm39::Edit13Change(TObject*) {
    // Edit14 is re-enabled only when the description is emptied, but the price is reset to "0.00"
    // on every change.
    if (Edit13->Text().empty())
        Edit14->SetEnabled(true);
    Edit14->SetText("0.00");
    constexpr size_t kMaximo = 800;
    bool cortado = false;
    // A description longer than 800 characters is cut to its first 800, written back and reported.
    // Shorter text is left alone.
    const std::string texto = ReglasFactura::PrimerosCaracteres(Edit13->Text(), kMaximo, cortado);
    if (cortado) {
        Edit13->SetText(texto);
        Dialogs().MessageBox(TituloEditor(" Facturas"),
                             "¡Texto demasiado largo, se ajusta a los primeros " + std::to_string(kMaximo) +
                                 " caracteres!",
                             MsgIcon::Warning, MsgButtons::Ok);
    }
}

void TForm39::Edit13DblClick(TObject*) {
    auto* editor = new TMultiEdit(this);
    editor->SetLeft(Edit13->Left());
    editor->SetTop(Edit13->Top() + Edit13->Height());
    editor->SetTarget(Edit13);
    editor->ShowModal();
}

void TForm39::isshClick(TObject*) {
    // Each of these menu items toggles its own tick. BitBtn1Click reads the ticks into the
    // concept.
    issh->SetChecked(!issh->Checked());
}

void TForm39::isfClick(TObject*) {
    isf->SetChecked(!isf->Checked());
}

void TForm39::iepsmClick(TObject*) {
    iepsm->SetChecked(!iepsm->Checked());
}

void TForm39::InfoAduanaClick(TObject*) {
    InfoAduana->SetChecked(!InfoAduana->Checked());
}

void TForm39::itemeivaClick(TObject*) {
    // Exempt and zero-rate VAT exclude each other: ticking one unticks the other, while unticking
    // leaves the other as it is.
    const bool marcar = !itemeiva->Checked();
    itemeiva->SetChecked(marcar);
    if (marcar)
        itemtiva->SetChecked(false);
}

void TForm39::itemtivaClick(TObject*) {
    const bool marcar = !itemtiva->Checked();
    itemtiva->SetChecked(marcar);
    if (marcar)
        itemeiva->SetChecked(false);
}

void TForm39::Descripcinadicional1Click(TObject*) {
    // The form is deactivated before asking, so answering No leaves it inactive. Without an
    // instance, the question is still asked but nothing is shown.
    TDescAdiF* descripcion = TDescAdiF::Instance();
    if (descripcion)
        descripcion->Active = false;
    if (Dialogs().MessageBox("Facturación", "¿Desea agregar una descripción adicional de la factura?",
                             MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes &&
        descripcion) {
        descripcion->Active = true;
        descripcion->ShowModal();
    }
}
