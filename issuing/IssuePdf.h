#pragma once
// The PDF of a filed document through the PDF generation library, as the receipt's and the
// waybill's roads make it: the library reports nothing, so only a PDF written after the click
// counts as made.

#include <cstdint>
#include <functional>
#include <string>

struct TIssueCompany;

// What a road shows when the company's own layout pair fails to render a PDF.
inline constexpr const char* kPdfFormatMessage =
    "Error de formato, verifique que el formato de los archivos \"Formato, Template\" esten correctos.";

// The PDF library's call: program folder (with its separator), XML path, PDF path, option,
// company key.
using TPdfCall = std::function<void(const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&)>;

// The file clock now, in nanoseconds since its epoch: read at the click.
int64_t FileClockNow();

// Makes the PDF of the document at `xmlPath` at `pdfPath` (its folder made first) through `call`,
// or the PDF library when it is empty; throws when no PDF was written there since `click`.
void MakePdfSince(const TIssueCompany& company, const TPdfCall& call, const std::string& xmlPath,
                  const std::string& pdfPath, const std::string& option, int64_t click);
