/*
 * Reads stat of a regular file into a FileIdentity, so two reads compare equal only while device,
 * inode, size and modification time all match.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                        static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}
