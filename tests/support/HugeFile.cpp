/*
 * Makes sparse files: only the head is written, and ftruncate extends the file to its size. Also
 * reads a file's inode, size and nanosecond modification time so a test can compare them before
 * and after.
 */
#include "HugeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

void MakeHugeFile(const std::string& path, const std::string& head, uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot make " + path);
    const bool ok =
        ::write(fd, head.data(), head.size()) == ssize_t(head.size()) && ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot fill " + path);
}

FileState StateOf(const std::string& path) {
    struct stat st {};
    // A missing or unreadable file gives the all-zero state, which equals that of any other
    // missing file.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {uint64_t(st.st_ino), uint64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
