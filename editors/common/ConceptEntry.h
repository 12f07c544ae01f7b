#pragma once
// The concept entry row the invoice and the waybill windows share: the description box with its
// catalogue look-up, its length limit and its long-text editor, and the concept's marks of the
// pop-up menu.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TComponent;
class TEdit;
class TListBox;
class TMenuItem;
class TSession;

namespace EntradaConcepto {

// The catalogue's descriptions like the typed one, in the look-up list (F1 or F10 in the box; the
// other look-up lists are hidden first).
void TeclaEnDescripcion(uint16_t tecla, TEdit* descripcion, TListBox* lista, TListBox* otra1, TListBox* otra2,
                        TSession* sesion);
// The description chosen in the look-up list goes into the box, with its catalogue price.
void EligeDeLista(TListBox* lista, TEdit* descripcion, TEdit* precio, TSession* sesion);
// The longest concept description, in characters.
constexpr size_t kLargoDescripcion = 800;
// The warning of a description cut to that length.
std::string MensajeDescripcionLarga();
// What the log of an unattended import says of a file refused for a description past that length.
std::string MensajeDescripcionRechazada();
// A changed description resets the price; one longer than kLargoDescripcion characters is cut, and
// the warning given to `avisa` (none: a box).
void DescripcionCambiada(TEdit* descripcion, TEdit* precio,
                         const std::function<void(const std::string&)>& avisa = nullptr);
// The long-text editor, just under the box.
void EditaDescripcionLarga(TComponent* duenno, TEdit* descripcion);

void AlternaMarca(TMenuItem* marca);
// The VAT-exempt and zero-rate marks exclude each other: ticking one unticks the other.
void AlternaMarcaExcluyente(TMenuItem* marca, TMenuItem* otra);

} // namespace EntradaConcepto
