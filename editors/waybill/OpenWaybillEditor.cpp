// The main window's hold on the waybill editor: the hidden "Crear Carta Porte" restores the one
// editor or makes it. Quitting the program leaves it to close with the application.

#include "ChildWindows.h"
#include "Unit39.h"
#include "WindowsToCome.h"

namespace VentanaPorVenir {

void RestauraOAbreForm39() {
    if (Form39)
        Form39->SetWindowState(TWindowState::wsNormal);
    ShowSingleWindow(Form39);
}

} // namespace VentanaPorVenir
