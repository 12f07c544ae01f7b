/*
 * Builds and drives a PostgreSQL cluster for a test. The constructor finds the newest installed
 * server programs, makes a temporary folder and runs initdb with a password file that it deletes
 * afterwards. It then picks a loopback port and starts the server. Every command goes through Run,
 * which switches to the postgres account when the process is root, and throws with the command's
 * combined output when the command fails. m_started lets Stop return early when the server is
 * already stopped, and the destructor stops a running server and deletes the folder.
 */
#include "PostgresServer.h"

#include "ShellCommand.h"
#include "TempFolder.h"

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Single quotes for sh, with each embedded quote written as '\'' (close, escaped quote, reopen),
// so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The newest installed server's programs.
std::string ServerBin() {
    std::string best;
    int bestVersion = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        // atoi reads the directory name's leading number, so "16" gives 16; a name without one
        // gives 0 and is never chosen.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && std::filesystem::exists(entry.path() / "bin/pg_ctl")) {
            bestVersion = version;
            best = (entry.path() / "bin").string();
        }
    }
    if (best.empty())
        throw std::runtime_error("PostgreSQL server not installed (scripts/install-deps installs it)");
    return best;
}

} // namespace

int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel for any free one, and getsockname reads back which it gave.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        throw std::runtime_error("no free loopback port");
    close(s);
    return ntohs(a.sin_port);
}

std::string PostgresServer::Run(const std::string& command) const {
    // initdb and pg_ctl refuse to run as root, so as root the whole command runs as postgres
    // through sh -c.
    const std::string line = getuid() == 0 ? "runuser -u postgres -- sh -c " + Quoted(command) : command;
    const ShellCommandResult r = RunShellCommand(line + " 2>&1");
    if (!r.Succeeded())
        throw std::runtime_error("PostgreSQL: " + command + ": " + r.output);
    return r.output;
}

PostgresServer::PostgresServer(const std::string& superuser, const std::string& password)
    : m_bin(ServerBin()) {
    // mkdtemp fills in the XXXXXX in place, so the name must be a writable array.
    char name[] = "/tmp/quenthora-pg-XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("no temporary folder for PostgreSQL");
    m_folder = name;
    // The server's account must own the folder to write its data, log and socket there.
    if (getuid() == 0) {
        const passwd* account = getpwnam("postgres");
        if (!account || chown(m_folder.c_str(), account->pw_uid, account->pw_gid) != 0)
            throw std::runtime_error("PostgreSQL: no account postgres to run the server");
    }
    const std::string pwfile = m_folder + "/pw";
    WriteTextFile(pwfile, password + "\n");
    if (getuid() == 0)
        if (const passwd* account = getpwnam("postgres"))
            (void)chown(pwfile.c_str(), account->pw_uid, account->pw_gid);
    Run(m_bin + "/initdb -D " + Quoted(m_folder + "/data") + " -U " + Quoted(superuser) +
        " --auth=scram-sha-256 --pwfile=" + Quoted(pwfile) + " -E UTF8 --no-locale");
    std::filesystem::remove(pwfile);
    m_port = FreeLoopbackPort();
    Start();
}

void PostgresServer::Start() {
    // -w waits until the server accepts connections; -k puts its Unix socket in the folder, and
    // listen_addresses limits TCP to loopback.
    Run(m_bin + "/pg_ctl -D " + Quoted(m_folder + "/data") + " -l " + Quoted(m_folder + "/log") + " -w -o " +
        Quoted("-p " + std::to_string(m_port) + " -k " + m_folder + " -c listen_addresses=127.0.0.1") +
        " start");
    m_started = true;
}

void PostgresServer::Stop() {
    if (!m_started)
        return;
    Run(m_bin + "/pg_ctl -D " + Quoted(m_folder + "/data") + " -m fast -w stop");
    m_started = false;
}

void PostgresServer::Restart() {
    Stop();
    Start();
}

PostgresServer::~PostgresServer() {
    // A destructor must not throw, so a failed stop is ignored and remove_all reports through an
    // error code.
    try {
        if (m_started)
            Run(m_bin + "/pg_ctl -D " + Quoted(m_folder + "/data") + " -m fast -w stop");
    } catch (const std::exception&) {
    }
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}
