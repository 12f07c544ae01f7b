#pragma once
// The part of the filing order every document kind's road gives alike: the run takes the stamped
// text and a document key, the file's final name (and with it the PDF's path, where the kind
// names it then) goes into the run, the folio is consumed under the chosen branch, the
// installment record is saved, and the company's QR bitmap is the first output. The road adds its
// records and its other outputs.

#include "IssueFiling.h"

namespace IssueFiling {

// The company's QR bitmap certikey/CFD<issuer RFC>.bmp of the document at `xmlPath`: every road
// writes it, and the recovery for a document whose outputs were not made.
inline constexpr const char* kQrFailure = "no se pudo escribir el código QR";
void WriteQrBitmap(const TIssueCompany& company, const std::string& xmlPath);

enum class PdfPath { WithName, Later };

TFilingSteps StampedSteps(const TIssueCompany& company, TIssueRun& run, const std::string& stamped,
                          const std::string& branchText, PdfPath pdfPath);

} // namespace IssueFiling
