#pragma once
// Table and query steps that the branch, series and client rules share.

#include "DbValue.h"

#include <string>
#include <vector>

class TQuery;
class TSession;
class TTable;

// The name of a company table that is not split by month (the catalogue names it for 1/2000).
std::string CompanyTableName(const char* baseName, const std::string& companyKey);

// Opens the query and returns its first column as text, row by row; the query is closed after.
std::vector<std::string> FirstColumnTexts(TQuery& query);

// Opens the table showing only the rows that meet the condition, letter case ignored.
void OpenFilteredIgnoringCase(TTable& table, const std::string& condition, std::vector<DbValue> params);

// The aliases of the company's main office and branches (dbsucursales), in table order.
std::vector<std::string> BranchAliases(TSession& session, const std::string& companyKey);
// A serie as the windows list it, "serie->folio": the folio the next document really takes (one
// handed back, or past those sent to stamping and not yet filed and those whose stamped documents
// the open company's folders hold), else `stored`, the series table's next folio. "serie->SIN
// FOLIOS" when passing over those documents would take the serie past its Folio Final at `branch`:
// a press then issues nothing and says "No quedan folios de la serie".
inline constexpr const char* kSinFolios = "SIN FOLIOS";
std::string SeriesItem(TSession& session, const std::string& companyKey, const std::string& branch,
                       const std::string& serie, int stored);
// The series of one branch and document type as the editors list them (SeriesItem), in table
// order.
std::vector<std::string> BranchSeries(TSession& session, const std::string& companyKey,
                                      const std::string& branch, int tipo);
