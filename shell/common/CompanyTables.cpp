/*
 * Builds queries over company tables whose names come from the table catalogue, opens them under
 * OpenGuard and turns their rows into lists of text for the windows. BranchAliases reads a single
 * column through FirstColumnTexts. BranchSeries reads serie and folio pairs first and then asks
 * SeriesItem for each pair's label. SeriesItem gets the real next folio from IssueJournal, and
 * when that call throws it writes the cause and falls back to the stored folio.
 */
#include "CompanyTables.h"

#include "ErrorCause.h"
#include "IssueJournal.h"
#include "OpenGuard.h"
#include "ProgramFolder.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCatalogue.h"
#include "Unit9.h"

std::string CompanyTableName(const char* baseName, const std::string& companyKey) {
    return Catalogue::TableName(*Catalogue::FindTable(baseName), companyKey, 1, 2000);
}

std::vector<std::string> FirstColumnTexts(TQuery& query) {
    OpenGuard abierta(query);
    // Rows are read from First until Eof, so an empty result gives an empty vector.
    std::vector<std::string> out;
    for (query.First(); !query.Eof(); query.Next())
        out.push_back(query.Fields[0].AsString());
    return out;
}

// The parameters are taken by value and moved into the filter.
void OpenFilteredIgnoringCase(TTable& table, const std::string& condition, std::vector<DbValue> params) {
    table.SetFilter(condition, std::move(params));
    // The options and the Filtered flag are set before Open, so the table opens already showing
    // only the matching rows.
    table.SetFilterOptions(foCaseInsensitive);
    table.SetFiltered(true);
    table.Open();
}

std::vector<std::string> BranchAliases(TSession& session, const std::string& companyKey) {
    TQuery q(session);
    q.SQL.Add("select sucalias from " + QuoteIdent(CompanyTableName("dbsucursales", companyKey)));
    return FirstColumnTexts(q);
}

std::string SeriesItem(TSession& session, const std::string& companyKey, const std::string& branch,
                       const std::string& serie, int stored) {
    // The item starts from the stored folio, so when NextFolio throws the list still shows the
    // table's value.
    IssueJournal::TNextFolio next{stored};
    try {
        // The issuer's RFC is passed only when the data module holds this same company; for any
        // other company NextFolio gets an empty string.
        next = IssueJournal::NextFolio(session, companyKey, branch, serie, stored, ProgramFolder(),
                                       Data && Data->claveEmpresa == companyKey ? Data->emisorRFC : "");
    } catch (const std::exception& e) {
        // The error is recorded and not rethrown, so one failing serie does not empty the whole
        // list.
        WriteCause("SeriesItem: next folio of " + serie, e.what());
    }
    // For example, serie "A" with next folio 12 gives "A->12", and with noneLeft set it gives
    // "A->SIN FOLIOS".
    return serie + "->" + (next.noneLeft ? std::string(kSinFolios) : std::to_string(next.folio));
}

std::vector<std::string> BranchSeries(TSession& session, const std::string& companyKey,
                                      const std::string& branch, int tipo) {
    TQuery q(session);
    q.SQL.Add("select serie, folio from " + QuoteIdent(CompanyTableName("dbseries", companyKey)) +
              " where sucname = :sucursal and tipo = :tipo");
    q.ParamByName("sucursal").SetAsString(branch);
    q.ParamByName("tipo").SetAsInteger(tipo);
    OpenGuard abierta(q);
    // All rows are read before any SeriesItem call, and each of those calls does its own work on
    // the same session.
    std::vector<std::pair<std::string, int>> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows.emplace_back(q.FieldByName("serie").AsString(), q.FieldByName("folio").AsInteger());
    std::vector<std::string> out;
    for (const auto& [serie, folio] : rows)
        out.push_back(SeriesItem(session, companyKey, branch, serie, folio));
    return out;
}
