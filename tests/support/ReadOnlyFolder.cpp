/*
 * Makes a folder or file read-only for an object's lifetime. chmod drops the write bits. A
 * non-root process then confirms with access that writing is refused. Root, whom permissions do
 * not stop, also gets the immutable flag, and Usable reports whether either holds. The destructor
 * clears the flag and restores the permissions.
 */
#include "ReadOnlyFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The flags are read and written back with only the immutable bit changed, leaving the others as
// they were; false if the open or either ioctl fails.
bool SetImmutable(const std::string& path, bool on, bool folder = true) {
    const int fd = ::open(path.c_str(), O_RDONLY | (folder ? O_DIRECTORY : 0) | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(std::string path) : m_path(std::move(path)) {
    ::chmod(m_path.c_str(), 0555);
    if (::geteuid() != 0) {
        m_usable = ::access(m_path.c_str(), W_OK) != 0;
        return;
    }
    m_immutable = SetImmutable(m_path, true);
    m_usable = m_immutable;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // The flag is cleared first because an immutable inode refuses chmod as well.
    if (m_immutable)
        SetImmutable(m_path, false);
    ::chmod(m_path.c_str(), 0755);
}

ReadOnlyFile::ReadOnlyFile(std::string path) : m_path(std::move(path)) {
    ::chmod(m_path.c_str(), 0444);
    if (::geteuid() != 0) {
        m_usable = ::access(m_path.c_str(), W_OK) != 0;
        return;
    }
    m_immutable = SetImmutable(m_path, true, false);
    m_usable = m_immutable;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_immutable)
        SetImmutable(m_path, false, false);
    ::chmod(m_path.c_str(), 0644);
}
