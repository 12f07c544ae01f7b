#pragma once
// Placing the plain controls of the editor's windows: a label and a text box at a point of their
// parent.

#include "StdCtrls.h"

#include <initializer_list>
#include <string>
#include <vector>

inline TLabel* EtiquetaEn(TWinControl* padre, const std::string& texto, int x, int y) {
    auto* l = new TLabel(padre);
    l->SetCaption(texto);
    l->SetLeft(x);
    l->SetTop(y);
    return l;
}

// Of groups that lie in the same place, `mostrado` comes to the front and the others are hidden.
inline void MuestraSoloGrupo(TGroupBox* mostrado, std::initializer_list<TGroupBox*> grupos) {
    for (TGroupBox* g : grupos)
        g->SetVisible(g == mostrado);
    mostrado->BringToFront();
}

// A look-up's drop list refilled with what it found; shown 50 pixels high with its first item
// selected when it found something, else left as it was.
inline void LlenaListaBusqueda(TListBox* lista, const std::vector<std::string>& encontrados) {
    lista->Clear();
    for (const std::string& e : encontrados)
        lista->Items().Add(e);
    if (lista->Items().Count() == 0)
        return;
    lista->SetHeight(50);
    lista->SetVisible(true);
    lista->BringToFront();
    lista->SetItemIndex(0);
}

// A double click in a look-up's box shows its list again, its first item selected.
inline void AbreListaBusqueda(TListBox* lista) {
    lista->SetVisible(true);
    lista->BringToFront();
    if (lista->Items().Count() > 0)
        lista->SetItemIndex(0);
}

// A choice list one line high with its items; a drop-down list unless `soloLista` is false.
inline TComboBox* ListaEn(TWinControl* padre, int x, int y, int ancho,
                          std::initializer_list<const char*> items, bool soloLista = true) {
    auto* c = new TComboBox(padre);
    c->SetBounds(x, y, ancho, 22);
    if (soloLista)
        c->SetStyle(TComboBoxStyle::csDropDownList);
    for (const char* item : items)
        c->Items().Add(item);
    return c;
}

inline TCheckBox* CasillaEn(TWinControl* padre, const std::string& texto, int x, int y, int ancho) {
    auto* c = new TCheckBox(padre);
    c->SetCaption(texto);
    c->SetBounds(x, y, ancho, 20);
    return c;
}

// A box one line high; `maximo` characters at most (0: no limit).
inline TEdit* CajaEn(TWinControl* padre, int x, int y, int ancho, const std::string& texto = "",
                     int maximo = 0) {
    auto* e = new TEdit(padre);
    e->SetBounds(x, y, ancho, 22);
    e->SetText(texto);
    e->SetMaxLength(maximo);
    return e;
}
