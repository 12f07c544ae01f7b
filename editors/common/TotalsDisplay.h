#pragma once
// What the invoice and the waybill windows show of computed totals, and what they empty alike on
// "Limpiar Campos". Both windows name these controls the same (Edit16 the VAT rate, Label22 the
// subtotal...), so one template serves both.

#include "Grids.h"
#include "InvoiceTotals.h"

// The grid with a row for each of the `n` concepts; without any, one empty row.
inline void FilasConceptos(TStringGrid* grid, int n) {
    TGridUpdate batch(grid);
    grid->SetRowCount(n > 0 ? n + 1 : 2);
    if (n == 0)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, 1, "");
}

// The concept rows as the totals wrote them, after the delete column.
inline void EscribeFilasConceptos(TStringGrid* grid, const TResultadoTotales& r) {
    TGridUpdate batch(grid);
    for (int i = 0; i < int(r.filas.size()); ++i)
        for (int c = 0; c < 5; ++c)
            grid->SetCells(c + 1, i + 1, r.filas[size_t(i)][size_t(c)]);
}

// The VAT kind the concepts imply, when they imply one: its choice, its rate and whether the rate
// may be edited.
template <class F> void MuestraTipoIva(F& f, const TResultadoTotales& r) {
    if (r.tipoIva == TipoIva::Ninguno)
        return;
    f.ComboBox10->SetItemIndex(int(r.tipoIva));
    f.Edit16->SetText(r.textoIva);
    f.Edit16->SetEnabled(r.ivaHabilitado);
}

template <class F> void MuestraEtiquetasTotales(F& f, const TEtiquetasTotales& e) {
    f.Label22->SetCaption(e.subtotal);
    f.Label33->SetCaption(e.descuento);
    f.Label9->SetCaption(e.ieps);
    f.Label23->SetCaption(e.iva);
    f.Label38->SetCaption(e.ivaRetenido);
    f.Label37->SetCaption(e.isn);
    f.Label39->SetCaption(e.isshRsf);
    f.Label28->SetCaption(e.localTrasladado);
    f.Label29->SetCaption(e.localRetenido);
    f.Label24->SetCaption(e.total);
}

// The receptor's header back to a new document's: no discount, order number or credit, the first
// sale and document kinds, no retentions; then the branch's series and the (empty) address.
template <class F> void VaciaEncabezado(F& f) {
    f.Edit21->SetText("0");
    f.Edit21->SetEnabled(false);
    f.Edit4->Clear();
    f.Edit20->SetText("N/A");
    f.ComboBox2->SetItemIndex(0);
    f.ComboBox10->SetItemIndex(2);
    f.CheckBox1->SetChecked(false);
    f.CheckBox2->SetChecked(false);
    f.CheckBox3->SetChecked(false);
    f.DateTimePicker1->SetEnabled(false);
    f.Edit22->SetText("0");
    f.Edit23->SetText("0");
    f.ComboBox8->SetItemIndex(-1);
    f.ComboBox7->SetItemIndex(0);
    f.LoadSeries();
    f.ShowReceptorAddress();
}

// The local taxes and the concept entry row back to their blanks.
template <class F> void VaciaEntradaConcepto(F& f) {
    f.Edit5->SetText("N/A");
    f.Edit7->SetText("N/A");
    f.Edit6->SetText("0");
    f.Edit8->SetText("0");
    f.ComboBox3->SetItemIndex(0);
    f.Edit13->Clear();
    f.Edit12->SetText("0.0");
    f.Edit14->SetText("0.00");
    f.Edit15->SetText("0.00");
}
