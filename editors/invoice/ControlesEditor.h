#pragma once
// Placing the plain controls of the editor's windows: a label and a text box at a point of their
// parent.

#include "StdCtrls.h"

#include <initializer_list>
#include <string>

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

// A box one line high; `maximo` characters at most (0: no limit).
inline TEdit* CajaEn(TWinControl* padre, int x, int y, int ancho, const std::string& texto = "",
                     int maximo = 0) {
    auto* e = new TEdit(padre);
    e->SetBounds(x, y, ancho, 22);
    e->SetText(texto);
    e->SetMaxLength(maximo);
    return e;
}
