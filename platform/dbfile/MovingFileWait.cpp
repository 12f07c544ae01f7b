/*
 * Waits for a lock for as long as the database or a log beside it keeps changing. Each Again takes
 * a fresh snapshot of size and change time and compares it with the last one; any difference
 * restarts the still timer. The wait ends once nothing changed for the still time or the whole
 * wait reached the longest time. MovingFileBusyHandler fits this into SQLite's busy handler and
 * starts a new wait for each lock.
 */
#include "MovingFileWait.h"

#include <algorithm>
#include <thread>

#include <sys/stat.h>

namespace {

std::chrono::steady_clock::time_point Now(MovingFileWait::Clock clock) {
    return clock ? clock() : std::chrono::steady_clock::now();
}

} // namespace

// LookNow can run in the initializer list because m_path is declared before m_seen.
MovingFileWait::MovingFileWait(std::string databasePath, int stillMs, int longestMs, Clock clock)
    : m_path(std::move(databasePath)), m_still(stillMs), m_longest(longestMs), m_clock(clock),
      m_start(Now(clock)), m_moved(m_start), m_seen(LookNow()) {}

MovingFileWait::Look MovingFileWait::LookNow() const {
    Look look{};
    size_t at = 0;
    for (const char* side : {"", "-wal", "-journal"}) {
        struct stat st {};
        const bool there = ::stat((m_path + side).c_str(), &st) == 0;
        // -1 tells an absent file from an empty one, so a log appearing or vanishing also counts
        // as a change.
        look[at++] = there ? st.st_size : -1;
        look[at++] = there ? st.st_mtim.tv_sec : -1;
        look[at++] = there ? st.st_mtim.tv_nsec : -1;
    }
    return look;
}

bool MovingFileWait::Again() {
    const auto now = Now(m_clock);
    if (const Look look = LookNow(); look != m_seen) {
        m_seen = look;
        m_moved = now;
    }
    // Example: with stillMs 200, a last change 200 ms ago ends the wait, however short the whole
    // wait has been.
    if (now - m_moved >= m_still || now - m_start >= m_longest)
        return false;
    // Often enough to find the moment between two writers' turns.
    m_looks = std::min(m_looks + 1, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_looks));
    return true;
}

int MovingFileBusyHandler::Handler(void* self, int tries) {
    auto* handler = static_cast<MovingFileBusyHandler*>(self);
    // tries 0 is SQLite's first call for a new lock, so its timers start over; SetLongest reaches
    // only waits made here afterwards.
    if (tries == 0 || !handler->m_wait)
        handler->m_wait = std::make_unique<MovingFileWait>(handler->m_path, handler->m_still,
                                                           handler->m_longest, handler->m_clock);
    // SQLite tries again on a nonzero result and gives up with SQLITE_BUSY on 0.
    return handler->m_wait->Again() ? 1 : 0;
}
