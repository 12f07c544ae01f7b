#pragma once
// A folder nobody may write into for the object's lifetime: its permissions without write, and
// for a test run as root (whom permissions do not stop) the file system's immutable flag. Usable()
// is false when neither holds here, and the test skips that case. ReadOnlyFile does the same to a
// file.

#include <string>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Usable() const { return m_usable; }

private:
    std::string m_path;
    bool m_usable = false;
    bool m_immutable = false;
};

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Usable() const { return m_usable; }

private:
    std::string m_path;
    bool m_usable = false;
    bool m_immutable = false;
};
