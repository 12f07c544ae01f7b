#include "ClaimsRecovery.h"

#include "Facturaa.h"
#include "TSession.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace BridgeTXT {

namespace {

// Whether a numbered work folder of one of the roots holds the file: its bridge's, or the one that
// took a stopped bridge's files over.
bool EnTrabajo(const std::vector<std::string>& raices, const std::string& archivo) {
    for (const std::string& raiz : raices) {
        std::error_code ec;
        for (fs::directory_iterator it(raiz, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError) && fs::exists(it->path() / archivo, typeError))
                return true;
        }
    }
    return false;
}

} // namespace

TTomasCerradas
CierraTomasArchivadas(TSession& session, const std::string& empresa, const std::vector<std::string>& raices,
                      const std::function<EstadoDocumento(const std::string& serie, int folio)>& documento) {
    TTomasCerradas hecho;
    if (!session.TableExists("FacturaaTomas"))
        return hecho;
    TFacturaa facturaa(session);
    for (const auto& [idVenta, toma] : facturaa.Ligadas(empresa)) {
        if (documento(toma.serie, toma.folio) != EstadoDocumento::Archivado)
            continue;
        if (!toma.archivo.empty() && EnTrabajo(raices, toma.archivo)) {
            facturaa.Emitida(idVenta);
            ++hecho.marcadas;
        } else {
            facturaa.Cierra(idVenta);
            ++hecho.cerradas;
        }
    }
    return hecho;
}

} // namespace BridgeTXT
