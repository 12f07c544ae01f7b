#pragma once
// The documents a company issued in one month, branch by branch, as the explorer's tree and the
// PDF re-creation window's list show them: every branch of dbsucursales in table order, and under
// each the month's documents of that branch by serie and folio, as "serie->folio".

#include <optional>
#include <string>
#include <vector>

class TSession;

namespace IssuedMonth {

struct TBranchDocuments {
    std::string branch;
    std::vector<std::string> documents; // "serie->folio"
    bool operator==(const TBranchDocuments&) const = default;
};

// Whether the month's document table (company key + "cfd" + month + year) exists.
bool Exists(TSession& session, const std::string& companyKey, int month, int year);

struct TMonthYear {
    int month = 0;
    int year = 0;
};
// The month and year of a date picked in a month picker, when that month has its table.
std::optional<TMonthYear> MonthWithTable(TSession& session, const std::string& companyKey, double pickedDate);

// The branches with their documents of the month; a month without table gives the branches alone.
std::vector<TBranchDocuments> ByBranch(TSession& session, const std::string& companyKey, int month, int year);

} // namespace IssuedMonth
