// The owners of the journal's rows and files: each program names itself with a token and holds a
// lock on a file of the work folder for as long as it runs.

#include "JournalInternal.h"

#include "Exceptions.h"
#include "FileAccess.h"
#include "UserSession.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace IssueJournal {

std::mutex& Guard() {
    static std::mutex m;
    return m;
}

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

// The process that took the locks: a child forked from it that ends leaves them.
pid_t& LockHolder() {
    static pid_t holder = 0;
    return holder;
}

// A program that ends normally takes its locks away; one that is killed leaves them, unlocked, to
// the recovery.
void RemoveHeldLocks() {
    std::lock_guard<std::mutex> lock(Guard());
    if (::getpid() != LockHolder())
        return;
    for (const auto& [work, fd] : HeldLocks()) {
        ::unlink(LockPath(work, Token()).c_str());
        ::close(fd);
    }
    HeldLocks().clear();
}

bool IsHex(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

const std::string& Token() {
    return TokenSlot();
}

// The one-program guard allows one program of a program folder per user's desktop session (its
// lock lives in the session's runtime folder), so the user, the machine and that folder name the
// place where a program opened again is the same program to the person using it.
std::string Seat() {
    std::string user = std::to_string(::geteuid());
    std::vector<char> buf(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        user = found->pw_name;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return user + "@" + host + ":" + (runtime ? runtime : "");
}

std::string ProgramUser() {
    const TUserSession* login = TUserSession::Actual();
    return login ? login->usuarioActual : std::string(kNoLogin);
}

// The lock file is locked under a passing name and then renamed, so nobody ever sees it unlocked.
// Every user of the program folder can open and test it: another user's program must be known
// alive too.
void HoldOwnerLock(const std::string& programFolder) {
    const std::string work = WorkFolder(programFolder);
    std::lock_guard<std::mutex> lock(Guard());
    if (HeldLocks().count(work))
        return;
    std::error_code ec;
    fs::create_directories(work, ec);
    const std::string final = LockPath(work, Token());
    const std::string passing = final + ".new";
    const int fd = ::open(passing.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Exception("No se pudo crear el archivo de trabajo " + passing + ": " + SystemErrorCause(errno));
    if (::fchmod(fd, 0644) != 0 || ::flock(fd, LOCK_EX) != 0 ||
        std::rename(passing.c_str(), final.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(passing.c_str());
        throw Exception("No se pudo crear el archivo de trabajo " + final + ": " + SystemErrorCause(err));
    }
    static const bool removedAtExit = std::atexit(RemoveHeldLocks) == 0;
    (void)removedAtExit;
    LockHolder() = ::getpid();
    HeldLocks()[work] = fd; // the descriptor stays open, and the lock held, until the program ends
}

// Gone only when its lock file is missing or nobody holds it; a lock that cannot be opened or
// tested (another user's, a failing disk) counts as held.
bool OwnerAlive(const std::string& work, const std::string& token) {
    if (token == Token())
        return true;
    const int fd = ::open(LockPath(work, token).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    // Shared: two recoveries testing one lock at once do not take each other for its owner.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

// Only a name this journal makes: "p<process>-<hex digits>." or the same after a dot (a passing
// file). A document's own name never matches, whatever its serie.
std::string TokenOfFile(const std::string& name) {
    const std::string bare = !name.empty() && name[0] == '.' ? name.substr(1) : name;
    const size_t dot = bare.find('.');
    const size_t dash = bare.find('-');
    if (bare.empty() || bare[0] != 'p' || dot == std::string::npos || dash == std::string::npos || dash > dot)
        return {};
    if (!IsDigits(bare.substr(1, dash - 1)) || !IsHex(bare.substr(dash + 1, dot - dash - 1)))
        return {};
    return bare.substr(0, dot);
}

int ProcessOfToken(const std::string& token) {
    const size_t dash = token.find('-');
    if (token.empty() || token[0] != 'p' || dash == std::string::npos ||
        !IsDigits(token.substr(1, dash - 1)) || dash > 10)
        return 0;
    return std::atoi(token.c_str() + 1);
}

void EndProgramForTesting() {
    std::lock_guard<std::mutex> lock(Guard());
    for (const auto& [work, fd] : HeldLocks())
        ::close(fd);
    HeldLocks().clear();
    TokenSlot() = NewToken();
}

} // namespace IssueJournal
