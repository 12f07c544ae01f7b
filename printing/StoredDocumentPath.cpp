#include "StoredDocumentPath.h"

#include "CompanyTables.h"
#include "Format.h"
#include "OpenGuard.h"
#include "ProgramFolder.h"
#include "QuoteIdent.h"
#include "TQuery.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace StoredDocumentPath {

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string Folder(const char* kind, const std::string& issuerRfc) {
    return (fs::path(ProgramFolder()) / kind / issuerRfc).string() + "/";
}

std::string WithoutUuid(const char* kind, const char* extension, const TDocumentKey& key) {
    return (fs::path(ProgramFolder()) / kind / ("CFD" + key.companyKey + key.serie + key.folio + extension))
        .string();
}

} // namespace

std::string Uuid(TSession& session, const TDocumentKey& key) {
    TQuery q(session);
    q.SQL.Add("select uuid from " + QuoteIdent(CompanyTableName("CFD_Reports", key.companyKey)) +
              " where serie = :serie and folio = :folio");
    q.ParamByName("serie").SetAsString(key.serie);
    q.ParamByName("folio").SetAsString(key.folio);
    OpenGuard open(q);
    return q.Eof() ? std::string() : q.Fields[0].AsString();
}

std::string Xml(TSession& session, const TDocumentKey& key) {
    const std::string uuid = Uuid(session, key);
    if (uuid.empty())
        return WithoutUuid("xmlexped", ".xml", key);
    const std::string folder = Folder("xmlexped", key.issuerRfc);
    const std::string uuidFirst = folder + uuid + "-" + key.serie + key.folio + ".xml";
    if (Exists(uuidFirst))
        return uuidFirst;
    return folder + key.serie + key.folio + "-" + uuid + ".xml";
}

std::optional<std::string> Pdf(TSession& session, const TDocumentKey& key) {
    const std::string uuid = Uuid(session, key);
    if (uuid.empty()) {
        const std::string path = WithoutUuid("pdfexped", ".pdf", key);
        return Exists(path) ? std::optional(path) : std::nullopt;
    }
    const std::string folder = Folder("pdfexped", key.issuerRfc);
    for (const std::string& path : {folder + key.serie + key.folio + "-" + uuid + ".pdf",
                                    folder + uuid + "-" + key.serie + key.folio + ".pdf"})
        if (Exists(path))
            return path;
    return std::nullopt;
}

std::string PdfBesideXml(const std::string& xmlPath) {
    const std::string program = (fs::path(ProgramFolder()) / "").string();
    const bool below = xmlPath.compare(0, program.size(), program) == 0;
    const size_t from = below ? program.size() : 0;
    return xmlPath.substr(0, from) + StringReplaceAll(xmlPath.substr(from), "xml", "pdf");
}

} // namespace StoredDocumentPath
