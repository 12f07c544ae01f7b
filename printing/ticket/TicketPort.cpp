/*
 * Sends the text ticket's bytes to a printer. ResolveTicketPort turns the configured name into
 * either a device or file path or an argument list for lp. WriteTicket then writes to the path
 * with stdio or pipes the bytes into a spawned lp. Every failure is reported as EInOutError with a
 * Spanish message, which includes the system's error text where there is one.
 */
#include "TicketPort.h"
#include "FileAccess.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The number after a prefix such as "LPT" (any case); 0 when the rest is not a positive number.
int DeviceNumber(const std::string& port, const std::string& prefix) {
    // Accepts one to three digits after the prefix, which must be passed in upper case since only
    // the port's letters are upper-cased. Example: "lpt2" gives 2, while "LPT", "LPT1234" and
    // "LPT0" give 0, which sends the name on to the queue rule.
    if (port.size() <= prefix.size() || port.size() > prefix.size() + 3)
        return 0;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(port[i])) != prefix[i])
            return 0;
    int n = 0;
    for (size_t i = prefix.size(); i < port.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(port[i])))
            return 0;
        n = n * 10 + (port[i] - '0');
    }
    return n;
}

std::string ErrorText(int error) {
    return SystemErrorCause(error);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw EInOutError("No se pudo abrir " + path + ": " + ErrorText(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is saved before fclose, which may change it. When the write succeeded and only the
    // close failed, the close's errno is reported.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw EInOutError("No se pudo escribir en " + path + ": " + ErrorText(written ? errno : writeError));
}

// Runs `lp` with its argument list (no shell in between) and the bytes on its standard input.
void RunLp(const std::vector<std::string>& arguments, const std::string& bytes) {
    int pipeFds[2];
    // Close-on-exec keeps lp from inheriting the write end, which would keep its input open. The
    // dup2 onto standard input makes a copy without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw EInOutError("No se pudo iniciar lp: " + ErrorText(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    std::vector<char*> argv{const_cast<char*>("lp")};
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns its error number instead of setting errno, hence
    // ErrorText(spawned).
    const int spawned = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (spawned != 0) {
        close(pipeFds[1]);
        throw EInOutError("No se pudo iniciar lp: " + ErrorText(spawned));
    }
    // An `lp` that ends without reading its input must not end the program with SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    bool written = true;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(pipeFds[1], bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write or any error other than an interrupt, a closed pipe included, stops
        // the copy.
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    close(pipeFds[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    // Waits for lp even after a failed write, retrying on interrupts, so no child is left
    // unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw EInOutError("lp no pudo imprimir en " + arguments[1]);
}

} // namespace

TicketDestination ResolveTicketPort(const std::string& port) {
    if (port.find('/') != std::string::npos)
        return {port, {}};
    if (const int n = DeviceNumber(port, "LPT")) {
        const std::string usb = "/dev/usb/lp" + std::to_string(n - 1);
        std::error_code ec;
        // LPT1 gives /dev/usb/lp0 when that exists, otherwise /dev/lp0. The error_code form of
        // exists reports a failure as false instead of throwing.
        return {std::filesystem::exists(usb, ec) ? usb : "/dev/lp" + std::to_string(n - 1), {}};
    }
    if (const int n = DeviceNumber(port, "COM"))
        return {"/dev/ttyS" + std::to_string(n - 1), {}};
    // "\\server\queue": the queue of that server.
    if (port.rfind("\\\\", 0) == 0) {
        // Example: "\\caja\termica" gives queue "termica" on host "caja". Without a second
        // backslash, the whole name becomes the queue.
        const size_t slash = port.find('\\', 2);
        if (slash != std::string::npos)
            return {{}, {"-d", port.substr(slash + 1), "-o", "raw", "-h", port.substr(2, slash - 2)}};
    }
    return {{}, {"-d", port, "-o", "raw"}};
}

void WriteTicket(const std::string& port, const std::string& bytes) {
    const TicketDestination destination = ResolveTicketPort(port);
    if (destination.file.empty())
        RunLp(destination.lpArguments, bytes);
    else
        WriteFile(destination.file, bytes);
}
