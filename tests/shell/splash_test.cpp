// Start-up: the splash window, its version line and timer, and the single running instance.

#include "Program.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "VersionInfo.h"
#include "splash_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        splash_screen::ShowCompanyChooser = nullptr;
        app = std::make_unique<TApplication>();
    }
    void TearDown() override {
        app.reset();
        splash_screen::ShowCompanyChooser = nullptr;
    }

    TempFolder home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
};

} // namespace

TEST_F(SplashTest, VersionComesFromTheExecutablesRecord) {
    EXPECT_EQ(versionExe(), "2.2.0.15");
}

TEST_F(SplashTest, ProgramBlockCreatesTheSplashAsMainFormWithItsLabels) {
    app->SetTitle(ProductName);
    CreateProgramWindows();
    ASSERT_NE(Form6, nullptr);
    EXPECT_EQ(app->MainForm(), Form6);
    EXPECT_EQ(app->Title(), "Quenthora");
    EXPECT_EQ(Form6->Caption(), "Quenthora");
    EXPECT_EQ(Form6->Label1->Caption(), "Quenthora Timbrado 2011");
    EXPECT_EQ(Form6->Label2->Caption(), "Versión: 2.2.0.15");
    EXPECT_TRUE(Form6->Label2->Font().Style().Contains(TFontStyle::fsBold));
    EXPECT_EQ(Form6->Label2->Font().Color(), clWhite);
    EXPECT_EQ(Form6->BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_EQ(Form6->FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_EQ(Form6->ClientWidth(), 519);
    EXPECT_EQ(Form6->ClientHeight(), 318);
    EXPECT_TRUE(Form6->Timer1->Enabled());
    EXPECT_EQ(Form6->Timer1->Interval(), 3000);
    EXPECT_FALSE(Form6->Image1->Picture().Empty());
}

TEST_F(SplashTest, TimerFreesTheSplashAndShowsTheCompanyChooser) {
    int chooserShown = 0;
    splash_screen::ShowCompanyChooser = [&] {
        // The splash is already gone when the chooser appears.
        EXPECT_EQ(Form6, nullptr);
        ++chooserShown;
    };
    app->CreateForm(Form6);
    Form6->Timer1->OnTimer(Form6->Timer1);
    EXPECT_EQ(Form6, nullptr);
    EXPECT_EQ(app->MainForm(), nullptr);
    EXPECT_EQ(chooserShown, 1);
    EXPECT_FALSE(app->Terminated());
}

TEST_F(SplashTest, WithoutACompanyChooserTheProgramEndsWhenTheSplashGoes) {
    app->CreateForm(Form6);
    Form6->Timer1->OnTimer(Form6->Timer1);
    EXPECT_EQ(Form6, nullptr);
    EXPECT_TRUE(app->Terminated());
    EXPECT_TRUE(dialogs.Calls().empty());
}

TEST_F(SplashTest, SplashGoesAfter3000MillisecondsOfTheMessageLoop) {
    std::chrono::steady_clock::time_point shown;
    const auto start = std::chrono::steady_clock::now();
    splash_screen::ShowCompanyChooser = [&] {
        shown = std::chrono::steady_clock::now();
        app->Terminate();
    };
    app->CreateForm(Form6);
    app->Run();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(shown - start).count();
    EXPECT_GE(elapsed, 3000);
    EXPECT_LT(elapsed, 4500);
    EXPECT_EQ(Form6, nullptr);
}

namespace {

// Starts the program on `home` with the test's environment less any platform or display of its
// own, plus `settings` (by default Qt's offscreen platform); standard error may go to a file.
pid_t StartProgram(const std::string& home,
                   const std::vector<std::string>& settings = {"QT_QPA_PLATFORM=offscreen"},
                   const posix_spawn_file_actions_t* actions = nullptr) {
    const std::string exe = std::string(QUENTHORA_BIN_DIR) + "/quenthora";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        bool drop = false;
        for (const char* name : {"QUENTHORA_HOME=", "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="})
            drop = drop || v.rfind(name, 0) == 0;
        if (!drop)
            env.push_back(v);
    }
    env.push_back("QUENTHORA_HOME=" + home);
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = exe;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), actions, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

// The exit code once the process ends within `ms`; -1 while it still runs.
int WaitFor(pid_t pid, int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

} // namespace

namespace {

// Ends a program this test started, by its id.
void Stop(pid_t pid) {
    if (WaitFor(pid, 0) != -1)
        return;
    kill(pid, SIGTERM);
    if (WaitFor(pid, 2000) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace

namespace {

// Runs the program with no platform chosen and `display` as DISPLAY (none when empty); its exit
// code and what it wrote to standard error.
std::pair<int, std::string> RunWithDisplay(const std::string& home, const std::string& display) {
    const std::string errors = home + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = StartProgram(
        home, display.empty() ? std::vector<std::string>{} : std::vector{"DISPLAY=" + display}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid <= 0)
        return {-1, ""};
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text.str()};
}

} // namespace

TEST(StartWithoutDisplayTest, TellsItInOneLineAndEndsWithOne) {
    struct Case {
        const char* display;
        const char* says;
    } cases[] = {
        {"", "quenthora: se necesita una sesión gráfica: no hay pantalla (DISPLAY no está definida)\n"},
        {":97", "quenthora: se necesita una sesión gráfica: no se pudo abrir la pantalla \":97\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        TempFolder home;
        const auto [code, errors] = RunWithDisplay(home.Path(), c.display);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(errors, c.says);
    }
}

TEST(SingleInstanceTest, SecondStartEndsQuietlyWhileTheFirstRunsOn) {
    TempFolder home;
    const pid_t first = StartProgram(home.Path());
    ASSERT_GT(first, 0);
    // The first instance is up and holds the guard well before its splash goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const pid_t second = StartProgram(home.Path());
    ASSERT_GT(second, 0);
    const int secondExit = WaitFor(second, 1500);
    if (secondExit == -1)
        Stop(second);
    EXPECT_EQ(secondExit, 0);
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance ended with the second";
    // The program works in its own folder, so files of "the current folder" are its own.
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(first) + "/cwd", ec),
              std::filesystem::canonical(home.Path()));
    Stop(first);
}

TEST(SingleInstanceTest, InstallationsInOtherFoldersRunSideBySide) {
    TempFolder homeA, homeB;
    const pid_t a = StartProgram(homeA.Path());
    const pid_t b = StartProgram(homeB.Path());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(WaitFor(b, 1500), -1);
    EXPECT_EQ(WaitFor(a, 0), -1);
    Stop(a);
    Stop(b);
}
