#pragma once
// Runs a shell command for a test and keeps what it wrote to its standard output.

#include <cstdio>
#include <string>

#include <sys/wait.h>

struct ShellCommandResult {
    bool started = false; // false when no shell could be started
    int status = -1;      // as pclose gives it
    std::string output;

    bool Succeeded() const { return started && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

inline ShellCommandResult RunShellCommand(const std::string& command) {
    ShellCommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    result.started = true;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}
