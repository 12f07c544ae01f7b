#pragma once
// The TXT bridge's cycle, without a window: every text file dropped in the watched folder goes to
// the invoice editor, which imports it and issues its invoice unattended. Each file taken leaves the
// folder only once its copy is written whole under the program folder:
//   procesados   the text of each file whose invoice was issued,
//   repetidos    the text of each file whose sale id Facturaa already holds,
//   ignorados    the text of each file handed to "Generar Factura", whatever came of it,
//   excepciones  the text of each file whose handover failed, and every file's log.

#include <functional>
#include <string>
#include <vector>

class TSession;

namespace BridgeTXT {

class TEditorDesatendido;

// The regular files of the folder whose names end in ".txt" in any letter case, in the order the
// file system lists them; an unreadable folder gives none.
std::vector<std::string> ListPendingTxtFiles(const std::string& folder);

// The sale id of a dropped file's bytes, decoded as the invoice import decodes them: the text
// before the first ";", empty when there is none.
std::string IdVenta(const std::string& bytes);

// Appends the text and a line end to the exception log of the dropped file `fileName`, the same
// log the invoice editor writes while it runs on that file.
void LogException(const std::string& text, const std::string& fileName);

// The message of a failed handover, which stops automatic invoicing.
std::string MensajeDetenida(const std::string& fileName);

class TCicloTXT {
public:
    TCicloTXT(TEditorDesatendido& editor, TSession& session);

    // The drop folder.
    std::string carpeta;
    // The files still to take, the next one first.
    std::vector<std::string> cola;

    // The automatic-invoicing box is ticked.
    std::function<bool()> Activa = [] { return false; };
    // A failed handover: the box unticked and automatic invoicing disarmed.
    std::function<void()> Detiene = [] {};
    // The poll on or off.
    std::function<void(bool)> Poll = [](bool) {};
    // The queue changed (the window shows it).
    std::function<void()> ColaCambia = [] {};

    // Takes the queue's files in order while automatic invoicing stays on and no handover fails.
    // Emptied: closes the editor and switches the poll on (off after a failure). Stopped with files
    // left: the poll stays off and the editor open.
    void iniciaCiclo();

    // Hands the file loaded in the buffer to the invoice editor: 0 handed over, -1 failed. The
    // copy in excepciones, or in ignorados after "Generar Factura", is written here; an issued
    // invoice's sale id is stored in Facturaa before its copies.
    int ImportTxtInvoice(const std::string& fileName);

    // The bytes of the file being processed.
    const std::string& Buffer() const { return m_buffer; }

private:
    enum class Paso { Siguiente, Omitido, Fallido };
    Paso Procesa(const std::string& fileName);
    // Writes the buffer whole as <folder>/<fileName> under the program folder; false (logged)
    // when it could not.
    bool Copia(const std::string& folder, const std::string& fileName);
    // The copy in excepciones and the reason in the log; always -1.
    int Rechaza(const std::string& fileName, const std::string& reason);
    // Removes the file from the drop folder.
    void Borra(const std::string& fileName);
    std::string Ruta(const std::string& fileName) const;

    TEditorDesatendido& m_editor;
    TSession& m_session;
    std::string m_buffer;
    std::string m_idVenta;
    // The last copy of the file being processed was written whole, so it may leave the folder.
    bool m_borrable = false;
};

} // namespace BridgeTXT
