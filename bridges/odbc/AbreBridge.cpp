// "Crear Bridge" for the ODBC bridge: the window restored while it exists, else made anew.
#include "BridgeODBC.h"
#include "ChildWindows.h"
#include "WindowsToCome.h"

namespace VentanaPorVenir {

void RestauraOAbreBridge() {
    const bool existed = Bridge != nullptr;
    if (existed)
        Bridge->SetWindowState(TWindowState::wsNormal);
    ShowSingleWindow(Bridge);
    if (existed)
        Bridge->BringToFront();
}

} // namespace VentanaPorVenir
