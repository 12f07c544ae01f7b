#include "IssuePdf.h"

#include "Exceptions.h"
#include "FileAccess.h"
#include "IssueRun.h"
#include "PdfLibrary.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

int64_t Nanoseconds(fs::file_time_type time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// The library says nothing of why it wrote no PDF. A disk without room is what the user can mend,
// so it is named when the PDF's folder takes not even one block more: a PDF, which is longer, could
// not have been written there.
std::string NoRoomIn(const std::string& folder) {
    const int error = WriteProbeError(folder, 4096);
    return error == ENOSPC || error == EDQUOT ? SystemErrorCause(error) : std::string();
}

} // namespace

int64_t FileClockNow() {
    return Nanoseconds(fs::file_time_type::clock::now());
}

void MakePdfSince(const TIssueCompany& company, const TPdfCall& call, const std::string& xmlPath,
                  const std::string& pdfPath, const std::string& option, int64_t click) {
    std::error_code ignored;
    fs::create_directories(fs::path(pdfPath).parent_path(), ignored);
    const std::string folder = (fs::path(company.programFolder) / "").string();
    if (call)
        call(folder, xmlPath, pdfPath, option, company.companyKey);
    else
        GeneraPdfExterno(folder, xmlPath, pdfPath, option, company.companyKey);
    std::error_code error;
    const auto written = fs::last_write_time(pdfPath, error);
    // File times follow a coarser clock than the one read at the click; a second covers it.
    const int64_t margin = 1000000000;
    if (error || Nanoseconds(written) + margin < click) {
        const std::string cause = NoRoomIn(fs::path(pdfPath).parent_path().string());
        throw Exception("no se generó el PDF " + pdfPath + " del documento " + xmlPath +
                        (cause.empty() ? std::string() : ": " + cause));
    }
}
