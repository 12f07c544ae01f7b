#include "LeftoverJournal.h"

#include "BusyTimeout.h"
#include "EDatabaseError.h"
#include "LogRefusal.h"
#include "RollbackJournal.h"
#include "SqliteEngine.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// A connection that never reads, for the locks SQLite's connections take on the file: its file
// handle is the engine's own, so that closing it drops no lock another connection of this process
// holds on the file, which closing a descriptor of our own would.
class LockProbe {
public:
    LockProbe(const SqliteEngine& engine, const std::string& path) : m_engine(engine) {
        if (engine.open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            engine.file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file ||
            !m_file->pMethods)
            m_file = nullptr;
    }
    ~LockProbe() {
        if (m_shared)
            m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
        m_engine.close_v2(m_db);
    }
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    // The shared lock, waited for while another program holds the file alone (replaying a journal,
    // or committing) for as long as a statement waits.
    bool Share() {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kSqliteBusyTimeoutMs);
        int rc = SQLITE_BUSY;
        while (m_file && (rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_SHARED)) == SQLITE_BUSY &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_shared = m_file && rc == SQLITE_OK;
        return m_shared;
    }
    // A program holds the file's reserved lock: it is in a transaction, and the journal is its own.
    bool Reserved() const {
        int reserved = 0;
        return m_file->pMethods->xCheckReservedLock(m_file, &reserved) != SQLITE_OK || reserved != 0;
    }
    sqlite3_file* File() const { return m_file; }

private:
    const SqliteEngine& m_engine;
    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
    bool m_shared = false;
};

} // namespace

bool CheckLeftoverJournal(const SqliteEngine& engine, const std::string& databasePath) {
    const std::string journal = databasePath + "-journal";
    std::error_code ec;
    if (std::filesystem::file_size(journal, ec) == 0 || ec)
        return false;
    std::vector<unsigned char> pageOne(100, 0);
    sqlite3_int64 fileSize = 0;
    JournalContent content;
    int read = SQLITE_OK;
    {
        LockProbe probe(engine, databasePath);
        // Without the file, or without its lock, the session's own opening says why.
        if (!probe.Share())
            return false;
        // Under the shared lock no program can replay the journal nor write a new one unless it holds
        // the reserved lock: read before and after, so that neither file moved meanwhile.
        sqlite3_file* file = probe.File();
        if (probe.Reserved() || file->pMethods->xFileSize(file, &fileSize) != SQLITE_OK)
            return false;
        // SQLite replays nothing into an empty file: it removes the journal.
        if (fileSize == 0)
            return false;
        read = file->pMethods->xRead(file, pageOne.data(), int(pageOne.size()), 0);
        if (const uint32_t pageSize =
                read == SQLITE_OK ? PageSizeOfHeader(pageOne.data(), pageOne.size()) : 0;
            pageSize != 0) {
            pageOne.assign(pageSize, 0);
            read = file->pMethods->xRead(file, pageOne.data(), int(pageSize), 0);
        }
        content = ReadJournalContent(journal, PageSizeOfHeader(pageOne.data(), pageOne.size()));
        if (probe.Reserved())
            return false;
    }
    if (!content.readable)
        return false;
    const uint32_t pageSize = PageSizeOfHeader(pageOne.data(), pageOne.size());
    if (pageSize == 0)
        throw EDamagedDatabase(NoHeaderRefusal(databasePath, journal),
                               read == SQLITE_OK ? "bad header" : "short read");
    const LogOrigin origin =
        JudgeJournal(pageOne.data(), pageOne.size(), (uint64_t(fileSize) + pageSize - 1) / pageSize, content);
    if (origin == LogOrigin::Nothing)
        return false;
    if (origin == LogOrigin::Own)
        return true;
    const DatabaseMark mark = MarkOfHeader(pageOne.data());
    throw EDamagedDatabase(LogRefusal(databasePath, journal, origin, LogKind::Rollback),
                           "rollback journal; identity " + std::to_string(mark.identity) + ", generation " +
                               std::to_string(mark.generation) + ", changes " + std::to_string(mark.changes));
}
