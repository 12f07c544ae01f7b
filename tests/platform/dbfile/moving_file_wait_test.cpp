// The wait for a lock on a database file that others keep writing: it goes on while the file, its
// "-wal" or its "-journal" is written, and gives up once nothing was written for the still time, or
// after the longest wait in all. The clock is the test's own.

#include "MovingFileWait.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::chrono::steady_clock::time_point g_now;

std::chrono::steady_clock::time_point TestClock() {
    return g_now;
}

constexpr int kStillMs = 8000;
constexpr int kLongestMs = 60000;

void Append(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::app) << "x";
}

} // namespace

TEST(MovingFileWaitTest, WaitsWhileTheFileOrALogBesideItIsWrittenAndGivesUpWhenStillOrTooLong) {
    TempFolder folder;
    const std::string db = folder.File("ZLQ.sqlite");
    Append(db);
    // At each moment (ms from the start), the file written then ("" none), and whether the wait goes on.
    struct Step {
        int at;
        const char* written;
        bool goesOn;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"nothing written: given up after the still time",
         {{0, "", true}, {kStillMs - 1, "", true}, {kStillMs, "", false}}},
        {"the file written: the still time counts from then",
         {{5000, "", true}, {7000, "-", true}, {kStillMs + 5000, "", true}, {7000 + kStillMs, "", false}}},
        {"its -wal and then a -journal written",
         {{7000, "-wal", true}, {14000, "-journal", true}, {21000, "", true}, {14000 + kStillMs, "", false}}},
        {"written all along: given up after the longest wait",
         {{7000, "-wal", true},
          {14000, "-wal", true},
          {21000, "-wal", true},
          {28000, "-wal", true},
          {35000, "-wal", true},
          {42000, "-wal", true},
          {49000, "-wal", true},
          {56000, "-wal", true},
          {kLongestMs - 1, "-wal", true},
          {kLongestMs, "-wal", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* side : {"-wal", "-journal"})
            std::remove((db + side).c_str());
        const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        g_now = start;
        MovingFileWait wait(db, kStillMs, kLongestMs, &TestClock);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            g_now = start + std::chrono::milliseconds(step.at);
            if (*step.written)
                Append(db + (std::string(step.written) == "-" ? "" : step.written));
            EXPECT_EQ(wait.Again(), step.goesOn);
        }
    }
}

// SQLite's handler starts a wait of its own at each lock (its count of tries at 0).
TEST(MovingFileWaitTest, TheBusyHandlerStartsAWaitAtEachLock) {
    TempFolder folder;
    const std::string db = folder.File("ZLQ.sqlite");
    Append(db);
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    g_now = start;
    MovingFileBusyHandler handler(db, kStillMs, kLongestMs, &TestClock);
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 0), 1);
    g_now = start + std::chrono::milliseconds(kStillMs);
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 1), 0);
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 0), 1);
    g_now += std::chrono::milliseconds(kStillMs - 1);
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 7), 1);
    g_now += std::chrono::milliseconds(1);
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 8), 0);
}

// A connection lent to callers of different patience: the longest wait set before a lock holds for
// the waits that start after it, however long others keep writing the file.
TEST(MovingFileWaitTest, TheLongestWaitSetHoldsForTheLocksWaitedForAfterIt) {
    TempFolder folder;
    const std::string db = folder.File("ZLQ.sqlite");
    Append(db);
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    g_now = start;
    MovingFileBusyHandler handler(db, kStillMs, kLongestMs, &TestClock);
    handler.SetLongest(kStillMs);
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 0), 1);
    g_now += std::chrono::milliseconds(kStillMs - 1000);
    Append(db + "-wal");
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 1), 1);
    g_now += std::chrono::milliseconds(1000);
    Append(db + "-wal");
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 2), 0) << "written, yet waited past the longest set";

    handler.SetLongest(kLongestMs);
    EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, 0), 1);
    for (int second = 7; second < 60; second += 7) {
        g_now += std::chrono::seconds(7);
        Append(db + "-wal");
        EXPECT_EQ(MovingFileBusyHandler::Handler(&handler, second), 1) << second;
    }
}
