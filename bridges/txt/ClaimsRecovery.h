#pragma once
// Claims on sales whose invoice was issued, left open by bridges that were stopped between the
// filing and the putting away of their file (or whose invoice a recovery filed): closed when the file
// lies in no work folder; marked issued when it does, so that the bridge that takes the file over
// puts it away and closes the claim, as it does for a claim marked issued. A claim whose bridge runs
// is that bridge's to finish.

#include "ClaimDocument.h"

#include <functional>
#include <string>
#include <vector>

class TSession;

namespace BridgeTXT {

struct TTomaVenta;

struct TTomasCerradas {
    int cerradas = 0; // closed: no work folder holds their file
    int marcadas = 0; // marked issued: a work folder holds their file still
};

// Whether a numbered work folder of one of the roots (TTrabajoTXT::Raiz) holds the file `archivo`:
// its bridge's, or the one that took a stopped bridge's files over.
bool EnTrabajo(const std::vector<std::string>& raices, const std::string& archivo);

// The claims of the company `empresa` marked issued or tied to a document that `documento` says is
// filed (the claim's own document: its serie, folio and seal), but those whose owner `vivo` says is a
// running bridge that finishes them itself (a bridge's cycle finishes its own here). `raices` are
// the work folders' roots (TTrabajoTXT::Raiz) where a claim's file may lie. A claim whose owner changes
// meanwhile (a bridge took its file over) stays. Throws EDatabaseError.
TTomasCerradas CierraTomasArchivadas(TSession& session, const std::string& empresa,
                                     const std::vector<std::string>& raices,
                                     const std::function<EstadoDocumento(const TTomaVenta& toma)>& documento,
                                     const std::function<bool(const std::string& propietario)>& vivo);

} // namespace BridgeTXT
