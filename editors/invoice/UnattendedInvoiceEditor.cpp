#include "UnattendedInvoiceEditor.h"

#include "Forms.h"
#include "Unit8.h"
#include "Unit8State.h"
#include "Unit9.h"
#include "WindowsToCome.h"

namespace BridgeTXT {

bool TEditorFactura::PuedeFacturar() {
    // The main window's gate for "Crear Factura", without its access-key prompt.
    return Data && (!Data->hayUsuarios() || (Data->sesionIniciada && Data->permisos[TPermiso::facturar]));
}

void TEditorFactura::Abre() {
    // "Crear Factura" brings back an open editor as it stands; a new one is made as the command
    // makes it, with what its showing sets, but stays unmapped.
    if (Form8)
        return;
    Form8 = new TForm8(Application);
    Form8->FormShow(Form8);
}

bool TEditorFactura::Abierto() {
    return Form8 != nullptr;
}

void TEditorFactura::Desatendido(bool on) {
    Unit8::ImportFromFile = on;
    Unit8::SilentMode = on;
}

void TEditorFactura::Importa(const std::string& path, const std::string& fileName) {
    Unit8::CurrentFileName = fileName;
    Unit8::ImportFilePath = path;
    Form8->ImportarFactura1->Click();
}

void TEditorFactura::Genera() {
    Form8->BitBtn2->Click();
}

bool TEditorFactura::Resultado() {
    return Unit8::GenerationResult;
}

void TEditorFactura::AntesDeTimbrar(std::function<void(const std::string& serie, int folio)> hook) {
    TEditorDesatendido::AntesDeTimbrar(hook);
    Unit8::BeforeStamp = std::move(hook);
}

void TEditorFactura::Cierra() {
    VentanaPorVenir::CierraForm8();
}

std::unique_ptr<TEditorDesatendido> ProgramInvoiceEditor() {
    return std::make_unique<TEditorFactura>();
}

} // namespace BridgeTXT
