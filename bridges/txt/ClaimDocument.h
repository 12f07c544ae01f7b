#pragma once
// The document a claim on a drop-file sale asked for. A folio is no document: the service may refuse
// the one a claim asked for, its folio goes back and another road's document takes it. So a claim
// tied to its document keeps that document's seal, written in the same transaction as the stamp
// journal's entry, and only a stamped document with that seal finishes its sale. The transaction that
// records that document marks the claim issued, and the one that hands its folio back on a refusal
// marks it refused (TFacturaa::Desenlace): the company's records finish the sale even once the
// entry is closed and the stamped file is gone.

#include <cstdint>
#include <string>

class TSession;

namespace BridgeTXT {

// Where the document a claim was tied to stands.
enum class EstadoDocumento : uint8_t {
    Archivado, // stamped and filed: the sale was issued (its records may wait still)
    EnCurso,   // its stamp may have been given and is not filed yet: wait for its recovery
    Ausente // never stamped (its folio handed back, perhaps another document's now): the sale can be issued
};

// The document `serie` `folio` of a company that carries `sello`: filed when its stamped file lies
// under xmlexped or pendientes (its entry still stamping while its records wait), or the stamp
// journal's entry of it is recorded; on its way while that entry is still stamping and no stamped
// file of it is on disk, so its recovery files it. Without a seal (a claim of an earlier version),
// by serie and folio alone: any stamped file or report row of them, or their entry stamping.
EstadoDocumento DocumentoDe(TSession& session, const std::string& programFolder,
                            const std::string& companyKey, const std::string& issuerRfc,
                            const std::string& serie, int folio, const std::string& sello = {});

// The seal of the sealed text that the company's stamp journal holds for `serie` `folio` (inside the
// transaction that opens the entry, the document about to be stamped); empty when there is none.
std::string SelloDelDiario(TSession& session, const std::string& companyKey, const std::string& serie,
                           int folio);

} // namespace BridgeTXT
