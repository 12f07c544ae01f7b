/*
 * Provides ADO-style connection and dataset calls over the unixODBC wide-character API.
 * TADOConnection turns an ADO or ODBC connection string into one for SQLDriverConnectW and opens
 * on demand. Execute prepares a statement, binds each value as text, and reads all rows at once
 * into an ADORecordset of strings; TADODataSet then walks it by record index. Failing ODBC calls
 * go through Check, which throws EADOError with the driver's diagnostics after masking the
 * password. EngineCause then turns the engine's first message into a Spanish sentence.
 */
#include "ADODB.h"

#include "Format.h"
#include "bstr.h"

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <regex>

// The u16string buffers are cast straight to SQLWCHAR, which requires the two types to have the
// same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 16-bit wide characters");

namespace {

std::u16string Wide(const std::string& utf8) {
    return bstr::FromUtf8(utf8);
}

SQLWCHAR* W(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

// The text of a diagnostic record without the bracketed names in front ("[unixODBC][Driver
// Manager]", "[SQLite]").
std::string WithoutSourceNames(std::string text) {
    // Strips each leading "[...]" in turn, so "[unixODBC][Driver Manager]Data source not found"
    // becomes "Data source not found". A '[' without a matching ']' stops the loop.
    while (!text.empty() && text[0] == '[') {
        const size_t end = text.find(']');
        if (end == std::string::npos)
            break;
        text.erase(0, end + 1);
    }
    return Trim(text);
}

// Each occurrence of the password becomes "***"; an empty password leaves the text as it is.
std::string WithoutPassword(std::string text, const std::string& password) {
    if (!password.empty())
        for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at))
            text.replace(at, password.size(), "***");
    return text;
}

// The driver's diagnostics of a handle, joined; the password never shows in them. `firstState` gets
// the SQLSTATE of the first record and `firstText` its text without the names of its sources.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, const std::string& password,
                        std::string* firstState = nullptr, std::string* firstText = nullptr) {
    std::string out;
    SQLWCHAR state[6];
    SQLWCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Record numbers start at 1, and the loop ends when SQLGetDiagRecW stops succeeding, which
    // happens after the last record.
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(
             SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length));
         ++i) {
        // `length` is the full message length in characters; a longer message was cut to fit the
        // buffer, so `length` is clamped to 1023.
        const auto n = std::min<size_t>(size_t(std::max<SQLSMALLINT>(length, 0)), std::size(text) - 1);
        const std::string record =
            bstr::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
        if (!out.empty()) {
            out += " ";
        } else {
            if (firstState)
                *firstState = bstr::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(state), 5));
            if (firstText)
                *firstText = WithoutPassword(WithoutSourceNames(record), password);
        }
        out += bstr::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(state), 5)) + " " + record;
    }
    out = WithoutPassword(out, password);
    return out.empty() ? "sin diagnóstico del controlador" : out;
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what,
           const std::string& password = "") {
    // SQL_NO_DATA counts as success, since an ODBC 3 statement that touches no row returns it.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        std::string state, engineText;
        const std::string text = Diagnostics(type, handle, password, &state, &engineText);
        throw EADOError(what + ": " + text, state, engineText);
    }
}

// What engines say of a missing column or table and of a syntax error (SQLite, PostgreSQL, SQL
// Server, MySQL), with the name they give in the first group, and the same in Spanish with the name
// in place of "@".
struct TEngineWords {
    std::regex said;
    const char* spanish;
};

// The list is built once, on first use. The patterns compile case-insensitively, and EngineCause
// uses the first one that matches.
const std::vector<TEngineWords>& EngineWords() {
    static const std::vector<TEngineWords> words = [] {
        const std::pair<const char*, const char*> table[] = {
            {R"re(no such column: ([^\s]+))re", "no existe la columna \"@\""},
            {R"re(column "([^"]+)" does not exist)re", "no existe la columna \"@\""},
            {R"re(Invalid column name '([^']+)')re", "no existe la columna \"@\""},
            {R"re(Unknown column '([^']+)')re", "no existe la columna \"@\""},
            {R"re(no such table: ([^\s]+))re", "no existe la tabla \"@\""},
            {R"re(relation "([^"]+)" does not exist)re", "no existe la tabla \"@\""},
            {R"re(Invalid object name '([^']+)')re", "no existe la tabla \"@\""},
            {R"re(Table '([^']+)' doesn't exist)re", "no existe la tabla \"@\""},
            {R"re(ambiguous column name: ([^\s]+))re",
             "la columna \"@\" está en más de una tabla de la consulta"},
            {R"re(column reference "([^"]+)" is ambiguous)re",
             "la columna \"@\" está en más de una tabla de la consulta"},
            {R"re(Ambiguous column name '([^']+)')re",
             "la columna \"@\" está en más de una tabla de la consulta"},
            {R"re(near "([^"]*)": syntax error)re", "hay un error de sintaxis cerca de \"@\""},
            {R"re(syntax error at or near "([^"]*)")re", "hay un error de sintaxis cerca de \"@\""},
            {R"re(Incorrect syntax near '([^']*)')re", "hay un error de sintaxis cerca de \"@\""},
        };
        std::vector<TEngineWords> out;
        for (const auto& [said, spanish] : table)
            out.push_back({std::regex(said, std::regex::icase), spanish});
        return out;
    }();
    return words;
}

// A value needs braces when it holds ';', '{' or '}', or has spaces at either end that Trim would
// remove.
bool NeedsBraces(const std::string& value) {
    return value.find_first_of(";{}") != std::string::npos || value != Trim(value);
}

// Inside the braces each '}' is doubled, so "a}b" becomes "{a}}b}". A value that needs no braces
// comes back as it is.
std::string Braced(const std::string& value) {
    if (!NeedsBraces(value))
        return value;
    std::string out = "{";
    for (const char c : value) {
        out += c;
        if (c == '}')
            out += '}';
    }
    return out + "}";
}

// The number in `width` digits, zeros in front.
std::string Padded(int v, int width) {
    char b[16];
    // Padded(7, 2) gives "07".
    std::snprintf(b, sizeof b, "%0*d", width, v);
    return b;
}

std::string DoubleText(double v) {
    char b[64];
    // to_chars without a format gives the shortest text that reads back as the same double, so 0.1
    // prints as "0.1".
    const auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// A fixed-size value of one column of the current row, read as the C type `cType`, given to
// `text`; a null value is empty.
template <class T, class Text>
std::string TypedText(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, const std::string& password,
                      Text text) {
    T value{};
    SQLLEN indicator = 0;
    // `sizeof value` is the buffer size for one fixed-size value. `indicator` comes back as
    // SQL_NULL_DATA for a null, which gives the empty string.
    Check(SQLGetData(stmt, col, cType, &value, sizeof value, &indicator), SQL_HANDLE_STMT, stmt,
          "Error al leer", password);
    return indicator == SQL_NULL_DATA ? "" : text(value);
}

std::string DateText(const SQL_DATE_STRUCT& d) {
    return Padded(d.year, 4) + "-" + Padded(d.month, 2) + "-" + Padded(d.day, 2);
}

// One column's value of the current row, as text.
std::string ColumnText(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT type, const std::string& password) {
    // Picks the C type from the column's SQL type as Execute described it. Integers of any width
    // are read as 64-bit, bits as "True"/"False", and timestamps as "YYYY-MM-DDTHH:MM:SS" without
    // fractions of a second. Every other type is read as text.
    switch (type) {
    case SQL_BIT:
        return TypedText<unsigned char>(stmt, col, SQL_C_BIT, password,
                                        [](unsigned char v) { return std::string(v ? "True" : "False"); });
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return TypedText<SQLBIGINT>(stmt, col, SQL_C_SBIGINT, password,
                                    [](SQLBIGINT v) { return std::to_string(v); });
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return TypedText<double>(stmt, col, SQL_C_DOUBLE, password, DoubleText);
    case SQL_TYPE_DATE:
        return TypedText<SQL_DATE_STRUCT>(stmt, col, SQL_C_TYPE_DATE, password, DateText);
    case SQL_TYPE_TIMESTAMP:
        return TypedText<SQL_TIMESTAMP_STRUCT>(
            stmt, col, SQL_C_TYPE_TIMESTAMP, password, [](const SQL_TIMESTAMP_STRUCT& t) {
                return DateText({t.year, t.month, t.day}) + "T" + Padded(t.hour, 2) + ":" +
                       Padded(t.minute, 2) + ":" + Padded(t.second, 2);
            });
    default: {
        // Text (and exact decimals as the driver writes them) read as UTF-16 in parts.
        SQLLEN indicator = 0;
        std::u16string text;
        char16_t part[2048];
        // SQLGetData returns SQL_SUCCESS_WITH_INFO while more text remains. Each part is
        // NUL-terminated, so at most 2047 characters are taken per call.
        for (;;) {
            const SQLRETURN rc = SQLGetData(stmt, col, SQL_C_WCHAR, part, sizeof part, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            Check(rc, SQL_HANDLE_STMT, stmt, "Error al leer", password);
            if (indicator == SQL_NULL_DATA)
                return "";
            const size_t room = sizeof part / sizeof part[0] - 1;
            // `indicator` is the number of bytes still left before this call, or SQL_NO_TOTAL. A
            // 5000-character value arrives as 2047, 2047 and 906 characters, the last part with
            // SQL_SUCCESS.
            const size_t got = indicator == SQL_NO_TOTAL || size_t(indicator) / sizeof(char16_t) > room
                                   ? room
                                   : size_t(indicator) / sizeof(char16_t);
            text.append(part, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return bstr::ToUtf8(text);
    }
    }
}

} // namespace

// Splits on ';', trims names and values, and drops items without '='. A string with no ADO names
// and no separate password comes back unchanged. Otherwise ADO names map to ODBC ones, Provider
// and Persist Security Info are dropped, and a given password replaces or adds PWD. For example,
// "Provider=MSDASQL;Data Source=ZLQ;User Id=u" with password "p;1" becomes
// "DSN=ZLQ;UID=u;PWD={p;1}".
std::string OdbcConnectionString(const std::string& connectionString, const std::string& password) {
    struct Item {
        std::string Name, Value;
    };
    std::vector<Item> items;
    bool ado = false;
    size_t start = 0;
    while (start < connectionString.size()) {
        size_t end = connectionString.find(';', start);
        if (end == std::string::npos)
            end = connectionString.size();
        const std::string item = connectionString.substr(start, end - start);
        start = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue; // an item without a value says nothing
        const std::string name = Trim(item.substr(0, eq));
        const std::string value = Trim(item.substr(eq + 1));
        for (const char* adoName :
             {"Provider", "Persist Security Info", "Data Source", "User Id", "Initial Catalog"})
            if (SameText(name, adoName))
                ado = true;
        items.push_back({name, value});
    }
    if (!ado && password.empty())
        return connectionString;
    std::string out;
    bool hasPassword = false;
    for (const Item& item : items) {
        std::string name = item.Name;
        std::string value = item.Value;
        if (SameText(name, "Provider") || SameText(name, "Persist Security Info"))
            continue;
        if (SameText(name, "Data Source"))
            name = "DSN";
        else if (SameText(name, "User Id"))
            name = "UID";
        else if (SameText(name, "Initial Catalog"))
            name = "DATABASE";
        else if (SameText(name, "Password") || SameText(name, "PWD")) {
            name = "PWD";
            if (!password.empty())
                value = password;
            hasPassword = true;
        }
        if (!out.empty())
            out += ";";
        // Only PWD is braced; other values are copied as they were after trimming.
        out += name + "=" + (name == "PWD" ? Braced(value) : value);
    }
    if (!hasPassword && !password.empty())
        out += (out.empty() ? "" : ";") + std::string("PWD=") + Braced(password);
    return out;
}

// `connected` is true only between a successful SQLDriverConnectW and Close. The handles outlive
// Close and are reused by the next Open.
struct TADOConnection::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
};

TADOConnection::TADOConnection() : m_h(std::make_unique<Handles>()) {}

// Disconnects before freeing, and frees the connection handle before the environment it was
// allocated from.
TADOConnection::~TADOConnection() {
    Close();
    if (m_h->dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, m_h->dbc);
    if (m_h->env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, m_h->env);
}

// Changing the string or the password closes the connection, so the next Open connects with the
// new value.
void TADOConnection::SetConnectionString(const std::string& connectionString) {
    Close();
    m_connectionString = connectionString;
}

void TADOConnection::SetPassword(const std::string& password) {
    Close();
    m_password = password;
}

bool TADOConnection::Connected() const {
    return m_h->connected;
}

void TADOConnection::Open() {
    if (m_h->connected)
        return;
    // The environment is made only once and set to ODBC 3 before any connection handle is
    // allocated from it.
    if (m_h->env == SQL_NULL_HENV) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_h->env)))
            throw EADOError("No se pudo iniciar el administrador de controladores ODBC");
        SQLSetEnvAttr(m_h->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    if (m_h->dbc == SQL_NULL_HDBC)
        Check(SQLAllocHandle(SQL_HANDLE_DBC, m_h->env, &m_h->dbc), SQL_HANDLE_ENV, m_h->env,
              "No se pudo crear la conexión ODBC");
    SQLSetConnectAttr(m_h->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_loginTimeout)), 0);
    std::u16string in = Wide(OdbcConnectionString(m_connectionString, m_password));
    SQLSMALLINT outLength = 0;
    // The completed string the driver returns is not asked for: it would hold the password.
    const SQLRETURN rc = SQLDriverConnectW(m_h->dbc, nullptr, W(in), SQLSMALLINT(in.size()), nullptr, 0,
                                           &outLength, SQL_DRIVER_NOPROMPT);
    // Zeroes the wide copy, which holds the password, before Check can throw.
    std::fill(in.begin(), in.end(), u'\0');
    Check(rc, SQL_HANDLE_DBC, m_h->dbc, "Error al conectar", m_password);
    m_h->connected = true;
}

// A closed connection is never alive; otherwise the driver's SQL_ATTR_CONNECTION_DEAD decides.
bool TADOConnection::Alive() const {
    if (!m_h->connected)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A driver that cannot tell is taken at its word that the connection stands.
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(m_h->dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return true;
    return dead != SQL_CD_TRUE;
}

void TADOConnection::Close() {
    if (m_h->connected)
        SQLDisconnect(m_h->dbc);
    m_h->connected = false;
}

ADORecordset TADOConnection::Execute(const std::string& commandText, const std::vector<std::string>& values) {
    Open();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, m_h->dbc, &stmt), SQL_HANDLE_DBC, m_h->dbc, "Error en la consulta");
    // Frees the statement on every return and throw. It is constructed only after the allocation
    // succeeded.
    struct Free {
        SQLHSTMT s;
        ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
    } freeStmt{stmt};

    std::u16string sql = Wide(commandText);
    Check(SQLPrepareW(stmt, W(sql), SQLINTEGER(sql.size())), SQL_HANDLE_STMT, stmt, "Error en la consulta",
          m_password);
    std::vector<std::u16string> wide;
    // The reserve keeps each u16string from moving while later ones are added, since each buffer
    // is bound by address until SQLExecute. `lengths` is sized before the loop for the same
    // reason.
    wide.reserve(values.size());
    std::vector<SQLLEN> lengths(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        wide.push_back(Wide(values[i]));
        lengths[i] = SQLLEN(wide[i].size() * sizeof(char16_t));
        // Each value is bound as wide text; an empty string still gets a column size of 1.
        Check(SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                               std::max<SQLULEN>(wide[i].size(), 1), 0, W(wide[i]), lengths[i], &lengths[i]),
              SQL_HANDLE_STMT, stmt, "Error en la consulta", m_password);
    }
    Check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "Error en la consulta", m_password);

    ADORecordset rs;
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt, "Error en la consulta", m_password);
    std::vector<SQLSMALLINT> types(size_t(std::max<SQLSMALLINT>(columns, 0)));
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLength = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &types[c - 1], &size,
                              &decimals, &nullable),
              SQL_HANDLE_STMT, stmt, "Error en la consulta", m_password);
        const auto n = std::min<size_t>(size_t(std::max<SQLSMALLINT>(nameLength, 0)), std::size(name) - 1);
        rs.Fields.push_back(bstr::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name), n)));
    }
    // A statement without a result set, such as an insert or delete, returns an ADORecordset with
    // no fields and no records.
    if (columns == 0)
        return rs;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, stmt, "Error en la consulta", m_password);
        std::vector<std::string> record;
        // Columns are read in ascending order, as SQLGetData requires unless the driver allows any
        // order.
        for (SQLUSMALLINT c = 1; c <= columns; ++c)
            record.push_back(ColumnText(stmt, c, types[c - 1], m_password));
        rs.Records.push_back(std::move(record));
    }
    return rs;
}

// Replacing the recordset moves back to its first record.
void TADODataSet::SetRecordset(ADORecordset recordset) {
    m_rs = std::move(recordset);
    m_record = 0;
}

// Throws when there is no current record or when `index` lies outside it.
const std::string& TADODataSet::Value(int index) const {
    if (Eof())
        throw EADOError("No hay registro actual");
    const auto& record = m_rs.Records[size_t(m_record)];
    if (index < 0 || size_t(index) >= record.size())
        throw EADOError("Campo fuera de rango");
    return record[size_t(index)];
}

// Returns the plain message when there is no engine text. Otherwise the first matching pattern
// gives its Spanish sentence with '@' replaced by the captured name, so "no such column: fecha"
// becomes: no existe la columna "fecha". Text that no pattern knows is quoted, with its SQLSTATE
// when there is one.
std::string EngineCause(const EADOError& e) {
    const std::string& text = e.EngineText();
    if (text.empty())
        return e.Message();
    std::smatch m;
    for (const TEngineWords& w : EngineWords())
        if (std::regex_search(text, m, w.said)) {
            std::string out = w.spanish;
            return out.replace(out.find('@'), 1, m[1].str());
        }
    return "el motor de la base de datos respondió" +
           (e.State().empty() ? "" : " con el estado " + e.State()) + ": \"" + text + "\"";
}

// Names compare without regard to case, and the first matching column wins. The value comes from
// the current record, so Value's errors also apply here.
const std::string& TADODataSet::FieldByName(const std::string& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (SameText(m_rs.Fields[size_t(i)], name))
            return Value(i);
    throw EADOError("Campo no encontrado: " + name);
}
