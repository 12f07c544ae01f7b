#include "CompanyTables.h"

#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCatalogue.h"

std::string CompanyTableName(const char* baseName, const std::string& companyKey) {
    return Catalogue::TableName(*Catalogue::FindTable(baseName), companyKey, 1, 2000);
}

std::vector<std::string> FirstColumnTexts(TQuery& query) {
    OpenGuard abierta(query);
    std::vector<std::string> out;
    for (query.First(); !query.Eof(); query.Next())
        out.push_back(query.Fields[0].AsString());
    return out;
}

void OpenFilteredIgnoringCase(TTable& table, const std::string& condition, std::vector<DbValue> params) {
    table.SetFilter(condition, std::move(params));
    table.SetFilterOptions(foCaseInsensitive);
    table.SetFiltered(true);
    table.Open();
}

std::vector<std::string> BranchAliases(TSession& session, const std::string& companyKey) {
    TQuery q(session);
    q.SQL.Add("select sucalias from " + QuoteIdent(CompanyTableName("dbsucursales", companyKey)));
    return FirstColumnTexts(q);
}

std::vector<std::string> BranchSeries(TSession& session, const std::string& companyKey,
                                      const std::string& branch, int tipo) {
    TQuery q(session);
    q.SQL.Add("select serie, folio from " + QuoteIdent(CompanyTableName("dbseries", companyKey)) +
              " where sucname = :sucursal and tipo = :tipo");
    q.ParamByName("sucursal").SetAsString(branch);
    q.ParamByName("tipo").SetAsInteger(tipo);
    OpenGuard abierta(q);
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next())
        out.push_back(q.FieldByName("serie").AsString() + "->" +
                      std::to_string(q.FieldByName("folio").AsInteger()));
    return out;
}
