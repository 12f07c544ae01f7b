#include "SharedMemoryLocks.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite's unix files lock the "-shm" bytes 120 to 127 (writer, checkpointer, recovery, readers)
// and 128 (the dead-man switch).
constexpr off_t kFirstLockByte = 120;
constexpr off_t kLockBytes = 9;

// A descriptor of the "-shm" at `path`, opened once for the life of the process and never closed:
// closing any descriptor of a file lets go of every lock the process's connections hold on it
// through their own descriptors, which would leave this process's open databases unguarded.
int KeptDescriptor(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, int> kept;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    const std::lock_guard<std::mutex> lock(mutex);
    // A "-shm" that SQLite removed (its last connection closed) holds no lock of any process: its
    // descriptor goes, lest a long-running program keep one for every "-shm" it ever looked at.
    for (auto it = kept.begin(); it != kept.end();) {
        struct stat held {};
        if (::fstat(it->second, &held) == 0 && held.st_nlink == 0) {
            ::close(it->second);
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto found = kept.find({st.st_dev, st.st_ino}); found != kept.end())
        return found->second;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        opened = st;
    // The name may stand for another file by now: its descriptor is kept under its own number, and a
    // second one of a file already kept stays open too, unused, rather than be closed.
    return kept.emplace(std::pair{opened.st_dev, opened.st_ino}, fd).first->second;
}

} // namespace

bool SharedMemoryLocked(const std::string& databasePath) {
    const int fd = KeptDescriptor(databasePath + "-shm");
    if (fd < 0)
        return false;
    // A write lock conflicts with every lock on the bytes. An open-file-description test counts this
    // process's own connections too (a classic one passes over the asker's own locks); kernels
    // without it answer for the other processes.
    const auto test = [fd](int command) -> std::optional<bool> {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kFirstLockByte;
        lock.l_len = kLockBytes;
        if (::fcntl(fd, command, &lock) != 0)
            return std::nullopt;
        return lock.l_type != F_UNLCK;
    };
    if (const auto held = test(F_OFD_GETLK))
        return *held;
    return test(F_GETLK).value_or(false);
}
