/*
 * Checks mail input with plain character rules and moves the mail server settings between dbMail
 * and TConfiguracionCorreo. The validators work byte by byte and accept only ASCII letters,
 * digits, "-", "." and "_", so any other byte, accented letters included, fails. RutaPdf turns a
 * renderer exception into an empty path that callers test for. The settings travel as three
 * strings: read through a query and written through a table, with no password among them.
 */
#include "CorreoReglas.h"

#include "CFDRender.h"
#include "Exceptions.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TTable.h"

namespace Correo {

bool caracteresCorreo(const std::string& texto) {
    for (const char c : texto) {
        const bool permitido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '.' || c == '_';
        if (!permitido)
            return false;
    }
    return true;
}

bool esPuertoValido(const std::string& puerto) {
    // Allowing at most five characters keeps valor at 99999 or below, so it cannot grow past what
    // long holds. Examples: "65536" is parsed and then refused by the range, "0" is refused, and
    // "00080" is accepted as 80.
    if (puerto.empty() || puerto.size() > 5)
        return false;
    long valor = 0;
    for (const char c : puerto) {
        if (c < '0' || c > '9')
            return false;
        valor = valor * 10 + (c - '0');
    }
    return valor >= 1 && valor <= 65535;
}

bool esCorreoValido(const std::string& direccion) {
    const size_t arroba = direccion.find('@');
    // With several "@", the split is at the first one, so any later "@" stays in the domain and
    // fails the character check.
    if (arroba == std::string::npos || direccion.find("..") != std::string::npos)
        return false;
    const std::string local = direccion.substr(0, arroba);
    const std::string dominio = direccion.substr(arroba + 1);
    // Characters outside the ASCII set fail caracteresCorreo, so bytes count as characters here.
    if (dominio.size() < 4 || dominio.find('.') == std::string::npos)
        return false;
    if (dominio.front() == '.' || dominio.back() == '.' || dominio[dominio.size() - 2] == '.')
        return false;
    // The local part is only checked for its characters, so an empty local part is not refused
    // here.
    return caracteresCorreo(local) && caracteresCorreo(dominio);
}

std::string RutaPdf(const std::string& rutaXml) {
    try {
        return render::PdfPathForXml(rutaXml);
    } catch (const Exception&) {
        return {}; // the rule gives no path of its own: there is no PDF to attach or open
    }
}

TConfiguracionCorreo LeeConfiguracion(TQuery& consulta) {
    TConfiguracionCorreo configuracion;
    consulta.Close();
    consulta.SQL.SetText("select host, puerto, usuario from " + QuoteIdent("dbMail") + " order by rowid");
    OpenGuard abierta(consulta);
    // Each row overwrites the three fields, so only the row read last is returned.
    while (!consulta.Eof()) {
        configuracion.host = consulta.FieldByName("host").AsString();
        configuracion.puerto = consulta.FieldByName("puerto").AsString();
        configuracion.usuario = consulta.FieldByName("usuario").AsString();
        consulta.Next();
    }
    return configuracion;
}

void GuardaConfiguracion(TTable& mail, const TConfiguracionCorreo& configuracion) {
    OpenGuard abierta(mail);
    // The write always goes to whichever row First reaches, so any later rows are left unchanged.
    mail.First();
    mail.Edit();
    mail.FieldByName("host").SetAsString(configuracion.host);
    mail.FieldByName("puerto").SetAsString(configuracion.puerto);
    mail.FieldByName("usuario").SetAsString(configuracion.usuario);
    mail.Post();
}

} // namespace Correo
