/*
 * Wraps one prepared statement over the shared SqliteApi table. Every engine failure goes through
 * Fail, which throws EStoreError built from the connection's error code and message. Step drives
 * the rows, and ColumnIndex and ColumnText read the current one.
 */
#include "SqliteStatement.h"

#include "SqliteCause.h"
#include "StoreRecords.h"

SqliteStatement::SqliteStatement(const SqliteApi& api, sqlite3* db, const std::string& sql)
    : m_api(api), m_db(db) {
    // Passing the size plus the terminator lets the engine read the text without scanning for its
    // end.
    if (m_api.prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size() + 1), &m_stmt, nullptr) !=
        SQLITE_OK) {
        // The throw leaves the constructor, so the destructor never runs; the statement is
        // finalized here instead.
        m_api.finalize(m_stmt);
        m_stmt = nullptr;
        Fail();
    }
}

SqliteStatement::~SqliteStatement() {
    m_api.finalize(m_stmt);
}

int SqliteStatement::ParameterIndex(const char* name) const {
    const int index = m_api.bind_parameter_index(m_stmt, name);
    // The engine answers 0 for a name the statement does not contain.
    if (index == 0)
        throw EStoreError(std::string("Parameter '") + name + "' not found");
    return index;
}

// SQLITE_TRANSIENT makes the engine copy the bytes, so the value need not outlive the call.
void SqliteStatement::BindText(const char* name, std::string_view value) {
    // An empty text is stored as an empty value, not NULL.
    if (m_api.bind_text(m_stmt, ParameterIndex(name), value.data() ? value.data() : "",
                        static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail();
}

void SqliteStatement::BindInt64(const char* name, int64_t value) {
    if (m_api.bind_int64(m_stmt, ParameterIndex(name), value) != SQLITE_OK)
        Fail();
}

bool SqliteStatement::Step() {
    const int rc = m_api.step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, including a lock still held after the busy timeout, throws.
    Fail();
}

void SqliteStatement::Execute() {
    while (Step()) {
    }
}

// A linear search by name, so with duplicate names the first column wins.
int SqliteStatement::ColumnIndex(std::string_view name) const {
    const int count = m_api.column_count(m_stmt);
    for (int i = 0; i < count; ++i) {
        const char* column = m_api.column_name(m_stmt, i);
        if (column && name == column)
            return i;
    }
    throw EStoreError("Field '" + std::string(name) + "' not found");
}

std::string SqliteStatement::ColumnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(m_api.column_text(m_stmt, index));
    if (!text)
        return {};
    // The length comes from column_bytes, so zero bytes inside the text are kept.
    return std::string(text, static_cast<std::size_t>(m_api.column_bytes(m_stmt, index)));
}

void SqliteStatement::Fail() const {
    // Named in the program's words by its code; the engine's English text is kept for the log.
    throw EStoreError(SqliteCause(m_api.errcode(m_db)), m_api.errmsg(m_db));
}
