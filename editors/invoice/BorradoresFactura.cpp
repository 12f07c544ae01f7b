// "Guardar Factura" and "Abrir Factura": the invoice on screen saved as a draft file (".isf") and
// read back later. A draft holds the receptor's RFC, the header lists, the discount, the VAT, ISN
// and local-tax settings, the concept rows and the six additional fields; the receptor's name and
// address come from the client catalogue on open. Descriptions are stored CFDI-escaped and read
// back as typed, so any number of saves and opens leaves them unchanged.

#include "Unit8.h"

#include "CatalogoClientes.h"
#include "CfdiText.h"
#include "DialogService.h"
#include "DialogosPequenos.h"
#include "Dialogs.h"
#include "DraftText.h"
#include "Format.h"
#include "QNT_SAVEINVOICE.h"
#include "Unit9.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr const char* kFiltro = "Invoice Open Format|*.isf";
constexpr const char* kExtension = ".isf";
// Written as HEAD Tipo on save and required on open: a draft with another Tipo, such as the
// receipt editor's 2, is refused before any field changes.
constexpr int kTipoFactura = 1;

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TituloEditor(" Facturas"), texto, MsgIcon::Warning, MsgButtons::Ok);
}

// Four decimals, ties to even (the current rounding mode).
double Redondea4(double valor) {
    // Example: 1.23456 becomes 12345.6, rounds to 12346 and comes back as 1.2346.
    return std::nearbyint(valor * 10000) / 10000;
}

} // namespace

void TForm8::CreaDialogosArchivo() {
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Title = "QNT2010";
    OpenDialog1->Filter = "Invoice Import|*.txt|Invoice Import Standar|*.iss";
    OpenDialog1->DefaultExt = "iss";
    // OpenDialog1 is for imports, while SaveDialog1 and OpenDialog2 share the draft filter; the
    // cast gives the braced list one element type so it can be deduced.
    for (TOpenDialog* d : {static_cast<TOpenDialog*>(SaveDialog1 = new TSaveDialog(this)),
                           OpenDialog2 = new TOpenDialog(this)}) {
        d->Title = "QNT2010";
        d->Filter = kFiltro;
        d->DefaultExt = "isf";
    }
}

void TForm8::GuardarFactura1Click(TObject*) {
    // 1
    SaveDialog1->FileName.clear();
    if (!SaveDialog1->Execute())
        return;
    std::string ruta = SaveDialog1->FileName;
    // A name without an extension gets .isf: "enero" is saved as "enero.isf", while "enero.xml" is
    // kept as typed.
    if (std::filesystem::path(ruta).extension().empty())
        ruta += kExtension;
    // Any std::exception thrown while the draft is built comes before SaveToFile, so the file on
    // disk is left untouched and only the warning is shown.
    try {
        // 2: every save starts from an empty document.
        SAVEINVOICE2.SetActive(false);
        SAVEINVOICE2.SetXML("");
        SAVEINVOICE2.SetFileName("");
        const TXMLQNT_SAVEINVOICE draft = GetQNT_SAVEINVOICE(SAVEINVOICE2);
        // 3
        const bool descuento = Edit20->Text() != "N/A";
        const TXMLHEAD head = draft.Get_HEAD();
        head.Set_rfc(Edit2->Text());
        head.Set_Tipo(kTipoFactura);
        // The lists are stored as item indexes and restored by position, so a draft matches only
        // while the lists keep their items in the same order.
        head.Set_moneda(ComboBox1->ItemIndex());
        head.Set_TipoIva(ComboBox10->ItemIndex());
        head.Set_MetodoPago(ComboBox6->ItemIndex());
        if (descuento)
            head.Set_Descuento(Edit20->Text());
        head.Set_forma(ComboBox7->ItemIndex());
        // 4
        const TXMLTAXES taxes = draft.Get_TAXES();
        if (descuento)
            taxes.Set_descuento(StrToFloat(Edit21->Text()));
        taxes.Set_iva(StrToFloat(Edit16->Text()));
        taxes.Set_ret_iva(CheckBox2->Checked());
        taxes.Set_tret_iva(RetainedIvaRate ? RetainedIvaRate->Value : 0);
        taxes.Set_isn(CheckBox3->Checked());
        // The rate is written only with ISN checked; the open reads it only when isn is true, so
        // the number getter never meets the absent attribute.
        if (CheckBox3->Checked())
            taxes.Set_tasa_isn(StrToFloat(Edit22->Text()));
        // Only items 0 and 1 of ComboBox8 count as a local tax; any other index, -1 included,
        // writes local false and no name or rate.
        const bool local = ComboBox8->ItemIndex() == 0 || ComboBox8->ItemIndex() == 1;
        taxes.Set_local(local);
        if (local) {
            taxes.Set_local_name(ComboBox8->Text());
            taxes.Set_tasa_local(StrToFloat(Edit23->Text()));
        }
        // 5: the element is there even without rows.
        const TXMLDETAILS details = draft.Get_DETAILS();
        const TConceptTable& t = Unit8::ConceptTable;
        for (int fila = 1; fila <= Unit8::RowCount; ++fila) {
            const TXMLCONCEPT c = details.Add();
            c.Set_unidad(t.At(colUnidad, fila));
            c.Set_cantidad(StrToFloat(t.At(colCantidad, fila)));
            c.Set_descrip(Unit8::EscapeCfdiText(t.At(colDescripcion, fila)));
            c.Set_precio(StrToFloat(t.At(colPrecio, fila)));
            c.Set_impuestos(t.At(colMarcas, fila));
        }
        // 6
        const TXMLADITIONAL adicionales = draft.Get_ADITIONAL();
        // All six OPC elements are written, with empty values when the form has no AdditionalInfo.
        for (int k = 1; k <= 6; ++k)
            adicionales.Get_OPC(k).Set_VALUE(AdditionalInfo ? AdditionalInfo->Values[size_t(k - 1)] : "");
        // 7
        SAVEINVOICE2.SaveToFile(ruta);
    } catch (const std::exception&) {
        Aviso("Error inesperado, no se pudo guardar el documento");
    }
}

void TForm8::AbrirFactura1Click(TObject*) {
    // 1
    LoadingDraft = true;
    OpenDialog2->FileName.clear();
    if (OpenDialog2->Execute()) {
        try {
            LeeBorrador(OpenDialog2->FileName);
        } catch (const std::exception&) {
            // Fields set before the failing read keep their new values; the rest stay as they
            // were.
            Aviso("Error de formato");
        }
    }
    // 9
    LoadingDraft = false;
}

void TForm8::LeeBorrador(const std::string& ruta) {
    // 2, 3
    const TXMLQNT_SAVEINVOICE draft = LoadQNT_SAVEINVOICE(ruta);
    const TXMLHEAD head = draft.Get_HEAD();
    // An absent Tipo throws EConvertError here, which AbrirFactura1Click reports as a format
    // error.
    if (head.Get_Tipo() != kTipoFactura) {
        Aviso("Error de formato, este formato no es para este documento.");
        return;
    }
    // 4
    TCliente cliente;
    // The receptor is looked up by RFC only when Data exists; when CargaPorRfc returns false the
    // receptor fields are left unchanged.
    if (Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(head.Get_rfc(), cliente))
        MuestraCliente(false, cliente);
    // 5
    ComboBox1->SetItemIndex(head.Get_moneda());
    ComboBox10->SetItemIndex(head.Get_TipoIva());
    ComboBox6->SetItemIndex(head.Get_MetodoPago());
    ComboBox7->SetItemIndex(head.Get_forma());
    const std::string descuento = head.Get_Descuento();
    if (!descuento.empty())
        Edit20->SetText(descuento);
    // 6
    const char* patron = Precision() ? "#######0.000000" : "#######0.00";
    const TXMLTAXES taxes = draft.Get_TAXES();
    // The amount is read only when the save would have written it, so Get_descuento does not throw
    // on a draft without a discount.
    if (!descuento.empty() && descuento != "N/A")
        Edit21->SetText(FormatFloat(patron, taxes.Get_descuento()));
    Edit16->SetText(FormatFloat(patron, taxes.Get_iva()));
    if (RetainedIvaRate)
        RetainedIvaRate->Value = taxes.Get_tret_iva();
    CheckBox2->SetChecked(taxes.Get_ret_iva());
    // A draft without ISN or without a local tax leaves those controls as they were rather than
    // clearing them.
    if (taxes.Get_isn()) {
        CheckBox3->SetChecked(true);
        Edit22->SetText(FormatFloat(patron, Redondea4(taxes.Get_tasa_isn())));
    }
    if (taxes.Get_local()) {
        const std::string nombre = taxes.Get_local_name();
        // The last item whose text equals the stored name is chosen; a name no longer in the list
        // gives index -1.
        int elegido = -1;
        for (int i = 0; i < ComboBox8->Items().Count(); ++i)
            if (ComboBox8->Items()[i] == nombre)
                elegido = i;
        ComboBox8->SetItemIndex(elegido);
        Edit23->SetText(FormatFloat(patron, taxes.Get_tasa_local()));
    }
    // 7
    const TXMLDETAILS details = draft.Get_DETAILS();
    const int cuenta = details.Count();
    // With too many rows the table and totals stay untouched, but the additional fields below are
    // still read.
    if (cuenta > TConceptTable::kMaxRows) {
        Aviso("¡Demasiados Conceptos! (" + std::to_string(cuenta) + ")\r\nSolo puede agregar " +
              std::to_string(TConceptTable::kMaxRows) + " concceptos");
    } else {
        if (!Unit8::ConceptItems)
            Unit8::ConceptItems = std::make_unique<TConceptItems>();
        Unit8::ConceptItems->Clear();
        // Read whole before the table changes: a bad number leaves the rows as they were.
        struct Fila {
            std::string unidad, descripcion, marcas;
            double cantidad, precio;
        };
        std::vector<Fila> filas;
        for (int i = 0; i < cuenta; ++i) {
            const TXMLCONCEPT c = details.Get_Item(i);
            filas.push_back({Trim(c.Get_unidad()), DraftText::DescriptionFromDraft(c.Get_descrip()),
                             c.Get_impuestos(), Redondea4(c.Get_cantidad()), Redondea4(c.Get_precio())});
        }
        Unit8::RowCount = cuenta;
        TConceptTable& t = Unit8::ConceptTable;
        for (int i = 0; i < cuenta; ++i) {
            const Fila& f = filas[size_t(i)];
            const int fila = i + 1;
            t.At(colUnidad, fila) = f.unidad;
            t.At(colCantidad, fila) = FormatFloat(patron, f.cantidad);
            t.At(colDescripcion, fila) = f.descripcion;
            t.At(colPrecio, fila) = FormatFloat(patron, f.precio);
            // The amount comes from the already rounded values: price 2.5 and quantity 3 give 7.5,
            // shown as 7.50 without Precision.
            t.At(colImporte, fila) = FormatFloat(patron, Redondea4(f.precio * f.cantidad));
            MarcasDeBorrador(t, fila, f.marcas);
            auto item = std::make_unique<conceptosItem>();
            // Each item is keyed by its 0-based row index as text and carries the current text of
            // identifica.
            item->noIdentificacion = identifica->Text();
            Unit8::ConceptItems->Add(std::to_string(i), std::move(item));
        }
        Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    }
    // 8
    const TXMLADITIONAL adicionales = draft.Get_ADITIONAL();
    for (int k = 1; k <= 6; ++k) {
        const std::string valor = adicionales.Get_OPC(k).Get_VALUE();
        if (AdditionalInfo)
            AdditionalInfo->Values[size_t(k - 1)] = valor;
    }
}
