#pragma once
// The checks a road makes of its assembled document before it is sealed and its folio is taken:
// the schema (SchemaCheck), the figures (FigureCheck) and the columns its records will fill
// (ColumnCheck). A document that fails any of them is neither sealed nor stamped; its message holds
// one line per fault: the schema's, or the figures' once the schema passes, and the columns'.

#include "ColumnCheck.h"
#include "FigureCheck.h"
#include "SchemaCheck.h"

#include <string>
#include <vector>

namespace IssueValidation {

TDocumentCheck CheckForIssue(const std::string& programFolder, const std::string& document,
                             const TFigureRules& rules, const std::vector<TColumnValue>& columns);

} // namespace IssueValidation
