#include "LeftoverLog.h"

#include "BusyTimeout.h"
#include "EDatabaseError.h"
#include "LogCheckTurn.h"
#include "LogMarks.h"
#include "LogRefusal.h"
#include "RunningProgram.h"
#include "SqliteEngine.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

bool HasContent(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size > 0;
}

} // namespace

LeftoverLog::LeftoverLog(const SqliteEngine& engine, const std::string& databasePath) : m_engine(engine) {
    try {
        Examine(databasePath);
    } catch (...) {
        Release();
        throw;
    }
}

LeftoverLog::~LeftoverLog() {
    Release();
}

void LeftoverLog::Unlock() {
    if (m_file && m_shared)
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
    m_shared = false;
}

void LeftoverLog::Release() {
    Unlock();
    m_file = nullptr;
    if (m_probe)
        m_engine.close_v2(m_probe);
    m_probe = nullptr;
    // Last: the next opening looks at the file once this one holds it, or holds nothing.
    m_reading.reset();
    m_turn.reset();
}

LeftoverLog::Access LeftoverLog::TakeAlone(const std::string& databasePath, const std::string& log) {
    // A connection that never reads: SQLite opens the file and nothing else. Its file handle takes
    // the locks SQLite's connections take on the file, so they see each other as SQLite would.
    if (!m_file && (m_engine.open_v2(databasePath.c_str(), &m_probe,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
                    m_engine.file_control(m_probe, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK ||
                    !m_file || !m_file->pMethods)) {
        m_file = nullptr;
        return Access::Failed;
    }
    const int rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_SHARED);
    if (rc != SQLITE_OK)
        return rc == SQLITE_BUSY ? Access::Busy : Access::Failed;
    m_shared = true;
    // A program that closed meanwhile took its log into the file.
    if (!HasContent(log))
        return Access::LogGone;
    // Every connection in write-ahead mode holds the shared lock while open: the exclusive one is had
    // only when no program has the file open. A connection in SQLite's rollback journal holds the
    // shared lock only while it reads.
    return m_file->pMethods->xLock(m_file, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK ? Access::Alone : Access::Busy;
}

void LeftoverLog::Examine(const std::string& databasePath) {
    const std::string log = databasePath + "-wal";
    if (!HasContent(log))
        return;
    // Beside a running program the log is that program's: nothing is checked, and no turn taken, so
    // that an opening stopped here keeps no other one waiting.
    if (RunningProgramHolds(databasePath, log))
        return;
    // The file to itself, under the turn. A program that examines the log at this moment holds it
    // alone for a short while, and a connection in SQLite's rollback journal holds it shared while it
    // reads: they are waited for with the turn let go, so that no other opening waits behind the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSqliteBusyTimeoutMs);
    for (;;) {
        m_turn = std::make_unique<LogCheckTurn>(databasePath, log);
        if (m_turn->ProgramFound()) {
            Release();
            return;
        }
        const Access access = TakeAlone(databasePath, log);
        if (access == Access::Alone)
            break;
        if (access == Access::LogGone) {
            m_turn.reset();
            return;
        }
        // Nothing held while waiting.
        Unlock();
        m_turn.reset();
        if (access == Access::Failed || RunningProgramHolds(databasePath, log) ||
            std::chrono::steady_clock::now() >= deadline) {
            Release();
            return; // the session's own opening waits and says why
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unsigned char header[100] = {};
    int read = m_file->pMethods->xRead(m_file, header, sizeof header, 0);
    const uint32_t pageSize = read == SQLITE_OK ? PageSizeOfHeader(header, sizeof header) : 0;
    std::vector<unsigned char> pageOne(header, header + sizeof header);
    if (pageSize != 0) {
        pageOne.assign(pageSize, 0);
        read = m_file->pMethods->xRead(m_file, pageOne.data(), int(pageSize), 0);
    }
    m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_SHARED);
    if (pageSize == 0)
        throw EDamagedDatabase(NoHeaderRefusal(databasePath, log),
                               read == SQLITE_OK ? "bad header" : "short read");
    const DatabaseMark mark = MarkOfHeader(pageOne.data());
    const LogContent content = ReadLogContent(log);
    const LogOrigin origin = JudgeLog(pageOne.data(), pageOne.size(), content);
    if (origin == LogOrigin::Nothing)
        return;
    // Without an identity in the file, a log is told another database's by its page 1 alone.
    if (mark.identity == 0 && origin != LogOrigin::OtherDatabase) {
        m_unmarked = true;
        // The connection reads it with the log: its locks on the "-shm" are no running program's.
        m_reading = std::make_unique<UncheckedReading>(databasePath, log);
        return;
    }
    if (origin == LogOrigin::Own)
        return;
    throw EDamagedDatabase(LogRefusal(databasePath, log, origin, LogKind::WriteAhead),
                           "identity " + std::to_string(mark.identity) + ", generation " +
                               std::to_string(mark.generation));
}
