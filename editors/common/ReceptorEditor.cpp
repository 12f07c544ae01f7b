/*
 * Shared steps of the editors' receptor groups: field balloons, the branch list, taking a client
 * from a look-up list, Enter in the RFC box, and the retained-VAT prompt. MuestraGlobos,
 * RfcPorRegistrar and PideRetencionIva allow for no open company. LlenaSucursales dereferences
 * Data and needs one.
 */
#include "ReceptorEditor.h"

#include "CompanyTables.h"
#include "DialogService.h"
#include "Format.h"
#include "SmallDialogs.h"
#include "Unit21.h"
#include "Utf8.h"

void MuestraGlobos(std::initializer_list<GloboCampo> globos) {
    if (!Data)
        return;
    const TColor fondo = 15793151;
    for (const GloboCampo& g : globos)
        Data->muestraGlobo(g.control, 1, g.titulo, g.texto, fondo, 0);
}

void LlenaSucursales(TComboBox* sucursales) {
    sucursales->Items().Clear();
    for (const std::string& sucursal : BranchAliases(*Data->QNTDB, Data->claveEmpresa))
        sucursales->Items().Add(sucursal);
    // IndexOf gives -1 when no branch is called MATRIZ, and the first entry is chosen instead.
    const int matriz = sucursales->Items().IndexOf("MATRIZ");
    sucursales->SetItemIndex(matriz >= 0 ? matriz : 0);
}

bool TomaClienteDeLista(TDestinoCliente& destino, TListBox* lista, TEdit* caja, ClaveCliente clave) {
    const auto elegido = ClienteElegido(lista, clave);
    if (!elegido)
        return false;
    caja->SetText(elegido->entrada);
    // The box shows the picked entry even when it names no known client; only a found client goes
    // to the receptor.
    if (elegido->hallado)
        EntregaCliente(destino, elegido->cliente, true, true);
    return true;
}

bool RfcPorRegistrar(TDestinoCliente& destino, TEdit* rfc, char32_t& key) {
    if (key != 13)
        return false;
    // Enter is swallowed before any check, so a short RFC or no open company still keeps the key
    // out of the box.
    key = 0;
    // Ten code points or fewer are taken as incomplete and not looked up.
    if (utf8::Length(rfc->Text()) <= 10 || !Data)
        return false;
    TCliente c;
    if (TCatalogoClientes(*Data->QNTDB).CargaPorRfc(Trim(rfc->Text()), c)) {
        EntregaCliente(destino, c, true, false);
        return false;
    }
    // && stops at a No, so the access check runs only after Yes.
    return Dialogs().MessageBox("Clientes", "Cliente Inexistente ¿Desea agregarlo ahora?", MsgIcon::Question,
                                MsgButtons::YesNo) == ModalResult::Yes &&
           Data->verificaAcceso(TPermiso::clientes);
}

bool PideRetencionIva(TComponent* ventana, TCheckBox* casilla, const std::string& rfc, TReal* tasa) {
    if (rfc.empty()) {
        Dialogs().MessageBox(TituloEditor(" Facturas"), "RFC Receptor No Valido", MsgIcon::Warning,
                             MsgButtons::Ok);
        casilla->SetChecked(false);
        return false;
    }
    const std::string clave = Data ? Data->claveEmpresa : std::string();
    // The rate is asked only when the company key has 13 characters and the RFC has 12, and the
    // RFC is neither of the two listed. The box stays checked and true is returned either way.
    if (utf8::Length(clave) == 13 && utf8::Length(rfc) == 12 && rfc != "XAXX010101000" &&
        rfc != "XEXX010101000") {
        auto* dialogo = new TIvaComponent(ventana);
        dialogo->SetTarget(tasa);
        dialogo->ShowModal();
    }
    return true;
}
