/*
 * Mounts a tmpfs capped at `size` on the folder when the process is allowed to, and otherwise
 * falls back to a file-size limit on the whole process. Fill then uses up whichever of the two
 * applies, and Free undoes it. The destructor calls Free before detaching the mount, so the filler
 * file is gone before the unmount.
 */
#include "FullDisk.h"

#include <sys/mount.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;

FullDisk::FullDisk(const fs::path& folder, const char* size) : m_folder(folder) {
    fs::create_directories(folder);
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                        (std::string("size=") + size).c_str()) == 0;
}

FullDisk::~FullDisk() {
    Free();
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

void FullDisk::Fill(const fs::path& file) {
    if (m_mounted) {
        std::ofstream filler(m_folder / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes 4 KB blocks until a write fails. Each block is flushed so that the failure comes
        // from the full file system rather than from the stream's buffer.
        while (filler.write(block.data(), std::streamsize(block.size())))
            filler.flush();
        return;
    }
    ::getrlimit(RLIMIT_FSIZE, &m_limit);
    m_oldSignal = ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
    rlimit smaller = m_limit;
    // An empty path gives a limit of 0, so any write that grows any file of the process fails.
    smaller.rlim_cur = rlim_t(file.empty() ? 0 : fs::file_size(file));
    ::setrlimit(RLIMIT_FSIZE, &smaller);
    m_limited = true;
}

void FullDisk::Free() {
    if (m_mounted)
        fs::remove(m_folder / "filler");
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        ::signal(SIGXFSZ, m_oldSignal);
        m_limited = false;
    }
}
