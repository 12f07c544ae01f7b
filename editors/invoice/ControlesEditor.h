#pragma once
// Placing the plain controls of the editor's windows: a label and a text box at a point of their
// parent.

#include "StdCtrls.h"

#include <string>

inline TLabel* EtiquetaEn(TWinControl* padre, const std::string& texto, int x, int y) {
    auto* l = new TLabel(padre);
    l->SetCaption(texto);
    l->SetLeft(x);
    l->SetTop(y);
    return l;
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
