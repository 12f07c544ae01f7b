#pragma once
// Waiting for another connection's lock on a database file while others keep writing it. SQLite's
// own wait (sqlite3_busy_timeout) gives up after a set time however the file fares meanwhile, and
// looks less and less often, up to a tenth of a second between looks: callers that take the write
// lock one after another, each with a synced commit, can keep a waiting one out past that time on a
// busy machine while the file moves on all along. This wait looks every few milliseconds and goes on
// as long as the file, or a log beside it, is being written (other writers' turns); it gives up once
// nothing was written for `stillMs` (a program stopped inside its transaction), or after `longestMs`
// in all.

#include <array>
#include <chrono>
#include <memory>
#include <string>

class MovingFileWait {
public:
    using Clock = std::chrono::steady_clock::time_point (*)();

    // Starts the wait now, by `clock` (the steady clock unless a test gives its own).
    MovingFileWait(std::string databasePath, int stillMs, int longestMs, Clock clock = nullptr);

    // Looks at the files: false once the wait gives up; else true, after a short sleep, to try again.
    bool Again();

private:
    // Size and time of change of the file, its "-wal" and its "-journal" (-1: absent).
    using Look = std::array<long long, 9>;
    Look LookNow() const;

    const std::string m_path;
    const std::chrono::milliseconds m_still;
    const std::chrono::milliseconds m_longest;
    const Clock m_clock;
    const std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_moved;
    Look m_seen;
    int m_looks = 0;
};

// SQLite's busy handler of a connection that waits so (sqlite3_busy_handler with Handler and the
// object): each lock SQLite waits for is a wait of its own.
class MovingFileBusyHandler {
public:
    MovingFileBusyHandler(std::string databasePath, int stillMs, int longestMs,
                          MovingFileWait::Clock clock = nullptr)
        : m_path(std::move(databasePath)), m_still(stillMs), m_longest(longestMs), m_clock(clock) {}
    static int Handler(void* self, int tries);
    // How long the waits that start from now on last in all.
    void SetLongest(int longestMs) { m_longest = longestMs; }

private:
    const std::string m_path;
    const int m_still;
    int m_longest;
    const MovingFileWait::Clock m_clock;
    std::unique_ptr<MovingFileWait> m_wait;
};
