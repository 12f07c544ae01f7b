/*
 * Starts a child that runs this same executable, found through /proc/self/exe, on one gtest
 * filter. The child's environment is copied from this one without GTEST_ variables or the dropped
 * prefixes, with added appended. WaitForProcess then reaps the child.
 */
#include "TestProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

pid_t StartThisTestProgram(const std::string& test, const std::vector<std::string>& dropped,
                           const std::vector<std::string>& added) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string variable = *e;
        // GTEST_ variables are always dropped, so only the command-line filter picks the child's
        // test.
        bool keep = variable.rfind("GTEST_", 0) != 0;
        for (const std::string& prefix : dropped)
            keep = keep && variable.rfind(prefix, 0) != 0;
        if (keep)
            env.push_back(variable);
    }
    env.insert(env.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(self.c_str(), argv, envp.data());
        ::_exit(127);
    }
    return pid;
}

int WaitForProcess(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
