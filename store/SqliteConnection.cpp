#include "SqliteConnection.h"

#include "StoreRecords.h"

SqliteConnection::SqliteConnection(const std::string& path) : m_api(SqliteLibrary::Api()) {
    const int rc = m_api.open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = m_db ? m_api.errmsg(m_db) : "out of memory";
        m_api.close_v2(m_db);
        throw EStoreError(message);
    }
}

SqliteConnection::~SqliteConnection() {
    m_api.close_v2(m_db);
}

bool SqliteConnection::TableExists(const std::string& name) const {
    SqliteStatement query = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :name");
    query.BindText(":name", name);
    return query.Step();
}

int SqliteConnection::CreateTable(const std::string& createSql, const std::string& name) const {
    try {
        Execute(createSql);
        return 1;
    } catch (const EStoreError&) {
        // Only an existing table is the expected answer of a second company opening; a damaged or
        // unwritable file must reach the caller now rather than at the first save after stamping.
        if (TableExists(name))
            return 0;
        throw;
    }
}
