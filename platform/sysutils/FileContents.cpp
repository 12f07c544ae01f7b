#include "FileContents.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a process reaches its own open files by name.
constexpr const char* kOwnDescriptors = "/proc/self/fd/";

// A name no other writer uses: the process and a counter of this process's writes.
constexpr const char* kPassingMark = ".~";

// The longest file name the file systems take.
constexpr size_t kNameMax = 255;

// The target's name shortened so that the passing name fits: the mark, process and counter make
// it unique already, so the stem only tells whose file it is. Cut between whole UTF-8 characters.
std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::string suffix = kPassingMark + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t end = path.size();
    if (end - start + suffix.size() > kNameMax) {
        end = start + (kNameMax - suffix.size());
        while (end > start && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80)
            --end;
    }
    return path.substr(0, end) + suffix;
}

// The writer's process number of a passing file's name ("<name>.~<pid>-<n>"); 0 for another name.
pid_t WriterOfPassingName(const std::string& name) {
    const size_t mark = name.rfind(kPassingMark);
    if (mark == std::string::npos)
        return 0;
    const size_t digits = mark + 2;
    const size_t dash = name.find('-', digits);
    if (dash == std::string::npos || dash == digits || dash + 1 == name.size())
        return 0;
    for (size_t i = digits; i < name.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    return static_cast<pid_t>(std::strtol(name.c_str() + digits, nullptr, 10));
}

// The bytes of an open regular file of at most `limit` bytes; nothing (errno set) else.
std::optional<std::string> ReadRegularFile(int fd, size_t limit) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (uint64_t(st.st_size) > limit) {
        errno = EFBIG;
        return std::nullopt;
    }
    // Read to the end rather than to the size seen: the file may change meanwhile, within the limit.
    std::string bytes(size_t(st.st_size), '\0');
    size_t got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(std::min(bytes.size() + 65536, limit + 1));
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += size_t(n);
        if (got > limit) {
            errno = EFBIG;
            return std::nullopt;
        }
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

std::optional<std::string> ReadFileContents(const std::string& path, size_t limit) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> bytes = ReadRegularFile(fd, limit);
    const int err = errno;
    ::close(fd);
    errno = err;
    return bytes;
}

namespace {

// Writes `bytes` into a temporary file beside `path` and puts it in place with `put`: a reader never
// sees a half-written file, and a failure leaves no temporary file behind (errno says why).
bool WriteThroughTemporary(const std::string& path, std::string_view bytes, std::optional<mode_t> mode,
                           bool sync, const std::function<bool(const std::string&)>& put) {
    const std::string temp = TemporaryName(path);
    // Created with 0666 so that the umask applies when no mode is asked for.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = (!mode || ::fchmod(fd, *mode) == 0) && WriteAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && !put(temp)) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = err;
    }
    return ok;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::optional<mode_t> mode,
                         bool sync) {
    // A private memory file (PrivateMemoryFile) has no folder to write a passing file in; nobody
    // else sees it, so it is written in place.
    if (path.rfind(kOwnDescriptors, 0) == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = WriteAll(fd, bytes);
        const int err = errno;
        ::close(fd);
        errno = err;
        return ok;
    }
    if (!mode) {
        struct stat old {};
        if (::stat(path.c_str(), &old) == 0)
            mode = old.st_mode & 07777;
    }
    return WriteThroughTemporary(path, bytes, mode, sync, [&](const std::string& temp) {
        return std::rename(temp.c_str(), path.c_str()) == 0;
    });
}

bool WriteNewFileContents(const std::string& path, std::string_view bytes, bool sync) {
    return WriteThroughTemporary(path, bytes, std::nullopt, sync,
                                 [&](const std::string& temp) { return MoveWithoutReplacing(temp, path); });
}

bool MoveFile(const std::string& from, const std::string& to, bool replace) {
    if (replace ? std::rename(from.c_str(), to.c_str()) == 0 : MoveWithoutReplacing(from, to))
        return true;
    if (errno != EXDEV)
        return false;
    // A rename stays on one file system: across two, the bytes are written there first, so a stop
    // in between leaves the file whole in one place at least.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EXDEV;
        return false;
    }
    const std::optional<std::string> bytes = ReadFileContents(from);
    if (!bytes)
        return false;
    const bool written = replace ? ReplaceFileContents(to, *bytes, std::nullopt, true)
                                 : WriteNewFileContents(to, *bytes, true);
    return written && ::unlink(from.c_str()) == 0;
}

bool WriteNewFileDurably(const std::string& path, const std::string& passing, std::string_view bytes) {
    const int fd = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::link(passing.c_str(), path.c_str()) != 0) {
        err = errno;
        const std::optional<std::string> there = err == EEXIST ? ReadFileContents(path) : std::nullopt;
        ok = there && *there == bytes;
    }
    ::unlink(passing.c_str());
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (ok && !SyncFolder(folder.empty() ? "." : folder)) {
        ok = false;
        err = errno;
    }
    if (!ok)
        errno = err;
    return ok;
}

bool ProcessGone(pid_t pid) {
    // EPERM: another user's process runs under that number.
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

int RemovePassingFilesOfGoneWriters(const std::string& folder, std::set<pid_t>* kept) {
    std::error_code ec;
    int removed = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t writer = WriterOfPassingName(it->path().filename().string());
        if (writer <= 0)
            continue;
        if (!ProcessGone(writer)) {
            if (kept)
                kept->insert(writer);
            continue;
        }
        std::error_code gone;
        if (std::filesystem::remove(it->path(), gone))
            ++removed;
    }
    return removed;
}
