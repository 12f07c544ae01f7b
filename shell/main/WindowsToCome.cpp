#include "WindowsToCome.h"

#include "Unit22.h"

namespace VentanaPorVenir {

void AbreForm2() {}
void AbreForm12() {}
void AbreForm16() {}
void AbreForm37() {}
void RestauraOAbreForm39() {}
void DeshabilitaArbolForm2() {}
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

std::function<TForm*(TComponent*, const std::string&)> CreaForm22 = [](TComponent* owner,
                                                                       const std::string& pdfPath) -> TForm* {
    return TForm22::CreateForFile(owner, pdfPath);
};

} // namespace VentanaPorVenir
