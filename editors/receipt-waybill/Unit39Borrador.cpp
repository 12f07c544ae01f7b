// "Guardar Factura" and "Abrir Factura" of the waybill: the draft file (".isf") of the editors,
// through the draft binding, with the invoice's document code (Tipo 1): a waybill draft opens in
// the invoice editor and an invoice draft here. Descriptions are stored CFDI-escaped and read back
// as typed. Opening reads and converts every value before the window changes, so a damaged draft
// changes nothing.

#include "Unit39.h"

#include "CatalogoClientes.h"
#include "DialogService.h"
#include "DialogosPequenos.h"
#include "DraftText.h"
#include "Format.h"
#include "QNT_SAVEINVOICE.h"
#include "Unit21.h"
#include "Unit9.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// The document code written to HEAD Tipo on every save and required on every open; a draft
// carrying any other Tipo is refused before any value is read.
constexpr int kTipoFactura = 1;

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TituloEditor(" Facturas"), texto, MsgIcon::Warning, MsgButtons::Ok);
}

// Four decimals, ties to even, as the binding's decimals were kept.
double Redondea4(double valor) {
    // Scales to four decimal places and rounds under the default rounding mode, which sends ties
    // to the even neighbour: a scaled 25000.5 becomes 25000 and 25001.5 becomes 25002.
    return std::nearbyint(valor * 10000) / 10000;
}

// Everything a draft gives the window, read whole first.
struct Borrador {
    std::string rfc;
    int moneda = 0, tipoIva = 0, metodoPago = 0, forma = 0;
    std::string descuento; // HEAD Descuento
    std::string descuentoPorcentaje;
    std::string iva;
    double tretIva = 0;
    bool retIva = false;
    bool isn = false;
    std::string tasaIsn;
    bool local = false;
    std::string localName, tasaLocal;
    struct Fila {
        std::string unidad, cantidad, descripcion, precio, importe, marcas;
    };
    // When this stays empty, LeeBorrador keeps the grid, ConceptCount and the totals exactly as
    // they were.
    std::optional<std::vector<Fila>> filas; // none with more than 1000 concepts
    // Holds OPC 1 to 6 of the draft at indices 0 to 5.
    std::array<std::string, 6> opc;
};

// Converts every header, tax, detail and additional value to text with patron. Any exception from
// the binding or a conversion leaves this function before a control is touched, so
// AbrirFactura1Click can report it with the window unchanged.
Borrador Lee(const TXMLQNT_SAVEINVOICE& draft, const char* patron) {
    Borrador b;
    const TXMLHEAD head = draft.Get_HEAD();
    b.rfc = head.Get_rfc();
    b.moneda = head.Get_moneda();
    b.tipoIva = head.Get_TipoIva();
    b.metodoPago = head.Get_MetodoPago();
    b.forma = head.Get_forma();
    b.descuento = head.Get_Descuento();
    const TXMLTAXES taxes = draft.Get_TAXES();
    // The percentage is read only beside a real discount label. On save, both values are written
    // only when Edit20 is not "N/A", so an absent or "N/A" label leaves descuentoPorcentaje empty
    // and Edit21 untouched.
    if (!b.descuento.empty() && b.descuento != "N/A")
        b.descuentoPorcentaje = FormatFloat(patron, taxes.Get_descuento());
    b.iva = FormatFloat(patron, taxes.Get_iva());
    b.tretIva = taxes.Get_tret_iva();
    b.retIva = taxes.Get_ret_iva();
    b.isn = taxes.Get_isn();
    if (b.isn)
        b.tasaIsn = FormatFloat(patron, Redondea4(taxes.Get_tasa_isn()));
    b.local = taxes.Get_local();
    if (b.local) {
        b.localName = taxes.Get_local_name();
        b.tasaLocal = FormatFloat(patron, taxes.Get_tasa_local());
    }
    const TXMLDETAILS details = draft.Get_DETAILS();
    const int cuenta = details.Count();
    if (cuenta <= TConceptTable::kMaxRows) {
        std::vector<Borrador::Fila> filas;
        for (int i = 0; i < cuenta; ++i) {
            const TXMLCONCEPT c = details.Get_Item(i);
            // The importe is recomputed from the rounded cantidad and precio rather than read from
            // the draft. For example, cantidad 3 and precio 1.3333 give 3.9999, which is then
            // formatted with patron.
            const double cantidad = Redondea4(c.Get_cantidad());
            const double precio = Redondea4(c.Get_precio());
            // The unit is trimmed. The description is turned back from the CFDI-escaped form that
            // GuardarFactura1Click writes with EscapeCfdiText.
            filas.push_back({Trim(c.Get_unidad()), FormatFloat(patron, cantidad),
                             DraftText::DescriptionFromDraft(c.Get_descrip()), FormatFloat(patron, precio),
                             FormatFloat(patron, Redondea4(cantidad * precio)), c.Get_impuestos()});
        }
        b.filas = std::move(filas);
    }
    const TXMLADITIONAL adicionales = draft.Get_ADITIONAL();
    for (int k = 1; k <= 6; ++k)
        b.opc[size_t(k - 1)] = adicionales.Get_OPC(k).Get_VALUE();
    return b;
}

} // namespace

void TForm39::GuardarFactura1Click(TObject*) {
    // 1
    SaveDialog1->FileName.clear();
    // A cancelled dialog returns before SAVEINVOICE is reset, so the binding keeps its previous
    // contents.
    if (!SaveDialog1->Execute())
        return;
    std::string ruta = SaveDialog1->FileName;
    // The extension is added only when none was typed: "factura" becomes "factura.isf", while
    // "factura.xml" is kept as it is.
    if (std::filesystem::path(ruta).extension().empty())
        ruta += ".isf";
    try {
        // 2: every save starts from an empty document.
        SAVEINVOICE.SetActive(false);
        SAVEINVOICE.SetXML("");
        SAVEINVOICE.SetFileName("");
        // Because the binding was just emptied, details.Add below appends only this window's rows.
        const TXMLQNT_SAVEINVOICE draft = GetQNT_SAVEINVOICE(SAVEINVOICE);
        // 3
        const bool descuento = Edit20->Text() != "N/A";
        const TXMLHEAD head = draft.Get_HEAD();
        head.Set_rfc(Edit2->Text());
        head.Set_Tipo(kTipoFactura);
        head.Set_moneda(ComboBox1->ItemIndex());
        head.Set_TipoIva(ComboBox10->ItemIndex());
        head.Set_MetodoPago(ComboBox6->ItemIndex());
        if (descuento)
            head.Set_Descuento(Edit20->Text());
        head.Set_forma(ComboBox7->ItemIndex());
        const TXMLTAXES taxes = draft.Get_TAXES();
        if (descuento)
            taxes.Set_descuento(StrToFloat(Edit21->Text()));
        taxes.Set_iva(StrToFloat(Edit16->Text()));
        taxes.Set_ret_iva(CheckBox2->Checked());
        // The retained-VAT rate is stored whether or not CheckBox2 is ticked.
        taxes.Set_tret_iva(TaxRates.Value);
        taxes.Set_isn(CheckBox3->Checked());
        if (CheckBox3->Checked())
            taxes.Set_tasa_isn(StrToFloat(Edit22->Text()));
        // Only items 0 and 1 of ComboBox8 count as a local tax. Any other index, including -1 for
        // no selection, stores local as false with no name or rate.
        const bool local = ComboBox8->ItemIndex() == 0 || ComboBox8->ItemIndex() == 1;
        taxes.Set_local(local);
        if (local) {
            taxes.Set_local_name(ComboBox8->Text());
            taxes.Set_tasa_local(StrToFloat(Edit23->Text()));
        }
        const TXMLDETAILS details = draft.Get_DETAILS();
        const TConceptTable& t = Unit39::ConceptTable;
        // Concept rows run from 1 to ConceptCount, the same rows LeeBorrador refills. The importe
        // is not stored, because Lee recomputes it.
        for (int fila = 1; fila <= Unit39::ConceptCount; ++fila) {
            const TXMLCONCEPT c = details.Add();
            c.Set_unidad(t.At(colUnidad, fila));
            c.Set_cantidad(StrToFloat(t.At(colCantidad, fila)));
            c.Set_descrip(Unit39::EscapeCfdiText(t.At(colDescripcion, fila)));
            c.Set_precio(StrToFloat(t.At(colPrecio, fila)));
            c.Set_impuestos(t.At(colMarcas, fila));
        }
        const TXMLADITIONAL adicionales = draft.Get_ADITIONAL();
        for (int k = 1; k <= 6; ++k)
            adicionales.Get_OPC(k).Set_VALUE(AdditionalInfo.Values[size_t(k - 1)]);
        // 4
        SAVEINVOICE.SaveToFile(ruta);
    } catch (const std::exception&) {
        // 5
        Aviso("Error inesperado, no se pudo guardar el documento");
    }
}

void TForm39::AbrirFactura1Click(TObject*) {
    // 1, 2
    LoadingDraft = true;
    OpenDialog2->FileName.clear();
    if (OpenDialog2->Execute()) {
        try {
            LeeBorrador(OpenDialog2->FileName);
        } catch (const std::exception&) {
            Aviso("Error de formato");
        }
    }
    // 9
    LoadingDraft = false;
}

void TForm39::LeeBorrador(const std::string& ruta) {
    // 3
    const TXMLQNT_SAVEINVOICE draft = LoadQNT_SAVEINVOICE(ruta);
    // The Tipo check returns before Lee runs, so a draft of the wrong kind changes nothing.
    if (draft.Get_HEAD().Get_Tipo() != kTipoFactura) {
        Aviso("Error de formato, este formato no es para este documento.");
        return;
    }
    // SixDecimals selects the pattern used for every number: precio 12.5 becomes "12.500000" with
    // six decimals or "12.50" with two.
    const Borrador b = Lee(draft, SixDecimals ? "#######0.000000" : "#######0.00");
    // 4
    TCliente cliente;
    // The receptor is filled only from a catalogue client found by the RFC. Without Data or a
    // match, the receptor fields and Edit2 keep their current contents.
    if (Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(b.rfc, cliente))
        EntregaCliente(*this, cliente, true, false);
    // 5
    ComboBox1->SetItemIndex(b.moneda);
    ComboBox10->SetItemIndex(b.tipoIva);
    ComboBox6->SetItemIndex(b.metodoPago);
    ComboBox7->SetItemIndex(b.forma);
    // An empty label keeps whatever Edit20 already shows.
    if (!b.descuento.empty())
        Edit20->SetText(b.descuento);
    // 6
    if (!b.descuentoPorcentaje.empty())
        Edit21->SetText(b.descuentoPorcentaje);
    Edit16->SetText(b.iva);
    TaxRates.Value = b.tretIva;
    CheckBox2->SetChecked(b.retIva);
    // The ISN and local-tax controls are only set, never cleared: a draft without them leaves
    // CheckBox3, ComboBox8 and their rates as they were.
    if (b.isn) {
        CheckBox3->SetChecked(true);
        Edit22->SetText(b.tasaIsn);
    }
    if (b.local) {
        // The last item matching the stored name is chosen. With no match, -1 clears the
        // selection.
        int elegido = -1;
        for (int i = 0; i < ComboBox8->Items().Count(); ++i)
            if (ComboBox8->Items()[i] == b.localName)
                elegido = i;
        ComboBox8->SetItemIndex(elegido);
        Edit23->SetText(b.tasaLocal);
    }
    // 7
    if (b.filas) {
        TConceptTable& t = Unit39::ConceptTable;
        Unit39::ConceptCount = int(b.filas->size());
        for (int i = 0; i < Unit39::ConceptCount; ++i) {
            const Borrador::Fila& f = (*b.filas)[size_t(i)];
            const int fila = i + 1;
            t.At(colUnidad, fila) = f.unidad;
            t.At(colCantidad, fila) = f.cantidad;
            t.At(colDescripcion, fila) = f.descripcion;
            t.At(colPrecio, fila) = f.precio;
            t.At(colImporte, fila) = f.importe;
            MarcasDeBorrador(t, fila, f.marcas);
        }
        // Totals are recomputed from the refilled rows. Without this step, the figures shown would
        // still describe the previous concepts.
        Unit39::RecalculateTotals(StringGrid1, Unit39::ConceptCount);
    }
    // 8
    for (size_t k = 0; k < 6; ++k)
        AdditionalInfo.Values[k] = b.opc[k];
}
