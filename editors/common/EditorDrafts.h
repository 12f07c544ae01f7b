#pragma once
// The draft files (".isf") as the editors' windows save and open them. The invoice, the waybill
// (both with the invoice's document code) and the receipt write the same header and read it back
// alike; the invoice and the waybill also share the taxes, the concept rows and the additional
// fields. The window parts are templates because the editors name these boxes alike.

#include "ConceptTable.h"
#include "Exceptions.h"
#include "Format.h"
#include "QNT_SAVEINVOICE.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class TComboBox;
class TOpenDialog;
class TSaveDialog;
class TXMLDocument;

namespace BorradorVentana {

// The document codes of HEAD Tipo: an invoice or waybill draft, a receipt draft.
constexpr int kTipoFactura = 1;
constexpr int kTipoRecibo = 2;

// "Guardar": the path asked for (".isf" added when it has no extension), the document emptied so
// the file holds only what `llena` writes, then the file; any failure is one warning.
void Guarda(TSaveDialog* dialogo, TXMLDocument& documento,
            const std::function<void(const TXMLQNT_SAVEINVOICE&)>& llena);

// "Abrir" of the invoice and the waybill: `lee` runs on the chosen path with `cargando` set (so the
// add rules ask nothing); whatever it throws is "Error de formato".
void Abre(TOpenDialog* dialogo, bool& cargando, const std::function<void(const std::string&)>& lee);

// False, after the warning, when the draft belongs to another kind of document.
bool EsDelTipo(const TXMLQNT_SAVEINVOICE& draft, int tipo);

// The number pattern of the boxes a draft fills.
const char* Patron(bool seisDecimales);

// Four decimals, ties to even, as the binding's decimals were kept.
double Redondea4(double valor);

// HEAD as every editor reads it.
// A text of a draft that cannot be taken (a control character), with the field it is in.
class EDraftText : public Exception {
public:
    using Exception::Exception;
};

// `texto`, read from a draft, or EDraftText naming `campo` when it holds a control character
// (`renglones`: line breaks are text, as in a memo).
const std::string& SinControl(const std::string& texto, const std::string& campo, bool renglones = false);

struct TEncabezado {
    std::string rfc;
    int moneda = 0, tipoIva = 0, metodoPago = 0, forma = 0;
    std::string descuento; // the discount's reason; empty when absent, "N/A" for none
};
TEncabezado LeeEncabezado(const TXMLQNT_SAVEINVOICE& draft);
// TAXES descuento counts only with a reason other than "N/A".
bool ConDescuento(const std::string& motivo);

// One concept row as the table shows it: unit trimmed, numbers to four decimals in the pattern,
// the description as typed.
struct TFila {
    std::string unidad, cantidad, descripcion, precio, importe, marcas;
};
std::vector<TFila> LeeFilas(const TXMLQNT_SAVEINVOICE& draft, const char* patron);
// Rows 1 to n of the table, marks included.
void PonFilas(TConceptTable& t, const std::vector<TFila>& filas);
// Rows 1 to `cuenta`, descriptions CFDI-escaped; the element is there even without rows.
void EscribeFilas(const TXMLQNT_SAVEINVOICE& draft, const TConceptTable& t, int cuenta);

// The six additional fields (empty without `valores`).
void EscribeAdicionales(const TXMLQNT_SAVEINVOICE& draft, const std::array<std::string, 6>* valores);
std::array<std::string, 6> LeeAdicionales(const TXMLQNT_SAVEINVOICE& draft);

// The local tax of that name, the last one equal; none selected when there is none.
void EligeImpuestoLocal(TComboBox* lista, const std::string& nombre);

// HEAD with the document code, then TAXES' discount (without a reason of "N/A" none) and VAT.
template <class Ventana>
void EscribeEncabezado(const TXMLQNT_SAVEINVOICE& draft, const Ventana& v, int tipo) {
    const bool descuento = v.Edit20->Text() != "N/A";
    const TXMLHEAD head = draft.Get_HEAD();
    head.Set_rfc(v.Edit2->Text());
    head.Set_Tipo(tipo);
    head.Set_moneda(v.ComboBox1->ItemIndex());
    head.Set_TipoIva(v.ComboBox10->ItemIndex());
    head.Set_MetodoPago(v.ComboBox6->ItemIndex());
    if (descuento)
        head.Set_Descuento(v.Edit20->Text());
    head.Set_forma(v.ComboBox7->ItemIndex());
    const TXMLTAXES taxes = draft.Get_TAXES();
    if (descuento)
        taxes.Set_descuento(StrToFloat(v.Edit21->Text()));
    taxes.Set_iva(StrToFloat(v.Edit16->Text()));
}

// The header's lists set directly, then the discount's reason when the draft has one.
template <class Ventana> void PonEncabezado(Ventana& v, const TEncabezado& e) {
    v.ComboBox1->SetItemIndex(e.moneda);
    v.ComboBox10->SetItemIndex(e.tipoIva);
    v.ComboBox6->SetItemIndex(e.metodoPago);
    v.ComboBox7->SetItemIndex(e.forma);
    if (!e.descuento.empty())
        v.Edit20->SetText(e.descuento);
}

// The rest of TAXES of the invoice and the waybill: retained VAT, ISN and the local tax (a local
// tax is one of the list's first two items).
template <class Ventana>
void EscribeImpuestosFactura(const TXMLQNT_SAVEINVOICE& draft, const Ventana& v, double tasaRetencion) {
    const TXMLTAXES taxes = draft.Get_TAXES();
    taxes.Set_ret_iva(v.CheckBox2->Checked());
    taxes.Set_tret_iva(tasaRetencion);
    taxes.Set_isn(v.CheckBox3->Checked());
    if (v.CheckBox3->Checked())
        taxes.Set_tasa_isn(StrToFloat(v.Edit22->Text()));
    const bool local = v.ComboBox8->ItemIndex() == 0 || v.ComboBox8->ItemIndex() == 1;
    taxes.Set_local(local);
    if (local) {
        taxes.Set_local_name(v.ComboBox8->Text());
        taxes.Set_tasa_local(StrToFloat(v.Edit23->Text()));
    }
}

} // namespace BorradorVentana
