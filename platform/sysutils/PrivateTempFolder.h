#pragma once
// A folder of one caller only under the system's temporary folder (TMPDIR, else /tmp): a name of
// its own and mode 0700, so that another process, of this user or another, neither meets nor
// rewrites what is written there. It goes, with everything in it, when the object does.

#include <string>

class PrivateTempFolder {
public:
    // Throws Exception when the folder cannot be made.
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const;

private:
    std::string m_path;
};
