#pragma once
// The program's invoice editor TForm8 as the TXT bridge drives it: opened as "Crear Factura" opens
// it, but never mapped, since nobody watches it; its import and "Generar Factura" run on the
// unit's unattended switches.

#include "UnattendedEditor.h"

namespace BridgeTXT {

class TEditorFactura : public TEditorDesatendido {
public:
    bool PuedeFacturar() override;
    void Abre() override;
    bool Abierto() override;
    void Desatendido(bool on) override;
    void Importa(const std::string& path, const std::string& fileName) override;
    void Genera() override;
    bool Resultado() override;
    void Cierra() override;
    void AntesDeTimbrar(std::function<void(const std::string& serie, int folio)> hook) override;
};

} // namespace BridgeTXT
