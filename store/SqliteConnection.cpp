#include "SqliteConnection.h"

#include "BusyTimeout.h"
#include "DatabaseFile.h"
#include "StoreRecords.h"

#include <thread>

SqliteConnection::SqliteConnection(const std::string& path) : m_api(SqliteLibrary::Api()) {
    // Opened as every database file of the program, in its rollback journal: a leftover log beside
    // it is replayed only when it is the file's own.
    DatabaseFile::Settings settings;
    settings.journal = DatabaseFile::Journal::Rollback;
    try {
        m_file = std::make_unique<DatabaseFile>(m_api.engine, path, settings);
    } catch (const Exception& e) {
        throw EStoreError(e.Message(), e.Detail());
    }
    m_db = m_file->Handle();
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

SqliteConnection::~SqliteConnection() = default;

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
