// "Guardar Factura" and "Abrir Factura" of the waybill: the draft file (".isf") of the editors,
// through the draft binding, with the invoice's document code (Tipo 1): a waybill draft opens in
// the invoice editor and an invoice draft here. Descriptions are stored CFDI-escaped and read back
// as typed. Opening reads and converts every value before the window changes, so a damaged draft
// changes nothing.

#include "Unit39.h"

#include "CatalogoClientes.h"
#include "EditorDrafts.h"
#include "Format.h"
#include "QNT_SAVEINVOICE.h"
#include "Unit21.h"
#include "Unit9.h"

#include <array>
#include <optional>
#include <vector>

namespace {

using BorradorVentana::kTipoFactura;
using BorradorVentana::Redondea4;

// Everything a draft gives the window, read whole first.
struct Borrador {
    BorradorVentana::TEncabezado encabezado;
    std::string descuentoPorcentaje;
    std::string iva;
    double tretIva = 0;
    bool retIva = false;
    bool isn = false;
    std::string tasaIsn;
    bool local = false;
    std::string localName, tasaLocal;
    std::optional<std::vector<BorradorVentana::TFila>> filas; // none with more than 1000 concepts
    std::array<std::string, 6> opc;
};

Borrador Lee(const TXMLQNT_SAVEINVOICE& draft, const char* patron) {
    Borrador b;
    b.encabezado = BorradorVentana::LeeEncabezado(draft);
    const TXMLTAXES taxes = draft.Get_TAXES();
    if (BorradorVentana::ConDescuento(b.encabezado.descuento))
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
    if (draft.Get_DETAILS().Count() <= TConceptTable::kMaxRows)
        b.filas = BorradorVentana::LeeFilas(draft, patron);
    b.opc = BorradorVentana::LeeAdicionales(draft);
    return b;
}

} // namespace

void TForm39::GuardarFactura1Click(TObject*) {
    BorradorVentana::Guarda(SaveDialog1, SAVEINVOICE, [this](const TXMLQNT_SAVEINVOICE& draft) {
        BorradorVentana::EscribeEncabezado(draft, *this, kTipoFactura);
        BorradorVentana::EscribeImpuestosFactura(draft, *this, TaxRates.Value);
        BorradorVentana::EscribeFilas(draft, Unit39::ConceptTable, Unit39::ConceptCount);
        BorradorVentana::EscribeAdicionales(draft, &AdditionalInfo.Values);
    });
}

void TForm39::AbrirFactura1Click(TObject*) {
    BorradorVentana::Abre(OpenDialog2, LoadingDraft, [this](const std::string& ruta) { LeeBorrador(ruta); });
}

void TForm39::LeeBorrador(const std::string& ruta) {
    const TXMLQNT_SAVEINVOICE draft = LoadQNT_SAVEINVOICE(ruta);
    if (!BorradorVentana::EsDelTipo(draft, kTipoFactura))
        return;
    const Borrador b = Lee(draft, BorradorVentana::Patron(SixDecimals));
    TCliente cliente;
    if (Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(b.encabezado.rfc, cliente))
        EntregaCliente(*this, cliente, true, false);
    BorradorVentana::PonEncabezado(*this, b.encabezado);
    if (!b.descuentoPorcentaje.empty())
        Edit21->SetText(b.descuentoPorcentaje);
    Edit16->SetText(b.iva);
    TaxRates.Value = b.tretIva;
    CheckBox2->SetChecked(b.retIva);
    if (b.isn) {
        CheckBox3->SetChecked(true);
        Edit22->SetText(b.tasaIsn);
    }
    if (b.local) {
        BorradorVentana::EligeImpuestoLocal(ComboBox8, b.localName);
        Edit23->SetText(b.tasaLocal);
    }
    if (b.filas) {
        Unit39::ConceptCount = int(b.filas->size());
        BorradorVentana::PonFilas(Unit39::ConceptTable, *b.filas);
        Unit39::RecalculateTotals(StringGrid1, Unit39::ConceptCount);
    }
    AdditionalInfo.Values = b.opc;
}
