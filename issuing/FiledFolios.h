#pragma once
// The stamped documents an issuer has filed, by serie and folio, as the folders hold them: a
// database restored from an older copy, or one that lost the tail of its log, no longer knows
// documents whose files are there, and a folio of theirs must not be stamped again.
//
// The names of each folder are kept by this process and followed through the system's notices of
// changes to it (inotify), so that a look costs the same with 20,000 documents filed as with none;
// the folder is listed again only when it is another folder than the one followed, or the notices
// were lost. Where the system gives no notices the folder is listed at every look.

#include <string>

namespace FiledFolios {

struct TFiled {
    std::string path;  // empty: no document of the serie and folio is filed
    std::string cause; // not empty: the file could not be read, and may be such a document
};

// A stamped document of the serie and folio in xmlexped/<issuer RFC> or pendientes/<issuer RFC>: a
// file named "<serie><folio>-<UUID>.xml" (or "<UUID>-<serie><folio>.xml") whose Comprobante has that
// serie and folio and carries its stamp. The name alone does not tell "A" 11 from "A1" 1, so the
// file's own attributes decide; a file that cannot be read counts, with the cause.
TFiled Find(const std::string& programFolder, const std::string& issuerRfc, const std::string& serie,
            int folio);

} // namespace FiledFolios
