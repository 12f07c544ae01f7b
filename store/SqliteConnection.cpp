#include "SqliteConnection.h"

#include "BusyTimeout.h"
#include "SqliteCause.h"
#include "StoreRecords.h"

#include <thread>

SqliteConnection::SqliteConnection(const std::string& path) : m_api(SqliteLibrary::Api()) {
    const int rc = m_api.open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string cause = SqliteCause(m_db ? m_api.errcode(m_db) : SQLITE_NOMEM);
        const std::string detail = m_db ? m_api.errmsg(m_db) : "out of memory";
        m_api.close_v2(m_db);
        throw EStoreError("No se puede abrir " + path + ": " + cause, detail);
    }
    // Another program may be writing the same file: wait for it as long as the table layer does.
    m_api.busy_handler(m_db, &SqliteConnection::WaitForLock, this);
}

int SqliteConnection::WaitForLock(void* self, int tries) {
    // The engine's own wait sleeps longer and longer, up to a tenth of a second, so a writer that
    // saves one record after another takes the lock back each time before the waiting one looks
    // again. Looking every millisecond finds the short gap between two of its saves.
    auto* connection = static_cast<SqliteConnection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        connection->m_waitingSince = now;
    if (now - connection->m_waitingSince >= std::chrono::milliseconds(kSqliteBusyTimeoutMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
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

void SqliteConnection::Commit() const {
    for (int attempt = 1;; ++attempt) {
        try {
            Execute("COMMIT");
            return;
        } catch (const EStoreError&) {
            // A busy commit leaves the transaction open, so it can be tried again; any other
            // failure, or one still busy at the end, is the caller's.
            if (attempt == CommitAttempts || (m_api.errcode(m_db) & 0xff) != SQLITE_BUSY)
                throw;
        }
    }
}
