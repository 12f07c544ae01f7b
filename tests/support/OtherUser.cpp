/*
 * Runs a callable in a forked child and returns its string through a pipe. When the test runs as
 * root, the child can first drop to uid and gid 65534. InChild does both jobs; a failed fork, a
 * failed user change or any non-zero exit yields "<sin respuesta>".
 */
#include "OtherUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace {

constexpr uid_t kNobody = 65534;

std::string InChild(const std::function<std::string()>& work, bool otherUser);

} // namespace

bool OtherUserAvailable() {
    return ::geteuid() == 0;
}

std::string InNewProcess(const std::function<std::string()>& work) {
    return InChild(work, false);
}

std::string AsOtherUser(const std::function<std::string()>& work) {
    return InChild(work, OtherUserAvailable());
}

namespace {

std::string InChild(const std::function<std::string()>& work, bool otherUser) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "<sin respuesta>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        // Groups and gid change first, while the child is still root; exit code 120 becomes "<sin
        // respuesta>" in the parent.
        if (otherUser && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(120);
        std::string answer;
        try {
            answer = work();
        } catch (const std::exception& e) {
            answer = std::string("excepción: ") + e.what();
        } catch (...) {
            answer = "excepción";
        }
        // Loops over partial writes; a failed write ends the answer with what was sent.
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(pipeEnds[1], answer.data() + done, answer.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // Nothing of the parent's (its files, its test report) is flushed or removed here.
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // Reads to end of file before waiting, so a child whose answer fills the pipe is not left
    // blocked.
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<sin respuesta>";
    return answer;
}

} // namespace
