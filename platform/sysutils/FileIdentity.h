#pragma once
// What identifies one version of a file: its device, inode, size and time of last change. A file
// replaced (a rename puts another inode in place) or changed in place gets another identity, so a
// value made from a file may be kept while the file's identity stays the same.

#include <optional>
#include <string>

struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of a regular file; nothing when the path is missing or not a regular file.
std::optional<FileIdentity> IdentityOf(const std::string& path);
