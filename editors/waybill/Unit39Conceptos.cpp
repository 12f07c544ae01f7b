// The waybill's concept group: adding the entry row with its questions (the window-free step in
// DatosCartaPorte.cpp), deleting a row from the grid, drawing the grid, the catalogue look-ups and
// the concept flags of the pop-up menu.

#include "Unit39.h"

#include "ConceptEntry.h"
#include "ConceptGridCell.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "SmallDialogs.h"
#include "Unit9.h"

// Copies the entry boxes and the concept flags into a TEntradaConcepto and passes it, with
// callbacks for the questions, the IEPS rate, the customs data and the warnings, to
// Unit39::AddConcept together with the database, which may be null.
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
        // The dialog is created with the form as its owner; the chosen rate is read only after
        // ShowModal returns.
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

    const bool agregado = Unit39::AddConcept(*this, e, Data ? Data->QNTDB : nullptr, dialogos);
    // The amount and flags are written back before the success check, so changes the callbacks
    // made show even when the row was not added.
    Edit15->SetText(e.importe);
    issh->SetChecked(e.issh);
    isf->SetChecked(e.isf);
    iepsm->SetChecked(e.ieps);
    itemeiva->SetChecked(e.exento);
    itemtiva->SetChecked(e.tasa0);
    InfoAduana->SetChecked(e.aduana);
    if (!agregado)
        return;
    // Only an added row recalculates the totals and resets the entry boxes to an empty description
    // and 0.00.
    Unit39::RecalculateTotals(StringGrid1, Unit39::ConceptCount);
    ComboBox3->SetItemIndex(0);
    Edit13->Clear();
    Edit12->SetText("0.00");
    Edit14->SetText("0.00");
    Edit15->SetText("0.00");
}

// Clicking column 0 deletes a concept row. Row 0 is the header, and rows past ConceptCount are
// empty, so both are ignored.
void TForm39::StringGrid1MouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (Unit39::ConceptCount == 0)
        return;
    // Starting at -1 makes the guard reject a click that MouseToCell maps to no cell.
    int col = -1, row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    if (col != 0 || row < 1 || row > Unit39::ConceptCount)
        return;
    Unit39::DeleteConceptRow(row);
    Unit39::RecalculateTotals(StringGrid1, Unit39::ConceptCount);
}

void TForm39::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    // Every row is forced to a height of 20 while it is drawn, and the height is set only when it
    // differs.
    if (StringGrid1->RowHeights(ARow) != 20)
        StringGrid1->SetRowHeights(ARow, 20);
    DibujaCeldaConcepto(StringGrid1, ACol, ARow, Rect, Unit39::ConceptCount, SixDecimals);
}

void TForm39::Edit13KeyUp(TObject*, uint16_t& Key, TShiftState) {
    EntradaConcepto::TeclaEnDescripcion(Key, Edit13, ListBox3, ListBox1, ListBox2,
                                        Data ? Data->QNTDB : nullptr);
}

void TForm39::ListBox3DblClick(TObject*) {
    EntradaConcepto::EligeDeLista(ListBox3, Edit13, Edit14, Data ? Data->QNTDB : nullptr);
}

void TForm39::Edit13Change(TObject*) {
    EntradaConcepto::DescripcionCambiada(Edit13, Edit14);
}

void TForm39::Edit13DblClick(TObject*) {
    EntradaConcepto::EditaDescripcionLarga(this, Edit13);
}

void TForm39::isshClick(TObject*) {
    EntradaConcepto::AlternaMarca(issh);
}

void TForm39::isfClick(TObject*) {
    EntradaConcepto::AlternaMarca(isf);
}

void TForm39::iepsmClick(TObject*) {
    EntradaConcepto::AlternaMarca(iepsm);
}

void TForm39::InfoAduanaClick(TObject*) {
    EntradaConcepto::AlternaMarca(InfoAduana);
}

void TForm39::itemeivaClick(TObject*) {
    // Exempt and zero-rate VAT exclude each other: the clicked item comes first and the other one
    // is its partner.
    EntradaConcepto::AlternaMarcaExcluyente(itemeiva, itemtiva);
}

void TForm39::itemtivaClick(TObject*) {
    EntradaConcepto::AlternaMarcaExcluyente(itemtiva, itemeiva);
}

void TForm39::Descripcinadicional1Click(TObject*) {
    // The additional-description form is switched off before the question. It is switched on and
    // shown only after a Yes and only if an instance exists; otherwise the question is still asked
    // and nothing more happens.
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
