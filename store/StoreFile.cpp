#include "StoreFile.h"

#include "StoreRecords.h"

#include <sys/stat.h>

StoreFile::StoreFile(const std::string& appPath, const char* fileName) : m_path(appPath + "/" + fileName) {
    // An empty folder would put the file at the root of the file system, a relative one wherever
    // the caller's current folder happens to be.
    if (appPath.empty() || appPath.front() != '/')
        throw EStoreError("The store folder must be a full path, not '" + appPath + "'");
}

bool StoreFile::Exists() const {
    struct stat info {};
    return ::stat(m_path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
