#include "ClaimDocument.h"

#include "IssueJournal.h"
#include "JournalInternal.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "StoredDocumentPath.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace BridgeTXT {

namespace {

// The stamp journal's entry of the serie and folio: its state and, with `sellado`, its sealed text.
std::optional<std::pair<std::string, std::string>> Entrada(TSession& session, const std::string& companyKey,
                                                           const std::string& serie, int folio,
                                                           bool sellado = true) {
    const std::string tabla = companyKey + "ctr_emision";
    if (!session.TableExists(tabla))
        return std::nullopt;
    TQuery q(session);
    q.SQL.Add(std::string("select estado, ") + (sellado ? "coalesce(solicitud, '')" : "''") + " from " +
              QuoteIdent(tabla) + " where serie = :serie and folio = :folio");
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    OpenGuard abierta(q);
    if (q.Eof())
        return std::nullopt;
    return std::make_pair(q.Fields[0].AsString(), q.Fields[1].AsString());
}

// A claim of an earlier version names its document by serie and folio alone.
EstadoDocumento PorFolio(TSession& session, const std::string& programFolder, const std::string& companyKey,
                         const std::string& issuerRfc, const std::string& serie, int folio) {
    const std::string prefijo = serie + std::to_string(folio) + "-";
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(programFolder) / "xmlexped" / issuerRfc, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefijo.size(), prefijo) == 0 && it->path().extension() == ".xml")
            return EstadoDocumento::Archivado;
    }
    const std::string reportes =
        Catalogue::TableName(*Catalogue::FindTable("CFD_Reports"), companyKey, 1, 2000);
    if (session.TableExists(reportes)) {
        TQuery q(session);
        q.SQL.Add("select 1 from " + QuoteIdent(reportes) +
                  " where serie = :serie and folio = :folio limit 1");
        q.ParamByName("serie").SetAsString(serie);
        q.ParamByName("folio").SetAsInteger(folio);
        OpenGuard abierta(q);
        if (!q.Eof())
            return EstadoDocumento::Archivado;
    }
    const auto entrada = Entrada(session, companyKey, serie, folio, false);
    return entrada && entrada->first == IssueJournal::kStamping ? EstadoDocumento::EnCurso
                                                                : EstadoDocumento::Ausente;
}

} // namespace

EstadoDocumento DocumentoDe(TSession& session, const std::string& programFolder,
                            const std::string& companyKey, const std::string& issuerRfc,
                            const std::string& serie, int folio, const std::string& sello) {
    if (sello.empty())
        return PorFolio(session, programFolder, companyKey, issuerRfc, serie, folio);
    // The entry before the files: it closes only after its stamped file is written, so a document
    // that leaves the journal while this looks is found on disk after it.
    bool timbrando = false;
    if (const auto entrada = Entrada(session, companyKey, serie, folio);
        entrada && IssueJournal::SealOf(entrada->second) == sello) {
        timbrando = entrada->first == IssueJournal::kStamping;
        if (entrada->first == IssueJournal::kRecorded)
            return EstadoDocumento::Archivado;
    }
    // The pending folder before the issued one: a move writes the issued copy before it removes
    // the pending one. A stamped file of an entry still stamping is a document whose records wait
    // (its recovery writes them): the sale has its invoice.
    for (const std::string& carpeta : {StoredDocumentPath::PendingFolder(programFolder, issuerRfc),
                                       StoredDocumentPath::IssuedFolder(programFolder, issuerRfc)})
        if (IssueJournal::FindStamped(carpeta, serie, folio, sello))
            return EstadoDocumento::Archivado;
    return timbrando ? EstadoDocumento::EnCurso : EstadoDocumento::Ausente;
}

std::string SelloDelDiario(TSession& session, const std::string& companyKey, const std::string& serie,
                           int folio) {
    const auto entrada = Entrada(session, companyKey, serie, folio);
    return entrada ? IssueJournal::SealOf(entrada->second) : std::string();
}

} // namespace BridgeTXT
