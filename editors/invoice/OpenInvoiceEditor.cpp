// The main window's hold on the invoice editor: "Crear Factura" restores the one editor or makes
// it and the quit sequence closes it. Whether any editor exists is asked of the receipt and
// waybill editors' folder, which knows all of them.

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

} // namespace VentanaPorVenir
