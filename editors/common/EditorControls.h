#pragma once
// Placing the plain controls of the editor's windows: a label and a text box at a point of their
// parent.

#include "ConceptGridCell.h"
#include "Grids.h"
#include "Menus.h"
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

// An amount of a totals panel: bold, right-aligned, "$  0.00" until the totals are computed.
inline TLabel* MontoEn(TWinControl* padre, int x, int y, int ancho, int puntos, int alto = 20) {
    auto* l = new TLabel(padre);
    l->SetAutoSize(false);
    l->SetAlignment(TAlignment::taRightJustify);
    l->Font().SetStyle({TFontStyle::fsBold});
    l->Font().SetSize(puntos);
    l->SetBounds(x, y, ancho, alto);
    l->SetCaption("$  0.00");
    return l;
}

inline TBitBtn* BotonEn(TWinControl* padre, const char* texto, int x, int y, int ancho, int alto) {
    auto* b = new TBitBtn(padre);
    b->SetCaption(texto);
    b->SetBounds(x, y, ancho, alto);
    return b;
}

// A menu item named for the handlers that look it up; under `padre`, else at the menu's top.
inline TMenuItem* OpcionEn(TMenu* menu, TMenuItem* padre, const char* nombre, const char* texto) {
    auto* item = new TMenuItem(menu);
    item->SetName(nombre);
    item->SetCaption(texto);
    (padre ? padre : menu->Items())->Add(item);
    return item;
}

// The concept grid of the invoice and the waybill: a heading row and one empty row, whole rows
// selected, drawn by the editor.
inline TStringGrid* RejillaConceptosEn(TWinControl* padre, int x, int y, int ancho, TPopupMenu* menu) {
    auto* grid = new TStringGrid(padre);
    grid->SetBounds(x, y, ancho, 152);
    grid->SetColCount(6);
    grid->SetRowCount(2);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetOptions({TGridOption::goRowSelect});
    grid->SetDefaultDrawing(false);
    grid->SetPopupMenu(menu);
    AnchosColumnasConcepto(grid);
    return grid;
}

inline void TitulosConceptos(TStringGrid* grid) {
    const char* titulos[] = {"", "Uni", "Descripcion", "Cant", "Precio", "Importe"};
    for (int c = 1; c < 6; ++c)
        grid->SetCells(c, 0, titulos[c]);
}
