#include "PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

} // namespace
