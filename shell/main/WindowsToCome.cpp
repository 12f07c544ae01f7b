#include "WindowsToCome.h"

#include "ChildWindows.h"
#include "Unit12.h"
#include "Unit16.h"
#include "Unit2.h"
#include "Unit22.h"
#include "Unit37.h"

namespace VentanaPorVenir {

void AbreForm2() {
    ShowSingleWindow(Form2);
}
void AbreForm12() {
    ShowSingleWindow(Form12);
}
void AbreForm16() {
    ShowSingleWindow(Form16);
}
void AbreForm37() {
    ShowSingleWindow(Form37);
}
void RestauraOAbreForm39() {}
void DeshabilitaArbolForm2() {
    if (Form2)
        Form2->TreeView1->SetEnabled(false);
}
void AbreForm24() {}
void AbreForm25() {}
void AbreForm29() {}
void AbreForm31() {}
void AbreForm23() {}
void RestauraOAbreBridge() {}
void RestauraOAbreFacturacionQNT() {}
void CreaPendientesBridgeTXT() {}
void ProcesaPendientesTXT() {}

bool FacturacionAutomaticaTXT() {
    return false;
}
std::string CarpetaBridgeTXT() {
    return {};
}
void SetCarpetaBridgeTXT(const std::string&) {}

std::function<InterruptoresBridgeTXT()> InterruptoresTXT = [] { return InterruptoresBridgeTXT{}; };

std::function<TForm*(TComponent*, const std::string&)> CreaForm22 = [](TComponent* owner,
                                                                       const std::string& pdfPath) -> TForm* {
    return TForm22::CreateForFile(owner, pdfPath);
};

} // namespace VentanaPorVenir
