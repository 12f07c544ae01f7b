#include "PrivateTempFolder.h"

#include "FileContents.h"
#include "PrivateMemoryFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Each folder is a new one of mode 0700 under TMPDIR, and it goes with everything in it.
TEST(PrivateTempFolderTest, IsOwnOnlyAndLeavesNothingBehind) {
    std::string first;
    {
        const PrivateTempFolder folder;
        const PrivateTempFolder other;
        first = folder.Path();
        EXPECT_NE(folder.Path(), other.Path());
        EXPECT_EQ(fs::path(folder.Path()).parent_path(), fs::temp_directory_path());
        struct stat st {};
        ASSERT_EQ(::stat(folder.Path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        fs::create_directories(folder.File("sub"));
        std::ofstream(folder.File("sub/qr.bmp")) << "BM";
        EXPECT_EQ(folder.File("qr.bmp"), folder.Path() + "/qr.bmp");
    }
    EXPECT_FALSE(fs::exists(first));
}

// A memory file takes a whole replacement and a second, shorter one in place, is read back by its
// path, lies in no folder and is gone with its object.
TEST(PrivateMemoryFileTest, IsWrittenInPlaceAndLiesInNoFolder) {
    std::string path;
    {
        const PrivateMemoryFile file("qr.bmp");
        const PrivateMemoryFile other("qr.bmp");
        path = file.Path();
        EXPECT_NE(file.Path(), other.Path());
        ASSERT_TRUE(ReplaceFileContents(file.Path(), "BM-long-picture"));
        ASSERT_TRUE(ReplaceFileContents(file.Path(), "BM-short"));
        EXPECT_EQ(ReadFileContents(file.Path()), std::optional<std::string>("BM-short"));
        EXPECT_EQ(ReadFileContents(other.Path()), std::optional<std::string>(""));
    }
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
