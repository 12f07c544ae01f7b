#include "MissingColumn.h"

#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"

#include <exception>

void AddMissingColumn(TSession& session, const std::string& table, const std::string& column,
                      const std::string& type) {
    const auto has = [&] {
        TQuery q(session);
        q.SQL.Add("select 1 from pragma_table_info(:tabla) where name = :columna");
        q.ParamByName("tabla").SetAsString(table);
        q.ParamByName("columna").SetAsString(column);
        OpenGuard open(q);
        return !q.Eof();
    };
    if (has())
        return;
    // If the ALTER fails and the second check also finds no column, the engine's original
    // exception is rethrown unchanged.
    try {
        TQuery q(session);
        q.SQL.Add("alter table " + QuoteIdent(table) + " add column " + QuoteIdent(column) + " " + type);
        q.ExecSQL();
    } catch (const std::exception&) {
        if (!has()) // else another program added it meanwhile
            throw;
    }
}
