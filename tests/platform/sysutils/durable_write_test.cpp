// The journal's durable writer: a new file under its name through a passing file of the caller's,
// never over another file.

#include "FileContents.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DurableCase {
    const char* what;
    std::optional<std::string> there; // what the name holds before, if anything
    bool written;
    int error; // errno when not written
};

class DurableWrite : public ::testing::TestWithParam<DurableCase> {};

} // namespace

TEST_P(DurableWrite, WritesANewFileOrFindsTheSameTextAndNeverReplacesAnother) {
    const DurableCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.File("A1-UUID.xml");
    const std::string passing = folder.File(".p1-ab.A1-UUID.xml.tmp");
    if (c.there) {
        ASSERT_TRUE(ReplaceFileContents(path, *c.there));
    }
    errno = 0;
    EXPECT_EQ(WriteNewFileDurably(path, passing, "<timbrado/>"), c.written);
    if (!c.written) {
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(ReadFileContents(path), c.there.value_or("<timbrado/>"));
    EXPECT_FALSE(fs::exists(passing));
}

INSTANTIATE_TEST_SUITE_P(Names, DurableWrite,
                         ::testing::Values(DurableCase{"a free name", std::nullopt, true, 0},
                                           DurableCase{"the same text", std::string("<timbrado/>"), true, 0},
                                           DurableCase{"another text", std::string("otro"), false, EEXIST}),
                         [](const ::testing::TestParamInfo<DurableCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// A new file through a passing file of its own, never over another one, whatever it holds: the name
// taken leaves the file there as it was and no passing file.
TEST(NewFile, IsWrittenUnderAFreeNameOnly) {
    TempFolder folder;
    const std::string path = folder.File("GENERAR1.txt");
    EXPECT_TRUE(WriteNewFileContents(path, "V1;uno", true));
    EXPECT_EQ(ReadFileContents(path), "V1;uno");
    for (const char* otro : {"V1;uno", "V2;dos"}) {
        errno = 0;
        EXPECT_FALSE(WriteNewFileContents(path, otro));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(ReadFileContents(path), "V1;uno");
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"GENERAR1.txt"});
}

TEST(DurableWriteFolder, AMissingFolderIsSaid) {
    TempFolder folder;
    EXPECT_FALSE(WriteNewFileDurably(folder.File("no/A1.xml"), folder.File("no/.p1-ab.A1.xml.tmp"), "x"));
    EXPECT_EQ(errno, ENOENT);
}

// A killed writer's passing files go; a running writer's, names of other forms and the files
// themselves stay.
TEST(PassingFiles, OnlyThoseOfGoneWritersAreRemoved) {
    TempFolder folder;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    const std::string running = std::to_string(::getppid());
    const std::set<std::string> names = {"A1.pdf",
                                         "A1.pdf.~" + gone + "-7",
                                         "A1.pdf.~" + running + "-3",
                                         "A1.pdf.~" + std::to_string(::getpid()) + "-1",
                                         "A1.pdf.~x-1",
                                         "A1.pdf.~" + gone + "-"};
    for (const std::string& name : names)
        WriteTextFile(folder.File(name), "PDF");
    EXPECT_EQ(RemovePassingFilesOfGoneWriters(folder.Path()), 1);
    std::set<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(folder.Path()))
        left.insert(e.path().filename().string());
    std::set<std::string> expected = names;
    expected.erase("A1.pdf.~" + gone + "-7");
    EXPECT_EQ(left, expected);
    EXPECT_EQ(RemovePassingFilesOfGoneWriters(folder.File("no hay")), 0);
}
