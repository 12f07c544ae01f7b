// "Guardar Recibo" and "Abrir Recibo": the receipt on screen saved as a draft file (".isf", HEAD
// Tipo 2) and read back later, through the invoice editor's draft binding. The concept is stored
// as typed. An open reads and converts every value of the file before it changes the window, so a
// draft that cannot be read leaves the window as it was.

#include "Unit13.h"

#include "CatalogoClientes.h"
#include "Currency.h"
#include "DialogService.h"
#include "EditorDrafts.h"
#include "Format.h"
#include "QNT_SAVEINVOICE.h"
#include "SmallDialogs.h"
#include "Unit21.h"
#include "Unit9.h"

#include <array>

namespace {

constexpr const char* kFiltro = "Invoice Open Format|*.isf";

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TituloEditor(" Facturas"), texto, MsgIcon::Warning, MsgButtons::Ok);
}

// A number box as its leave rule reads it: empty or "." count 0 (the ISR and off-screen boxes are
// emptied by their change rules when they hold 0).
double NumeroDeCaja(const std::string& texto) {
    return texto.empty() || texto == "." ? 0 : StrToFloat(texto);
}

// What a draft holds for the receipt, read and converted whole before the window changes.
struct TBorradorRecibo {
    BorradorVentana::TEncabezado encabezado; // its Descuento is the discount's reason
    double descuento = 0;
    double iva = 0;
    double tretIva = 0;
    double tretIsr = 0;
    std::string rlocalName;
    double tasaIsn = 0;
    std::string localName;
    double tasaLocal = 0;
    std::string concepto;
    std::string predial;
    double monto = 0;
    std::array<std::string, 6> opciones;
};

TBorradorRecibo Lee(const TXMLQNT_SAVEINVOICE& draft) {
    TBorradorRecibo b;
    b.encabezado = BorradorVentana::LeeEncabezado(draft);
    const TXMLTAXES taxes = draft.Get_TAXES();
    if (BorradorVentana::ConDescuento(b.encabezado.descuento))
        b.descuento = taxes.Get_descuento();
    b.iva = taxes.Get_iva();
    b.tretIva = taxes.Get_tret_iva();
    b.tretIsr = taxes.Get_tret_isr();
    b.rlocalName = taxes.Get_rlocal_name();
    b.tasaIsn = taxes.Get_tasa_isn();
    b.localName = taxes.Get_local_name();
    b.tasaLocal = taxes.Get_tasa_local();
    const TXMLRDETAILS detalle = draft.Get_RDETAILS();
    b.concepto = BorradorVentana::SinControl(detalle.Get_Concepto(), "concepto", true);
    b.predial = detalle.Get_NPredial();
    b.monto = detalle.Get_Monto();
    b.opciones = BorradorVentana::LeeAdicionales(draft);
    return b;
}

} // namespace

void TForm13::CreaDialogosArchivo() {
    SaveDialog1 = new TSaveDialog(this);
    OpenDialog1 = new TOpenDialog(this);
    for (TOpenDialog* d : {static_cast<TOpenDialog*>(SaveDialog1), OpenDialog1}) {
        d->Filter = kFiltro;
        d->DefaultExt = "isf";
    }
}

void TForm13::GuardarFactura1Click(TObject*) {
    BorradorVentana::Guarda(SaveDialog1, XMLDocument1, [this](const TXMLQNT_SAVEINVOICE& draft) {
        BorradorVentana::EscribeEncabezado(draft, *this, BorradorVentana::kTipoRecibo);
        const TXMLTAXES taxes = draft.Get_TAXES();
        taxes.Set_tret_iva(NumeroDeCaja(Edit12->Text()));
        taxes.Set_tret_isr(NumeroDeCaja(Edit14->Text()));
        taxes.Set_isn(false);
        taxes.Set_rlocal_name(Edit24->Text());
        taxes.Set_tasa_isn(StrToFloat(Edit23->Text()));
        taxes.Set_local(false);
        taxes.Set_local_name(Edit15->Text());
        taxes.Set_tasa_local(StrToFloat(Edit22->Text()));
        const TXMLRDETAILS detalle = draft.Get_RDETAILS();
        detalle.Set_Concepto(Memo1->Text());
        detalle.Set_NPredial(Edit3->Text());
        detalle.Set_Monto(StrToFloat(Edit13->Text()));
        BorradorVentana::EscribeAdicionales(draft, &AdditionalInfo.Values);
    });
}

void TForm13::AbrirFactura1Click(TObject*) {
    OpenDialog1->FileName.clear();
    if (!OpenDialog1->Execute())
        return;
    TBorradorRecibo b;
    TCliente cliente;
    bool conCliente = false;
    try {
        const TXMLQNT_SAVEINVOICE draft = LoadQNT_SAVEINVOICE(OpenDialog1->FileName);
        // 1
        if (!BorradorVentana::EsDelTipo(draft, BorradorVentana::kTipoRecibo))
            return;
        b = Lee(draft);
        // 2
        if (Data)
            conCliente = TCatalogoClientes(*Data->QNTDB).CargaPorRfc(b.encabezado.rfc, cliente);
    } catch (const BorradorVentana::EDraftText& e) {
        Aviso("Error de formato\r\n" + std::string(e.what()));
        return;
    } catch (const std::exception&) {
        Aviso("Error de formato");
        return;
    }

    if (conCliente)
        EntregaCliente(*this, cliente, true, false);
    // 3: set directly, so their change rules (and the installments dialog) do not run; 4, 5: the
    // boxes' own change rules run as their texts change.
    BorradorVentana::PonEncabezado(*this, b.encabezado);
    const char* patron = BorradorVentana::Patron(SixDecimals);
    if (BorradorVentana::ConDescuento(b.encabezado.descuento))
        Edit21->SetText(FormatFloat(patron, b.descuento));
    Edit16->SetText(FormatFloat(patron, Currency::FromDouble(b.iva).ToDouble()));
    Edit12->SetText(FormatFloat(patron, b.tretIva));
    Edit14->SetText(FormatFloat(patron, b.tretIsr));
    Edit24->SetText(b.rlocalName);
    Edit23->SetText(FormatFloat(patron, b.tasaIsn));
    Edit15->SetText(b.localName);
    Edit22->SetText(FormatFloat(patron, b.tasaLocal));
    Memo1->SetText(b.concepto);
    Edit3->SetText(b.predial);
    Edit13->SetText(FormatFloat(patron, b.monto));
    // 6
    AdditionalInfo.Values = b.opciones;
    // 7
    RecalculateTotals();
}
