/*
 * Builds the cadena original by running the stylesheet "ostring.xsl" on a document and wrapping
 * the result as "|" + text + "||". The compiled stylesheet is cached in globals under a mutex
 * together with the file's stamp, and it is loaded again whenever the path, device, inode, size or
 * modification time differ from the cached ones.
 */
#include "CadenaOriginal.h"

#include "XMLDocument.h"
#include "XMLError.h"
#include "XsltStylesheet.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace {

// What identifies one version of the stylesheet file.
struct FileStamp {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};

    bool operator==(const FileStamp& o) const {
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::mutex g_mutex;
std::optional<FileStamp> g_stamp;
std::optional<XsltStylesheet> g_style;

XsltStylesheet CurrentStylesheet() {
    const std::string name = "ostring.xsl";
    // The file is checked on every call, outside the lock; a missing file or anything other than a
    // regular file throws.
    struct stat st {};
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EXMLDocError("Cannot open stylesheet \"" + name + "\"");
    // The relative name resolves against the current working directory, so a change of directory
    // gives a different path and a new load.
    FileStamp stamp{std::filesystem::absolute(name).string(), st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_style && g_stamp && *g_stamp == stamp)
        return *g_style;
    XsltStylesheet style = XsltStylesheet::FromFile(stamp.path, XsltStart::RootElement);
    g_style = style;
    g_stamp = stamp;
    return style;
}

} // namespace

std::string MakeCadenaOriginal(const TXMLDocument& document) {
    std::string cadena = "|";
    cadena += CurrentStylesheet().Transform(document);
    cadena += "||";
    return cadena;
}
