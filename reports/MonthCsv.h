#pragma once
// The month's documents as a comma-separated file for a spreadsheet: a header line, one line per
// valid document and two per cancelled one (its issue, then its cancellation with the opposite
// sign). Windows-1252 text, lines separated by CR LF with none after the last. A value holding a
// comma, a quote or a line break is quoted (its quotes doubled), so the columns stay in place.

#include "MonthDocuments.h"

#include <string>

namespace MonthCsv {

extern const char* const kHeader;

// The file's bytes; throws EDatabaseError when the month has no table.
std::string Build(const TMonthDocuments& documents, TMonth month);

} // namespace MonthCsv
