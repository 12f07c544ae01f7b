// Stamped documents that waited in the pending folder (the issued documents' folder refused them)
// go to the issued documents' folder once it takes them.

#include "JournalInternal.h"

#include "ErrorCause.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "StoredDocumentPath.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace IssueJournal {

namespace {

std::string IssuedFolder(const TIssueCompany& company) {
    return StoredDocumentPath::IssuedFolder(company.programFolder, company.issuerRfc);
}

// The serie and folio of a stamped document's file name: "A12" of "A12-<UUID>.xml".
std::string DocumentName(const std::string& fileName) {
    return fileName.substr(0, fileName.find('-'));
}

// Where a document still waits and why, as the recovery's message says it after its name.
std::string StillWaiting(const std::string& pendingPath, const std::string& why) {
    return "sigue en " + pendingPath + " porque " + why + "; se intentará de nuevo al abrir la empresa";
}

bool BeginsWithAny(const std::string& name, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes)
        if (name.compare(0, p.size(), p) == 0)
            return true;
    return false;
}

} // namespace

void RemovePendingCopy(const TIssueCompany& company, const std::string& issuedPath, const std::string& text) {
    const std::string copy =
        (fs::path(PendingFolder(company.programFolder, company.issuerRfc)) / fs::path(issuedPath).filename())
            .string();
    if (ReadFileContents(copy) == text && ::unlink(copy.c_str()) == 0 &&
        !SyncFolder(fs::path(copy).parent_path().string()))
        WriteCause("IssueJournal: pending folder", std::strerror(errno));
}

bool MovePendingDocument(const TIssueCompany& company, const std::string& pendingPath, TMovedDocument& moved,
                         std::string* why) {
    const std::optional<std::string> text = ReadFileContents(pendingPath);
    if (!text) {
        // Gone meanwhile: another program moved it.
        if (why && errno != ENOENT)
            *why = StillWaiting(pendingPath, "no se pudo leer (" + SystemErrorCause(errno) + ")");
        return false;
    }
    const std::string name = fs::path(pendingPath).filename().string();
    std::string error;
    // The pending copy stays until the issued one is on disk.
    if (!WriteDurably(IssuedFolder(company), name, *text, error)) {
        if (why)
            *why = StillWaiting(pendingPath, "no se pudo guardar en " + error);
        return false;
    }
    if (::unlink(pendingPath.c_str()) != 0)
        return false; // another program moved it: that one says so
    if (!SyncFolder(fs::path(pendingPath).parent_path().string()))
        WriteCause("IssueJournal: pending folder", std::strerror(errno));
    moved.name = DocumentName(name);
    moved.from = pendingPath;
    moved.to = (fs::path(IssuedFolder(company)) / name).string();
    return true;
}

void MovePendingDocuments(const TIssueCompany& company, const std::vector<std::string>& busy,
                          TRecovery& recovery) {
    const std::string pending = PendingFolder(company.programFolder, company.issuerRfc);
    std::error_code ec;
    if (!fs::is_directory(pending, ec))
        return;
    std::vector<std::string> waiting;
    for (const fs::directory_entry& e : fs::directory_iterator(pending, ec)) {
        const std::string name = e.path().filename().string();
        // Passing files are their writers'; a document a live program is issuing is that program's.
        if (name.empty() || name[0] == '.' || e.path().extension() != ".xml" || BeginsWithAny(name, busy))
            continue;
        std::error_code typeError;
        if (e.is_regular_file(typeError))
            waiting.push_back(e.path().string());
    }
    for (const std::string& path : waiting) {
        TMovedDocument moved;
        std::string why;
        if (MovePendingDocument(company, path, moved, &why))
            recovery.moved.push_back(moved);
        else if (!why.empty())
            recovery.problems.push_back(DocumentName(fs::path(path).filename().string()) + ": " + why);
    }
}

} // namespace IssueJournal
