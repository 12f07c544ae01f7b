/*
 * Answers the bridge panel's questions from the company's own tables through bound queries: the
 * branch aliases, a branch's series as "serie->folio" items, the type a series demands, and the
 * text of a stamp balance. Table names come from CompanyTableName and pass through QuoteIdent,
 * while branch and series values are bound as parameters. Nothing is cached, so each call reads
 * the tables as they stand at that moment.
 */
#include "SeriesPanel.h"

#include "CompanyTables.h"
#include "Format.h"
#include "IssueFiling.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "StampBalance.h"
#include "TQuery.h"

namespace BridgeODBC {

std::function<std::string(const std::string&, const std::string&)> BalanceCall = SaldoDelCliente;

std::vector<std::string> BranchNames(TSession& session, const std::string& companyKey) {
    TQuery q(session);
    q.SQL.Add("select sucalias from " + QuoteIdent(CompanyTableName("dbsucursales", companyKey)) +
              " order by rowid");
    OpenGuard open(q);
    std::vector<std::string> names;
    for (; !q.Eof(); q.Next())
        names.push_back(q.Fields[0].AsString());
    return names;
}

// Example: {"Sur", "matriz"} gives 1, {"Sur"} gives 0 and an empty list gives -1; when several
// names read MATRIZ, the first one wins.
int DefaultBranch(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i)
        if (UpperCase(names[i]) == "MATRIZ")
            return int(i);
    return names.empty() ? -1 : 0;
}

std::vector<std::string> SeriesItems(TSession& session, const std::string& companyKey,
                                     const std::string& branch) {
    TQuery q(session);
    q.SQL.Add("select serie, folio from " + QuoteIdent(CompanyTableName("dbseries", companyKey)) +
              " where sucname = :sucname order by tipo, rowid");
    q.ParamByName("sucname").SetAsString(branch);
    // The rows are copied here and the guard's block ends before SeriesItem runs, so this query is
    // closed before each item is built on the same session.
    std::vector<std::pair<std::string, int>> rows;
    {
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields[0].AsString(), q.Fields[1].AsInteger());
    }
    std::vector<std::string> items;
    for (const auto& [serie, folio] : rows)
        items.push_back(SeriesItem(session, companyKey, branch, serie, folio));
    return items;
}

std::string SeriesKey(const std::string& item) {
    return IssueFiling::SerieOfItem(item);
}

std::optional<std::string> DemandedType(TSession& session, const std::string& companyKey,
                                        const std::string& branch, const std::string& serie) {
    TQuery q(session);
    q.SQL.Add("select tipo from " + QuoteIdent(CompanyTableName("dbseries", companyKey)) +
              " where sucname = :sucname and serie = :serie order by tipo, rowid");
    q.ParamByName("sucname").SetAsString(branch);
    q.ParamByName("serie").SetAsString(serie);
    OpenGuard open(q);
    std::optional<std::string> type;
    for (; !q.Eof(); q.Next()) {
        // The numeric tipo becomes text first, so 1, 2 and 3 map to their names and any other
        // number, say 7, stays "7"; each row overwrites the last, so the final row in tipo order
        // decides.
        const std::string tipo = std::to_string(q.Fields[0].AsInteger());
        type = tipo == "1" ? "ingreso" : tipo == "2" ? "egreso" : tipo == "3" ? "traslado" : tipo;
    }
    return type;
}

std::string BalanceText(const std::string& reply) {
    if (reply.compare(0, 3, "101") != 0)
        return "Serie no encontrada";
    // Example: "101abc250 rest" leaves "250 rest" after the first six characters, and the cut at
    // the first blank gives "250"; a "101" reply of six characters or fewer gives "".
    const std::string rest = reply.size() > 6 ? reply.substr(6) : std::string();
    return rest.substr(0, rest.find(' '));
}

std::string StampingRfc(const std::string& companyKey) {
    // Example: "ABC_010101" becomes "ABC-010101"; every underscore is replaced, not only the
    // first.
    return StringReplaceAll(companyKey, "_", "-");
}

} // namespace BridgeODBC
