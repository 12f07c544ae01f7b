// The one-program guard: one program per program folder in a desktop session; a later start there
// hands its command line to the first and ends.

#include "AppInstances.h"
#include "TempFolder.h"
#include "VclTestFixture.h"
#include "VclTesting.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A program's guard, and the command lines later starts handed to it.
struct Program {
    Program() : guard(std::make_unique<TAppInstances>(nullptr)) {
        guard->OnInstanceCreated = [this](const std::vector<std::string>& line) { starts.push_back(line); };
    }
    std::unique_ptr<TAppInstances> guard;
    std::vector<std::vector<std::string>> starts;
};

// Runs the rest of the test as another desktop session of the same user: its own runtime folder.
class OtherSession {
public:
    explicit OtherSession(const std::string& runtime) {
        if (const char* now = std::getenv("XDG_RUNTIME_DIR"))
            m_saved = now;
        chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~OtherSession() { setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1); }
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;

private:
    std::string m_saved;
};

} // namespace

// The folder is compared as it really is: written with a trailing slash, through "..", "." or a
// link, it is the same program folder and the later start goes to the first program.
TEST_F(VclTest, ALaterStartOnTheSameProgramFolderHoweverWrittenGoesToTheFirst) {
    TempFolder tmp;
    const std::string folder = tmp.MakeFolder("quenthora");
    std::filesystem::create_directory_symlink(folder, tmp.File("enlace"));
    Program first;
    ASSERT_TRUE(first.guard->Check(folder, {"primero"}));
    const std::string written[] = {folder,
                                   folder + "/",
                                   folder + "//",
                                   folder + "/.",
                                   tmp.File("quenthora/../quenthora"),
                                   tmp.File("enlace"),
                                   tmp.File("enlace/")};
    for (const std::string& as : written) {
        SCOPED_TRACE(as);
        Program later;
        EXPECT_FALSE(later.guard->Check(as, {"quenthora", as}));
        EXPECT_TRUE(VclTesting::WaitUntil([&] { return !first.starts.empty(); }));
        if (!first.starts.empty()) {
            EXPECT_EQ(first.starts.back(), (std::vector<std::string>{"quenthora", as}));
            first.starts.clear();
        }
    }
    // Another program folder is another installation: both run.
    Program other;
    EXPECT_TRUE(other.guard->Check(tmp.MakeFolder("otra"), {}));
    // Once the first ends, the next start is the program.
    first.guard.reset();
    Program next;
    EXPECT_TRUE(next.guard->Check(folder + "/", {}));
}

// Another desktop session of the same user (its own runtime folder, XDG_RUNTIME_DIR) runs a program
// of its own on the same folder; a later start in either session reaches its own session's program.
TEST_F(VclTest, AnotherDesktopSessionRunsAProgramOfItsOwnOnTheSameFolder) {
    TempFolder tmp;
    const std::string folder = tmp.MakeFolder("quenthora");
    const std::string runtime = tmp.MakeFolder("runtime-2");
    Program first;
    ASSERT_TRUE(first.guard->Check(folder, {}));
    Program second;
    {
        const OtherSession session(runtime);
        ASSERT_TRUE(second.guard->Check(folder + "/", {}));
        Program later;
        EXPECT_FALSE(later.guard->Check(folder, {"sesion 2"}));
    }
    Program later;
    EXPECT_FALSE(later.guard->Check(folder, {"sesion 1"}));
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return !first.starts.empty() && !second.starts.empty(); }));
    VclTesting::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(first.starts, (std::vector<std::vector<std::string>>{{"sesion 1"}}));
    EXPECT_EQ(second.starts, (std::vector<std::vector<std::string>>{{"sesion 2"}}));
}
