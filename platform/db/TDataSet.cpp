/*
 * Holds the rows of a query in a RowSet with a cursor, an edit buffer and a one-row cache, and
 * moves through the states inactive, browse, edit and insert. Subclasses supply ReadRows,
 * FetchRow, InsertRow, UpdateRow and DeleteRow; the base versions refuse every change and fetch
 * nothing. TField reads through CurrentValue, so a field shows the edit buffer while editing and
 * the cursor's row otherwise. Posted rows enter the RowSet by id only and are read back one at a
 * time through FetchRow into m_cache. Navigation and Locate first pass through CheckBrowseMode,
 * which posts a modified buffer or drops an untouched one.
 */
#include "TDataSet.h"

#include "EDatabaseError.h"
#include "FieldCodec.h"
#include "SpanishCollation.h"
#include "TSession.h"

#include <sqlite3.h>

#include <limits>

namespace {

// Returned by reference for a closed or empty data set, so it must outlive every caller.
const StoredValue kNull;

std::vector<std::string> SplitNames(const std::string& names) {
    std::vector<std::string> out;
    size_t start = 0;
    // Using <= takes the piece after the last ';' as well. Example: " a; b;;c " gives a, b, c,
    // with empty pieces dropped and outer spaces trimmed.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos)
            end = names.size();
        std::string n = names.substr(start, end - start);
        while (!n.empty() && n.front() == ' ')
            n.erase(n.begin());
        while (!n.empty() && n.back() == ' ')
            n.pop_back();
        if (!n.empty())
            out.push_back(std::move(n));
        start = end + 1;
    }
    return out;
}

bool IsNumber(const StoredValue& v) {
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v);
}

double NumberOf(const StoredValue& v) {
    // The caller must have checked IsNumber; std::get throws on any other alternative.
    if (const auto* i = std::get_if<int64_t>(&v))
        return double(*i);
    return std::get<double>(v);
}

std::string KeyText(const DbValue& key) {
    switch (key.GetKind()) {
    case DbValue::Kind::Text:
        return key.TextValue();
    default: {
        const StoredValue v = FieldCodec::Bind(key);
        // Non-text keys are bound and formatted the way stored values are, so they can match text
        // fields.
        return FieldCodec::AsString(v, ftUnknown);
    }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TField

const StoredValue& TField::Current() const {
    return m_owner->CurrentValue(m_index);
}

bool TField::IsNull() const {
    return IsStoredNull(Current());
}

std::string TField::AsString() const {
    return FieldCodec::AsString(Current(), m_def.DataType);
}

int TField::AsInteger() const {
    const int64_t v = AsLargeInt();
    // Example: a stored 2147483648 throws here instead of wrapping to a negative int.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw EDatabaseError("El valor del campo '" + m_def.Name + "' está fuera del rango de los enteros",
                             {}, m_def.Name);
    return int(v);
}

int64_t TField::AsLargeInt() const {
    return FieldCodec::AsLargeInt(Current(), m_def.DataType, m_def.Name);
}

double TField::AsFloat() const {
    return FieldCodec::AsFloat(Current(), m_def.DataType, m_def.Name);
}

Currency TField::AsCurrency() const {
    try {
        return FieldCodec::AsCurrency(Current(), m_def.DataType, m_def.Name);
    } catch (const EOverflow&) {
        throw EDatabaseError("El valor del campo '" + m_def.Name + "' está fuera del rango de la moneda", {},
                             m_def.Name);
    }
}

TDateTime TField::AsDateTime() const {
    return FieldCodec::AsDateTime(Current(), m_def.DataType, m_def.Name);
}

bool TField::AsBoolean() const {
    return FieldCodec::AsBoolean(Current(), m_def.DataType, m_def.Name);
}

void TField::SetValue(const DbValue& value) {
    m_owner->SetFieldValue(m_index, value);
}

void TField::SetAsString(const std::string& value) {
    m_owner->SetFieldText(m_index, value);
}

void TFields::OutOfRange(int index) {
    throw EDatabaseError("Índice de campo " + std::to_string(index) + " fuera de rango");
}

TField* TFields::FindField(const std::string& name) const {
    // The search is linear and returns the first field whose name matches without ASCII case, or
    // null.
    for (const auto& f : m_items)
        if (SpanishCollation::SameName(f->FieldName(), name))
            return f.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(TSession& session) : m_session(&session) {
    // The session records the data set; DetachSession clears m_session so the destructor skips
    // unregistering.
    session.RegisterDataSet(this);
}

TDataSet::~TDataSet() {
    if (m_session)
        m_session->UnregisterDataSet(this);
}

TSession& TDataSet::Session() const {
    if (!m_session)
        throw EDatabaseError("La sesión de este conjunto de datos ya no existe");
    return *m_session;
}

void TDataSet::DetachSession() {
    // The data set is closed first, so no rows or fields stay once the session is gone.
    Close();
    m_session = nullptr;
}

void TDataSet::CheckActive() const {
    if (m_state == dsInactive)
        throw EDatabaseError(DisplayName() +
                             ": No se puede realizar esta operación en un conjunto de datos cerrado");
}

void TDataSet::CheckInactive() const {
    if (m_state != dsInactive)
        throw EDatabaseError(DisplayName() +
                             ": No se puede realizar esta operación en un conjunto de datos abierto");
}

void TDataSet::BuildFields(const std::vector<TFieldDef>& defs) {
    Fields.m_items.clear();
    m_autoIncIndex = -1;
    m_requiredIndexes.clear();
    for (size_t i = 0; i < defs.size(); ++i) {
        Fields.m_items.push_back(std::make_unique<TField>(this, defs[i], int(i)));
        // Only the first ftAutoInc field is treated as numbered by the table. It is left out of
        // the required list, because Post checks required fields before InsertRow supplies the id.
        if (defs[i].DataType == ftAutoInc && m_autoIncIndex < 0)
            m_autoIncIndex = int(i);
        else if (defs[i].Required)
            m_requiredIndexes.push_back(int(i));
    }
}

void TDataSet::Open() {
    if (Active())
        return;
    // Rows and definitions are read into locals, so a failing ReadRows leaves the data set
    // inactive and unchanged.
    std::vector<TFieldDef> defs;
    RowSet rows;
    ReadRows(defs, rows);
    BuildFields(defs);
    m_rows = std::move(rows);
    m_cacheId = 0;
    m_buffer.clear();
    m_modified = false;
    m_state = dsBrowse;
    m_cursor = 0;
    SetEmptyFlags();
    AfterOpen();
}

void TDataSet::Close() {
    m_state = dsInactive;
    // Release also returns the vectors' memory, not just their contents.
    m_rows.Release();
    m_spareTexts.clear();
    m_cache.clear();
    m_cacheId = 0;
    m_buffer.clear();
    m_modified = false;
    m_cursor = 0;
    m_bof = m_eof = true;
    Fields.m_items.clear();
}

void TDataSet::SetEmptyFlags() {
    m_bof = true;
    m_eof = m_rows.Empty();
}

void TDataSet::Reload(int64_t keepRowId, int keepIndex) {
    std::vector<TFieldDef> defs;
    RowSet rows;
    ReadRows(defs, rows);
    // Only the number of fields is compared, so a reload with the same count keeps the edit buffer
    // and the state.
    if (int(defs.size()) != Fields.Count()) {
        // Fields changed under the data set (a table made again): a pending row cannot be kept.
        BuildFields(defs);
        if (m_state == dsEdit || m_state == dsInsert)
            m_state = dsBrowse;
        m_buffer.clear();
        m_modified = false;
    }
    m_rows = std::move(rows);
    // The one-row cache may describe a row the new RowSet holds loaded or no longer holds, so it
    // is dropped.
    m_cacheId = 0;
    int pos = -1;
    for (size_t i = 0; i < m_rows.Count() && keepRowId != 0; ++i)
        if (m_rows.Id(i) == keepRowId) {
            pos = int(i);
            break;
        }
    if (pos < 0)
        pos = std::min(keepIndex, int(m_rows.Count()) - 1);
    m_cursor = std::max(pos, 0);
    m_bof = m_cursor == 0;
    m_eof = m_rows.Empty();
}

void TDataSet::Refresh() {
    CheckActive();
    // A pending edit is posted before the reread, so the reread includes it.
    CheckBrowseMode();
    const int64_t id = m_rows.Empty() ? 0 : m_rows.Id(size_t(m_cursor));
    Reload(id, m_cursor);
}

void TDataSet::ReloadAfterRollback() {
    if (!Active())
        return;
    const int64_t id = m_rows.Empty() ? 0 : m_rows.Id(size_t(m_cursor));
    try {
        Reload(id, m_cursor);
    } catch (const EDatabaseError&) {
        // The table was made inside the transaction and is gone with it.
        Close();
    }
}

int TDataSet::RecordCount() const {
    CheckActive();
    return int(m_rows.Count());
}

int TDataSet::RecNo() const {
    CheckActive();
    // RecNo is 1-based, and is 0 while inserting or when there are no rows.
    if (m_state == dsInsert || m_rows.Empty())
        return 0;
    return m_cursor + 1;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    if (TField* f = Fields.FindField(name))
        return *f;
    throw EDatabaseError(DisplayName() + ": No se encontró el campo '" + name + "'", DisplayName(), name);
}

const StoredValue& TDataSet::CurrentValue(int index) const {
    // While editing, values come from the buffer and the index is not range-checked.
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer[size_t(index)];
    if (m_state == dsInactive || m_rows.Empty())
        return kNull;
    return CurrentRow()[index];
}

const StoredValue* TDataSet::CurrentRow() const {
    const size_t row = size_t(m_cursor);
    // A loaded row is read in place. An unloaded one is fetched once by id into m_cache, and the
    // pointer stays valid until the next fetch, reload or post.
    if (m_rows.Loaded(row))
        return m_rows.Values(row);
    const int64_t id = m_rows.Id(row);
    if (m_cacheId != id) {
        m_cache.assign(m_rows.Width(), StoredValue());
        // The cache id is zeroed before the fetch, so a FetchRow that throws leaves no half-filled
        // cache marked as valid.
        m_cacheId = 0;
        // A row removed meanwhile by another component reads as empty.
        const_cast<TDataSet*>(this)->FetchRow(id, m_cache);
        m_cacheId = id;
    }
    return m_cache.data();
}

void TDataSet::CheckEditing(int index) const {
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(DisplayName() + ": El conjunto de datos no está en modo de edición o inserción");
    // The numbered field is refused even in insert, because Post writes the id the table assigns.
    if (index == m_autoIncIndex) {
        const std::string& name = Fields[index].FieldName();
        throw EDatabaseError(DisplayName() + ": El campo '" + name +
                                 "' lo numera la tabla y no se puede modificar",
                             DisplayName(), name);
    }
}

void TDataSet::SetFieldValue(int index, const DbValue& value) {
    CheckEditing(index);
    // Encode may throw for a value the field cannot hold. The buffer slot is then left as it was,
    // and m_modified is not set.
    m_buffer[size_t(index)] = FieldCodec::Encode(value, Fields[index].Definition(), DisplayName());
    m_modified = true;
}

void TDataSet::SetFieldText(int index, const std::string& text) {
    const TFieldDef& def = Fields[index].Definition();
    if (def.DataType != ftString || text.empty()) {
        SetFieldValue(index, DbValue(text));
        return;
    }
    // Text into a text field, the common case of imports: checked and stored without going
    // through a DbValue copy.
    CheckEditing(index);
    // The length is checked before the slot is touched, so a rejected text leaves the old value.
    FieldCodec::CheckLength(text, def, DisplayName());
    StoredValue& slot = m_buffer[size_t(index)];
    // The buffer reuses a string already in the slot, otherwise one kept from the previous row,
    // and only then allocates a new one.
    if (auto* s = std::get_if<std::string>(&slot)) {
        s->assign(text);
    } else if (!m_spareTexts.empty()) {
        std::string& spare = slot.emplace<std::string>(std::move(m_spareTexts.back()));
        m_spareTexts.pop_back();
        spare.assign(text);
    } else {
        slot.emplace<std::string>(text);
    }
    m_modified = true;
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        // An untouched buffer is dropped rather than written. If Post throws, the data set stays
        // in edit or insert.
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::First() {
    CheckBrowseMode();
    m_cursor = 0;
    SetEmptyFlags();
}

void TDataSet::Last() {
    CheckBrowseMode();
    m_cursor = std::max(int(m_rows.Count()) - 1, 0);
    // Unlike First, Last sets eof at once, even on a non-empty set.
    m_eof = true;
    m_bof = m_rows.Empty();
}

void TDataSet::Next() {
    CheckBrowseMode();
    // On the last row the cursor stays and only eof is set; Prior does the same with bof at the
    // first row.
    if (m_cursor + 1 < int(m_rows.Count())) {
        ++m_cursor;
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior() {
    CheckBrowseMode();
    if (m_cursor > 0 && !m_rows.Empty()) {
        --m_cursor;
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

void TDataSet::StartNewRow(bool append) {
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(DisplayName() + ": No se puede modificar un conjunto de datos de sólo lectura");
    // The texts of the last row keep their memory for the next one: an import of many rows does
    // not allocate every text anew.
    for (StoredValue& v : m_buffer)
        if (auto* text = std::get_if<std::string>(&v); text && m_spareTexts.size() < m_buffer.size())
            m_spareTexts.push_back(std::move(*text));
    m_buffer.assign(size_t(Fields.Count()), StoredValue());
    m_modified = false;
    // On an empty set an insert is treated as an append, so Post places the row at index 0.
    m_appending = append || m_rows.Empty();
    m_state = dsInsert;
}

void TDataSet::Append() {
    StartNewRow(true);
}

void TDataSet::Insert() {
    StartNewRow(false);
}

void TDataSet::Edit() {
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (!CanModify())
        throw EDatabaseError(DisplayName() + ": No se puede modificar un conjunto de datos de sólo lectura");
    // Edit on an empty set starts an insert instead.
    if (m_rows.Empty()) {
        Insert();
        return;
    }
    // The buffer gets a copy of the row, so Cancel leaves the stored values untouched.
    const StoredValue* current = CurrentRow();
    m_buffer.assign(current, current + m_rows.Width());
    m_modified = false;
    m_state = dsEdit;
}

void TDataSet::Cancel() {
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        m_buffer.clear();
        m_modified = false;
        m_state = dsBrowse;
    }
}

void TDataSet::Post() {
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    for (const int i : m_requiredIndexes) {
        if (IsStoredNull(m_buffer[size_t(i)])) {
            const std::string& name = Fields[i].FieldName();
            throw EDatabaseError(DisplayName() + ": El campo '" + name + "' debe tener un valor",
                                 DisplayName(), name);
        }
    }
    if (m_state == dsInsert) {
        // The id the table returns becomes both the row's id and the value of the numbered field.
        const int64_t id = InsertRow(m_buffer);
        if (m_autoIncIndex >= 0)
            m_buffer[size_t(m_autoIncIndex)] = id;
        if (m_appending || m_rows.Empty())
            m_cursor = int(m_rows.Count());
        // Insert places the row at the cursor, before the current row. Example: 3 rows with the
        // cursor at 1 put the new row at 1, and the old row moves to 2.
        m_rows.InsertUnloaded(size_t(m_cursor), id);
        // The posted values become the one-row cache, so the new row reads back without a
        // FetchRow.
        m_cache.swap(m_buffer);
        m_cacheId = id;
    } else {
        const int64_t id = m_rows.Id(size_t(m_cursor));
        UpdateRow(id, m_buffer);
        // A loaded row is overwritten in place. An unloaded one keeps its values in the cache
        // under its id.
        if (m_rows.Loaded(size_t(m_cursor))) {
            StoredValue* row = m_rows.Values(size_t(m_cursor));
            for (size_t i = 0; i < m_rows.Width(); ++i)
                row[i] = std::move(m_buffer[i]);
        } else {
            m_cache.swap(m_buffer);
            m_cacheId = id;
        }
    }
    m_buffer.clear();
    m_modified = false;
    m_state = dsBrowse;
    m_bof = m_eof = false;
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting an unposted insert only drops the buffer and touches no database row.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(DisplayName() + ": No se puede modificar un conjunto de datos de sólo lectura");
    if (m_rows.Empty())
        throw EDatabaseError(DisplayName() +
                             ": No se puede realizar esta operación en un conjunto de datos vacío");
    const int64_t id = m_rows.Id(size_t(m_cursor));
    DeleteRow(id);
    // The cached values of the deleted id are forgotten, so they are never shown for another row.
    if (m_cacheId == id)
        m_cacheId = 0;
    m_modified = false;
    m_state = dsBrowse;
    m_rows.EraseRow(size_t(m_cursor));
    // Deleting the last row moves the cursor to the new last row: 3 rows with the cursor at 2
    // become 2 rows with the cursor at 1.
    if (m_cursor >= int(m_rows.Count()))
        m_cursor = std::max(int(m_rows.Count()) - 1, 0);
    m_bof = m_cursor == 0;
    m_eof = m_rows.Empty();
}

int64_t TDataSet::InsertRow(const std::vector<StoredValue>&) {
    throw EDatabaseError(DisplayName() + ": No se puede modificar un conjunto de datos de sólo lectura");
}

void TDataSet::UpdateRow(int64_t, const std::vector<StoredValue>&) {
    throw EDatabaseError(DisplayName() + ": No se puede modificar un conjunto de datos de sólo lectura");
}

void TDataSet::DeleteRow(int64_t) {
    throw EDatabaseError(DisplayName() + ": No se puede modificar un conjunto de datos de sólo lectura");
}

// The base class finds no row, so an unloaded row reads as all nulls.
bool TDataSet::FetchRow(int64_t, std::vector<StoredValue>&) {
    return false;
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<DbValue>& keyValues,
                      TLocateOptions options) {
    CheckBrowseMode();
    const std::vector<std::string> names = SplitNames(keyFields);
    // Each key field needs exactly one value; an empty name list is refused.
    if (names.empty() || names.size() != keyValues.size())
        throw EDatabaseError(DisplayName() + ": Locate necesita un valor por cada campo clave");
    struct Key {
        int index;
        bool text;
        bool null;
        std::string textValue;
        StoredValue stored;
    };
    std::vector<Key> keys;
    for (size_t k = 0; k < names.size(); ++k) {
        const TField& f = FieldByName(names[k]);
        Key key{f.Index(),
                f.DataType() == ftString || f.DataType() == ftUnknown || f.DataType() == ftVariant,
                keyValues[k].IsNull(),
                {},
                {}};
        if (key.text) {
            key.textValue = KeyText(keyValues[k]);
            // An empty text key counts as null and matches a null or an empty text.
            key.null = key.null || key.textValue.empty();
        } else if (!key.null) {
            key.stored = FieldCodec::Encode(keyValues[k], f.Definition(), DisplayName());
            // A key that encodes to null is looked for as a null.
            key.null = IsStoredNull(key.stored);
        }
        keys.push_back(std::move(key));
    }
    auto matches = [&](const StoredValue* row) {
        for (const Key& key : keys) {
            const StoredValue& v = row[key.index];
            if (key.null) {
                if (!IsStoredNull(v) &&
                    !(key.text && std::holds_alternative<std::string>(v) && std::get<std::string>(v).empty()))
                    return false;
                continue;
            }
            if (IsStoredNull(v))
                return false;
            if (key.text) {
                // A non-text value is formatted only when needed; a stored text is compared in
                // place.
                const std::string own = std::holds_alternative<std::string>(v)
                                            ? std::string()
                                            : FieldCodec::AsString(v, ftUnknown);
                const std::string& s =
                    std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : own;
                bool ok;
                if (options.CaseInsensitive)
                    ok = options.PartialKey ? SpanishCollation::StartsWith(s, key.textValue)
                                            : SpanishCollation::Equal(s, key.textValue);
                else
                    ok = options.PartialKey ? s.compare(0, key.textValue.size(), key.textValue) == 0 &&
                                                  s.size() >= key.textValue.size()
                                            : s == key.textValue;
                if (!ok)
                    return false;
            } else if (IsNumber(v) && IsNumber(key.stored)) {
                // Numbers are compared as doubles, so a stored integer 5 matches a key stored as
                // 5.0.
                if (NumberOf(v) != NumberOf(key.stored))
                    return false;
            } else if (v != key.stored) {
                return false;
            }
        }
        return true;
    };
    // Rows posted here are read back in one pass rather than one by one.
    if (m_rows.HasUnloaded())
        Reload(m_rows.Id(size_t(m_cursor)), m_cursor);
    for (size_t i = 0; i < m_rows.Count(); ++i) {
        if (matches(m_rows.Values(i))) {
            m_cursor = int(i);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

void TDataSet::ReadStatement(sqlite3_stmt* stmt, int firstValueColumn, RowSet& rows) {
    const size_t valueCount = rows.Width();
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            throw EDatabaseError::OfEngine(sqlite3_db_handle(stmt));
        StoredValue* values =
            rows.AppendRow(firstValueColumn > 0 ? sqlite3_column_int64(stmt, 0) : int64_t(rows.Count() + 1));
        ReadValues(stmt, firstValueColumn, values, valueCount);
    }
}

void TDataSet::ReadValues(sqlite3_stmt* stmt, int firstColumn, StoredValue* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const int col = firstColumn + int(i);
        switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            values[i] = int64_t(sqlite3_column_int64(stmt, col));
            break;
        case SQLITE_FLOAT:
            values[i] = sqlite3_column_double(stmt, col);
            break;
        case SQLITE_NULL:
            values[i] = StoredValue();
            break;
        // Any value that is not an integer, float or null is read as text.
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const size_t size = size_t(sqlite3_column_bytes(stmt, col));
            if (auto* kept = std::get_if<std::string>(&values[i]))
                kept->assign(text, size); // a row read over the last one reuses its texts
            else
                values[i].emplace<std::string>(text, size);
            break;
        }
        }
    }
}
