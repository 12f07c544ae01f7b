#pragma once
// The rules of the mail windows that need no window: the sender-address check, the PDF beside a
// stored XML, and the server settings of dbMail. The SMTP password is never part of the
// settings: the send window asks for it every time and dbMail.pass is never written.

#include <string>

class TQuery;
class TTable;

namespace Correo {

// Only A-Z, a-z, 0-9, "-", "." and "_"; an empty text passes.
bool caracteresCorreo(const std::string& texto);
// A plausible mailbox: one local part and a domain of at least 4 characters with a dot that is
// neither its first, last nor second-to-last character, both made of caracteresCorreo's set.
bool esCorreoValido(const std::string& direccion);

// A server port: a whole number from 1 to 65535, digits only.
bool esPuertoValido(const std::string& puerto);

// The document's PDF where the renderer files it (render::PdfPathForXml); empty when the XML's path
// gives no PDF path of its own.
std::string RutaPdf(const std::string& rutaXml);

struct TConfiguracionCorreo {
    std::string host;
    std::string puerto;
    std::string usuario;
    bool Completa() const { return !host.empty() && !puerto.empty() && !usuario.empty(); }
};

// Reads host, puerto and usuario of dbMail through the query; the last row wins, and no row gives
// empty settings.
TConfiguracionCorreo LeeConfiguracion(TQuery& consulta);
// Writes the three settings into the table's first row (the first row is made when the table is
// empty); the table is opened and closed here.
void GuardaConfiguracion(TTable& mail, const TConfiguracionCorreo& configuracion);

} // namespace Correo
