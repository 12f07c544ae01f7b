// An executable without a version record: the splash's line shows nothing after "Versión: ".

#include "ScriptedDialogs.h"
#include "VersionInfo.h"
#include "splash_screen.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

TEST(VersionWithoutRecordTest, VersionIsEmptyAndTheSplashShowsTheBareWord) {
    EXPECT_EQ(versionExe(), "");
    std::string home = (std::filesystem::temp_directory_path() / "quenthora-noversion-XXXXXX").string();
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    setenv("QUENTHORA_HOME", home.c_str(), 1);
    ScriptedDialogs dialogs;
    {
        TApplication app;
        app.CreateForm(Form6);
        EXPECT_EQ(Form6->Label2->Caption(), "Versión: ");
    }
    unsetenv("QUENTHORA_HOME");
    // Whatever the program made in its folder goes with it.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
