/*
 * Keeps the receivables table of the company's credit sales. Open lists the rows still owed.
 * Settle and CloseByCreditNote both look their row up through FindReceivable inside a
 * TransactionGuard and commit only after their last write. An early false return or a throw
 * therefore leaves the guard uncommitted.
 */
#include "Receivables.h"

#include "Format.h"
#include "OpenGuard.h"
#include "Postings.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TableCatalogue.h"
#include "TransactionGuard.h"

#include <optional>

namespace {

// Holds the row identity for the update, plus the texts and the debt that the movement and posting
// need.
struct TFound {
    int64_t row = 0;
    std::string sucname;
    std::string serie;
    int folio = 0;
    std::string rfc;
    Currency deuda;
};

// The first receivable row of that idfact, whatever its state.
std::optional<TFound> FindReceivable(TSession& session, const std::string& table, const std::string& idfact) {
    TQuery q(session);
    q.SQL.Add("select rowid, sucname, serie, folio, rfc, deuda from " + QuoteIdent(table) +
              " where idfact = :id collate ES_CI order by rowid limit 1");
    q.ParamByName("id").SetAsString(idfact);
    OpenGuard open(q);
    if (q.Eof())
        return std::nullopt;
    return TFound{q.Fields[0].AsLargeInt(), q.Fields[1].AsString(), q.Fields[2].AsString(),
                  q.Fields[3].AsInteger(),  q.Fields[4].AsString(), q.Fields[5].AsCurrency()};
}

} // namespace

// The table name is fixed here from the catalogue's "cxc" entry and the company key; every query
// of the class uses it.
TReceivables::TReceivables(TSession& session, const std::string& companyKey, TMonth opening)
    : m_session(session), m_key(companyKey),
      m_table(Catalogue::TableName(*Catalogue::FindTable("cxc"), companyKey, 1, 2000)), m_opening(opening) {}

std::vector<TReceivable> TReceivables::Open() const {
    TQuery q(m_session);
    q.SQL.Add("select idfact, fecha, serie, folio, rfc, deuda, pagos, saldo from " + QuoteIdent(m_table) +
              " where (pagada=0 and cxnc=0 and cancelada = 0) order by fecha");
    OpenGuard open(q);
    std::vector<TReceivable> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({q.Fields[0].AsString(), q.Fields[1].AsDateTime(), q.Fields[2].AsString(),
                        q.Fields[3].AsInteger(), q.Fields[4].AsString(), q.Fields[5].AsCurrency(),
                        q.Fields[6].AsCurrency(), q.Fields[7].AsCurrency()});
    return rows;
}

bool TReceivables::Settle(const std::string& idfact, TDateTime today) {
    TransactionGuard transaction(m_session);
    const std::optional<TFound> found = FindReceivable(m_session, m_table, Trim(idfact));
    if (!found)
        return false;
    {
        // The whole debt: pagos takes the debt, it is not added to.
        TQuery q(m_session);
        // Example: deuda 1500 with pagos 500 and saldo 1000 becomes pagos 1500 and saldo 0,
        // whatever was paid before.
        q.SQL.Add("update " + QuoteIdent(m_table) +
                  " set pagos = :deuda, saldo = 0, pagada = 1, fpago = :fpago where rowid = :row");
        q.ParamByName("deuda").SetAsCurrency(found->deuda);
        q.ParamByName("fpago").SetAsDate(today);
        q.ParamByName("row").SetAsLargeInt(found->row);
        q.ExecSQL();
    }
    // Serie "A", folio 12 and RFC R give "A12 Expedido a R".
    const std::string document = found->serie + IntToStr(found->folio) + " Expedido a " + found->rfc;
    // The books are those of the opening month given at construction, not of today's month.
    Postings::TBooks books(m_session, m_key, m_opening.month, m_opening.year);
    books.AppendMovement(found->sucname, today, "PVC", "Cobro de la deuda del Documento " + document,
                         found->deuda, 0);
    books.Post(Postings::kSettlement, "Cobro del Documento " + document, found->deuda, today);
    // Reached only after the update, the movement and the posting have all succeeded.
    transaction.Commit();
    return true;
}

bool TReceivables::CloseByCreditNote(const std::string& idfact, TDateTime today) {
    TransactionGuard transaction(m_session);
    const std::optional<TFound> found = FindReceivable(m_session, m_table, Trim(idfact));
    if (!found)
        return false;
    TQuery q(m_session);
    // Only cxnc and fpago change; pagos, saldo and pagada keep their values. The cxnc=0 filter of
    // Open leaves the row out from now on.
    q.SQL.Add("update " + QuoteIdent(m_table) + " set cxnc = 1, fpago = :fpago where rowid = :row");
    q.ParamByName("fpago").SetAsDate(today);
    q.ParamByName("row").SetAsLargeInt(found->row);
    q.ExecSQL();
    transaction.Commit();
    return true;
}
