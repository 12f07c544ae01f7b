#pragma once
// The frame and the window handlers the document editors (invoice, receipt, waybill) share.

#include "Forms.h"

// A fixed-size window over the main one, centred, with only the close and minimize buttons; keys
// reach the window before its controls.
inline void MarcoEditor(TForm* f, const char* nombre, const char* titulo, int ancho, int alto) {
    f->SetName(nombre);
    f->SetCaption(titulo);
    f->SetBorderStyle(TFormBorderStyle::bsSingle);
    f->SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    f->SetFormStyle(TFormStyle::fsStayOnTop);
    f->SetPosition(TPosition::poDesktopCenter);
    f->SetClientWidth(ancho);
    f->SetClientHeight(alto);
    f->SetKeyPreview(true);
}

// The editor's handlers of its creation, showing and closing.
template <class F> void ConectaVentanaEditor(F& f) {
    f.OnCreate = Handler(&f, &F::FormCreate);
    f.OnShow = Handler(&f, &F::FormShow);
    f.OnClose = Handler(&f, &F::FormClose);
}

// Esc hides the drop lists wherever the focus is.
template <class F> void EscOcultaListas(F& f) {
    f.OnKeyDown = [&f](TObject* sender, uint16_t& key, TShiftState shift) {
        f.ApplicationEvents1ShortCut(sender, key, shift);
    };
}
