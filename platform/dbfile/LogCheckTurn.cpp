/*
 * Takes the turn as a non-blocking flock on the log, tried again every 10 ms until it is had or
 * kWaitMs has passed. Each pass also looks for a running program, which makes the turn needless.
 */
#include "LogCheckTurn.h"

#include "RunningProgram.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

LogCheckTurn::LogCheckTurn(const std::string& databasePath, const std::string& logPath) {
    m_fd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        const bool had = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        // EWOULDBLOCK means another opening holds the turn, and EINTR only leads to another try;
        // any other errno means no turn can be had on this file.
        if (!had && errno != EWOULDBLOCK && errno != EINTR) {
            // A file system without these locks: the opening goes on as it did without a turn.
            Release();
            return;
        }
        // Looked at even once the lock is had, so an opening that finds a program only under the
        // turn gives the turn up straight away.
        if (RunningProgramHolds(databasePath, logPath)) {
            Release();
            m_programFound = true;
            return;
        }
        if (had)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Release();
    throw TooLong(databasePath, logPath);
}

LogCheckTurn::~LogCheckTurn() {
    Release();
}

void LogCheckTurn::Release() {
    if (m_fd >= 0)
        ::close(m_fd); // the flock goes with the last descriptor of its open file
    m_fd = -1;
}

// The Spanish message names both files and the wait in whole seconds (30 for a kWaitMs of 30000),
// and says that nothing was written.
EDamagedDatabase LogCheckTurn::TooLong(const std::string& databasePath, const std::string& logPath) {
    return EDamagedDatabase("La base de datos " + databasePath +
                                " no se abrió: otro programa que la abre revisa el archivo " + logPath +
                                " que tiene al lado y no terminó en " + std::to_string(kWaitMs / 1000) +
                                " segundos (puede estar detenido). No se escribió nada en ninguno de los "
                                "dos archivos.",
                            "log check turn not had in time");
}
