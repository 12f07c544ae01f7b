// Two programs writing one company's files at once: each save waits for the other writer's lock,
// and a save that cannot get it reports the failure.

#include "StoreFixture.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SavesPerWriter = 2000;

// Descriptors this process holds open on the file.
int OpenDescriptors(const std::filesystem::path& file) {
    int n = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd.path(), unreadable) == file)
            ++n;
    }
    return n;
}

class TwoWritersTest : public StoreTest {
protected:
    // The files go to memory where it can: the locks are the same, and thousands of commits do not
    // wait for a disk that other programs keep busy.
    void SetUp() override {
        std::string pattern = "/dev/shm/store-XXXXXX";
        if (std::filesystem::is_directory("/dev/shm") && mkdtemp(pattern.data()))
            m_dir = pattern;
        else
            StoreTest::SetUp();
    }

    void SaveClient(int writer, int i) {
        std::vector<bstr::Owned> texts;
        for (int field = 0; field < 12; ++field)
            texts.emplace_back("W" + std::to_string(writer) + "-" + std::to_string(i) + "-" +
                               std::to_string(field));
        std::vector<const char16_t*> pointers;
        for (const bstr::Owned& t : texts)
            pointers.push_back(t.Get());
        lib().saveCliente(pointers.data(), 12, S("sqlite3.dll"), Rfc(), Dir());
    }
    void SaveParent(int writer, int i) {
        const std::string n = std::to_string(writer) + "-" + std::to_string(i);
        SavePadre({"1", "10.00", "2026-12-01T10:00:00", "A", n, "UUID-" + n});
    }

    // Runs `save` SavesPerWriter times in a child process; the child's exit status is the number
    // of saves that threw (capped), so a lost save cannot pass unnoticed.
    pid_t StartWriter(const std::function<void(int)>& save) {
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        int failed = 0;
        for (int i = 0; i < SavesPerWriter; ++i) {
            try {
                save(i);
            } catch (const EStoreError& e) {
                if (failed++ == 0)
                    std::cerr << "save " << i << " failed: " << e.Message() << std::endl;
            }
        }
        _exit(failed > 100 ? 100 : failed);
    }

    static int FailuresOf(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};

TEST_F(TwoWritersTest, TwoProcessesSavingAtOnceKeepEverySave) {
    struct Case {
        const char* file;
        const char* table;
        bool client; // else a parent document
    };
    const Case cases[] = {
        {"clientes.db", "cliente", true},                // two rows in one transaction
        {"parcialidades.db", "comprobantePadre", false}, // one row
    };
    lib().createDataBaseClientes(S("sqlite3.dll"), Rfc(), Dir());
    CreateInstallmentFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto writer = [&](int w) {
            return StartWriter([&, w](int i) { c.client ? SaveClient(w, i) : SaveParent(w, i); });
        };
        const pid_t first = writer(1);
        const pid_t second = writer(2);
        EXPECT_EQ(FailuresOf(first), 0);
        EXPECT_EQ(FailuresOf(second), 0);
        EXPECT_EQ(QueryFile(File(c.file), std::string("SELECT count(*) FROM ") + c.table)[0][0],
                  std::to_string(2 * SavesPerWriter));
    }
    EXPECT_EQ(QueryFile(File("clientes.db"), "SELECT count(*) FROM direccion")[0][0],
              std::to_string(2 * SavesPerWriter));
}

TEST_F(TwoWritersTest, ASaveWaitsForAnotherWriterAndReportsALockThatStays) {
    CreateInstallmentFile();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File("parcialidades.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The other writer finishes within the wait: the save goes in after it. It lets go once the
    // save has opened the file, whose next step is to wait for the lock.
    const std::filesystem::path file = std::filesystem::canonical(File("parcialidades.db"));
    const int before = OpenDescriptors(file);
    std::thread finisher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (OpenDescriptors(file) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(SaveParent(1, 1));
    finisher.join();
    EXPECT_EQ(QueryFile(File("parcialidades.db"), "SELECT count(*) FROM comprobantePadre")[0][0], "1");

    // A lock held past the wait: the save fails as an error, not silently.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(SaveParent(1, 2), EStoreError);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(QueryFile(File("parcialidades.db"), "SELECT count(*) FROM comprobantePadre")[0][0], "1");
}

} // namespace
