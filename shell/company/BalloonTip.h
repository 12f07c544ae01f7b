#pragma once
// The balloon tips that the editors and the client window put over their fields. A balloon is rich
// text in the control's hint, so the window layer shows it whenever the mouse rests on the control
// and it goes away with the control.

#include "VclTypes.h"

#include <cstdint>
#include <string>

enum class TGloboIcono : uint8_t { Ninguno, Informacion, Advertencia, Error };

struct TGlobo {
    TGloboIcono icono = TGloboIcono::Ninguno;
    std::string titulo;
    std::string texto;
    TColor colorFondo = clInfoBk;
    TColor colorTexto = clWindowText;
};

// The icon of a balloon is its number taken modulo 4: 0 none, 1 information, 2 warning, 3 error.
// A negative number shows none.
TGloboIcono IconoDeGlobo(int icono);

// The hint text of a control after one more balloon: `hint` is the control's hint so far (its
// earlier balloons, or plain text, which stays first).
std::string AgregaGlobo(const std::string& hint, const TGlobo& globo);

// The icon of each balloon of a hint, in order (for those who must tell what the user sees).
std::string SimboloDeIcono(TGloboIcono icono);
