#pragma once
// A private temporary folder for one test, removed with everything in it when the object goes.
//
//   TempFolder tmp;                          // /tmp/quenthora-test-XXXXXX
//   std::string xml = tmp.File("doc.xml");   // a path inside it
//   WriteTextFile(xml, "<a/>");
//   { CurrentFolder here(tmp.Path()); ... }   // code that reads files of the current folder
//
// Nothing here writes into the process's current folder.

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of `name` inside the folder (the file is not created).
    std::string File(const std::string& name) const;
    // Creates a sub-folder (and its parents) and returns its path.
    std::string MakeFolder(const std::string& name) const;

private:
    std::string m_path;
};

// Makes `folder` the process's current folder for the object's lifetime, then restores the old one.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string m_previous;
};

// Whole-file helpers; both throw std::runtime_error on failure.
void WriteTextFile(const std::string& path, const std::string& bytes);
std::string ReadTextFile(const std::string& path);
bool FileExists(const std::string& path);
