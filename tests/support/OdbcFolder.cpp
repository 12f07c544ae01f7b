#include "OdbcFolder.h"

#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

// The library of each driver the tests use.
const std::map<std::string, std::string> kDriverFiles = {
    {"SQLite3", "libsqlite3odbc.so"},
    {"PostgreSQL Unicode", "psqlodbcw.so"},
    {"FreeTDS", "libtdsodbc.so"},
};

} // namespace

std::string OdbcDriverLibrary(const std::string& fileName) {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                            "/usr/lib/odbc", "/usr/lib64", "/usr/lib"}) {
        const std::string path = std::string(dir) + "/" + fileName;
        if (std::filesystem::exists(path))
            return path;
    }
    return {};
}

OdbcFolder::OdbcFolder(std::string folder) : m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder);
    WriteTextFile(m_folder + "/odbcinst.ini", "");
    WriteTextFile(m_folder + "/odbc.ini", "");
    setenv("ODBCSYSINI", m_folder.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (m_folder + "/odbc.ini").c_str(), 1);
}

void OdbcFolder::AddSource(const std::string& name, const std::string& driver,
                           const std::vector<std::pair<std::string, std::string>>& settings) {
    const auto file = kDriverFiles.find(driver);
    const std::string library = file == kDriverFiles.end() ? "" : OdbcDriverLibrary(file->second);
    if (library.empty())
        throw std::runtime_error("ODBC driver not installed: " + driver +
                                 " (scripts/install-deps installs it)");
    if (m_drivers.find("[" + driver + "]") == std::string::npos) {
        m_drivers += "[" + driver + "]\nDriver=" + library + "\n\n";
        WriteTextFile(m_folder + "/odbcinst.ini", m_drivers);
    }
    m_sources += "[" + name + "]\nDriver=" + driver + "\n";
    for (const auto& [key, value] : settings)
        m_sources += key + "=" + value + "\n";
    m_sources += "\n";
    WriteTextFile(m_folder + "/odbc.ini", m_sources);
}
