#pragma once
// The check every issuing road makes before the folio that each value its records will write fits
// the column that holds it: a stamped document that its tables cannot record stays unrecorded, its
// journal entry open. The limits are the catalogue's (TableCatalogue), the one place that makes
// the columns; a value too long gives one line naming the field, as the schema check's.

#include "SchemaCheck.h"

#include <string>
#include <vector>

struct TIssueRun;

namespace IssueValidation {

// One value as a column of the company's tables will take it.
struct TColumnValue {
    std::string table; // the catalogue's base name: "cfd", "CFD_Reports"
    std::string field; // the column: "total"
    std::string value; // the text written there
};

TDocumentCheck CheckColumns(const std::vector<TColumnValue>& values);

// The month table's text for an amount: "########0.00".
std::string MonthAmount(double value);

// What an editor road's records write of its run into text columns: the branch, serie, folio,
// date and receptor RFC of every row, the currency of the reports' row, and the total and VAT of
// the month table in national currency (`total` and `iva` in the document's currency).
std::vector<TColumnValue> RecordedColumns(const TIssueRun& run, const std::string& branch,
                                          const std::string& receptorRfc, double total, double iva);

} // namespace IssueValidation
