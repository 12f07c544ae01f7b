#pragma once
// The invoice editor as the TXT bridge's cycle drives it. The program's invoice editor answers
// through the editor that ProgramInvoiceEditor makes (the invoice editor's folder gives it); tests
// put an editor of their own in its place.

#include <functional>
#include <memory>
#include <string>

namespace BridgeTXT {

class TEditorDesatendido {
public:
    virtual ~TEditorDesatendido() = default;

    // The right to invoice is held now, so "Crear Factura" opens the editor without asking anybody
    // for the access key.
    virtual bool PuedeFacturar() = 0;
    // "Crear Factura": opens the invoice editor or brings back the open one, kept off the screen.
    virtual void Abre() = 0;
    virtual bool Abierto() = 0;
    // The editor's unattended switches, the file import and the silenced messages, together.
    virtual void Desatendido(bool on) = 0;
    // Names the file being processed (its messages' log) and runs "Importar Factura" on `path`.
    virtual void Importa(const std::string& path, const std::string& fileName) = 0;
    // "Generar Factura".
    virtual void Genera() = 0;
    // After Importa: the file was read whole; after Genera: the invoice was issued.
    virtual bool Resultado() = 0;
    virtual void Cierra() = 0;
    // Runs in the next "Generar Factura" right before the stamping call, with the document's serie
    // and folio; when it throws, nothing is sent and the road ends. Empty: nothing runs.
    virtual void AntesDeTimbrar(std::function<void(const std::string& serie, int folio)> hook) {
        m_antesDeTimbrar = std::move(hook);
    }

protected:
    std::function<void(const std::string& serie, int folio)> m_antesDeTimbrar;
};

// The program's invoice editor TForm8 as the bridge drives it.
std::unique_ptr<TEditorDesatendido> ProgramInvoiceEditor();

} // namespace BridgeTXT
