// The owners of the journal's rows and files: each program names itself with a token and holds a
// lock on a file of the work folder for as long as it runs.

#include "JournalInternal.h"

#include "Exceptions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace IssueJournal {

namespace {

std::string NewToken() {
    std::random_device rd;
    char buf[48];
    std::snprintf(buf, sizeof buf, "p%d-%08x%08x", int(::getpid()), rd(), rd());
    return buf;
}

std::string& TokenSlot() {
    static std::string token = NewToken();
    return token;
}

// The work folders whose lock this program holds, with the lock's descriptor.
std::map<std::string, int>& HeldLocks() {
    static std::map<std::string, int> held;
    return held;
}

std::string LockPath(const std::string& work, const std::string& token) {
    return (fs::path(work) / (token + ".lock")).string();
}

} // namespace

std::mutex& Guard() {
    static std::mutex m;
    return m;
}

const std::string& Token() {
    return TokenSlot();
}

// The lock this program holds in the work folder for as long as it runs. The file is locked under
// a passing name and then renamed, so nobody ever sees it unlocked.
void HoldOwnerLock(const std::string& programFolder) {
    const std::string work = WorkFolder(programFolder);
    std::lock_guard<std::mutex> lock(Guard());
    if (HeldLocks().count(work))
        return;
    std::error_code ec;
    fs::create_directories(work, ec);
    const std::string final = LockPath(work, Token());
    const std::string passing = final + ".new";
    const int fd = ::open(passing.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception("No se pudo crear el archivo de trabajo " + passing + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX) != 0 || std::rename(passing.c_str(), final.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(passing.c_str());
        throw Exception("No se pudo crear el archivo de trabajo " + final + ": " + std::strerror(err));
    }
    HeldLocks()[work] = fd; // the descriptor stays open, and the lock held, until the program ends
}

bool OwnerAlive(const std::string& work, const std::string& token) {
    if (token == Token())
        return true;
    const int fd = ::open(LockPath(work, token).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return alive;
}

std::string TokenOfFile(const std::string& name) {
    const std::string bare = !name.empty() && name[0] == '.' ? name.substr(1) : name;
    if (bare.empty() || bare[0] != 'p')
        return {};
    const size_t dot = bare.find('.');
    return dot == std::string::npos ? std::string() : bare.substr(0, dot);
}

void EndProgramForTesting() {
    std::lock_guard<std::mutex> lock(Guard());
    for (const auto& [work, fd] : HeldLocks())
        ::close(fd);
    HeldLocks().clear();
    TokenSlot() = NewToken();
}

} // namespace IssueJournal
