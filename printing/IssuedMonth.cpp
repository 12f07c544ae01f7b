/*
 * Tells whether a company has a document table for a given month, and lists each branch's
 * documents from it. MonthTable asks the catalogue to build that table's name from its "cfd"
 * entry. ByBranch first reads every branch, then fills each branch's list with one parameterised
 * query that it reopens once per branch.
 */
#include "IssuedMonth.h"

#include "CompanyTables.h"
#include "DateTime.h"
#include "QuoteIdent.h"
#include "StoredDocumentPath.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"

namespace IssuedMonth {

namespace {

std::string MonthTable(const std::string& companyKey, int month, int year) {
    return Catalogue::TableName(*Catalogue::FindTable("cfd"), companyKey, month, year);
}

} // namespace

bool Exists(TSession& session, const std::string& companyKey, int month, int year) {
    return session.TableExists(MonthTable(companyKey, month, year));
}

std::optional<TMonthYear> MonthWithTable(TSession& session, const std::string& companyKey,
                                         double pickedDate) {
    int year = 0, month = 0, day = 0;
    // DecodeDate splits the picker's value and the day is dropped, so any day of a month gives the
    // same answer.
    DecodeDate(pickedDate, year, month, day);
    if (!Exists(session, companyKey, month, year))
        return std::nullopt;
    return TMonthYear{month, year};
}

std::vector<TBranchDocuments> ByBranch(TSession& session, const std::string& companyKey, int month,
                                       int year) {
    TQuery branches(session);
    // The branches are read before the month check, so a month without a table still returns every
    // branch, each with an empty list.
    branches.SQL.Add("select sucname from " + QuoteIdent(CompanyTableName("dbsucursales", companyKey)));
    std::vector<TBranchDocuments> out;
    for (const std::string& branch : FirstColumnTexts(branches))
        out.push_back({branch, {}});
    if (!Exists(session, companyKey, month, year))
        return out;
    TQuery documents(session);
    documents.SQL.Add("select serie, folio from " + QuoteIdent(MonthTable(companyKey, month, year)) +
                      " where sucname = :branch order by serie, folio");
    for (TBranchDocuments& branch : out) {
        // The same statement serves every branch: its parameter is set again, the statement is
        // opened, its rows are read and it is closed before the next branch.
        documents.ParamByName("branch").SetAsString(branch.branch);
        documents.Open();
        for (; !documents.Eof(); documents.Next())
            branch.documents.push_back(
                SerieFolioText(documents.Fields[0].AsString(), documents.Fields[1].AsInteger()));
        documents.Close();
    }
    return out;
}

} // namespace IssuedMonth
