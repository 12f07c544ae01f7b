#include "DropFolderCycle.h"

#include "DialogService.h"
#include "ExceptionLog.h"
#include "Facturaa.h"
#include "FileContents.h"
#include "Format.h"
#include "LegacyText.h"
#include "ProgramFolder.h"
#include "UnattendedEditor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace BridgeTXT {

namespace {

bool TerminaEnTxt(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".txt";
}

// The log lines of the cycle must not end it: a log that cannot be written goes to the standard
// error stream instead.
void Anota(const std::string& text, const std::string& fileName) {
    try {
        LogException(text, fileName);
    } catch (const std::exception& e) {
        std::cerr << "quenthora: " << e.what() << '\n';
    }
}

} // namespace

std::vector<std::string> ListPendingTxtFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string name = it->path().filename().string();
        if (TerminaEnTxt(name))
            names.push_back(name);
    }
    return names;
}

std::string IdVenta(const std::string& bytes) {
    // A file saved on Linux may start with the UTF-8 mark, which is no text.
    const bool marca = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string texto = IniText::Utf8OrCp1252(marca ? bytes.substr(3) : bytes);
    const size_t fin = texto.find(';');
    return fin == std::string::npos ? std::string() : texto.substr(0, fin);
}

void LogException(const std::string& text, const std::string& fileName) {
    Unit8::AppendExceptionLog(text, fileName);
}

std::string MensajeDetenida(const std::string& fileName) {
    return "¡Error en lectura de archivo " + fileName + "\r\n¡Facturacion automatica detenida!";
}

TCicloTXT::TCicloTXT(TEditorDesatendido& editor, TSession& session) : m_editor(editor), m_session(session) {}

std::string TCicloTXT::Ruta(const std::string& fileName) const {
    std::string ruta = carpeta;
    if (ruta.empty() || ruta.back() != '/')
        ruta += '/';
    return ruta + fileName;
}

void TCicloTXT::iniciaCiclo() {
    bool fallido = false;
    while (!cola.empty() && !fallido && Activa()) {
        const std::string archivo = cola.front();
        if (Procesa(archivo) == Paso::Fallido) {
            fallido = true;
            Dialogs().MessageBox(" Importar Facturas", MensajeDetenida(archivo), MsgIcon::Warning,
                                 MsgButtons::Ok);
            Detiene();
            Poll(false);
        }
        cola.erase(cola.begin());
        ColaCambia();
    }
    m_editor.Desatendido(false);
    if (!cola.empty())
        return;
    if (m_editor.Abierto())
        m_editor.Cierra();
    Poll(!fallido);
}

TCicloTXT::Paso TCicloTXT::Procesa(const std::string& fileName) {
    const std::string ruta = Ruta(fileName);
    m_borrable = false;
    std::error_code ec;
    if (!fs::exists(ruta, ec)) {
        Anota("El archivo " + fileName + " ya no está en la carpeta de origen; se omite.", fileName);
        return Paso::Omitido;
    }
    const std::optional<std::string> bytes = ReadFileContents(ruta);
    if (!bytes) {
        Anota("¡No se pudo leer el archivo " + ruta + "!: " + std::strerror(errno), fileName);
        return Paso::Fallido;
    }
    m_buffer = *bytes;
    m_idVenta = IdVenta(m_buffer);

    bool conocida = false;
    try {
        conocida = !m_idVenta.empty() && TFacturaa(m_session).Conoce(m_idVenta);
    } catch (const std::exception& e) {
        Anota("¡No se pudo consultar la venta en Facturaa!: " + std::string(e.what()), fileName);
        return Paso::Fallido;
    }
    if (conocida) {
        if (!Copia("repetidos", fileName))
            return Paso::Fallido;
    } else {
        m_editor.Desatendido(true);
        if (ImportTxtInvoice(fileName) != 0) {
            if (m_borrable)
                Borra(fileName);
            return Paso::Fallido;
        }
        if (m_editor.Resultado() && !Copia("procesados", fileName))
            return Paso::Fallido;
    }
    Borra(fileName);
    return Paso::Siguiente;
}

int TCicloTXT::ImportTxtInvoice(const std::string& fileName) {
    m_borrable = false;
    if (fileName.compare(0, 7, "GENERAR") != 0)
        return Rechaza(
            fileName,
            "¡Error en lectura de archivo!,¡no se encontro el identificador \"GENERAR\" (mayusculas)!");
    // Facturaa cannot hold such an id, so its row would fail after the invoice was issued.
    if (m_idVenta.empty())
        return Rechaza(fileName, "¡Error en lectura de archivo!,¡no se encontro el identificador de la venta "
                                 "antes del primer \";\"!");
    if (int(Utf8Length(m_idVenta)) > kLargoIdVenta)
        return Rechaza(fileName, "¡Error en lectura de archivo!,¡el identificador de la venta \"" +
                                     m_idVenta + "\" pasa de " + std::to_string(kLargoIdVenta) +
                                     " caracteres!");
    // Without the right the main window would ask for the access key and open no editor.
    if (!m_editor.PuedeFacturar())
        return Rechaza(fileName, "¡No se pudo abrir la factura sin el derecho de facturar!");
    try {
        m_editor.Abre();
        if (!m_editor.Abierto())
            return Rechaza(fileName, "¡No se pudo abrir la factura!");
        m_editor.Importa(Ruta(fileName), fileName);
        // The editor's reasons are in the log already.
        if (!m_editor.Resultado())
            return Rechaza(fileName, {});
        m_editor.Genera();
    } catch (const std::exception& e) {
        return Rechaza(fileName, "¡Error al facturar el archivo!: " + std::string(e.what()));
    }
    if (m_editor.Resultado()) {
        // Stored before any copy: a file left in the folder is then taken as repeated, never
        // invoiced twice.
        try {
            TFacturaa(m_session).Registra(m_idVenta);
        } catch (const std::exception& e) {
            return Rechaza(fileName, "¡La factura se emitió pero la venta \"" + m_idVenta +
                                         "\" no se pudo registrar en Facturaa!: " + e.what());
        }
    }
    return Copia("ignorados", fileName) ? 0 : -1;
}

int TCicloTXT::Rechaza(const std::string& fileName, const std::string& reason) {
    Copia("excepciones", fileName);
    if (!reason.empty())
        Anota(reason, fileName);
    return -1;
}

bool TCicloTXT::Copia(const std::string& folder, const std::string& fileName) {
    const fs::path destino = fs::path(ProgramFolder()) / folder;
    std::error_code ec;
    fs::create_directories(destino, ec);
    const std::string ruta = (destino / fileName).string();
    m_borrable = !ec && ReplaceFileContents(ruta, m_buffer, std::nullopt, true);
    if (!m_borrable)
        Anota("¡No se pudo guardar la copia " + ruta + "!: " + (ec ? ec.message() : std::strerror(errno)),
              fileName);
    return m_borrable;
}

void TCicloTXT::Borra(const std::string& fileName) {
    std::error_code ec;
    if (!fs::remove(Ruta(fileName), ec) && ec)
        Anota("¡No se pudo borrar " + Ruta(fileName) + "!: " + ec.message(), fileName);
}

} // namespace BridgeTXT
