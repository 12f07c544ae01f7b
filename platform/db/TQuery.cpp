/*
 * Runs SQL text through SQLite for TQuery, either on the session's database through its statement
 * cache or on a dBase folder through DbfFolder. SyncParams rebuilds the parameter list only when
 * the trimmed text changes, and Prepare binds those parameters and gives each column the type of
 * the table field it comes from. ReadRows keeps every row, ForEachRow lends the stepping statement
 * to a TQueryRow that converts a column only when it is read, and ExecSQL runs statements whose
 * rows are not kept.
 */
#include "TQuery.h"

#include "DbfFolder.h"
#include "EDatabaseError.h"
#include "FieldCodec.h"
#include "SpanishCollation.h"
#include "StatementCache.h"
#include "TSession.h"

#include <sqlite3.h>

#include <limits>

namespace {

// Strips trailing newlines, carriage returns, spaces and semicolons, so "SELECT 1;\n" and "SELECT
// 1" count as the same text.
std::string TrimmedText(const TStringList& sql) {
    std::string text = sql.Text();
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == ';'))
        text.pop_back();
    return text;
}

// Skips leading spaces and control characters, then uppercases the ASCII letters up to the first
// non-letter, so " create table t" gives "CREATE".
std::string FirstWord(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    std::string word;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
        word += char(text[i++] & ~0x20);
    return word;
}

} // namespace

TParam& TParams::operator[](int index) {
    if (index < 0 || index >= Count())
        throw EDatabaseError("Índice de parámetro " + std::to_string(index) + " fuera de rango");
    return m_items[size_t(index)];
}

// Unnamed "?" parameters never match here, so they can be reached only by position.
TParam* TParams::FindParam(const std::string& name) {
    for (TParam& p : m_items)
        if (!p.Name().empty() && SpanishCollation::SameName(p.Name(), name))
            return &p;
    return nullptr;
}

void TQuery::SetDatabaseName(const std::string& name) {
    CheckInactive();
    m_databaseName = name;
}

// An empty name or the session's own name (letter case ignored) means the session's database, and
// any other name is taken as a folder.
DbfFolder* TQuery::Folder() {
    if (m_databaseName.empty() || SpanishCollation::SameName(m_databaseName, Session().SessionName()))
        return nullptr;
    return &Session().DbaseFolder(m_databaseName);
}

// SQLite numbers the statement's parameters 1..count, with one number for each distinct name, and
// that numbering fixes the list's order. The prefix ":", "@" or "$" is dropped, and "?" and "?NNN"
// get an empty name. A new parameter copies the value of a bound old one with the same name, while
// the values of unnamed parameters are lost.
void TQuery::SyncParams() {
    const std::string text = TrimmedText(SQL);
    if (text == m_parsedText)
        return;
    std::vector<TParam> params;
    if (!text.empty()) {
        DbfFolder* folder = Folder();
        auto st = folder ? folder->Prepare(text) : Session().Statements().Acquire(text);
        const int count = sqlite3_bind_parameter_count(st.get());
        for (int i = 1; i <= count; ++i) {
            const char* raw = sqlite3_bind_parameter_name(st.get(), i);
            std::string name = raw && (raw[0] == ':' || raw[0] == '@' || raw[0] == '$') ? std::string(raw + 1)
                                                                                        : std::string();
            TParam param(name);
            if (TParam* old = name.empty() ? nullptr : m_params.FindParam(name); old && old->Bound())
                param.SetValue(old->Value());
            params.push_back(std::move(param));
        }
    }
    // The text is recorded only after the list is built, so a failed prepare leaves the old list
    // in place and the next call tries again.
    m_params.m_items = std::move(params);
    m_parsedText = text;
}

TParams& TQuery::Params() {
    SyncParams();
    return m_params;
}

TParam& TQuery::ParamByName(const std::string& name) {
    SyncParams();
    if (TParam* p = m_params.FindParam(name))
        return *p;
    throw EDatabaseError("Consulta: No se encontró el parámetro '" + name + "'");
}

// All values are converted first, so an unbound parameter throws before this call binds anything.
void TQuery::BindParams(sqlite3_stmt* stmt) {
    // Binding is by position: the parameter list follows the statement's own numbering.
    std::vector<StoredValue> values;
    values.reserve(m_params.m_items.size());
    for (const TParam& p : m_params.m_items) {
        if (!p.Bound())
            throw EDatabaseError("Consulta: Falta el valor del parámetro '" +
                                 (p.Name().empty() ? std::string("?") : p.Name()) + "'");
        values.push_back(FieldCodec::Bind(p.Value()));
    }
    // The values are gone when the statement runs: texts are bound as copies.
    for (size_t i = 0; i < values.size(); ++i)
        FieldCodec::BindStored(stmt, int(i) + 1, values[i], true);
}

// Column 0 holds the first value, because a query's rows carry no row id.
void TQuery::ReadRows(std::vector<TFieldDef>& defs, RowSet& rows) {
    auto st = Prepare(defs);
    rows.Reset(defs.size());
    ReadStatement(st.get(), 0, rows);
    // Computed columns take their type from the values they hold.
    for (TFieldDef& def : defs) {
        if (def.DataType != ftUnknown)
            continue;
        const size_t c = size_t(&def - defs.data());
        // For a computed column the first non-null value decides the type: an integer gives
        // ftInteger, a real gives ftFloat and a text gives ftString. A column that is null in
        // every row stays ftString, and a COUNT(*) holding 5 becomes ftInteger.
        def.DataType = ftString;
        for (size_t r = 0; r < rows.Count(); ++r) {
            const StoredValue& v = rows.Values(r)[c];
            if (std::holds_alternative<int64_t>(v)) {
                def.DataType = ftInteger;
                break;
            }
            if (std::holds_alternative<double>(v)) {
                def.DataType = ftFloat;
                break;
            }
            if (std::holds_alternative<std::string>(v))
                break;
        }
    }
}

// The single TQueryRow views the leased statement, so each call to `each` reads the row SQLite has
// just stepped to. A failing step throws EDatabaseError after `each` has already seen the earlier
// rows.
void TQuery::ForEachRow(const std::function<void(const TQueryRow&)>& each) {
    std::vector<TFieldDef> defs;
    auto st = Prepare(defs);
    const TQueryRow row(defs, st.get());
    for (;;) {
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            throw EDatabaseError::OfEngine(sqlite3_db_handle(st.get()), "Consulta: ");
        each(row);
    }
}

const TFieldDef& TQueryRow::Def(int column) const {
    if (column < 0 || size_t(column) >= m_defs.size())
        throw EDatabaseError("Índice de campo " + std::to_string(column) + " fuera de rango");
    return m_defs[size_t(column)];
}

// The column's value as an open query would have read it into its row.
StoredValue TQueryRow::Value(int column) const {
    // TEXT and BLOB both become a std::string of the column's byte count, so bytes after a zero
    // byte are kept. NULL becomes an empty StoredValue.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return int64_t(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_NULL:
        return {};
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                           size_t(sqlite3_column_bytes(m_statement, column)));
    }
}

// A computed column (no table field behind it) reads as the type of the value it holds, as the
// fields of an open query read it when every row agrees.
namespace {
TFieldType TypeOf(const TFieldDef& def, const StoredValue& v) {
    if (def.DataType != ftUnknown)
        return def.DataType;
    if (std::holds_alternative<int64_t>(v))
        return ftInteger;
    if (std::holds_alternative<double>(v))
        return ftFloat;
    return ftString;
}
} // namespace

// A view into buffer holds converted text and is moved out, while a view into the statement's text
// is copied.
std::string TQueryRow::AsString(int column) const {
    std::string buffer;
    const std::string_view text = AsStringView(column, buffer);
    return text.data() == buffer.data() ? std::move(buffer) : std::string(text);
}

// Only text stored in a text or computed column skips conversion. An integer 7 stored in a text
// field, for example, goes through FieldCodec::AsString into buffer.
std::string_view TQueryRow::AsStringView(int column, std::string& buffer) const {
    const TFieldDef& def = Def(column);
    const int type = sqlite3_column_type(m_statement, column);
    // Text of a text field (or of a computed column) reads as it is stored.
    if ((type == SQLITE_TEXT || type == SQLITE_BLOB) &&
        (def.DataType == ftString || def.DataType == ftUnknown)) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return {text, size_t(sqlite3_column_bytes(m_statement, column))};
    }
    const StoredValue v = Value(column);
    buffer = FieldCodec::AsString(v, TypeOf(def, v));
    return buffer;
}

// INTEGER storage is returned as it is, whatever the field's declared type.
int64_t TQueryRow::AsLargeInt(int column) const {
    const TFieldDef& def = Def(column);
    if (sqlite3_column_type(m_statement, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_statement, column);
    const StoredValue v = Value(column);
    return FieldCodec::AsLargeInt(v, TypeOf(def, v), def.Name);
}

int TQueryRow::AsInteger(int column) const {
    // A value such as 3000000000 lies above 2147483647, so it throws EDatabaseError naming the
    // field instead of wrapping.
    const int64_t value = AsLargeInt(column);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        const std::string& name = Def(column).Name;
        throw EDatabaseError("El valor del campo '" + name + "' está fuera del rango de los enteros", {},
                             name);
    }
    return int(value);
}

Currency TQueryRow::AsCurrency(int column) const {
    const TFieldDef& def = Def(column);
    const StoredValue v = Value(column);
    // An EOverflow from FieldCodec is rethrown as EDatabaseError naming the field.
    try {
        return FieldCodec::AsCurrency(v, TypeOf(def, v), def.Name);
    } catch (const EOverflow&) {
        throw EDatabaseError("El valor del campo '" + def.Name + "' está fuera del rango de la moneda", {},
                             def.Name);
    }
}

// A statement without result columns, such as an UPDATE, is refused here. Parameters are bound
// before the definitions are read, so a missing value throws first.
StatementCache::Lease TQuery::Prepare(std::vector<TFieldDef>& defs) {
    SyncParams();
    if (m_parsedText.empty())
        throw EDatabaseError("Consulta: No hay instrucción SQL");
    DbfFolder* folder = Folder();
    auto st = folder ? folder->Prepare(m_parsedText) : Session().Statements().Acquire(m_parsedText);
    const int columns = sqlite3_column_count(st.get());
    if (columns == 0)
        throw EDatabaseError("Consulta: la instrucción no devuelve filas; ejecútela con ExecSQL");
    BindParams(st.get());
    defs.clear();
    for (int c = 0; c < columns; ++c) {
        TFieldDef def;
        def.Name = sqlite3_column_name(st.get(), c);
        // A column taken straight from a table keeps that field's type and size.
        const char* table = sqlite3_column_table_name(st.get(), c);
        const char* origin = sqlite3_column_origin_name(st.get(), c);
        // Both names are NULL for an expression, which leaves the column ftUnknown with size 0 for
        // ReadRows or TypeOf to settle.
        if (table && origin && folder) {
            if (const auto* fields = folder->FieldsOf(table))
                for (const TFieldDef& f : *fields)
                    if (SpanishCollation::SameName(f.Name, origin)) {
                        def.DataType = f.DataType;
                        def.Size = f.Size;
                        break;
                    }
        } else if (table && origin) {
            if (auto info = Session().FindTableInfo(table)) {
                for (const TFieldDef& f : info->Fields)
                    if (SpanishCollation::SameName(f.Name, origin)) {
                        def.DataType = f.DataType;
                        def.Size = f.Size;
                        break;
                    }
            }
            // SQLite's implicit rowid reads as ftInteger unless a declared field of that name has
            // already given it a type.
            if (def.DataType == ftUnknown && SpanishCollation::SameName(origin, "rowid"))
                def.DataType = ftInteger;
        }
        defs.push_back(std::move(def));
    }
    return st;
}

// Folder queries are refused before anything is prepared.
void TQuery::ExecSQL() {
    if (Folder())
        throw EDatabaseError("Consulta: las tablas dBase de " + m_databaseName + " son de sólo lectura");
    SyncParams();
    if (m_parsedText.empty())
        throw EDatabaseError("Consulta: No hay instrucción SQL");
    {
        auto st = Session().Statements().Acquire(m_parsedText);
        BindParams(st.get());
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw EDatabaseError::OfEngine(Session().Handle(), "Consulta: ");
        // A read-only statement reports 0, because sqlite3_changes still holds the count from the
        // connection's last write; a SELECT after an UPDATE of 3 rows gives 0, not 3.
        m_rowsAffected = sqlite3_stmt_readonly(st.get()) ? 0 : sqlite3_changes(Session().Handle());
    }
    // Only a first word of CREATE, DROP or ALTER tells the session that its schema changed.
    const std::string word = FirstWord(m_parsedText);
    if (word == "CREATE" || word == "DROP" || word == "ALTER")
        Session().SchemaChanged();
}
