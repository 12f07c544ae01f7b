#pragma once
// A file of one process only, held in memory: it has no name in any folder, so another process
// never meets it, and it goes with its object or, when the process is killed, with the process,
// leaving nothing behind. Libraries that take a path write and read it through Path().

#include <string>

class PrivateMemoryFile {
public:
    // Throws Exception when the file cannot be made.
    explicit PrivateMemoryFile(const std::string& name);
    ~PrivateMemoryFile();
    PrivateMemoryFile(const PrivateMemoryFile&) = delete;
    PrivateMemoryFile& operator=(const PrivateMemoryFile&) = delete;

    // /proc/self/fd/<descriptor>: valid in this process only.
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};
