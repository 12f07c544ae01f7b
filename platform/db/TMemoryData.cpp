/*
 * Keeps the rows in a map from id to values and serves them to TDataSet. ReadRows copies the map
 * into the cursor's row set, and the write methods change the map directly.
 */
#include "TMemoryData.h"

#include "EDatabaseError.h"

void TMemoryData::EmptyTable() {
    // m_nextId is not reset, so ids after emptying keep counting up from the last one. Refresh
    // lets an open cursor see the empty map.
    m_rows.clear();
    if (Active())
        Refresh();
}

void TMemoryData::ReadRows(std::vector<TFieldDef>& defs, RowSet& rows) {
    if (FieldDefs.Count() == 0)
        throw EDatabaseError(m_name + ": El conjunto de datos no tiene campos definidos", m_name);
    // Opening starts empty: the rows of an earlier opening went with its Close.
    if (!Active())
        m_rows.clear();
    defs = FieldDefs.List();
    rows.Reset(defs.size());
    for (const auto& [id, values] : m_rows) {
        StoredValue* out = rows.AppendRow(id);
        // Only the first min(values, fields) values are copied, so values beyond the field count
        // are dropped.
        for (size_t i = 0; i < values.size() && i < defs.size(); ++i)
            out[i] = values[i];
    }
}

int64_t TMemoryData::InsertRow(const std::vector<StoredValue>& values) {
    const int64_t id = m_nextId++;
    m_rows.emplace(id, values);
    return id;
}

void TMemoryData::UpdateRow(int64_t rowId, const std::vector<StoredValue>& values) {
    auto it = m_rows.find(rowId);
    if (it == m_rows.end())
        throw EDatabaseError(m_name + ": El registro ya no existe", m_name);
    it->second = values;
}

void TMemoryData::DeleteRow(int64_t rowId) {
    // Erasing an absent id does nothing.
    m_rows.erase(rowId);
}

bool TMemoryData::FetchRow(int64_t rowId, std::vector<StoredValue>& values) {
    auto it = m_rows.find(rowId);
    if (it == m_rows.end())
        return false;
    values = it->second;
    return true;
}
