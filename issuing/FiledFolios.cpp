// The issuer's filed documents by serie and folio, from the names of its folders as this process
// follows them (FiledFolios.h).

#include "FiledFolios.h"

#include "ErrorCause.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "IssueFiling.h"
#include "StoredDocumentPath.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace FiledFolios {

namespace {

// "<serie><folio>" of a filed document's name ("A12-<UUID>.xml", "<UUID>-A12.xml"); empty for
// another file, and for the passing files of a write under way (".<owner>...").
std::string HeadOf(const std::string& name) {
    if (name.size() <= 4 || name[0] == '.' || name.compare(name.size() - 4, 4, ".xml") != 0)
        return {};
    const std::string stem = name.substr(0, name.size() - 4);
    if (stem.size() > 37 && stem[36] == '-' && IssueFiling::ValidUuid(stem.substr(0, 36)))
        return stem.substr(37);
    const size_t dash = stem.find('-');
    return dash == std::string::npos ? std::string() : stem.substr(0, dash);
}

// The attributes of the document's root element when it is a Comprobante (of any prefix); nothing
// for another text. Values are taken as written: a serie and a folio need no entities.
std::optional<std::map<std::string, std::string>> ComprobanteAttributes(const std::string& text) {
    size_t at = 0;
    for (;;) { // past the declaration, comments and instructions
        at = text.find('<', at);
        if (at == std::string::npos || at + 1 >= text.size())
            return std::nullopt;
        if (text[at + 1] != '?' && text[at + 1] != '!')
            break;
        const size_t end = text.compare(at, 4, "<!--") == 0 ? text.find("-->", at) : text.find('>', at);
        if (end == std::string::npos)
            return std::nullopt;
        at = end + 1;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t i = at + 1;
    while (i < text.size() && !blank(text[i]) && text[i] != '>' && text[i] != '/')
        ++i;
    const std::string element = text.substr(at + 1, i - at - 1);
    const size_t colon = element.rfind(':');
    if ((colon == std::string::npos ? element : element.substr(colon + 1)) != "Comprobante")
        return std::nullopt;
    std::map<std::string, std::string> attributes;
    for (;;) {
        while (i < text.size() && blank(text[i]))
            ++i;
        if (i >= text.size())
            return std::nullopt;
        if (text[i] == '>' || text[i] == '/')
            return attributes;
        const size_t nameStart = i;
        while (i < text.size() && !blank(text[i]) && text[i] != '=')
            ++i;
        const std::string name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && blank(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=')
            return std::nullopt;
        ++i;
        while (i < text.size() && blank(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return std::nullopt;
        const size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos)
            return std::nullopt;
        attributes[name] = text.substr(i + 1, close - i - 1);
        i = close + 1;
    }
}

// "<serie>\n<folio>" of a stamped document's text; empty for any other text.
std::string StampedKey(const std::string& text) {
    const auto attributes = ComprobanteAttributes(text);
    if (!attributes || text.find("TimbreFiscalDigital") == std::string::npos)
        return {};
    const auto serie = attributes->find("serie");
    const auto folio = attributes->find("folio");
    long long number = 0;
    if (folio == attributes->end() ||
        std::from_chars(folio->second.data(), folio->second.data() + folio->second.size(), number).ptr !=
            folio->second.data() + folio->second.size())
        return {};
    return (serie == attributes->end() ? std::string() : serie->second) + "\n" + std::to_string(number);
}

struct TFolder {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;      // -1: not followed; listed at every look
    bool listed = false; // the names below are the folder's
    std::unordered_map<std::string, std::set<std::string>> byHead;
    // What a file of the folder was found to be when read (StampedKey), until it changes.
    std::unordered_map<std::string, std::string> read;
};

constexpr uint32_t kNotices = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_CLOSE_WRITE |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class TIndex {
public:
    // The names of `folder` whose head is `head`; throws when the folder cannot be listed.
    std::vector<std::string> Names(const std::string& folder, const std::string& head) {
        Start();
        Drain();
        struct stat before {};
        const bool there = ::stat(folder.c_str(), &before) == 0;
        if (!there && errno != ENOENT && errno != ENOTDIR)
            throw Exception("no se pudo revisar la carpeta " + folder + " (" + SystemErrorCause(errno) + ")");
        if (!there || !S_ISDIR(before.st_mode)) {
            Forget(folder); // no folder, no documents
            return {};
        }
        TFolder& f = m_folders[folder];
        if (f.listed && (f.device != before.st_dev || f.inode != before.st_ino))
            f.listed = false; // another folder in its place
        if (!f.listed) {
            Unfollow(folder, f);
            Follow(folder, f);
            List(folder, f);
            // The folder followed is the one listed only when nothing took its place meanwhile.
            struct stat after {};
            f.device = before.st_dev;
            f.inode = before.st_ino;
            f.listed = f.watch >= 0 && ::stat(folder.c_str(), &after) == 0 && after.st_dev == before.st_dev &&
                       after.st_ino == before.st_ino;
        }
        const auto found = f.byHead.find(head);
        return found == f.byHead.end() ? std::vector<std::string>()
                                       : std::vector<std::string>(found->second.begin(), found->second.end());
    }

    // What the file was last read to be, while the folder is followed and the file unchanged.
    std::optional<std::string> Read(const std::string& folder, const std::string& name) {
        const auto f = m_folders.find(folder);
        if (f == m_folders.end() || !f->second.listed)
            return std::nullopt;
        const auto known = f->second.read.find(name);
        return known == f->second.read.end() ? std::nullopt : std::optional<std::string>(known->second);
    }
    void KeepRead(const std::string& folder, const std::string& name, const std::string& key) {
        const auto f = m_folders.find(folder);
        if (f != m_folders.end() && f->second.listed)
            f->second.read[name] = key;
    }

private:
    // A child process starts its own notices: those of the parent's descriptor are the parent's.
    void Start() {
        if (m_process == ::getpid())
            return;
        if (m_notices >= 0)
            ::close(m_notices);
        m_folders.clear();
        m_byWatch.clear();
        m_process = ::getpid();
        m_notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_notices < 0)
            WriteCause("FiledFolios: notices of the filed documents' folders",
                       SystemErrorCause(errno) + "; each look lists the folder");
    }

    void Follow(const std::string& folder, TFolder& f) {
        if (m_notices < 0)
            return;
        f.watch = ::inotify_add_watch(m_notices, folder.c_str(), kNotices);
        if (f.watch >= 0)
            m_byWatch[f.watch].insert(folder);
        else if (m_warned.insert(folder).second)
            WriteCause("FiledFolios: notices of " + folder,
                       SystemErrorCause(errno) + "; each look lists the folder");
    }

    void Unfollow(const std::string& folder, TFolder& f) {
        if (f.watch < 0)
            return;
        const auto watched = m_byWatch.find(f.watch);
        if (watched != m_byWatch.end()) {
            watched->second.erase(folder);
            if (watched->second.empty()) {
                ::inotify_rm_watch(m_notices, f.watch);
                m_byWatch.erase(watched);
            }
        }
        f.watch = -1;
    }

    void Forget(const std::string& folder) {
        const auto f = m_folders.find(folder);
        if (f == m_folders.end())
            return;
        Unfollow(folder, f->second);
        m_folders.erase(f);
    }

    static void Add(TFolder& f, const std::string& name) {
        f.read.erase(name);
        if (const std::string head = HeadOf(name); !head.empty())
            f.byHead[head].insert(name);
    }

    static void Remove(TFolder& f, const std::string& name) {
        f.read.erase(name);
        const auto found = f.byHead.find(HeadOf(name));
        if (found == f.byHead.end())
            return;
        found->second.erase(name);
        if (found->second.empty())
            f.byHead.erase(found);
    }

    static void List(const std::string& folder, TFolder& f) {
        f.byHead.clear();
        f.read.clear();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            throw Exception("no se pudo revisar la carpeta " + folder + " (" + SystemErrorCause(errno) + ")");
        errno = 0;
        while (const dirent* e = ::readdir(dir))
            Add(f, e->d_name);
        const int error = errno;
        ::closedir(dir);
        if (error != 0)
            throw Exception("no se pudo revisar la carpeta " + folder + " (" + SystemErrorCause(error) + ")");
    }

    // The changes of the folders followed since the last look.
    void Drain() {
        if (m_notices < 0)
            return;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_notices, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                const std::string name = event.len ? std::string(buffer + at + sizeof event) : std::string();
                at += ssize_t(sizeof event + event.len);
                if (event.mask & IN_Q_OVERFLOW) { // changes were lost: every folder is listed anew
                    for (auto& [folder, f] : m_folders)
                        f.listed = false;
                    continue;
                }
                const auto watched = m_byWatch.find(event.wd);
                if (watched == m_byWatch.end())
                    continue;
                for (const std::string& folder : watched->second) {
                    TFolder& f = m_folders[folder];
                    if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                        f.listed = false;
                    else if (event.mask & (IN_CREATE | IN_MOVED_TO))
                        Add(f, name);
                    else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                        Remove(f, name);
                    else if (event.mask & IN_CLOSE_WRITE)
                        f.read.erase(name);
                }
            }
        }
    }

    pid_t m_process = 0;
    int m_notices = -1;
    std::map<std::string, TFolder> m_folders;
    std::map<int, std::set<std::string>> m_byWatch; // two paths of one folder share its watch
    std::set<std::string> m_warned;
};

std::mutex& IndexGuard() {
    static std::mutex guard;
    return guard;
}

TIndex& Index() {
    static TIndex* index = new TIndex; // left to the process's end: a look may run on any thread
    return *index;
}

TFiled FindIn(const std::string& folder, const std::string& serie, int folio) {
    const std::string head = serie + std::to_string(folio);
    const std::string wanted = serie + "\n" + std::to_string(folio);
    std::lock_guard<std::mutex> lock(IndexGuard());
    for (const std::string& name : Index().Names(folder, head)) {
        const std::string path = (fs::path(folder) / name).string();
        std::optional<std::string> key = Index().Read(folder, name);
        if (!key) {
            const std::optional<std::string> text = ReadFileContents(path);
            if (!text) {
                // Gone meanwhile, or no document: a folder, a device, a file larger than any.
                if (errno == ENOENT || errno == EISDIR || errno == EINVAL || errno == EFBIG)
                    continue;
                return {path, SystemErrorCause(errno)};
            }
            key = StampedKey(*text);
            Index().KeepRead(folder, name, *key);
        }
        if (*key == wanted)
            return {path, {}};
    }
    return {};
}

} // namespace

TFiled Find(const std::string& programFolder, const std::string& issuerRfc, const std::string& serie,
            int folio) {
    if (issuerRfc.empty()) // no issuer, no folder of its own
        return {};
    for (const std::string& folder : {StoredDocumentPath::IssuedFolder(programFolder, issuerRfc),
                                      StoredDocumentPath::PendingFolder(programFolder, issuerRfc)})
        if (TFiled filed = FindIn(folder, serie, folio); !filed.path.empty())
            return filed;
    return {};
}

} // namespace FiledFolios
