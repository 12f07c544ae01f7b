#pragma once
// The branch, series and stamp-balance panel of the ODBC bridge, without a window: the branch
// names of the company, the series of a branch as "serie->folio" items, the document type a series
// demands and the stamps left for it. Values are bound and table names quoted.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TSession;

namespace BridgeODBC {

// The sucalias of every branch, in table order.
std::vector<std::string> BranchNames(TSession& session, const std::string& companyKey);
// The item "MATRIZ" (letter case ignored), else the first; -1 for no items.
int DefaultBranch(const std::vector<std::string>& names);
// serie + "->" + folio for each series of the branch, ordered by tipo.
std::vector<std::string> SeriesItems(TSession& session, const std::string& companyKey,
                                     const std::string& branch);
// The series code of an item: the text before "->" (series codes hold no "-").
std::string SeriesKey(const std::string& item);
// The type the series demands: "ingreso", "egreso", "traslado" or another tipo's number, of the
// last matching row; nothing when the branch has no such series.
std::optional<std::string> DemandedType(TSession& session, const std::string& companyKey,
                                        const std::string& branch, const std::string& serie);

// The stamping client's balance reply for an RFC and a series; tests put their own here.
extern std::function<std::string(const std::string& rfc, const std::string& serie)> BalanceCall;
// What "Timbres Disponibles" shows for a reply: after "101" and three more characters, the text up
// to the first blank; "Serie no encontrada" for any other reply.
std::string BalanceText(const std::string& reply);
// The issuer RFC the stamping client knows the company by: the company key with "-" again.
std::string StampingRfc(const std::string& companyKey);

} // namespace BridgeODBC
