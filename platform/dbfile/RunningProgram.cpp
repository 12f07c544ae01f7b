#include "RunningProgram.h"

#include "LogCheckTurn.h"
#include "SharedMemoryLocks.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The log's byte that carries the mark.
constexpr off_t kMarkByte = 0;

// Takes (or lets go of) a lock of `type` on the mark through `fd`, without waiting; errno says why not.
bool LockMark(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

bool RunningProgramHolds(const std::string& databasePath, const std::string& logPath) {
    const int fd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SharedMemoryLocked(databasePath);
    // Held shared while the "-shm" is looked at, so that no check begins or ends its reading between.
    bool held = false;
    if (LockMark(fd, F_RDLCK))
        held = SharedMemoryLocked(databasePath);
    else if (errno != EAGAIN && errno != EACCES)
        held = SharedMemoryLocked(databasePath); // a kernel or file system without these locks
    ::close(fd);                                 // the shared lock goes with it
    return held;
}

UncheckedReading::UncheckedReading(const std::string& databasePath, const std::string& logPath) {
    m_fd = ::open(logPath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LogCheckTurn::kWaitMs);
    while (!LockMark(m_fd, F_WRLCK)) {
        if (errno != EAGAIN && errno != EACCES)
            return; // no such locks here: the looks find the "-shm" alone, as they do
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(m_fd);
            m_fd = -1;
            throw LogCheckTurn::TooLong(databasePath, logPath);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

UncheckedReading::~UncheckedReading() {
    if (m_fd >= 0)
        ::close(m_fd); // the mark goes with its only descriptor
}
