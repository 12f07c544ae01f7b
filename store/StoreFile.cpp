#include "StoreFile.h"

#include <sys/stat.h>

StoreFile::StoreFile(const std::string& appPath, const char* fileName) : m_path(appPath + "/" + fileName) {}

bool StoreFile::Exists() const {
    struct stat info {};
    return ::stat(m_path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
