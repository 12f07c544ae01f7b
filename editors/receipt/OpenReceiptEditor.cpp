// The main window's hold on the receipt editor: "Crear Recibo" restores the one editor or makes
// it and the quit sequence closes it.

#include "ChildWindows.h"
#include "Unit13.h"
#include "WindowsToCome.h"

namespace VentanaPorVenir {

void RestauraOAbreForm13() {
    if (Form13)
        Form13->SetWindowState(TWindowState::wsNormal);
    ShowSingleWindow(Form13);
}

void CierraForm13() {
    if (Form13)
        Form13->Close();
}

} // namespace VentanaPorVenir
