/*
 * Reaches one company's tables through a shared session and its company key. The monthly document
 * table is named from the catalogue entry "cfd", and other company tables come from
 * CompanyTableName. Each query opens its own TQuery on that session.
 */
#include "MonthDocuments.h"

#include "CompanyTables.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"

TMonthDocuments::TMonthDocuments(TSession& session, std::string companyKey)
    : m_session(session), m_key(std::move(companyKey)) {}

std::string TMonthDocuments::TableName(TMonth month) const {
    // The catalogue must hold a "cfd" entry, because the lookup's result is dereferenced directly.
    return Catalogue::TableName(*Catalogue::FindTable("cfd"), m_key, month.month, month.year);
}

std::string TMonthDocuments::CompanyTable(const char* baseName) const {
    return CompanyTableName(baseName, m_key);
}

bool TMonthDocuments::Exists(TMonth month) const {
    return m_session.TableExists(TableName(month));
}

std::vector<TMonthRow> TMonthDocuments::Rows(TMonth month) const {
    std::vector<TMonthRow> rows;
    // A month without a table yields an empty list rather than a failing query.
    if (!Exists(month))
        return rows;
    TQuery q(m_session);
    q.SQL.Add("select rfc_fac, serie, folio, fecha, total, imp, state, idfact from " +
              QuoteIdent(TableName(month)) + " order by serie, folio");
    OpenGuard open(q);
    // RecordCount only sizes the reservation; the loop still reads rows until Eof.
    rows.reserve(size_t(q.RecordCount()));
    for (; !q.Eof(); q.Next()) {
        TMonthRow r;
        r.rfc_fac = q.Fields[0].AsString();
        r.serie = q.Fields[1].AsString();
        r.folio = q.Fields[2].AsInteger();
        r.fecha = q.Fields[3].AsString();
        r.total = q.Fields[4].AsString();
        r.imp = q.Fields[5].AsString();
        r.state = q.Fields[6].AsInteger();
        r.idfact = q.Fields[7].AsString();
        rows.push_back(std::move(r));
    }
    return rows;
}

bool TMonthDocuments::HasMainOffice() const {
    TQuery q(m_session);
    // Only presence matters: any matching row leaves Eof false and makes the result true.
    q.SQL.Add("select sucalias from " + QuoteIdent(CompanyTable("dbsucursales")) +
              " where sucalias = 'MATRIZ'");
    OpenGuard open(q);
    return !q.Eof();
}
