// "Guardar Factura" and "Abrir Factura": the invoice on screen saved as a draft file (".isf") and
// read back later. A draft holds the receptor's RFC, the header lists, the discount, the VAT, ISN
// and local-tax settings, the concept rows and the six additional fields; the receptor's name and
// address come from the client catalogue on open. Descriptions are stored CFDI-escaped and read
// back as typed, so any number of saves and opens leaves them unchanged.

#include "Unit8.h"

#include "CatalogoClientes.h"
#include "DialogService.h"
#include "Dialogs.h"
#include "EditorDrafts.h"
#include "Format.h"
#include "QNT_SAVEINVOICE.h"
#include "SmallDialogs.h"
#include "Unit9.h"

#include <array>
#include <vector>

namespace {

constexpr const char* kFiltro = "Invoice Open Format|*.isf";
using BorradorVentana::kTipoFactura;

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TituloEditor(" Facturas"), texto, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace

void TForm8::CreaDialogosArchivo() {
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Title = "QNT2010";
    OpenDialog1->Filter = "Invoice Import|*.txt|Invoice Import Standar|*.iss";
    OpenDialog1->DefaultExt = "iss";
    for (TOpenDialog* d : {static_cast<TOpenDialog*>(SaveDialog1 = new TSaveDialog(this)),
                           OpenDialog2 = new TOpenDialog(this)}) {
        d->Title = "QNT2010";
        d->Filter = kFiltro;
        d->DefaultExt = "isf";
    }
}

void TForm8::GuardarFactura1Click(TObject*) {
    BorradorVentana::Guarda(SaveDialog1, SAVEINVOICE2, [this](const TXMLQNT_SAVEINVOICE& draft) {
        BorradorVentana::EscribeEncabezado(draft, *this, kTipoFactura);
        BorradorVentana::EscribeImpuestosFactura(draft, *this, RetainedIvaRate ? RetainedIvaRate->Value : 0);
        BorradorVentana::EscribeFilas(draft, Unit8::ConceptTable, Unit8::RowCount);
        BorradorVentana::EscribeAdicionales(draft, AdditionalInfo ? &AdditionalInfo->Values : nullptr);
    });
}

void TForm8::AbrirFactura1Click(TObject*) {
    BorradorVentana::Abre(OpenDialog2, LoadingDraft, [this](const std::string& ruta) { LeeBorrador(ruta); });
}

// Unlike the waybill, the invoice sets each box as it reads it: only the rows are read whole first.
void TForm8::LeeBorrador(const std::string& ruta) {
    const TXMLQNT_SAVEINVOICE draft = LoadQNT_SAVEINVOICE(ruta);
    if (!BorradorVentana::EsDelTipo(draft, kTipoFactura))
        return;
    const TXMLHEAD head = draft.Get_HEAD();
    TCliente cliente;
    if (Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(head.Get_rfc(), cliente))
        MuestraCliente(false, cliente);
    ComboBox1->SetItemIndex(head.Get_moneda());
    ComboBox10->SetItemIndex(head.Get_TipoIva());
    ComboBox6->SetItemIndex(head.Get_MetodoPago());
    ComboBox7->SetItemIndex(head.Get_forma());
    const std::string descuento = head.Get_Descuento();
    if (!descuento.empty())
        Edit20->SetText(descuento);
    const char* patron = BorradorVentana::Patron(Precision());
    const TXMLTAXES taxes = draft.Get_TAXES();
    if (BorradorVentana::ConDescuento(descuento))
        Edit21->SetText(FormatFloat(patron, taxes.Get_descuento()));
    Edit16->SetText(FormatFloat(patron, taxes.Get_iva()));
    if (RetainedIvaRate)
        RetainedIvaRate->Value = taxes.Get_tret_iva();
    CheckBox2->SetChecked(taxes.Get_ret_iva());
    if (taxes.Get_isn()) {
        CheckBox3->SetChecked(true);
        Edit22->SetText(FormatFloat(patron, BorradorVentana::Redondea4(taxes.Get_tasa_isn())));
    }
    if (taxes.Get_local()) {
        BorradorVentana::EligeImpuestoLocal(ComboBox8, taxes.Get_local_name());
        Edit23->SetText(FormatFloat(patron, taxes.Get_tasa_local()));
    }
    const int cuenta = draft.Get_DETAILS().Count();
    if (cuenta > TConceptTable::kMaxRows) {
        Aviso("¡Demasiados Conceptos! (" + std::to_string(cuenta) + ")\r\nSolo puede agregar " +
              std::to_string(TConceptTable::kMaxRows) + " concceptos");
    } else {
        if (!Unit8::ConceptItems)
            Unit8::ConceptItems = std::make_unique<TConceptItems>();
        Unit8::ConceptItems->Clear();
        // Read whole before the table changes: a bad number leaves the rows as they were.
        const std::vector<BorradorVentana::TFila> filas = BorradorVentana::LeeFilas(draft, patron);
        Unit8::RowCount = cuenta;
        BorradorVentana::PonFilas(Unit8::ConceptTable, filas);
        for (int i = 0; i < cuenta; ++i) {
            auto item = std::make_unique<conceptosItem>();
            item->noIdentificacion = identifica->Text();
            Unit8::ConceptItems->Add(std::to_string(i), std::move(item));
        }
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    }
    const std::array<std::string, 6> adicionales = BorradorVentana::LeeAdicionales(draft);
    if (AdditionalInfo)
        AdditionalInfo->Values = adicionales;
}
