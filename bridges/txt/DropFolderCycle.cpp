#include "DropFolderCycle.h"

#include "FileAccess.h"

#include "ClaimsRecovery.h"
#include "DatabaseCause.h"
#include "DialogService.h"
#include "ExceptionLog.h"
#include "Facturaa.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueJournal.h"
#include "LegacyText.h"
#include "OpenGuard.h"
#include "ProgramFolder.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "TrabajoTXT.h"
#include "UnattendedEditor.h"
#include "VigiaTXT.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace BridgeTXT {

namespace {

bool EsRegular(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::vector<std::string> ListPendingTxtFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() != fs::file_type::regular)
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
    ExceptionLog::AppendExceptionLog(text, fileName);
}

std::string MensajeDetenida(const std::string& fileName) {
    return "¡Error en lectura de archivo " + fileName + "\r\n¡Facturacion automatica detenida!";
}

std::string ProblemaDeDisco(const std::string& folder) {
    struct statvfs disco {};
    if (::statvfs(folder.c_str(), &disco) != 0)
        return {};
    const std::string carpeta = "la carpeta " + folder + " no admite escritura: ";
    if (disco.f_flag & ST_RDONLY)
        return carpeta + SystemErrorCause(EROFS);
    // Root writes into the blocks the file system keeps for it.
    const unsigned long long libres =
        (unsigned long long)(::geteuid() == 0 ? disco.f_bfree : disco.f_bavail) * disco.f_frsize;
    if (libres < kEspacioMinimo)
        return carpeta + "quedan " + std::to_string(libres / 1024) + " KB libres en su disco";
    // A small file, as a handover writes, made and removed.
    const int error = WriteProbeError(folder, 64 * 1024);
    return error != 0 ? carpeta + SystemErrorCause(error) : std::string();
}

std::string MensajeDisco(const std::string& fileName, const std::string& problema, const std::string& donde) {
    return "¡No se pudo facturar el archivo " + fileName + ": " + problema + "!\r\nEl archivo queda en " +
           donde +
           " y su venta se facturará al activar de nuevo la facturación automática, cuando la carpeta "
           "admita escritura.\r\n¡Facturacion automatica detenida!";
}

namespace {

// "el documento A1", "los documentos A1 y A2".
std::string Documentos(const std::vector<std::string>& nombres) {
    std::string lista;
    for (size_t i = 0; i < nombres.size(); ++i)
        lista += (i == 0 ? "" : i + 1 == nombres.size() ? " y " : ", ") + nombres[i];
    return (nombres.size() == 1 ? "el documento " : "los documentos ") + lista;
}

} // namespace

std::string MensajeEspera(const std::string& idVenta, const std::string& fileName,
                          const std::vector<std::string>& documentos, const std::string& donde) {
    const std::string espera =
        documentos.empty()
            ? "a que se termine un documento anterior de esta empresa, que retiene el siguiente folio"
            : "a que se sepa si " + Documentos(documentos) +
                  (documentos.size() == 1 ? " quedó timbrado" : " quedaron timbrados") +
                  ": mientras no se sepa, no se emite otro documento de esta empresa";
    return "La venta \"" + idVenta + "\" del archivo " + fileName + " espera " + espera +
           ". El archivo queda en " + donde +
           " y la venta se facturará en un ciclo siguiente de la facturación automática, en cuanto se sepa.";
}

std::string MensajeBaseOcupada(const std::string& idVenta, const std::string& fileName,
                               const std::string& causa, const std::string& donde) {
    const bool punto = !causa.empty() && causa.back() == '.';
    return causa + (punto ? "" : ".") + "\nLa venta \"" + idVenta + "\" del archivo " + fileName +
           " espera a que se desocupe la base de datos de la empresa: no es una falla del archivo. El "
           "archivo queda en " +
           donde + " y la venta se facturará en un ciclo siguiente de la facturación automática.";
}

std::string MensajeTimbreIncierto(const std::string& fileName, const std::string& documento,
                                  const std::string& donde) {
    return "¡No se sabe aún si quedó timbrada la factura " + documento + " del archivo " + fileName +
           "!\r\nEl archivo queda en " + donde +
           ": al activar de nuevo la facturación automática se buscará otra vez su timbre, en el disco o "
           "preguntando al servicio de timbrado; si quedó timbrada, se guarda y el archivo se archiva; si "
           "no, su venta se factura.\r\n¡Facturacion automatica detenida!";
}

std::string MensajeServicioSinTimbrar(const std::string& fileName, const std::string& servicio,
                                      const std::string& donde) {
    return "¡No se timbró la factura del archivo " + fileName + ": " + servicio +
           "!\r\nEl archivo queda en " + donde +
           " y su venta se facturará al activar de nuevo la facturación automática, cuando el servicio de "
           "timbrado pueda usar su libro de timbres.\r\n¡Facturacion automatica detenida!";
}

std::string MensajeBaseDeDatos(const std::string& fileName, const std::string& causa,
                               const std::string& donde) {
    const std::string despues =
        donde.empty() ? "El archivo pasó a " + (fs::path(ProgramFolder()) / "excepciones").string() +
                            ", con su registro."
                      : "No es una falla del archivo: queda en " + donde +
                            " y su venta se facturará, o se archivará si ya quedó facturada, al activar de "
                            "nuevo la facturación automática, cuando se pueda usar la base de datos de la "
                            "empresa.";
    // "… No se emitió el documento.": its last period gives way to the closing mark.
    const std::string dicho =
        !causa.empty() && causa.back() == '.' ? causa.substr(0, causa.size() - 1) : causa;
    return "¡No se pudo facturar el archivo " + fileName + ": " + dicho + "!\r\n" + despues +
           "\r\n¡Facturacion automatica detenida!";
}

TCicloTXT::TCicloTXT(TEditorDesatendido& editor, TSession& session, TTrabajoTXT& trabajo)
    : m_editor(editor), m_session(session), m_trabajo(trabajo) {}

namespace {
// excepciones/excepcion-recuperacion.txt: the log of what the recovery filed at a cycle's start.
constexpr const char* kRecoveryLog = "recuperacion.txt";
} // namespace

bool TCicloTXT::EscribePendientes(const std::string& fileName) {
    auto& lineas = m_trabajo.LineasPorEscribir();
    // A log whose line stays unwritten takes none after it.
    std::set<std::string> detenidos;
    for (auto it = lineas.begin(); it != lineas.end();) {
        if ((!fileName.empty() && it->first != fileName) || detenidos.count(it->first) != 0) {
            ++it;
            continue;
        }
        try {
            LogException(it->second, it->first);
            it = lineas.erase(it);
        } catch (const std::exception&) {
            detenidos.insert(it->first);
            ++it;
        }
    }
    return detenidos.empty();
}

bool TCicloTXT::Anota(const std::string& text, const std::string& fileName, bool guarda) {
    // The log lines of the cycle must not end it, nor be lost: a failure to write one is told on the
    // standard error stream, and the line waits for the disk to take it.
    if (EscribePendientes(fileName)) {
        try {
            LogException(text, fileName);
            return true;
        } catch (const std::exception& e) {
            std::cerr << "quenthora: " << e.what() << ": " << text << '\n';
        }
    }
    if (guarda)
        m_trabajo.LineasPorEscribir().emplace_back(fileName, text);
    return false;
}

void TCicloTXT::RecuperaTimbres(bool pendientes) {
    if (!Recupera)
        return;
    TRecuperacion hecho;
    try {
        hecho = Recupera();
    } catch (const std::exception& e) {
        hecho.log = std::string("No se pudo revisar el diario de timbrado: ") + e.what();
        hecho.pendientes = pendientes;
    }
    if (hecho.pendientes)
        m_trabajo.PorTerminar(true);
    // A log the disk does not take must not end the cycle.
    if (!hecho.log.empty())
        Anota(hecho.log, kRecoveryLog);
}

void TCicloTXT::iniciaCiclo() {
    bool fallido = false;
    bool espera = false;
    // What an earlier cycle left for a busy database is said again below when it stays.
    const bool pendientes = m_trabajo.PorTerminar();
    m_trabajo.PorTerminar(false);
    EscribePendientes();
    // A stamp a stopped program left unfiled is filed before any claim waits on it, and so are this
    // bridge's stamped documents whose records met the database busy.
    RecuperaTimbres(pendientes);
    // What stopped bridges left comes first: their sales are taken already.
    if (Activa()) {
        const TTrabajoTXT::Adopcion adopta = [this](const std::string& ruta, const std::string& nombre) {
            return Adopta(ruta, nombre);
        };
        for (const std::string& archivo : m_trabajo.Pendientes(adopta)) {
            m_disco.clear();
            m_motivo.clear();
            const Paso paso = ProcesaTomado(archivo);
            if (paso == Paso::Fallido) {
                fallido = true;
                Detenida(archivo);
                break;
            }
            if (paso == Paso::Espera) {
                espera = true;
                break;
            }
        }
    }
    if (!fallido)
        CierraEmitidas();
    while (!cola.empty() && !fallido && !espera && Activa()) {
        const std::string archivo = cola.front();
        m_disco.clear();
        m_motivo.clear();
        const Paso paso = Procesa(archivo);
        if (paso == Paso::Fallido) {
            fallido = true;
            Detenida(archivo);
        }
        espera = paso == Paso::Espera;
        cola.erase(cola.begin());
        ColaCambia();
    }
    // Every sale after one that waits would wait for the same folio: the files stay in the drop
    // folder for the next cycle, which the poll runs.
    if (espera && !cola.empty()) {
        cola.clear();
        ColaCambia();
    }
    m_editor.Desatendido(false);
    m_editor.AntesDeTimbrar(nullptr);
    if (!cola.empty())
        return;
    if (m_editor.Abierto())
        m_editor.Cierra();
    Poll(!fallido);
}

std::string TCicloTXT::DiscoSinEspacio() const {
    const fs::path programa = ProgramFolder();
    for (const std::string& carpeta :
         {(programa / "db").string(), (programa / "excepciones").string(), m_trabajo.RaizActual()})
        if (std::string problema = ProblemaDeDisco(carpeta); !problema.empty())
            return problema;
    return {};
}

void TCicloTXT::Detenida(const std::string& fileName) {
    // A disk that takes no write is no fault of the file: the message says which folder stopped it.
    if (m_disco.empty())
        m_disco = DiscoSinEspacio();
    const std::string donde = EsRegular(m_trabajo.Ruta(fileName)) ? m_trabajo.Carpeta() : carpeta;
    Dialogs().MessageBox(" Importar Facturas",
                         !m_disco.empty()    ? MensajeDisco(fileName, m_disco, donde)
                         : !m_motivo.empty() ? m_motivo
                                             : MensajeDetenida(fileName),
                         MsgIcon::Warning, MsgButtons::Ok);
    Detiene();
    Poll(false);
}

TCicloTXT::Paso TCicloTXT::Procesa(const std::string& fileName) {
    std::string error;
    switch (m_trabajo.Toma(carpeta, fileName, error)) {
    case TTrabajoTXT::Resultado::Tomado:
        return ProcesaTomado(fileName);
    case TTrabajoTXT::Resultado::Ausente:
        // Another bridge took it first (or it was taken away): no exception of this file, and
        // the bridge that took it keeps its log.
        return Paso::Omitido;
    case TTrabajoTXT::Resultado::Ocupado:
        Espera("El archivo " + fileName + " espera: la carpeta de trabajo " + m_trabajo.Carpeta() +
                   " tiene aún uno del mismo nombre.",
               fileName);
        return Paso::Omitido;
    case TTrabajoTXT::Resultado::Fallo:
        break;
    }
    Anota("¡No se pudo tomar el archivo " + fileName + " de la carpeta de origen!: " + error, fileName);
    return Paso::Fallido;
}

TCicloTXT::Paso TCicloTXT::ProcesaTomado(const std::string& fileName) {
    const std::string ruta = m_trabajo.Ruta(fileName);
    m_buffer.clear();
    m_idVenta.clear();
    // Only a regular file is read: a link could point anywhere.
    if (!EsRegular(ruta)) {
        Rechaza(fileName, "¡El archivo " + fileName + " no es un archivo regular; no se toma!");
        return Paso::Omitido;
    }
    const std::optional<std::string> bytes = ReadFileContents(ruta);
    if (!bytes) {
        Anota("¡No se pudo leer el archivo " + ruta + "!: " + SystemErrorCause(errno), fileName);
        return Paso::Fallido;
    }
    m_buffer = *bytes;
    m_idVenta = IdVenta(m_buffer);

    bool conocida = false;
    try {
        if (!m_idVenta.empty()) {
            TFacturaa facturaa(m_session);
            const std::optional<TTomaVenta> toma = facturaa.Abierta(m_idVenta);
            // The claim of this very file by a bridge that stopped (or by this one, before it
            // stopped): finished here. A claim of a bridge that runs is that bridge's.
            if (toma && toma->archivo == fileName &&
                (toma->propietario == m_trabajo.Duenio() || !m_trabajo.Vivo(toma->propietario)))
                return Reanuda(fileName, *toma);
            conocida = facturaa.Conoce(m_idVenta);
        }
    } catch (const std::exception& e) {
        if (DatabaseBusy(e))
            return PasoDe(EsperaBase(fileName, "No se pudo consultar la venta en Facturaa", e));
        FallaBase(fileName, "No se pudo consultar la venta en Facturaa", e);
        return Paso::Fallido;
    }
    if (conocida)
        return Repetida(fileName);
    m_editor.Desatendido(true);
    return PasoDe(ImportTxtInvoice(fileName));
}

TCicloTXT::Paso TCicloTXT::Repetida(const std::string& fileName) {
    std::optional<TTomaVenta> toma;
    bool documento = true;
    bool huerfana = false;
    EstadoDocumento estado = EstadoDocumento::Ausente;
    try {
        TFacturaa facturaa(m_session);
        toma = facturaa.Abierta(m_idVenta);
        if (toma && !toma->emitida && !toma->serie.empty())
            estado = EstadoDe(*toma);
        // A sale without an open claim was issued: its claim closed once its file was put away. One
        // whose document is stamped and filed was issued too, its records written or not.
        documento = !toma || toma->emitida || estado == EstadoDocumento::Archivado;
        // A stopped bridge's claim whose file no work folder holds (removed by hand) is finished with
        // this file, as it would have been with its own.
        huerfana =
            !documento && toma->propietario != m_trabajo.Duenio() && !m_trabajo.Vivo(toma->propietario) &&
            !EnTrabajo({m_trabajo.RaizActual()}, toma->archivo) &&
            facturaa.Adopta(m_idVenta, toma->propietario, m_trabajo.Duenio(), m_trabajo.Numero(), fileName);
    } catch (const std::exception& e) {
        if (DatabaseBusy(e))
            return PasoDe(EsperaBase(fileName, "No se pudo consultar la venta en Facturaa", e));
        FallaBase(fileName, "No se pudo consultar la venta en Facturaa", e);
        return Paso::Fallido;
    }
    if (documento)
        return Aparta("repetidos", fileName) ? Paso::Siguiente : Paso::Fallido;
    if (huerfana) {
        Anota("La venta \"" + m_idVenta + "\" quedó tomada con el archivo " + toma->archivo +
                  " por un puente que se detuvo, y ese archivo no está en ninguna carpeta de trabajo; la "
                  "venta se termina con el archivo " +
                  fileName + ".",
              fileName);
        toma->propietario = m_trabajo.Duenio();
        toma->archivo = fileName;
        return Reanuda(fileName, *toma);
    }
    // A claim of this very file is a running bridge's here: ProcesaTomado finishes any other.
    const std::string quien =
        toma->propietario == m_trabajo.Duenio() ? "" : " por " + QuienTiene(toma->propietario);
    const std::string con = toma->archivo == fileName ? "" : " con el archivo " + toma->archivo;
    // A document sent to stamping whose stamp is not known yet may be the sale's invoice.
    const std::string factura = estado == EstadoDocumento::EnCurso
                                    ? "; su factura " + toma->serie + std::to_string(toma->folio) +
                                          " se envió a timbrar y aún no se sabe si quedó timbrada"
                                    : " y aún no tiene factura";
    Espera("La venta \"" + m_idVenta + "\" del archivo " + fileName + " está tomada" + quien + con + factura +
               ". El archivo queda en " + m_trabajo.Carpeta() +
               " hasta que se termine esa venta: si se factura, irá a repetidos; si no, se facturará con "
               "este archivo." +
               SiEstaDetenido(toma->propietario),
           fileName);
    return Paso::Omitido;
}

std::string TCicloTXT::QuienTiene(const std::string& propietario) const {
    if (!m_trabajo.Vivo(propietario))
        return "un puente que se detuvo";
    return TTrabajoTXT::DeEstePrograma(propietario) ? "otro puente en marcha"
                                                    : "un puente de otro programa que sigue abierto";
}

std::string TCicloTXT::SiEstaDetenido(const std::string& propietario) const {
    // Of another program only that it runs is known; a bridge of it that stopped keeps its claims
    // until it is armed again or its program ends, and the next cycle here then takes its files over.
    if (propietario == m_trabajo.Duenio() || !m_trabajo.Vivo(propietario) ||
        TTrabajoTXT::DeEstePrograma(propietario))
        return {};
    return " Si ese puente está detenido, la venta espera a que se active de nuevo su facturación "
           "automática o a que termine ese programa.";
}

TCicloTXT::Paso TCicloTXT::PasoDe(int entregado) {
    return entregado == 0 ? Paso::Siguiente : entregado > 0 ? Paso::Espera : Paso::Fallido;
}

EstadoDocumento TCicloTXT::EstadoDe(const TTomaVenta& toma) {
    return Documento ? Documento(toma.serie, toma.folio, toma.sello) : EstadoDocumento::EnCurso;
}

void TCicloTXT::Espera(const std::string& text, const std::string& fileName) {
    if (m_trabajo.PrimeraVez(fileName + "\n" + text))
        Anota(text, fileName);
}

std::string TCicloTXT::BaseOcupada(const std::string& idVenta, const std::string& fileName,
                                   const std::string& paso, const std::exception& e,
                                   const std::string& donde) const {
    return MensajeBaseOcupada(idVenta, fileName, CausaEnBase(paso, e), donde);
}

std::string TCicloTXT::CausaEnBase(const std::string& paso, const std::exception& e) const {
    // The roads' failures name the database already; the table layer's say only the cause.
    const std::string texto = e.what();
    return texto.find(m_session.DatabasePath()) != std::string::npos
               ? texto
               : CompanyDatabaseFailure(paso, m_session, e);
}

void TCicloTXT::FallaBase(const std::string& fileName, const std::string& paso, const std::exception& e) {
    const std::string causa = CausaEnBase(paso, e);
    Anota("¡" + causa + "!", fileName);
    m_motivo = MensajeBaseDeDatos(fileName, causa, m_trabajo.Carpeta());
}

void TCicloTXT::EsperaOcupada(const std::string& text, const std::string& fileName) {
    // Once per file, whichever step the database stops next while it stays busy.
    if (m_trabajo.PrimeraVez(fileName + "\nbase de datos ocupada"))
        Anota(text, fileName);
}

int TCicloTXT::EsperaBase(const std::string& fileName, const std::string& paso, const std::exception& e) {
    EsperaOcupada(BaseOcupada(m_idVenta, fileName, paso, e, m_trabajo.Carpeta()), fileName);
    // The sale is this bridge's own when the next cycle takes it up, not what a stopped one left.
    m_trabajo.MarcaEnEspera(fileName, true);
    return 1;
}

TCicloTXT::Paso TCicloTXT::Reanuda(const std::string& fileName, const TTomaVenta& toma) {
    TFacturaa facturaa(m_session);
    try {
        if (toma.empresa != empresa) {
            Espera("La venta \"" + m_idVenta + "\" quedó tomada en la empresa " + toma.empresa +
                       "; se terminará cuando esa empresa esté abierta.",
                   fileName);
            return Paso::Omitido;
        }
        const bool propia = toma.propietario == m_trabajo.Duenio();
        if (!propia && !facturaa.Adopta(m_idVenta, toma.propietario, m_trabajo.Duenio(), m_trabajo.Numero()))
            return Paso::Omitido;
        if (toma.emitida)
            return Termina(fileName, false);
        if (!toma.serie.empty()) {
            switch (EstadoDe(toma)) {
            case EstadoDocumento::Archivado:
                // A copy of the sale's file sent again goes to repetidos as it is put away, whatever
                // the claim says.
                if (CopiaDeArchivada(fileName))
                    return Termina(fileName, false);
                // This bridge's own claim was left open by a busy database or a file it could not
                // put away, not by a stop.
                Anota("La factura " + toma.serie + std::to_string(toma.folio) + " de la venta \"" +
                          m_idVenta + "\" se emitió" +
                          (propia ? std::string() : std::string(" antes de detenerse el puente")) +
                          "; se archiva el archivo.",
                      fileName);
                facturaa.Emitida(m_idVenta);
                return Termina(fileName, false);
            case EstadoDocumento::EnCurso:
                Espera("La venta \"" + m_idVenta + "\" espera la recuperación del timbre de la factura " +
                           toma.serie + std::to_string(toma.folio) + ".",
                       fileName);
                return Paso::Omitido;
            case EstadoDocumento::Ausente:
                break;
            }
        }
        // Nothing was stamped for it: the sale is free again and is issued now.
        facturaa.Suelta(m_idVenta);
    } catch (const std::exception& e) {
        if (DatabaseBusy(e))
            return PasoDe(
                EsperaBase(fileName, "No se pudo terminar la venta \"" + m_idVenta + "\" en Facturaa", e));
        FallaBase(fileName, "No se pudo terminar la venta \"" + m_idVenta + "\" en Facturaa", e);
        return Paso::Fallido;
    }
    if (toma.rechazada) {
        // The journal handed the folio back on the service's refusal (the log may end saying that it
        // may be stamped, when it was asked again later); it may be another document's by now.
        Anota("La factura " + toma.serie + std::to_string(toma.folio) + " de la venta \"" + m_idVenta +
                  "\" no quedó timbrada: el servicio de timbrado la rechazó y su folio se devolvió. "
                  "La venta se factura ahora.",
              fileName);
    } else if (!toma.sello.empty()) {
        // A claim of an earlier version, which kept no refusal: only what is missing is known.
        Anota("La factura " + toma.serie + std::to_string(toma.folio) + " de la venta \"" + m_idVenta +
                  "\" no se encontró timbrada: el diario de timbrado no la tiene abierta ni registrada y "
                  "no hay archivo timbrado de ella. La venta se factura ahora.",
              fileName);
    } else if (!m_trabajo.EnEspera(fileName)) {
        // A sale that waited for an earlier document is this bridge's own, said when it began to wait.
        Anota("La venta \"" + m_idVenta + "\" quedó sin factura al detenerse el puente; se factura ahora.",
              fileName);
    }
    m_editor.Desatendido(true);
    return PasoDe(ImportTxtInvoice(fileName));
}

bool TCicloTXT::Adopta(const std::string& ruta, const std::string& fileName) {
    // A file that cannot be read or names no sale has no claim; its checks come once it is taken.
    const std::optional<std::string> bytes = EsRegular(ruta) ? ReadFileContents(ruta) : std::nullopt;
    const std::string idVenta = bytes ? IdVenta(*bytes) : std::string();
    if (idVenta.empty())
        return true;
    std::string propietario;
    try {
        TFacturaa facturaa(m_session);
        const std::optional<TTomaVenta> toma = facturaa.Abierta(idVenta);
        if (!toma || toma->archivo != fileName || toma->propietario == m_trabajo.Duenio())
            return true;
        propietario = toma->propietario;
        if (!m_trabajo.Vivo(propietario))
            return facturaa.Adopta(idVenta, propietario, m_trabajo.Duenio(), m_trabajo.Numero());
    } catch (const std::exception& e) {
        if (DatabaseBusy(e))
            EsperaOcupada(BaseOcupada(idVenta, fileName, "No se pudo consultar la venta en Facturaa", e,
                                      fs::path(ruta).parent_path().string()),
                          fileName);
        else
            Anota("¡No se pudo consultar la venta en Facturaa!: " + std::string(e.what()), fileName);
        return false;
    }
    Espera("La venta \"" + idVenta + "\" del archivo " + ruta + " está tomada por " +
               QuienTiene(propietario) + "; el archivo espera a que ese puente la termine." +
               SiEstaDetenido(propietario),
           fileName);
    return false;
}

void TCicloTXT::CierraEmitidas() {
    // A bridge stopped between putting an issued sale's file away and closing its claim, or this one
    // met the database busy as it closed it: its file is in no work folder, the claim stays. One
    // whose file a work folder holds is finished by the bridge that takes it. Another running
    // bridge's claims are its own.
    try {
        CierraTomasArchivadas(
            m_session, empresa, {m_trabajo.RaizActual()},
            [this](const TTomaVenta& toma) { return EstadoDe(toma); },
            [this](const std::string& propietario) {
                return propietario != m_trabajo.Duenio() && m_trabajo.Vivo(propietario);
            });
    } catch (const std::exception& e) {
        // Tried again at the next cycle, which the poll runs while the database stays busy.
        if (DatabaseBusy(e))
            m_trabajo.PorTerminar(true);
        else
            std::cerr << "No se pudieron cerrar las ventas emitidas en Facturaa: " << e.what() << '\n';
    }
}

TCicloTXT::Paso TCicloTXT::Termina(const std::string& fileName, bool copia) {
    if (copia && !Copia("ignorados", fileName))
        return Paso::Fallido;
    if (Archiva(fileName).empty())
        return Paso::Fallido;
    try {
        TFacturaa(m_session).Cierra(m_idVenta);
    } catch (const std::exception& e) {
        // The open claim is only what stays of the issued sale; the file is put away, and a later
        // cycle closes the claim (CierraEmitidas), one the poll runs while the database stays busy.
        const bool ocupada = DatabaseBusy(e);
        if (ocupada)
            m_trabajo.PorTerminar(true);
        Anota("La venta \"" + m_idVenta + "\" está facturada, pero " +
                  CompanyDatabaseFailure("no se pudo cerrar la venta en Facturaa", m_session, e) +
                  (ocupada ? ". Se cerrará en un ciclo siguiente de la facturación automática, en cuanto se "
                             "desocupe la base de datos."
                           : ". Se intentará de nuevo en un ciclo siguiente de la facturación automática."),
              fileName);
    }
    return Paso::Siguiente;
}

namespace {

// "GENERAR1 (2).txt" for "GENERAR1.txt" and 2: the number before the extension, the name cut
// between whole characters when it would pass the longest name the file systems take.
std::string NombreNumerado(const std::string& fileName, int n) {
    const size_t punto = fileName.rfind('.');
    const std::string extension = punto == std::string::npos ? std::string() : fileName.substr(punto);
    std::string base = punto == std::string::npos ? fileName : fileName.substr(0, punto);
    const std::string marca = " (" + std::to_string(n) + ")";
    const size_t cabe = ExceptionLog::kMaxLogNameBytes - marca.size() - extension.size();
    if (base.size() > cabe) {
        size_t fin = cabe;
        while (fin > 0 && (static_cast<unsigned char>(base[fin]) & 0xC0) == 0x80)
            --fin;
        base.resize(fin);
    }
    return base + marca + extension;
}

// Whether `nombre` is the name procesados keeps a file of `fileName` under: the name itself, or that
// name numbered as Archiva numbers it.
bool NombreDeArchivada(const std::string& nombre, const std::string& fileName) {
    if (nombre == fileName)
        return true;
    const size_t abre = nombre.rfind(" (");
    if (abre == std::string::npos)
        return false;
    int n = 0;
    const char* desde = nombre.data() + abre + 2;
    const auto [fin, error] = std::from_chars(desde, nombre.data() + nombre.size(), n);
    return error == std::errc() && fin != desde && n >= 2 && NombreNumerado(fileName, n) == nombre;
}

} // namespace

std::optional<std::string> TCicloTXT::CopiaDeArchivada(const std::string& fileName) const {
    if (m_idVenta.empty())
        return std::nullopt;
    // The sale's own file may have been kept under a numbered name, its name taken by another sale's.
    const fs::path procesados = fs::path(ProgramFolder()) / "procesados";
    std::error_code ec;
    for (fs::directory_iterator it(procesados, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nombre = it->path().filename().string();
        if (!NombreDeArchivada(nombre, fileName) || !EsRegular(it->path().string()))
            continue;
        const std::optional<std::string> previo = ReadFileContents(it->path().string());
        if (previo && IdVenta(*previo) == m_idVenta)
            return nombre;
    }
    return std::nullopt;
}

std::string TCicloTXT::Archiva(const std::string& fileName) {
    // The file an invoice was made from is what procesados keeps of that sale: it is never written
    // over.
    bool ocupado = false;
    if (Aparta("procesados", fileName, fileName, &ocupado))
        return "procesados";
    if (!ocupado)
        return {};
    if (const std::optional<std::string> archivada = CopiaDeArchivada(fileName)) {
        const std::string conElArchivo =
            *archivada == fileName ? "con el archivo del mismo nombre" : "con el archivo " + *archivada;
        Anota("El archivo " + fileName + " es otra copia de la venta \"" + m_idVenta +
                  "\", que ya se facturó " + conElArchivo +
                  " que está en procesados; esta copia va a repetidos.",
              fileName);
        return Aparta("repetidos", fileName) ? "repetidos" : std::string();
    }
    for (int n = 2;; ++n) {
        const std::string nombre = NombreNumerado(fileName, n);
        if (Aparta("procesados", fileName, nombre, &ocupado)) {
            Anota("En procesados ya hay un archivo " + fileName +
                      " de otra venta, que se conserva; este, de la "
                      "venta \"" +
                      m_idVenta + "\", se guardó allí como " + nombre + ".",
                  fileName);
            return "procesados";
        }
        if (!ocupado)
            return {};
    }
}

int TCicloTXT::ImportTxtInvoice(const std::string& fileName) {
    if (fileName.compare(0, 7, "GENERAR") != 0)
        return Rechaza(
            fileName,
            "¡Error en lectura de archivo!,¡no se encontro el identificador \"GENERAR\" (mayusculas)!");
    // Facturaa cannot hold such an id.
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
    TFacturaa facturaa(m_session);
    try {
        TTomaVenta toma;
        toma.empresa = empresa;
        toma.duenio = m_trabajo.Numero();
        toma.propietario = m_trabajo.Duenio();
        toma.archivo = fileName;
        // Another bridge took the same sale a moment ago.
        if (!facturaa.Toma(m_idVenta, toma))
            return Repetida(fileName) == Paso::Fallido ? -1 : 0;
    } catch (const std::exception& e) {
        // The file stays in the work folder and is taken up again by the next cycle.
        if (DatabaseBusy(e))
            return EsperaBase(fileName, "No se pudo tomar la venta \"" + m_idVenta + "\" en Facturaa", e);
        FallaBase(fileName, "No se pudo tomar la venta \"" + m_idVenta + "\" en Facturaa", e);
        return -1;
    }
    return Entrega(fileName);
}

int TCicloTXT::Entrega(const std::string& fileName) {
    TFacturaa facturaa(m_session);
    const std::string idVenta = m_idVenta;
    // The claim names the document before anything is sent: a bridge stopped during the stamping
    // leaves a claim that tells whether its invoice exists.
    m_editor.AntesDeTimbrar([this, idVenta](const std::string& serie, int folio) {
        // Inside the transaction that opens the journal's entry: the seal is the document's own.
        TFacturaa(m_session).Liga(idVenta, serie, folio, SelloDelDiario(m_session, empresa, serie, folio));
    });
    std::string fallo;
    bool generada = false;
    // Earlier documents that hold the next folio made the sale wait: no fault of its file.
    std::optional<IssueJournal::EFolioHeld> retenido;
    // The stamping service could not use its ledger: no fault of the sale either.
    std::string servicio;
    // Another program held the company database longer than the busy wait: nor is that.
    std::optional<EDatabaseError> ocupada;
    // Any other failure of the company database: the step, the database and why.
    std::string base;
    try {
        m_editor.Abre();
        if (!m_editor.Abierto()) {
            fallo = "¡No se pudo abrir la factura!";
        } else {
            m_editor.Importa(m_trabajo.Ruta(fileName), fileName);
            // The editor's reasons are in the log already.
            if (m_editor.Resultado()) {
                generada = true;
                m_editor.Genera();
            }
        }
    } catch (const IssueJournal::EFolioHeld& e) {
        retenido = e;
    } catch (const IssueJournal::EServiceCannotStamp& e) {
        servicio = e.what();
    } catch (const ExceptionLog::ELineNotWritten& e) {
        // The editor's log took no line: what that line said is what happened, not that the disk
        // refused it (told on the standard error stream), and the log gets it once it can.
        std::cerr << "quenthora: " << e.what() << ": " << e.Detail() << '\n';
        fallo = e.Text();
    } catch (const EDatabaseError& e) {
        if (DatabaseBusy(e)) {
            ocupada = e;
        } else {
            base = CausaEnBase("No se pudo facturar la venta \"" + idVenta + "\"", e);
            fallo = "¡Error al facturar el archivo!: " + base;
        }
    } catch (const std::exception& e) {
        fallo = "¡Error al facturar el archivo!: " + std::string(e.what());
    }
    m_editor.AntesDeTimbrar(nullptr);
    m_trabajo.MarcaEnEspera(fileName, bool(retenido));
    if (retenido) {
        // Its file and its claim stay; the wait is logged once for as long as it lasts.
        Espera(MensajeEspera(idVenta, fileName, retenido->Documents(), m_trabajo.Carpeta()) + "\n" +
                   IssueJournal::WithoutClosingLine(retenido->what()),
               fileName);
        return 1;
    }
    if (!servicio.empty()) {
        // Every sale would meet the same: its file and its claim stay for the next cycle, which the
        // user starts once the service's ledger is set right.
        Anota(servicio, fileName);
        m_motivo = MensajeServicioSinTimbrar(fileName, servicio, m_trabajo.Carpeta());
        return -1;
    }
    try {
        const bool emitida = fallo.empty() && !ocupada && generada && m_editor.Resultado();
        if (!emitida) {
            // A failure after the claim was tied may have come after the stamp.
            const std::optional<TTomaVenta> toma = facturaa.Abierta(idVenta);
            const std::string falla = ocupada ? std::string(ocupada->what()) : fallo;
            if (!falla.empty() && toma && !toma->serie.empty()) {
                const EstadoDocumento estado = toma->emitida ? EstadoDocumento::Archivado : EstadoDe(*toma);
                if (estado == EstadoDocumento::EnCurso) {
                    Anota(falla, fileName);
                    m_motivo = MensajeTimbreIncierto(fileName, toma->serie + std::to_string(toma->folio),
                                                     m_trabajo.Carpeta());
                    return -1;
                }
                if (estado == EstadoDocumento::Archivado) {
                    Anota(falla, fileName);
                    facturaa.Emitida(idVenta);
                    return Termina(fileName, true) == Paso::Siguiente ? 0 : -1;
                }
            }
            // Nothing was stamped: the file and its claim stay, and a later cycle takes the sale up
            // again (Reanuda) once the database is free.
            if (ocupada)
                return EsperaBase(fileName, "No se pudo facturar el archivo " + fileName, *ocupada);
            // A disk that took no write may have failed the import or the issue: the file and its
            // claim stay, and the next cycle takes the sale up again (Reanuda).
            m_disco = DiscoSinEspacio();
            if (!m_disco.empty()) {
                // The sale is taken up again and says anew what it meets.
                if (!fallo.empty())
                    Anota(fallo, fileName, false);
                return -1;
            }
            facturaa.Suelta(idVenta);
            // The stop says what the database did, not that the file could not be read.
            if (!base.empty())
                m_motivo = MensajeBaseDeDatos(fileName, base, {});
            if (!generada || !fallo.empty())
                return Rechaza(fileName, fallo);
            // Handed to "Generar Factura" and not issued: the file to ignorados, the cycle goes on.
            return Aparta("ignorados", fileName) ? 0 : -1;
        }
        // A claim tied to its document tells by that document that the sale was issued; one that
        // is not is marked so before the file moves.
        const std::optional<TTomaVenta> toma = facturaa.Abierta(idVenta);
        if (!toma || toma->serie.empty())
            facturaa.Emitida(idVenta);
        // The transaction that writes the records of its document marks the claim issued: without
        // that mark they wait (the database held by another program), and a later cycle writes them.
        else if (!toma->emitida)
            m_trabajo.PorTerminar(true);
    } catch (const std::exception& e) {
        // The file and the claim stay: the next cycle finishes them.
        if (DatabaseBusy(e))
            return EsperaBase(fileName, "No se pudo registrar la venta \"" + idVenta + "\" en Facturaa", e);
        FallaBase(fileName, "No se pudo registrar la venta \"" + idVenta + "\" en Facturaa", e);
        return -1;
    }
    return Termina(fileName, true) == Paso::Siguiente ? 0 : -1;
}

int TCicloTXT::Rechaza(const std::string& fileName, const std::string& reason) {
    // Refused without its reason written, the file would read as refused for nothing: on a disk that
    // takes no write it stays, and is taken up again once it does; otherwise its reason waits for
    // its log.
    if (!reason.empty() && !Anota(reason, fileName, false)) {
        m_disco = DiscoSinEspacio();
        if (!m_disco.empty())
            return -1;
        m_trabajo.LineasPorEscribir().emplace_back(fileName, reason);
    }
    Aparta("excepciones", fileName);
    return -1;
}

bool TCicloTXT::Copia(const std::string& folder, const std::string& fileName) {
    const fs::path destino = fs::path(ProgramFolder()) / folder;
    std::error_code ec;
    fs::create_directories(destino, ec);
    const std::string ruta = (destino / fileName).string();
    const bool copiada = !ec && ReplaceFileContents(ruta, m_buffer, std::nullopt, true);
    if (!copiada)
        Anota("¡No se pudo guardar la copia " + ruta + "!: " + SystemErrorCause(ec ? ec.value() : errno),
              fileName);
    return copiada;
}

bool TCicloTXT::Aparta(const std::string& folder, const std::string& fileName, const std::string& nombre,
                       bool* ocupado) {
    const fs::path destino = fs::path(ProgramFolder()) / folder;
    std::error_code ec;
    fs::create_directories(destino, ec);
    const std::string desde = m_trabajo.Ruta(fileName);
    const std::string hacia = (destino / (nombre.empty() ? fileName : nombre)).string();
    const bool nuevo = ocupado != nullptr;
    if (nuevo)
        *ocupado = false;
    // The work folder may lie on another file system (inside the drop folder).
    if (!ec && MoveFile(desde, hacia, !nuevo))
        return true;
    const int error = ec ? ec.value() : errno;
    if (nuevo && !ec && error == EEXIST) {
        *ocupado = true;
        return false;
    }
    Anota("¡No se pudo mover el archivo a " + hacia + "!: " + SystemErrorCause(error), fileName);
    return false;
}

} // namespace BridgeTXT
