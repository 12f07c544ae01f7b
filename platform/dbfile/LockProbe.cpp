/*
 * Opens the file through the engine only to get its sqlite3_file, then calls that file's own
 * methods to take and drop SQLite's lock levels, test the reserved lock, read the size and read
 * page 1, never through SQL. m_level follows the level last granted, so that Unlock and the
 * destructor know what to let go.
 */
#include "LockProbe.h"

#include "BusyTimeout.h"
#include "LogMarks.h"
#include "SqliteEngine.h"

#include <chrono>
#include <thread>

LockProbe::LockProbe(const SqliteEngine& engine, const std::string& path) : m_engine(engine) {
    // Any failure leaves m_file null: the open fails, the file pointer cannot be had, or the file
    // has no methods. Every other method checks m_file first, and the destructor still closes
    // m_db.
    if (engine.open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        engine.file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file ||
        !m_file->pMethods)
        m_file = nullptr;
}

LockProbe::~LockProbe() {
    Unlock();
    m_engine.close_v2(m_db);
}

int LockProbe::Lock(int level) {
    if (!m_file)
        return SQLITE_CANTOPEN;
    const int rc = m_file->pMethods->xLock(m_file, level);
    if (rc == SQLITE_OK)
        m_level = level;
    else if (level == SQLITE_LOCK_EXCLUSIVE && m_level >= SQLITE_LOCK_SHARED)
        // The pending lock taken on the way may stay held: Unlock lets it go too.
        m_level = SQLITE_LOCK_PENDING;
    return rc;
}

bool LockProbe::Share() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSqliteBusyTimeoutMs);
    int rc = SQLITE_BUSY;
    // Tries again about every 10 ms while the answer is SQLITE_BUSY; any other failure ends the
    // wait at once.
    while ((rc = Lock(SQLITE_LOCK_SHARED)) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return rc == SQLITE_OK;
}

void LockProbe::Unlock(int level) {
    // Only lowers the level: asking for the level already held, or for a higher one, does nothing.
    if (!m_file || m_level <= level)
        return;
    m_file->pMethods->xUnlock(m_file, level);
    m_level = level;
}

bool LockProbe::Reserved() const {
    int reserved = 0;
    // Any doubt counts as reserved: with no file, or a failed check, it returns true, so callers
    // back off.
    return !m_file || m_file->pMethods->xCheckReservedLock(m_file, &reserved) != SQLITE_OK || reserved != 0;
}

sqlite3_int64 LockProbe::FileSize() const {
    sqlite3_int64 size = -1;
    if (!m_file || m_file->pMethods->xFileSize(m_file, &size) != SQLITE_OK)
        return -1;
    return size;
}

LockProbe::PageOne LockProbe::ReadPageOne() const {
    PageOne page;
    page.bytes.assign(100, 0);
    if (!m_file) {
        page.read = SQLITE_CANTOPEN;
        return page;
    }
    page.read = m_file->pMethods->xRead(m_file, page.bytes.data(), int(page.bytes.size()), 0);
    page.pageSize = page.read == SQLITE_OK ? PageSizeOfHeader(page.bytes.data(), page.bytes.size()) : 0;
    if (page.pageSize != 0) {
        page.bytes.assign(page.pageSize, 0);
        page.read = m_file->pMethods->xRead(m_file, page.bytes.data(), int(page.pageSize), 0);
    }
    return page;
}
