// The concept group of the invoice editor: adding a concept to the table with its questions,
// limits and marks, deleting a row from the grid, the catalogue look-ups and the IEPS handlers.

#include "Unit8.h"

#include "ConceptCatalogue.h"
#include "ConceptEntry.h"
#include "DialogService.h"
#include "EditorRules.h"
#include "Format.h"
#include "IEPSG.h"
#include "SmallDialogs.h"
#include "TextImport.h"
#include "Unit9.h"

namespace {

// Asks a yes/no question under a title built from `contexto` by TituloEditor; callers compare the
// answer with ModalResult::Yes.
ModalResult Pregunta(const std::string& contexto, const std::string& texto) {
    return Dialogs().MessageBox(TituloEditor(contexto), texto, MsgIcon::Question, MsgButtons::YesNo);
}

} // namespace

// Locks the inline IEPS group and empties its class list and percentage, so a later concept starts
// with no IEPS rate. Runs through `termina` at the end of every add after step 2, and when iepsm
// ends unchecked.
void TForm8::bloqueaIEPSta() {
    for (TControl* c :
         std::initializer_list<TControl*>{GroupBox8, Label41, RadioButton1, RadioButton2, ComboBox12, Edit9})
        c->SetEnabled(false);
    ComboBox12->Clear();
    Edit9->Clear();
}

// Unlocks the inline IEPS group with empty class list and percentage, and leaves "Tabaco" as the
// selected kind.
void TForm8::desbloqueaIEPSta() {
    for (TControl* c :
         std::initializer_list<TControl*>{GroupBox8, Label41, RadioButton1, RadioButton2, ComboBox12, Edit9})
        c->SetEnabled(true);
    ComboBox12->Clear();
    Edit9->Clear();
    RadioButton1->SetChecked(true);
}

void TForm8::BitBtn1Click(TObject*) {
    // 1: a description of blanks alone is none.
    if (Unit8::IsBlankDescription(Edit13->Text()))
        return;
    // 2: the tobacco and alcohol percentage is registered once it is valid.
    if (iepsm->Checked()) {
        // An empty percentage is written as "0.0", so the check below rejects it with the warning.
        if (Edit9->Text().empty())
            Edit9->SetText("0.0");
        if (!(NumeroDeCaja(Edit9->Text()) > 0)) {
            Unit8::Warn(" IEPS", "¡No ha capturado un porcentaje válido para calcular el IEPS!");
            return;
        }
        // Register refuses once the registry holds its limit of percentages; the concept is then
        // not added and iepsm stays checked.
        if (!Unit8::IepsRates.Register(Edit9->Text())) {
            Unit8::Warn(" IEPS", "Solo puede agregar " + std::to_string(TIepsRegistry::kMaxRates) +
                                     " porcentajes distintos para el IEPS");
            return;
        }
        // Only the menu mark is dropped here; Edit9 stays enabled, so the inline IEPS step further
        // down still reads this percentage.
        iepsm->SetChecked(false);
    }

    // Resets what the gasoline dialog left in IepsDialogConcept, IepsDialogRate and
    // IepsDialogAmount and locks the inline IEPS group again. Every exit from here on calls it,
    // whether the concept is added or refused.
    const auto termina = [this] {
        IepsDialogConcept = false;
        IepsDialogRate = 0;
        IepsDialogAmount = 0;
        bloqueaIEPSta();
    };

    // 3
    if (!Unit8::BatchConceptAdd) {
        bool si = true;
        // Only the first checked of ISSH and freight is asked about. A No unchecks that mark, so
        // it is not applied the next time.
        if (issh->Checked()) {
            si = Pregunta(" - Impuesto Sobre Servicio de Hospedaje",
                          "Este concepto generara impuesto ISSH, ¿Desea agregarlo?") == ModalResult::Yes;
            if (!si)
                issh->SetChecked(false);
        } else if (isf->Checked()) {
            si = Pregunta(" - Retención Sobre FLETE",
                          "Este concepto generara retención sobre fletes, ¿Desea agregarlo?") ==
                 ModalResult::Yes;
            if (!si)
                isf->SetChecked(false);
        }
        if (InfoAduana->Checked()) {
            si = Pregunta(" - Información Aduanera",
                          "Este concepto tiene pedimento de ADUANA, ¿Desea agregarlo?") == ModalResult::Yes;
            // While a draft loads, the customs dialog is not shown. Otherwise it fills
            // PendingCustoms, which the row writing below reads and then releases.
            if (si && !LoadingDraft) {
                PendingCustoms = std::make_unique<TInfoAduanas>();
                auto* aduana = new TInfoAduanera(this);
                aduana->SetTarget(PendingCustoms.get());
                aduana->ShowModal();
            } else if (!si) {
                InfoAduana->SetChecked(false);
            }
        }
        // Any refusal ends the add here; no row is written and no totals are recomputed.
        if (!si) {
            termina();
            return;
        }
    }

    // 4, 5
    const char* patron = TTotalesFactura::PatronImporte(Precision());
    // The quantity and price written are the ones the amount is computed from.
    const TCifraConcepto cifraCantidad = CifraDeCaja(Edit12->Text());
    const TCifraConcepto cifraPrecio = CifraDeCaja(Edit14->Text());
    const double cantidad = cifraCantidad.valor;
    const double precio = cifraPrecio.valor;
    // A gasoline concept keeps the amount the dialog wrote into Edit15. Any other concept gets
    // quantity × price, e.g. 3 × 12.5 = 37.5, written in the amount pattern.
    const auto reescribeImporte = [&] {
        Edit15->SetText(
            FormatFloat(patron, IepsDialogConcept ? NumeroDeCaja(Edit15->Text()) : cantidad * precio));
    };
    // For a donataria the amount is rewritten even when quantity or price is zero, which can leave
    // it at 0.
    if ((cantidad > 0 && precio > 0) || Donataria)
        reescribeImporte();
    // A concept whose amount is not positive is dropped, unless the issuer is a donataria.
    if (!(MonedaDeCaja(Edit15->Text()) > 0) && !Donataria) {
        termina();
        return;
    }

    // 6: a refused concept writes nothing, not even its catalogue row.
    if (Unit8::RowCount >= TConceptTable::kMaxRows) {
        Unit8::Warn(" - Conceptos CFD",
                    "Ha sobrepasado el tamaño de la factura, ya no puede agregar mas conceptos");
        termina();
        return;
    }
    const std::string descripcion = Edit13->Text();
    if (Data)
        TCatalogoConceptos(*Data->QNTDB).GuardaDe("la factura", descripcion, Edit14->Text());
    reescribeImporte();

    // Rows are numbered from 1; the counter is raised first, so `r` is the new row.
    const int r = ++Unit8::RowCount;
    TConceptTable& t = Unit8::ConceptTable;
    std::string unidad = ComboBox3->Text();
    // A gasoline concept keeps only the unit text before the first blank, e.g. "L (gs)" gives "L";
    // a unit with no blank becomes empty.
    if (IepsDialogConcept) {
        const size_t blanco = unidad.find(' ');
        unidad = blanco == std::string::npos ? std::string() : unidad.substr(0, blanco);
    }
    t.At(colUnidad, r) = unidad;
    t.At(colCantidad, r) = cifraCantidad.texto;
    t.At(colPrecio, r) = cifraPrecio.texto;
    t.At(colImporte, r) = Edit15->Text();
    // The marks and IEPS columns start empty; only the branches below fill them.
    for (int c : {colMarcas, colTasaIEPS, colImporteIEPS, colPorcentajeIEPS})
        t.At(c, r).clear();
    // Customs columns are written only outside batch adds. Valid pending data is copied and then
    // released, so it cannot attach to the next concept.
    if (!Unit8::BatchConceptAdd) {
        if (PendingCustoms && PendingCustoms->Valid) {
            t.At(colPedimento, r) = PendingCustoms->Pedimento;
            t.At(colFechaPedimento, r) = PendingCustoms->Fecha;
            t.At(colAduana, r) = PendingCustoms->Aduana;
            t.At(colFechaPedimentoDMA, r) = PendingCustoms->FechaDMA;
            PendingCustoms.reset();
        } else {
            for (int c : {colPedimento, colFechaPedimento, colAduana, colFechaPedimentoDMA})
                t.At(c, r).clear();
        }
    }
    // With Printer.always set, the descriptions get short suffixes (" H", " F", " *", " I") in
    // place of the long texts.
    const bool ticket = Printer.always;
    std::string& marcas = t.At(colMarcas, r);
    std::string& texto = t.At(colDescripcion, r);
    // Descriptions are kept as typed, freight rows too: the document is escaped once, when it is
    // assembled.
    if (issh->Checked()) {
        marcas = "issh;";
        texto = descripcion + (ticket ? " H" : " concepto susceptible a causar impuesto ISSH");
    } else if (isf->Checked()) {
        marcas = "isf;";
        texto = descripcion + (ticket ? " F" : " concepto susceptible a causar retención sobre fletes");
    } else if (IepsDialogConcept) {
        marcas = "ieps;";
        t.At(colTasaIEPS, r) = FormatFloat(patron, IepsDialogRate);
        t.At(colImporteIEPS, r) = FormatFloat(patron, IepsDialogAmount);
        texto = descripcion;
    } else {
        texto = descripcion;
    }
    // Inline IEPS applies whenever Edit9 is enabled. Its amount is the rate × (amount less the
    // discount %) / 100: an amount of 1000 with a 10 discount and a 30 rate gives a base of 900
    // and an IEPS of 270. It overwrites any earlier mark with "ieps;" and stores its numbers with
    // FloatToStr, not in the pattern.
    if (Edit9->Enabled()) {
        const double importe = NumeroDeCaja(Edit15->Text());
        const double base = importe - importe * NumeroDeCaja(Edit21->Text()) / 100;
        if (Edit9->Text().empty())
            Edit9->SetText("0.0");
        IepsDialogAmount = NumeroDeCaja(Edit9->Text()) * base / 100;
        IepsDialogRate = NumeroDeCaja(Edit9->Text());
        marcas = "ieps;";
        t.At(colTasaIEPS, r) = FloatToStr(IepsDialogRate);
        t.At(colImporteIEPS, r) = FloatToStr(IepsDialogAmount);
        t.At(colPorcentajeIEPS, r) = Edit9->Text();
    }
    // The exempt and 0% marks are appended after the others; their menu handlers keep only one of
    // the two checked.
    if (itemeiva->Checked()) {
        marcas += "ivae;";
        texto += ticket ? " *" : " exento de IVA";
    }
    if (itemtiva->Checked()) {
        marcas += "ivat;";
        texto += ticket ? " I" : " IVA 0%";
    }
    // The item list is created on first use. Its key is the row number as text, which pairs each
    // identification with its table row.
    if (!Unit8::ConceptItems)
        Unit8::ConceptItems = std::make_unique<TConceptItems>();
    auto item = std::make_unique<conceptosItem>();
    item->noIdentificacion = identifica->Text();
    Unit8::ConceptItems->Add(std::to_string(r), std::move(item));

    // Every concept mark is cleared, so the next concept starts with none.
    for (TMenuItem* m : {itemtiva, itemeiva, issh, isf, iepsm, InfoAduana})
        m->SetChecked(false);
    // While totals are deferred (batch adds), the recalculation is only flagged in TotalsOwed for
    // later.
    if (Unit8::DeferTotals)
        Unit8::TotalsOwed = true;
    else
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    // The entry row goes back to its defaults for the next concept.
    ComboBox3->SetItemIndex(0);
    Edit12->SetText("0.00");
    Edit13->Clear();
    Edit14->SetText("0.00");
    Edit15->SetText("0.00");
    identifica->Clear();
    termina();
}

// A click on column 0 of a concept row deletes that row. The header row and clicks past the last
// row are ignored. The row's IEPS percentage is released before the row goes, while it can still
// be read.
void TForm8::StringGrid1MouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (Unit8::RowCount == 0)
        return;
    int col = -1, row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    if (col != 0 || row < 1 || row > Unit8::RowCount)
        return;
    Unit8::IepsRates.Release(Unit8::ConceptTable.At(colPorcentajeIEPS, row));
    Unit8::DeleteConceptRow(row);
    Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
}

// The description look-up gets no query object when there is no data module.
void TForm8::Edit13KeyUp(TObject*, uint16_t& Key, TShiftState) {
    EntradaConcepto::TeclaEnDescripcion(Key, Edit13, ListBox3, ListBox1, ListBox2,
                                        Data ? Data->QNTDB : nullptr);
}

void TForm8::ListBox3DblClick(TObject*) {
    EntradaConcepto::EligeDeLista(ListBox3, Edit13, Edit14, Data ? Data->QNTDB : nullptr);
}

void TForm8::Edit13Change(TObject*) {
    EntradaConcepto::DescripcionCambiada(Edit13, Edit14,
                                         [](const std::string& aviso) { Unit8::Warn(" Facturas", aviso); });
}

void TForm8::Edit13DblClick(TObject*) {
    EntradaConcepto::EditaDescripcionLarga(this, Edit13);
}

void TForm8::isshClick(TObject*) {
    EntradaConcepto::AlternaMarca(issh);
}

void TForm8::isfClick(TObject*) {
    EntradaConcepto::AlternaMarca(isf);
}

void TForm8::InfoAduanaClick(TObject*) {
    EntradaConcepto::AlternaMarca(InfoAduana);
}

void TForm8::itemeivaClick(TObject*) {
    EntradaConcepto::AlternaMarcaExcluyente(itemeiva, itemtiva);
}

void TForm8::itemtivaClick(TObject*) {
    EntradaConcepto::AlternaMarcaExcluyente(itemtiva, itemeiva);
}

// Checking the mark opens the IEPS group and focuses the percentage; unchecking it locks and
// clears the group again.
void TForm8::iepsmClick(TObject*) {
    desbloqueaIEPSta();
    if (Edit9->CanFocus())
        Edit9->SetFocus();
    iepsm->SetChecked(!iepsm->Checked());
    if (!iepsm->Checked())
        bloqueaIEPSta();
}

// Shared by both radio buttons. It fills the class list with the tobacco or alcohol classes and
// clears any earlier percentage.
void TForm8::RadioButton1Click(TObject*) {
    Edit9->Clear();
    ComboBox12->Clear();
    const std::vector<ReglasFactura::TClaseIeps>* clases =
        RadioButton1->Checked()   ? &ReglasFactura::ClasesTabaco()
        : RadioButton2->Checked() ? &ReglasFactura::ClasesAlcohol()
                                  : nullptr;
    if (clases)
        for (const auto& c : *clases)
            ComboBox12->Items().Add(c.nombre);
}

void TForm8::ComboBox12Change(TObject*) {
    // A negative result means the class was not found, and the percentage box is left as it is.
    const int porcentaje = ReglasFactura::PorcentajeClase(ComboBox12->Text());
    if (porcentaje >= 0)
        Edit9->SetText(std::to_string(porcentaje));
}

void TForm8::ConceptoquecausaIEPSGasolina1Click(TObject*) {
    // Without the gasoline dialog instance, nothing happens.
    if (!IEPSF)
        return;
    IEPSF->MuestraGrupo(IEPSF->GroupBox1);
    // The VAT percentage is passed as a fraction, e.g. "16" becomes 0.16.
    IEPSF->VatRate = NumeroDeCaja(Edit16->Text()) / 100;
    // The dialog writes into these entry boxes and into the three IepsDialog fields that
    // BitBtn1Click reads when the concept is added.
    IEPSF->SetDestino(
        {Edit13, Edit12, Edit14, Edit15, &IepsDialogConcept, &IepsDialogRate, &IepsDialogAmount});
    IEPSF->ShowModal();
}

void TForm8::ComboBox3Change(TObject* Sender) {
    // Choosing the unit "L (gs)" opens the gasoline IEPS dialog straight away.
    if (ComboBox3->Text() == "L (gs)")
        ConceptoquecausaIEPSGasolina1Click(Sender);
}

void TForm8::campoOPClick(TObject*) {
    // The identification box can be typed in only while campoOP is checked; BitBtn1Click reads it
    // either way.
    identifica->SetEnabled(campoOP->Checked());
}
