/*
 * Turns a document's serie and folio into the paths of its stamped XML, its PDF and its print
 * copy, and writes and reads the "serie->folio" text. Uuid reads the company's report table. Xml
 * and Pdf then test candidate names on disk in a fixed order. IssuedPlace maps an XML in the
 * pending folder to its xmlexped place, and PdfBesideXml and PrintCopyOfXml derive their paths
 * from that place. The existence tests use error codes, so a path that cannot be checked counts as
 * absent instead of throwing.
 */
#include "StoredDocumentPath.h"

#include "CompanyTables.h"
#include "FileAccess.h"
#include "Format.h"
#include "OpenGuard.h"
#include "ProgramFolder.h"
#include "QuoteIdent.h"
#include "TQuery.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

std::string SerieFolioText(const std::string& serie, int folio) {
    return serie + "->" + IntToStr(folio);
}

// For "A->15" the arrow is at 1, so the serie is "A"; the '>' is at 2, so the folio is "15". Text
// with no '>' gives the whole text as serie and an empty folio.
void SplitSerieFolio(const std::string& text, std::string& serie, std::string& folio) {
    const size_t arrow = text.find("->");
    serie = arrow == std::string::npos ? text : text.substr(0, arrow);
    const size_t gt = text.find('>');
    folio = gt == std::string::npos ? std::string() : text.substr(gt + 1);
}

namespace StoredDocumentPath {

namespace {

fs::path WithoutTrailingSeparator(const fs::path& path) {
    // For "/p/folder/" the normalised path has an empty file name, and parent_path gives
    // "/p/folder", so whatever is appended goes inside the folder.
    const fs::path normal = path.lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

fs::path PendingRoot(const std::string& programFolder) {
    return WithoutTrailingSeparator(programFolder) / "pendientes";
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // A directory, or any error while checking, counts as no file.
    return fs::is_regular_file(path, ec);
}

std::string Folder(const char* kind, const std::string& issuerRfc) {
    // Ends in "/" so that callers can append a file name directly.
    return (fs::path(ProgramFolder()) / kind / issuerRfc).string() + "/";
}

std::string WithoutUuid(const char* kind, const char* extension, const TDocumentKey& key) {
    // For example, company "01", serie "A" and folio "15" with ".xml" give
    // <program>/xmlexped/CFD01A15.xml; no issuer folder is used.
    return (fs::path(ProgramFolder()) / kind / ("CFD" + key.companyKey + key.serie + key.folio + extension))
        .string();
}

// The path with the folder `from` nearest the file (letter case ignored) named `to`, looked for
// only below the program folder when the path lies there; the extension `.xml` (any case) becomes
// `extension` when that is given.
std::string RewriteFolder(const std::string& path, const char* from, const char* to, const char* extension) {
    // The trailing separator makes the prefix test match only the whole program folder, not a
    // sibling folder that starts with the same text.
    const std::string program = (fs::path(ProgramFolder()) / "").string();
    const bool below = path.compare(0, program.size(), program) == 0;
    const fs::path relative = below ? fs::path(path.substr(program.size())) : fs::path(path);
    std::vector<std::string> parts;
    for (const fs::path& part : relative.parent_path())
        parts.push_back(part.string());
    // The search runs from the end and stops at the first hit, so only the folder nearest the file
    // is renamed: in ".../xmlexped/x/xmlexped/RFC/a.xml" only the second one changes.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (LowerCase(*it) == LowerCase(from)) {
            *it = to;
            break;
        }
    fs::path out = below ? fs::path(program) : fs::path();
    for (const std::string& part : parts)
        out /= part;
    fs::path file = relative.filename();
    // A null extension leaves the file name untouched; a non-.xml name also keeps its extension.
    if (extension && LowerCase(file.extension().string()) == ".xml")
        file.replace_extension(extension);
    return (out / file).string();
}

} // namespace

std::string Uuid(TSession& session, const TDocumentKey& key) {
    TQuery q(session);
    q.SQL.Add("select uuid from " + QuoteIdent(CompanyTableName("CFD_Reports", key.companyKey)) +
              " where serie = :serie and folio = :folio");
    q.ParamByName("serie").SetAsString(key.serie);
    q.ParamByName("folio").SetAsString(key.folio);
    OpenGuard open(q);
    // With no matching row the result is empty, which Xml and Pdf take to mean the document has no
    // UUID.
    return q.Eof() ? std::string() : q.Fields[0].AsString();
}

std::string IssuedFolder(const std::string& programFolder, const std::string& issuerRfc) {
    return (fs::path(programFolder) / "xmlexped" / issuerRfc).string();
}

std::string PendingFolder(const std::string& programFolder, const std::string& issuerRfc) {
    return (PendingRoot(programFolder) / issuerRfc).string();
}

std::string Xml(TSession& session, const TDocumentKey& key) {
    const std::string uuid = Uuid(session, key);
    if (uuid.empty())
        return WithoutUuid("xmlexped", ".xml", key);
    const std::string folder = (fs::path(IssuedFolder(ProgramFolder(), key.issuerRfc)) / "").string();
    const std::string uuidFirst = folder + uuid + "-" + key.serie + key.folio + ".xml";
    // The UUID-first name wins whenever it exists, without looking at the other name.
    if (Exists(uuidFirst))
        return uuidFirst;
    const std::string name = key.serie + key.folio + "-" + uuid + ".xml";
    const std::string pending = (fs::path(PendingFolder(ProgramFolder(), key.issuerRfc)) / name).string();
    // The pending folder is used only when its file exists and the xmlexped one does not.
    // Otherwise the xmlexped serie-folio-UUID path is returned even when no file exists there.
    if (!Exists(folder + name) && Exists(pending))
        return pending;
    return folder + name;
}

std::string IssuedPlace(const std::string& xmlPath) {
    const fs::path xml = WithoutTrailingSeparator(xmlPath);
    const fs::path rfcFolder = xml.parent_path();
    // Only an XML whose folder's parent is exactly <program>/pendientes is moved; e.g.
    // <program>/pendientes/RFC1/A15-u.xml becomes <program>/xmlexped/RFC1/A15-u.xml.
    if (rfcFolder.parent_path() != PendingRoot(ProgramFolder()))
        return xmlPath;
    return (fs::path(IssuedFolder(ProgramFolder(), rfcFolder.filename().string())) / xml.filename()).string();
}

std::optional<std::string> Pdf(TSession& session, const TDocumentKey& key) {
    const std::string uuid = Uuid(session, key);
    if (uuid.empty()) {
        const std::string path = WithoutUuid("pdfexped", ".pdf", key);
        return Exists(path) ? std::optional(path) : std::nullopt;
    }
    const std::string folder = Folder("pdfexped", key.issuerRfc);
    // This order (serie-folio-UUID first) is the reverse of the one Xml uses.
    for (const std::string& path : {folder + key.serie + key.folio + "-" + uuid + ".pdf",
                                    folder + uuid + "-" + key.serie + key.folio + ".pdf"})
        if (Exists(path))
            return path;
    return std::nullopt;
}

std::string PdfBesideXml(const std::string& stored) {
    const std::string xmlPath = IssuedPlace(stored);
    const std::string program = (fs::path(ProgramFolder()) / "").string();
    const bool below = xmlPath.compare(0, program.size(), program) == 0;
    const size_t from = below ? program.size() : 0;
    // Every "xml" below the program folder is replaced, in its exact letter case:
    // "xmlexped/RFC1/A15-u.xml" becomes "pdfexped/RFC1/A15-u.pdf".
    return xmlPath.substr(0, from) + StringReplaceAll(xmlPath.substr(from), "xml", "pdf");
}

std::string PrintCopyOfXml(const std::string& xmlPath) {
    return RewriteFolder(IssuedPlace(xmlPath), "xmlexped", "xmlImpresion", nullptr);
}

std::string PdfOfPrintCopy(const std::string& printCopyPath) {
    return RewriteFolder(printCopyPath, "xmlImpresion", "pdfexped", ".pdf");
}

std::optional<std::string> CopyInto(const std::string& source, const fs::path& folder) {
    const fs::path target = folder / fs::path(source).filename();
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return fs::path(source).filename().string() + ": no se encontró el archivo.";
    // A file that is already there is never replaced; the caller gets the message instead.
    if (fs::exists(target, ec))
        return target.filename().string() + ": ya existe en la carpeta elegida; no se reemplazó.";
    // copy_options::none also refuses a target that appeared after the check; the error code is
    // tested as well as the return value.
    if (!fs::copy_file(source, target, fs::copy_options::none, ec) || ec)
        return target.filename().string() + ": " + SystemErrorCause(ec);
    return std::nullopt;
}

} // namespace StoredDocumentPath
