#pragma once
// The monthly text report to the tax authority: one pipe-delimited line per issued document and
// customs row of the month, the income documents first, then the egress and the transfer ones,
// each group in the order of the documents' dates; Windows-1252 text with CR LF after every line.

#include "MonthDocuments.h"

#include <string>

namespace MonthlyTaxReport {

// "01" + issuer RFC + the month as two digits + the four-digit year + ".txt".
std::string FileName(const std::string& issuerRfc, TMonth month);

// True when a branch report's file name (its folder left aside) belongs to the month: it holds
// issuer RFC + two-digit month + year.
bool BranchFileMatches(const std::string& path, const std::string& issuerRfc, TMonth month);

// The report's bytes for the month; throws EDatabaseError when the month has no table.
std::string Build(const TMonthDocuments& documents, TMonth month);

} // namespace MonthlyTaxReport
