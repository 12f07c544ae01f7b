// An executable without a version record: the splash's line shows nothing after "Versión: ".

#include "ScriptedDialogs.h"
#include "VersionInfo.h"
#include "splash_screen.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(VersionWithoutRecordTest, VersionIsEmptyAndTheSplashShowsTheBareWord) {
    EXPECT_EQ(versionExe(), "");
    char home[] = "/tmp/quenthora-noversion-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    setenv("QUENTHORA_HOME", home, 1);
    ScriptedDialogs dialogs;
    {
        TApplication app;
        app.CreateForm(Form6);
        EXPECT_EQ(Form6->Label2->Caption(), "Versión: ");
    }
    rmdir(home);
}
