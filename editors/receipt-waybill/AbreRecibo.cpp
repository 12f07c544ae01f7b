// The main window's hold on the receipt editor: "Crear Recibo" restores the one editor or makes
// it, the quit sequence closes it, and the advanced settings wait while any document editor
// exists.

#include "ChildWindows.h"
#include "Unit13.h"
#include "Unit39.h"
#include "Unit8.h"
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

bool ExisteEditor() {
    return Form8 != nullptr || Form13 != nullptr || Form39 != nullptr;
}

} // namespace VentanaPorVenir
