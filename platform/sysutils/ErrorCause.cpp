/*
 * Turns the cause of a handled exception into text and writes it as one timestamped line straight
 * to the standard error descriptor.
 */
#include "ErrorCause.h"

#include "Exceptions.h"

#include <ctime>
#include <exception>

#include <cerrno>
#include <unistd.h>

namespace {

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    char text[32] = "";
    // If the local time cannot be found, the stamp stays empty.
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

std::string CauseOf(const std::exception_ptr& exception) {
    if (!exception)
        return "no exception";
    try {
        // Rethrowing is how the stored exception's type is examined. The program's own exceptions
        // add their detail in parentheses.
        std::rethrow_exception(exception);
    } catch (const Exception& e) {
        return e.Detail().empty() ? e.Message() : e.Message() + " (" + e.Detail() + ")";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

void WriteCause(const std::string& where, const std::string& cause) {
    std::string line = LocalTimeText() + " quenthora: " + where + ": " + cause;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    line += '\n';
    // One write, so lines of two threads do not mix; a stream that takes nothing is passed over.
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        // A write interrupted by a signal is retried. An error or a write of zero bytes drops the
        // rest of the line.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void WriteCause(const std::string& where) {
    WriteCause(where, CauseOf(std::current_exception()));
}
