// The main window's hold on the invoice editor: "Crear Factura" restores the one editor or makes
// it, the quit sequence closes it, and the advanced settings wait while an editor exists.

#include "ChildWindows.h"
#include "Unit8.h"
#include "WindowsToCome.h"

namespace VentanaPorVenir {

void RestauraOAbreForm8() {
    if (Form8)
        Form8->SetWindowState(TWindowState::wsNormal);
    ShowSingleWindow(Form8);
}

void CierraForm8() {
    if (Form8)
        Form8->Close();
}

bool ExisteEditor() {
    return Form8 != nullptr;
}

} // namespace VentanaPorVenir
