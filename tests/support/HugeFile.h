#pragma once
// Files far larger than their use (a settings file grown to tens of megabytes), made without
// writing their bulk, and what shows that such a file was left alone.

#include <cstdint>
#include <string>

// A file of `size` bytes that begins with `head`; the rest is a hole that reads as zero bytes.
void MakeHugeFile(const std::string& path, const std::string& head, uint64_t size);

// A file's identity, size and modification time: equal before and after, nobody wrote or
// replaced it.
struct FileState {
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path);
