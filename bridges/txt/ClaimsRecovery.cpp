/*
 * Closes or marks issued the claims of gone bridges whose invoice is filed, after checking,
 * through EnTrabajo, each claim's file against the numbered work folders under the given roots.
 */
#include "ClaimsRecovery.h"

#include "Facturaa.h"
#include "TSession.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace BridgeTXT {

// Only the roots' direct subfolders are looked into; a root that cannot be listed, or an entry
// whose type cannot be read, counts as not holding the file.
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

TTomasCerradas CierraTomasArchivadas(TSession& session, const std::string& empresa,
                                     const std::vector<std::string>& raices,
                                     const std::function<EstadoDocumento(const TTomaVenta& toma)>& documento,
                                     const std::function<bool(const std::string& propietario)>& vivo) {
    TTomasCerradas hecho;
    // Without the claims table nothing is closed: both counts stay zero.
    if (!session.TableExists("FacturaaTomas"))
        return hecho;
    TFacturaa facturaa(session);
    facturaa.AgregaColumnas();
    for (const auto& [idVenta, toma] : facturaa.Ligadas(empresa)) {
        if (vivo(toma.propietario))
            continue;
        // An unissued claim with no serie is never given to `documento`; it stays open.
        if (!toma.emitida && (toma.serie.empty() || documento(toma) != EstadoDocumento::Archivado))
            continue;
        // A gone owner's file leaves its work folder only once a bridge took its claim over, so a
        // file not found is put away, unless the claim changed hands meanwhile.
        if (!toma.archivo.empty() && EnTrabajo(raices, toma.archivo)) {
            if (!toma.emitida) {
                facturaa.Emitida(idVenta);
                ++hecho.marcadas;
            }
        } else if (facturaa.CierraDe(idVenta, toma.propietario)) {
            ++hecho.cerradas;
        }
    }
    return hecho;
}

} // namespace BridgeTXT
