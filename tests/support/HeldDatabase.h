#pragma once
// Another program that holds a write transaction on a SQLite database: the stock sqlite3 shell,
// started as a process of its own, begins an immediate transaction, says so by a file, and commits
// when the test lets it go. What the test does meanwhile happens while it is held, however slow the
// machine.

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Starts the stock sqlite3 shell on `database`, reading `script`, and returns its process once the
// script has made `mark` (`held` true), or after a minute without it (`held` false): a guard against a
// shell that never starts, not a measure of the machine's speed.
inline pid_t StartSqliteShell(const std::string& database, const std::string& script, const std::string& mark,
                              bool& held) {
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "sqlite3";
    std::string bail = "-bail";
    std::string file = database;
    char* argv[] = {program.data(), bail.data(), file.data(), nullptr};
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (pid > 0 && !std::filesystem::exists(mark) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    held = pid > 0 && std::filesystem::exists(mark);
    return pid;
}

class HeldDatabase {
public:
    // Held until Release() or the end of the object. Returns once the transaction is open, or after a
    // minute without it (Held() false). `scratch` is a folder of the test's own for the shell's
    // script and its marks.
    HeldDatabase(const std::string& database, const std::string& scratch)
        : m_mark(scratch + "/retenida"), m_release(scratch + "/soltar") {
        const std::string script = scratch + "/retener.sql";
        {
            std::ofstream out(script);
            out << ".timeout 60000\n"
                << "BEGIN IMMEDIATE;\n"
                << ".shell touch '" << m_mark
                << "'\n"
                // The hold ends, too, once the process that asked for it is gone, and holds none of
                // its output open meanwhile: a test that dies leaves nothing running.
                << ".shell exec </dev/null >/dev/null 2>&1; while [ ! -e '" << m_release
                << "' ] && [ \"$(awk '{print $4}' /proc/$PPID/stat)\" = " << ::getpid()
                << " ]; do sleep 0.02; done\n"
                << "COMMIT;\n";
        }
        m_pid = StartSqliteShell(database, script, m_mark, m_held);
    }
    ~HeldDatabase() {
        Release();
        Wait();
    }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    bool Held() const { return m_held; }
    // Lets the shell commit; returns at once (Wait waits for the commit).
    void Release() const { std::ofstream{m_release}; }
    // Waits for the shell to commit and end; true when it ended well.
    bool Wait() {
        if (m_pid > 0) {
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            m_pid = -1;
            std::error_code ec;
            std::filesystem::remove(m_mark, ec);
            std::filesystem::remove(m_release, ec);
        }
        return m_ok;
    }

private:
    std::string m_mark;
    std::string m_release;
    pid_t m_pid = -1;
    bool m_held = false;
    bool m_ok = false;
};
