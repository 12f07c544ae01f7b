#pragma once
// Where an issued document's stamped XML and its PDF lie, from its serie and folio: the UUID comes
// from the company's report table (CFD_Reports). A stamped document is filed under
// xmlexped/<issuer RFC>/ as "<UUID>-<serie><folio>.xml" or "<serie><folio>-<UUID>.xml"; a
// document without a UUID as xmlexped/CFD<company key><serie><folio>.xml. The PDFs follow the same
// names under pdfexped. A stamped document that xmlexped refused waits under the second name in
// pendientes/<issuer RFC>/ until the recovery moves it; it is found there meanwhile, and its PDF and
// print copy keep the places they will have once it is moved.

#include <filesystem>
#include <optional>
#include <string>

class TSession;

// "serie->folio", as the month view, the explorer and the PDF re-creation window list a document,
// and its reading back: the serie is the text before the first "->", the folio the text after the
// first ">".
std::string SerieFolioText(const std::string& serie, int folio);
void SplitSerieFolio(const std::string& text, std::string& serie, std::string& folio);

namespace StoredDocumentPath {

struct TDocumentKey {
    std::string companyKey;
    std::string issuerRfc;
    std::string serie;
    std::string folio;
};

// The UUID the report table holds for the serie and folio; empty when it holds none.
std::string Uuid(TSession& session, const TDocumentKey& key);

// Where the issuer's stamped documents are filed: xmlexped/<issuer RFC>.
std::string IssuedFolder(const std::string& programFolder, const std::string& issuerRfc);
// Where a stamped document waits while the issued documents' folder does not take it.
std::string PendingFolder(const std::string& programFolder, const std::string& issuerRfc);

// The XML path: with a UUID the UUID-first name when that file exists, then the serie-folio-UUID
// name in xmlexped when it exists, then that name in the pending folder when only it exists,
// otherwise the serie-folio-UUID name in xmlexped; without a UUID the CFD + company key name.
std::string Xml(TSession& session, const TDocumentKey& key);

// The place in xmlexped of an XML waiting in the pending folder; any other path as it is.
std::string IssuedPlace(const std::string& xmlPath);

// The first existing PDF: serie-folio-UUID, then UUID-first (or the CFD + company key name
// without a UUID); nothing when none exists.
std::optional<std::string> Pdf(TSession& session, const TDocumentKey& key);

// The PDF that belongs to an XML path: "xml" turned into "pdf" in the part below the program
// folder (xmlexped into pdfexped, .xml into .pdf), so a program folder whose own path holds
// "xml" is left as it is; a pending XML's PDF is that of its place in xmlexped.
std::string PdfBesideXml(const std::string& xmlPath);

// The print copy of a stored XML (the XML with the bridge's addenda): the folder xmlexped nearest
// the file, in any letter case, becomes xmlImpresion; a pending XML's is that of its place in
// xmlexped.
std::string PrintCopyOfXml(const std::string& xmlPath);
// The PDF of a print copy: its folder xmlImpresion becomes pdfexped and the extension .xml (any
// letter case) becomes .pdf.
std::string PdfOfPrintCopy(const std::string& printCopyPath);

// Copies the file into the folder under its own name, never over a file there; the reason it was
// not copied (no such file, the name taken, the copy's error), or nothing.
std::optional<std::string> CopyInto(const std::string& source, const std::filesystem::path& folder);

} // namespace StoredDocumentPath
