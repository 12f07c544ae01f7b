#include "FileContents.h"
#include "FullDisk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quenthora-replace-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static mode_t Mode(const fs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    fs::path dir;
};

TEST_F(ReplaceFile, WritesTheBytesWithTheAskedOrTheOldPermissions) {
    const fs::path file = dir / "a.ini";
    ASSERT_TRUE(ReplaceFileContents(file, std::string("uno\0dos", 7), 0600));
    EXPECT_EQ(Read(file), std::string("uno\0dos", 7));
    EXPECT_EQ(ReadFileContents(file.string()), std::string("uno\0dos", 7));
    EXPECT_EQ(ReadFileContents((dir / "missing.ini").string()), std::nullopt);
    EXPECT_EQ(Mode(file), 0600u);
    // Without a mode the replaced file's permissions stay.
    ASSERT_TRUE(ReplaceFileContents(file, "tres", std::nullopt, true));
    EXPECT_EQ(Read(file), "tres");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFile, AFailureLeavesTheOldFileAndNoTemporary) {
    const fs::path folder = dir / "folder";
    fs::create_directories(folder / "inside");
    // A folder cannot be replaced by a file.
    EXPECT_FALSE(ReplaceFileContents(folder.string(), "x"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A missing folder gives an error, not a file elsewhere.
    EXPECT_FALSE(ReplaceFileContents((dir / "missing" / "a.txt").string(), "x"));
    EXPECT_NE(errno, 0);
}

// The passing file lies beside the target under a longer name: a name the file system takes must
// be written, whatever its length up to the limit, and replaced again, with nothing left beside it.
TEST_F(ReplaceFile, NamesUpToTheLongestAreWrittenAndReplaced) {
    struct Case {
        const char* what;
        std::string name;
    };
    // "ñ" takes two bytes: a name whose cut would fall inside a character.
    std::string accented;
    while (accented.size() + 2 <= 250)
        accented += "\xC3\xB1";
    const Case cases[] = {
        {"246 bytes, as a dropped sale's file", std::string(242, 'G') + ".txt"},
        {"255 bytes", std::string(251, 'G') + ".txt"},
        {"two-byte characters", accented + ".txt"},
        {"short", "a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), 255u);
        const fs::path file = dir / c.name;
        errno = 0;
        ASSERT_TRUE(ReplaceFileContents(file.string(), "uno")) << std::strerror(errno);
        ASSERT_TRUE(ReplaceFileContents(file.string(), "dos", std::nullopt, true)) << std::strerror(errno);
        EXPECT_EQ(Read(file), "dos");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        fs::remove(file);
    }
}

TEST_F(ReplaceFile, OnlyRegularFilesWithinTheLimitAreReadWhole) {
    const fs::path folder = dir / "folder";
    fs::create_directories(folder);
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse files of the given size: no disk space used.
    const auto sized = [&](const char* name, uintmax_t size) {
        const fs::path file = dir / name;
        std::ofstream(file).close();
        fs::resize_file(file, size);
        return file;
    };
    const fs::path huge = sized("huge.xml", kFileContentsLimit + 1);
    const fs::path atLimit = sized("limit.xml", kFileContentsLimit);
    const fs::path empty = sized("empty.cer", 0);
    const fs::path link = dir / "link.cer";
    ASSERT_TRUE(ReplaceFileContents((dir / "real.cer").string(), "DER"));
    fs::create_symlink(dir / "real.cer", link);

    struct Case {
        fs::path path;
        std::optional<size_t> size; // nothing: refused
        int error = 0;
    };
    const Case cases[] = {
        {folder, std::nullopt, EISDIR}, {"/dev/zero", std::nullopt, EINVAL}, // would never end
        {fifo, std::nullopt, EINVAL},                                        // would wait for a writer
        {huge, std::nullopt, EFBIG},    {atLimit, kFileContentsLimit},       {empty, 0}, {link, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        errno = 0;
        const std::optional<std::string> bytes = ReadFileContents(c.path.string());
        if (!c.size) {
            EXPECT_EQ(bytes, std::nullopt);
            EXPECT_EQ(errno, c.error);
        } else {
            ASSERT_TRUE(bytes.has_value());
            EXPECT_EQ(bytes->size(), *c.size);
        }
    }
}

// A file moved onto another disk (a small file system mounted on the target's folder): its bytes are
// there and the source is gone, never over another file unless asked; a link stays where it is. (The
// mount needs root; without it the test is skipped.)
TEST_F(ReplaceFile, AFileIsMovedOntoAnotherDisk) {
    FullDisk other(dir / "otro", "1m");
    if (!other.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const std::string from = (dir / "CFDA1.xml").string();
    const std::string to = (dir / "otro" / "A1.xml").string();
    // A rename cannot reach it.
    ASSERT_TRUE(ReplaceFileContents(from, "<cfdi/>"));
    ASSERT_NE(::rename(from.c_str(), to.c_str()), 0);
    ASSERT_EQ(errno, EXDEV);
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "never over another file");
        fs::remove(to);
        ASSERT_TRUE(ReplaceFileContents(from, "<cfdi/>"));
        ASSERT_TRUE(MoveFile(from, to, replace));
        EXPECT_FALSE(fs::exists(from));
        EXPECT_EQ(Read(to), "<cfdi/>");
        // The name taken: replaced only when asked.
        ASSERT_TRUE(ReplaceFileContents(from, "<otro/>"));
        const bool moved = MoveFile(from, to, replace);
        const int error = errno;
        EXPECT_EQ(moved, replace);
        EXPECT_EQ(Read(to), replace ? "<otro/>" : "<cfdi/>");
        EXPECT_EQ(fs::exists(from), !replace);
        EXPECT_EQ(error, replace ? error : EEXIST);
        fs::remove(from);
    }
    // Only a regular file is copied across.
    fs::create_symlink(to, from);
    errno = 0;
    EXPECT_FALSE(MoveFile(from, (dir / "otro" / "enlace.xml").string(), false));
    EXPECT_EQ(errno, EXDEV);
    EXPECT_TRUE(fs::is_symlink(from));
    // Nothing but the moved file is left on the other disk: no passing file.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "otro"))
        files += e.path().filename() != "lost+found";
    EXPECT_EQ(files, 1u);
}

} // namespace
