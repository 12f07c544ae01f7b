/*
 * Handles the description box of the concept entry row. F1 or F10 fills the look-up list from the
 * catalogue, and choosing an entry copies its description and catalogue price into the boxes. A
 * changed description resets the price and cuts text longer than kLargoDescripcion. The menu marks
 * toggle, one pair of them excluding each other. The catalogue is only reached when a session is
 * passed; with a null session the look-up and the price fetch are skipped.
 */
#include "ConceptEntry.h"

#include "ConceptCatalogue.h"
#include "DialogService.h"
#include "EditorControls.h"
#include "EditorRules.h"
#include "Menus.h"
#include "SmallDialogs.h"
#include "StdCtrls.h"

#include <string>

namespace EntradaConcepto {

void TeclaEnDescripcion(uint16_t tecla, TEdit* descripcion, TListBox* lista, TListBox* otra1, TListBox* otra2,
                        TSession* sesion) {
    // Any other key returns at once, so no list is hidden or refilled.
    if (tecla != VK_F1 && tecla != VK_F10)
        return;
    otra1->SetVisible(false);
    otra2->SetVisible(false);
    // With no session the other lists are still hidden, but the look-up list is not refilled and
    // keeps its earlier items.
    if (sesion)
        LlenaListaBusqueda(lista, TCatalogoConceptos(*sesion).Busca(descripcion->Text()));
}

void EligeDeLista(TListBox* lista, TEdit* descripcion, TEdit* precio, TSession* sesion) {
    lista->SetVisible(false);
    const int i = lista->ItemIndex();
    // With no item selected (-1) the list is still hidden, and the box and the price are left
    // unchanged.
    if (i < 0)
        return;
    descripcion->SetText(lista->Items()[i]);
    if (descripcion->CanFocus())
        descripcion->SetFocus();
    std::string catalogo;
    // The price is looked up by the text now in the box; when the catalogue has no matching row,
    // the price box keeps what it had.
    if (sesion && TCatalogoConceptos(*sesion).Precio(descripcion->Text(), catalogo))
        precio->SetText(catalogo);
}

std::string MensajeDescripcionLarga() {
    return "¡Texto demasiado largo, se ajusta a los primeros " + std::to_string(kLargoDescripcion) +
           " caracteres!";
}

std::string MensajeDescripcionRechazada() {
    return "¡Texto demasiado largo, pasa de " + std::to_string(kLargoDescripcion) +
           " caracteres: el archivo no se importó!";
}

void DescripcionCambiada(TEdit* descripcion, TEdit* precio,
                         const std::function<void(const std::string&)>& avisa) {
    // An empty description enables the price box again; the price is reset to "0.00" on every
    // change, empty or not.
    if (descripcion->Text().empty())
        precio->SetEnabled(true);
    precio->SetText("0.00");
    bool cortado = false;
    // cortado reports whether the text was longer than the limit; only then is the box rewritten
    // and the warning given.
    const std::string texto =
        ReglasFactura::PrimerosCaracteres(descripcion->Text(), kLargoDescripcion, cortado);
    if (!cortado)
        return;
    descripcion->SetText(texto);
    // A caller that passes avisa, such as an unattended import, receives the message; with none, a
    // warning box is shown.
    if (avisa)
        avisa(MensajeDescripcionLarga());
    else
        Dialogs().MessageBox(TituloEditor(" Facturas"), MensajeDescripcionLarga(), MsgIcon::Warning,
                             MsgButtons::Ok);
}

void EditaDescripcionLarga(TComponent* duenno, TEdit* descripcion) {
    auto* editor = new TMultiEdit(duenno);
    editor->SetLeft(descripcion->Left());
    editor->SetTop(descripcion->Top() + descripcion->Height());
    editor->SetTarget(descripcion);
    editor->ShowModal();
}

void AlternaMarca(TMenuItem* marca) {
    marca->SetChecked(!marca->Checked());
}

// Only ticking the mark unticks the other; unticking it leaves the other mark as it was.
void AlternaMarcaExcluyente(TMenuItem* marca, TMenuItem* otra) {
    const bool marcar = !marca->Checked();
    marca->SetChecked(marcar);
    if (marcar)
        otra->SetChecked(false);
}

} // namespace EntradaConcepto
