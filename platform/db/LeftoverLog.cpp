#include "LeftoverLog.h"

#include "BusyTimeout.h"
#include "EDatabaseError.h"
#include "LogCheckTurn.h"
#include "LogMarks.h"
#include "LogRefusal.h"
#include "SqliteEngine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// How the kernel's list of locks names a file: "<major>:<minor>:<inode>"; empty when it is not there.
std::string LockListName(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    return name;
}

// Whether a program has the database open now, its log live: every connection in write-ahead mode
// holds a lock on the "-shm" byte that SQLite's unix files use to tell that one is open (byte 128),
// for as long as it is open. While an opening checks the log it holds its turn (an flock on the
// log), and its connection may already hold that byte: not a running program then. Read from the
// kernel's list of locks, which takes no lock and opens no descriptor of the "-shm" (closing one
// would drop the locks that this process's own connections hold on it). False when the list cannot
// be read: the turn and the file's locks then tell, as they do when the list says no. `ownTurn`: the
// turn is this opening's, so no other opening is at its check.
bool ProgramHoldsLog(const std::string& databasePath, const std::string& log, bool ownTurn) {
    constexpr long kOpenByte = 128;
    const std::string shm = LockListName(databasePath + "-shm");
    const std::string turn = LockListName(log);
    if (shm.empty() || turn.empty())
        return false;
    std::ifstream list("/proc/locks");
    bool held = false;
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string number, kind, advisory, mode, pid, file, start, end;
        if (!(words >> number >> kind >> advisory >> mode >> pid >> file >> start >> end) || kind == "->")
            continue;
        if (file == turn && kind == "FLOCK" && !ownTurn)
            return false;
        if (file == shm && kind == "POSIX" && std::atol(start.c_str()) <= kOpenByte &&
            (end == "EOF" || std::atol(end.c_str()) >= kOpenByte))
            held = true;
    }
    return held;
}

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

void LeftoverLog::Release() {
    if (m_file && m_shared)
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
    m_shared = false;
    m_file = nullptr;
    if (m_probe)
        m_engine.close_v2(m_probe);
    m_probe = nullptr;
    // Last: the next opening looks at the file once this one holds it, or holds nothing.
    m_turn.reset();
}

void LeftoverLog::Examine(const std::string& databasePath) {
    const std::string log = databasePath + "-wal";
    if (!HasContent(log))
        return;
    // Beside a running program the log is that program's: nothing is checked, and no turn taken, so
    // that an opening stopped here keeps no other one waiting.
    if (ProgramHoldsLog(databasePath, log, false))
        return;
    m_turn = std::make_unique<LogCheckTurn>(databasePath, log);
    // A connection that never reads: SQLite opens the file and nothing else. Its file handle takes
    // the locks SQLite's connections take on the file, so they see each other as SQLite would.
    if (m_engine.open_v2(databasePath.c_str(), &m_probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                         nullptr) != SQLITE_OK ||
        m_engine.file_control(m_probe, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file ||
        !m_file->pMethods) {
        m_file = nullptr;
        Release(); // the session's own opening says why
        return;
    }
    // A program that examines the log at this moment holds the file alone for a short while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSqliteBusyTimeoutMs);
    int rc = SQLITE_BUSY;
    while ((rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_SHARED)) == SQLITE_BUSY &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (rc != SQLITE_OK) {
        Release(); // the session's own opening waits and says why
        return;
    }
    m_shared = true;
    // A program that closed meanwhile took its log into the file.
    if (!HasContent(log)) {
        m_turn.reset();
        return;
    }
    // Every connection in write-ahead mode holds the shared lock while open: the exclusive one is
    // had only when no program has the file open. Otherwise the log is that program's, live (one
    // that started while this opening waited for its turn): the turn goes at once. A connection in
    // SQLite's rollback journal holds the shared lock only while it reads: it is waited for.
    while (m_file->pMethods->xLock(m_file, SQLITE_LOCK_EXCLUSIVE) != SQLITE_OK) {
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_SHARED);
        if (!m_turn || ProgramHoldsLog(databasePath, log, true) ||
            std::chrono::steady_clock::now() >= deadline) {
            m_turn.reset();
            return;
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
        return;
    }
    if (origin == LogOrigin::Own)
        return;
    throw EDamagedDatabase(LogRefusal(databasePath, log, origin, LogKind::WriteAhead),
                           "identity " + std::to_string(mark.identity) + ", generation " +
                               std::to_string(mark.generation));
}
