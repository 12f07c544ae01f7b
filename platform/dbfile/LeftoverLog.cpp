#include "LeftoverLog.h"

#include "BusyTimeout.h"
#include "EDatabaseError.h"
#include "LockProbe.h"
#include "LogCheckTurn.h"
#include "LogMarks.h"
#include "LogRefusal.h"
#include "RunningProgram.h"

#include <chrono>
#include <filesystem>
#include <thread>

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
    if (m_probe)
        m_probe->Unlock();
}

void LeftoverLog::Release() {
    m_probe.reset();
    // Last: the next opening looks at the file once this one holds it, or holds nothing.
    m_reading.reset();
    m_turn.reset();
}

LeftoverLog::Access LeftoverLog::TakeAlone(const std::string& databasePath, const std::string& log) {
    if (!m_probe)
        m_probe = std::make_unique<LockProbe>(m_engine, databasePath);
    if (!m_probe->Opened())
        return Access::Failed;
    const int rc = m_probe->Lock(SQLITE_LOCK_SHARED);
    if (rc != SQLITE_OK)
        return rc == SQLITE_BUSY ? Access::Busy : Access::Failed;
    // A program that closed meanwhile took its log into the file.
    if (!HasContent(log))
        return Access::LogGone;
    // Every connection in write-ahead mode holds the shared lock while open: the exclusive one is had
    // only when no program has the file open. A connection in SQLite's rollback journal holds the
    // shared lock only while it reads.
    return m_probe->Lock(SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK ? Access::Alone : Access::Busy;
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
    const LockProbe::PageOne pageOne = m_probe->ReadPageOne();
    m_probe->Unlock(SQLITE_LOCK_SHARED);
    if (pageOne.pageSize == 0)
        throw EDamagedDatabase(NoHeaderRefusal(databasePath, log),
                               pageOne.read == SQLITE_OK ? "bad header" : "short read");
    const DatabaseMark mark = MarkOfHeader(pageOne.bytes.data());
    const LogContent content = ReadLogContent(log);
    const LogOrigin origin = JudgeLog(pageOne.bytes.data(), pageOne.bytes.size(), content);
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
