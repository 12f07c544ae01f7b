/*
 * A data set over one table of the session. It takes the table's layout from
 * TSession::FindTableInfo and runs the SQL prepared there to read, insert, update, delete and
 * refetch rows by rowid. ReadRows stores the layout in m_info, which the row methods then
 * dereference, so they depend on a read having happened first. An optional filter adds a
 * caller-given WHERE condition with positional parameters. When the effective filter changes on an
 * open table, it is reread and positioned on its first row.
 */
#include "TTable.h"

#include "EDatabaseError.h"
#include "FieldCodec.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "StatementCache.h"
#include "TSession.h"

#include <sqlite3.h>

TTable::TTable(TSession& session, std::string tableName)
    : TDataSet(session), m_tableName(std::move(tableName)) {}

void TTable::SetTableName(const std::string& name) {
    // Setting the same name does nothing even when open; a different name goes through
    // CheckInactive first.
    if (name == m_tableName)
        return;
    CheckInactive();
    m_tableName = name;
}

std::shared_ptr<const TableInfo> TTable::Info() const {
    if (m_tableName.empty())
        throw EDatabaseError("No se indicó el nombre de la tabla");
    // FindTableInfo returns null for a missing table, which becomes an error naming the table.
    auto info = Session().FindTableInfo(m_tableName);
    if (!info)
        throw EDatabaseError("La tabla " + m_tableName + " no existe", m_tableName);
    return info;
}

bool TTable::Exists() const {
    return !m_tableName.empty() && Session().TableExists(m_tableName);
}

void TTable::CreateTable() {
    CheckInactive();
    if (m_tableName.empty())
        throw EDatabaseError("No se indicó el nombre de la tabla");
    // The fields set up in FieldDefs define the new table's columns.
    Session().CreateTable(m_tableName, FieldDefs.List());
}

void TTable::DeleteTable() {
    CheckInactive();
    if (m_tableName.empty())
        throw EDatabaseError("No se indicó el nombre de la tabla");
    Session().DeleteTable(m_tableName);
}

void TTable::ReadRows(std::vector<TFieldDef>& defs, RowSet& rows) {
    m_info = Info();
    defs = m_info->Fields;
    const TableInfo& info = *m_info;
    std::string sql;
    // An empty condition reads every row even when filtering is on.
    const bool filtering = m_filtered && !m_filter.empty();
    if (!filtering) {
        sql = info.SelectSql + " ORDER BY rowid";
    } else if (m_filterOptions.CaseInsensitive) {
        // The text fields are presented under the Spanish case-insensitive collation, so that
        // every comparison of the condition ignores letter case.
        std::string inner = "SELECT rowid AS \"_row_id_\"";
        for (const TFieldDef& f : info.Fields) {
            inner += ", " + QuoteIdent(f.Name);
            if (f.DataType == ftString)
                inner += " COLLATE " + QuoteIdent(SpanishCollation::Name);
            inner += " AS " + QuoteIdent(f.Name);
        }
        inner += " FROM " + QuoteIdent(info.Name);
        // The newline before ")" keeps a condition that ends in a "--" comment from swallowing the
        // parenthesis.
        sql = "SELECT * FROM (" + inner + ") WHERE (" + m_filter + "\n) ORDER BY \"_row_id_\"";
    } else {
        sql = info.SelectSql + " WHERE (" + m_filter + "\n) ORDER BY rowid";
    }
    auto st = Session().Statements().Acquire(sql);
    if (filtering) {
        // The parameter count is the highest parameter number. "Saldo > ?1 AND Nombre = ?2" with
        // one value is refused with 2 expected and 1 given.
        const int expected = sqlite3_bind_parameter_count(st.get());
        if (expected != int(m_filterParams.size()))
            throw EDatabaseError(m_tableName + ": el filtro lleva " + std::to_string(expected) +
                                     " valores y se dieron " + std::to_string(m_filterParams.size()),
                                 m_tableName);
        // The converted values stay in this vector until ReadStatement has stepped the statement.
        std::vector<StoredValue> bound;
        bound.reserve(m_filterParams.size());
        for (const DbValue& p : m_filterParams)
            bound.push_back(FieldCodec::Bind(p));
        for (size_t i = 0; i < bound.size(); ++i)
            FieldCodec::BindStored(st.get(), int(i) + 1, bound[i], false);
        rows.Reset(info.Fields.size());
        // Reading starts at column 1 because column 0 is the rowid.
        ReadStatement(st.get(), 1, rows);
    } else {
        rows.Reset(info.Fields.size());
        ReadStatement(st.get(), 1, rows);
    }
}

void TTable::AfterOpen() {
    // FieldDefs takes the layout actually read, replacing what the caller had set.
    FieldDefs.Assign(m_info->Fields);
}

int64_t TTable::InsertRow(const std::vector<StoredValue>& values) {
    const TableInfo& info = *m_info;
    auto st = Session().Statements().Acquire(m_insertSlot, info.InsertSql);
    int n = 0;
    // values holds one entry per field, and the autoinc position is skipped so numbering matches
    // InsertSql. With AutoIncIndex 0, values[1] and values[2] bind as ?1 and ?2.
    for (size_t i = 0; i < values.size(); ++i)
        if (int(i) != info.AutoIncIndex)
            FieldCodec::BindStored(st.get(), ++n, values[i], false);
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        throw EDatabaseError::OfEngine(Session().Handle(), m_tableName + ": ", m_tableName);
    // In a table from CreateTable the autoinc column is an alias of rowid, so this is also its
    // value.
    return sqlite3_last_insert_rowid(Session().Handle());
}

void TTable::UpdateRow(int64_t rowId, const std::vector<StoredValue>& values) {
    const TableInfo& info = *m_info;
    if (info.UpdateSql.empty())
        return;
    auto st = Session().Statements().Acquire(m_updateSlot, info.UpdateSql);
    int n = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (int(i) != info.AutoIncIndex)
            FieldCodec::BindStored(st.get(), ++n, values[i], false);
    // The rowid is the last parameter, n + 1, as UpdateSql numbers it.
    sqlite3_bind_int64(st.get(), n + 1, rowId);
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        throw EDatabaseError::OfEngine(Session().Handle(), m_tableName + ": ", m_tableName);
    // No changed row means the row was deleted after it was read.
    if (sqlite3_changes(Session().Handle()) == 0)
        throw EDatabaseError(m_tableName + ": el registro ya no existe", m_tableName);
}

void TTable::DeleteRow(int64_t rowId) {
    auto st = Session().Statements().Acquire(m_info->DeleteSql);
    sqlite3_bind_int64(st.get(), 1, rowId);
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        throw EDatabaseError::OfEngine(Session().Handle(), m_tableName + ": ", m_tableName);
}

bool TTable::FetchRow(int64_t rowId, std::vector<StoredValue>& values) {
    auto st = Session().Statements().Acquire(m_fetchSlot, m_info->FetchSql);
    sqlite3_bind_int64(st.get(), 1, rowId);
    RowSet one;
    one.Reset(values.size());
    ReadStatement(st.get(), 1, one);
    // An empty result means the row no longer exists.
    if (one.Empty())
        return false;
    StoredValue* row = one.Values(0);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::move(row[i]);
    return true;
}

void TTable::FilterChanged() {
    // On a closed table the settings are only stored and take effect at the next open.
    if (!Active())
        return;
    CheckBrowseMode();
    Reload(0, 0);
    First();
}

void TTable::SetFilter(const std::string& condition, std::vector<DbValue> params) {
    m_filter = condition;
    m_filterParams = std::move(params);
    // Changing the condition while unfiltered only stores it.
    if (m_filtered)
        FilterChanged();
}

void TTable::SetFiltered(bool filtered) {
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    FilterChanged();
}

void TTable::SetFilterOptions(TFilterOptions options) {
    // Only a change of CaseInsensitive alters the SQL, so only that triggers a reread.
    const bool changed = options.CaseInsensitive != m_filterOptions.CaseInsensitive;
    m_filterOptions = options;
    if (changed && m_filtered)
        FilterChanged();
}
