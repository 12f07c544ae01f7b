#include "OdbcFolder.h"

#include "TempFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// The library of each driver the tests use.
const std::map<std::string, std::string> kDriverFiles = {
    {"SQLite3", "libsqlite3odbc.so"},
    {"PostgreSQL Unicode", "psqlodbcw.so"},
    {"FreeTDS", "libtdsodbc.so"},
};

// unixODBC keeps what it read of its ini files until their time stamp changes; a file rewritten
// within the same second would keep its old content. Every write gets a time of its own.
void WriteIni(const std::string& path, const std::string& text) {
    static long stamp = 1000000000;
    WriteTextFile(path, text);
    ++stamp;
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct ProcessFolder {
    TempFolder tmp;
    std::map<std::string, std::string> drivers; // name -> section text
    std::map<std::string, std::string> sources;

    ProcessFolder() {
        setenv("ODBCSYSINI", tmp.Path().c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", (tmp.Path() + "/odbc.ini").c_str(), 1);
        Write();
    }
    void Write() const {
        std::string inst, ini;
        for (const auto& [name, text] : drivers)
            inst += text;
        for (const auto& [name, text] : sources)
            ini += text;
        WriteIni(tmp.File("odbcinst.ini"), inst);
        WriteIni(tmp.File("odbc.ini"), ini);
    }
};

ProcessFolder& Folder() {
    static ProcessFolder folder;
    return folder;
}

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

OdbcFolder::OdbcFolder() {
    Folder();
}

void OdbcFolder::AddSource(const std::string& name, const std::string& driver,
                           const std::vector<std::pair<std::string, std::string>>& settings) {
    const auto file = kDriverFiles.find(driver);
    const std::string library = file == kDriverFiles.end() ? "" : OdbcDriverLibrary(file->second);
    if (library.empty())
        throw std::runtime_error("ODBC driver not installed: " + driver +
                                 " (scripts/install-deps installs it)");
    ProcessFolder& f = Folder();
    // A driver stays loaded until the process ends, as it does under a long-running program: the
    // sanitizer run then reports the driver's own leaks against its library's name.
    f.drivers[driver] = "[" + driver + "]\nDriver=" + library + "\nDontDLClose=1\n\n";
    std::string text = "[" + name + "]\nDriver=" + driver + "\n";
    for (const auto& [key, value] : settings)
        text += key + "=" + value + "\n";
    f.sources[name] = text + "\n";
    f.Write();
}
