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

// The whole draft is read before anything on screen changes: a draft that fails to open (a bad
// number, a control character, too many rows) leaves the editor exactly as it was, the rows'
// identification items included.
void TForm8::LeeBorrador(const std::string& ruta) {
    const TXMLQNT_SAVEINVOICE draft = LoadQNT_SAVEINVOICE(ruta);
    if (!BorradorVentana::EsDelTipo(draft, kTipoFactura))
        return;
    const BorradorVentana::TEncabezado head = BorradorVentana::LeeEncabezado(draft);
    const char* patron = BorradorVentana::Patron(Precision());
    const TXMLTAXES taxes = draft.Get_TAXES();
    const bool conDescuento = BorradorVentana::ConDescuento(head.descuento);
    const double descuento = conDescuento ? taxes.Get_descuento() : 0;
    const double iva = taxes.Get_iva();
    const double tasaRetenida = taxes.Get_tret_iva();
    const bool retieneIva = taxes.Get_ret_iva();
    const bool isn = taxes.Get_isn();
    const double tasaIsn = isn ? BorradorVentana::Redondea4(taxes.Get_tasa_isn()) : 0;
    const bool local = taxes.Get_local();
    const std::string nombreLocal = local ? taxes.Get_local_name() : std::string();
    const double tasaLocal = local ? taxes.Get_tasa_local() : 0;
    const int cuenta = draft.Get_DETAILS().Count();
    const bool demasiadas = cuenta > TConceptTable::kMaxRows;
    const std::vector<BorradorVentana::TFila> filas =
        demasiadas ? std::vector<BorradorVentana::TFila>() : BorradorVentana::LeeFilas(draft, patron);
    const std::array<std::string, 6> adicionales = BorradorVentana::LeeAdicionales(draft);

    TCliente cliente;
    if (Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(head.rfc, cliente))
        MuestraCliente(false, cliente);
    ComboBox1->SetItemIndex(head.moneda);
    ComboBox10->SetItemIndex(head.tipoIva);
    ComboBox6->SetItemIndex(head.metodoPago);
    ComboBox7->SetItemIndex(head.forma);
    if (!head.descuento.empty())
        Edit20->SetText(head.descuento);
    if (conDescuento)
        Edit21->SetText(FormatFloat(patron, descuento));
    Edit16->SetText(FormatFloat(patron, iva));
    if (RetainedIvaRate)
        RetainedIvaRate->Value = tasaRetenida;
    CheckBox2->SetChecked(retieneIva);
    if (isn) {
        CheckBox3->SetChecked(true);
        Edit22->SetText(FormatFloat(patron, tasaIsn));
    }
    if (local) {
        BorradorVentana::EligeImpuestoLocal(ComboBox8, nombreLocal);
        Edit23->SetText(FormatFloat(patron, tasaLocal));
    }
    if (demasiadas) {
        Aviso("¡Demasiados Conceptos! (" + std::to_string(cuenta) + ")\r\nSolo puede agregar " +
              std::to_string(TConceptTable::kMaxRows) + " concceptos");
    } else {
        if (!Unit8::ConceptItems)
            Unit8::ConceptItems = std::make_unique<TConceptItems>();
        Unit8::ConceptItems->Clear();
        // The rows read: one without a description was left out.
        Unit8::RowCount = int(filas.size());
        BorradorVentana::PonFilas(Unit8::ConceptTable, filas);
        for (int i = 0; i < Unit8::RowCount; ++i) {
            auto item = std::make_unique<conceptosItem>();
            item->noIdentificacion = identifica->Text();
            Unit8::ConceptItems->Add(std::to_string(i), std::move(item));
        }
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    }
    if (AdditionalInfo)
        AdditionalInfo->Values = adicionales;
}
