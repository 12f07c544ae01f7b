#include "IssueChecks.h"

namespace IssueValidation {

TDocumentCheck CheckForIssue(const std::string& programFolder, const std::string& document,
                             const TFigureRules& rules, const std::vector<TColumnValue>& columns) {
    // The figures of a document the schema refuses cannot be read as numbers: they are checked once
    // it passes.
    TDocumentCheck check = CheckDocument(programFolder, document);
    if (check.valid)
        check = CheckFigures(document, rules);
    return Joined(check, CheckColumns(columns));
}

} // namespace IssueValidation
