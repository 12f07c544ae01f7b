// The kernel's answer on whether a database is open in write-ahead mode, and what asking it keeps.

#include "SharedMemoryLocks.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

sqlite3* OpenInWal(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(
                  db, "pragma journal_mode=wal; create table if not exists t (n); insert into t values (1);",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    return db;
}

class SharedMemoryLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("q_shm_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path() const { return (m_dir / "ZLQ.sqlite").string(); }
    fs::path m_dir;
};

TEST_F(SharedMemoryLocksTest, AnOpenConnectionIsFoundAndAClosedOneIsNot) {
    EXPECT_FALSE(SharedMemoryLocked(Path())) << "no -shm yet";
    sqlite3* db = OpenInWal(Path());
    EXPECT_TRUE(SharedMemoryLocked(Path()));
    // Asking again must not drop the connection's own locks (closing a descriptor of the file would).
    EXPECT_TRUE(SharedMemoryLocked(Path()));
    sqlite3_close(db);
    EXPECT_FALSE(SharedMemoryLocked(Path()));
}

// A long-running program looks at a "-shm" that SQLite removes and makes anew at every last close:
// what it keeps to ask must not grow with each one.
TEST_F(SharedMemoryLocksTest, AskingAboutEachNewShmKeepsNoDescriptorOfTheRemovedOnes) {
    sqlite3_close(OpenInWal(Path()));
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 200; ++i) {
        sqlite3* db = OpenInWal(Path());
        ASSERT_TRUE(SharedMemoryLocked(Path()));
        sqlite3_close(db);
        ASSERT_FALSE(fs::exists(Path() + "-shm")) << "SQLite keeps its -shm after the last close here";
    }
    EXPECT_LE(OpenDescriptors(), before + 2);
}

} // namespace
