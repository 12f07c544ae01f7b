// Start-up: the splash window, its version line and timer, and the single running instance.

#include "Dialogs.h"
#include "Program.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "Unit18.h"
#include "VclTesting.h"
#include "VersionInfo.h"
#include "splash_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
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

// A box shown over the splash on a first start stays until it is answered: the splash's timer
// waits for it, and frees the splash on its next turn.
TEST_F(SplashTest, TheSplashWaitsForABoxOpenOverIt) {
    int chooserShown = 0;
    splash_screen::ShowCompanyChooser = [&] { ++chooserShown; };
    app->CreateForm(Form6);
    Form6->Show();
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    bool splashStayed = false;
    QTimer::singleShot(30, [&] {
        Form6->Timer1->OnTimer(Form6->Timer1);
        splashStayed = Form6 != nullptr && Form6->Timer1->Enabled();
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->reject();
    });
    const ModalResult answer =
        qt.MessageBox("Empresas", "No hay empresas", MsgIcon::Information, MsgButtons::Ok);
    SetDialogService(previous);
    EXPECT_EQ(answer, ModalResult::Ok);
    EXPECT_TRUE(splashStayed);
    EXPECT_EQ(chooserShown, 0);
    ASSERT_NE(Form6, nullptr);
    Form6->Timer1->OnTimer(Form6->Timer1);
    EXPECT_EQ(Form6, nullptr);
    EXPECT_EQ(chooserShown, 1);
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

TEST_F(SplashTest, SplashGoesWhenItsTimerHasRun3000Milliseconds) {
    VclTesting::ManualClock clock;
    int chooserShown = 0;
    splash_screen::ShowCompanyChooser = [&] { ++chooserShown; };
    app->CreateForm(Form6);
    clock.Advance(2999);
    EXPECT_NE(Form6, nullptr);
    EXPECT_EQ(chooserShown, 0);
    clock.Advance(1);
    EXPECT_EQ(Form6, nullptr);
    EXPECT_EQ(chooserShown, 1);
}

// On a loaded machine the splash's time may run out while it is being shown and the windows
// behind it are made: it stays until they are, then hands over to the company chooser.
TEST_F(SplashTest, TheSplashStaysUntilTheWindowsBehindItAreMade) {
    VclTesting::ManualClock clock;
    app->SetTitle(ProductName);
    CreateProgramWindows([&] {
        QTimer::singleShot(0, [&] { clock.Advance(3000); });
        app->ShowNow(Form6);
    });
    ASSERT_NE(Form6, nullptr);
    EXPECT_FALSE(app->Terminated());
    ASSERT_NE(Form18, nullptr);
    EXPECT_FALSE(Form18->Visible());
    clock.Advance(3000);
    EXPECT_EQ(Form6, nullptr);
    EXPECT_TRUE(Form18->Visible());
    EXPECT_FALSE(app->Terminated());
}

namespace {

// Generous: a loaded machine may take seconds to start a program, and the checks end as soon as
// what they wait for has happened.
constexpr int kDeadline = 60000;

// Starts the program on the program folder `home` with the test's environment less any platform
// or display of its own, plus `settings` (by default Qt's offscreen platform); standard error may
// go to a file. `runtime` stands for the user's runtime folder, where a running instance keeps the
// lock of its single-instance guard.
pid_t StartProgram(const std::string& home, const std::string& runtime,
                   const std::vector<std::string>& settings = {"QT_QPA_PLATFORM=offscreen"},
                   const posix_spawn_file_actions_t* actions = nullptr) {
    const std::string exe = std::string(QUENTHORA_BIN_DIR) + "/quenthora";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        bool drop = false;
        for (const char* name : {"QUENTHORA_HOME=", "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                 "XDG_RUNTIME_DIR=", "TMPDIR="})
            drop = drop || v.rfind(name, 0) == 0;
        if (!drop)
            env.push_back(v);
    }
    env.push_back("QUENTHORA_HOME=" + home);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    // The single-instance listener's socket lies in the temporary folder; a program the test stops
    // leaves it there, so the folder is the test's own too.
    env.push_back("TMPDIR=" + runtime);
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

// Single-instance locks held in the runtime folder.
int Locks(const std::string& runtime) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(runtime))
        if (entry.path().extension() == ".lock")
            ++n;
    return n;
}

// The exit code once the process ends within `ms`; -1 while it still runs.
int WaitFor(pid_t pid, int ms) {
    int code = -1;
    VclTesting::WaitUntil(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid)
                return false;
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        ms);
    return code;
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
// code and what it wrote to standard error. A program that does not end within the deadline (a
// display that a server holds after all) is stopped and counts as -1.
std::pair<int, std::string> RunWithDisplay(const std::string& home, const std::string& display) {
    const std::string errors = home + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = StartProgram(
        home, home, display.empty() ? std::vector<std::string>{} : std::vector{"DISPLAY=" + display},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid <= 0)
        return {-1, ""};
    const int code = WaitFor(pid, kDeadline);
    if (code == -1)
        Stop(pid);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    return {code, text.str()};
}

// A display number that no X server on this machine holds: neither its socket nor its lock file
// exists.
std::string UnheldDisplay() {
    for (int n = 97; n < 2000; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
            !std::filesystem::exists("/tmp/.X" + number + "-lock"))
            return ":" + number;
    }
    return ":1999";
}

} // namespace

TEST(StartWithoutDisplayTest, TellsItInOneLineAndEndsWithOne) {
    const std::string unheld = UnheldDisplay();
    struct Case {
        std::string display;
        std::string says;
    } cases[] = {
        {"", "quenthora: se necesita una sesión gráfica: no hay pantalla (DISPLAY no está definida)\n"},
        {unheld,
         "quenthora: se necesita una sesión gráfica: no se pudo abrir la pantalla \"" + unheld + "\"\n"},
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
    TempFolder home, runtime;
    const pid_t first = StartProgram(home.Path(), runtime.Path());
    ASSERT_GT(first, 0);
    // The first instance holds the guard once its lock is there.
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return Locks(runtime.Path()) == 1; }, kDeadline));
    const pid_t second = StartProgram(home.Path(), runtime.Path());
    ASSERT_GT(second, 0);
    const int secondExit = WaitFor(second, kDeadline);
    if (secondExit == -1)
        Stop(second);
    EXPECT_EQ(secondExit, 0);
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first instance ended with the second";
    EXPECT_EQ(Locks(runtime.Path()), 1);
    // The program works in its own folder, so files of "the current folder" are its own.
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(first) + "/cwd", ec),
              std::filesystem::canonical(home.Path()));
    Stop(first);
}

TEST(SingleInstanceTest, InstallationsInOtherFoldersRunSideBySide) {
    TempFolder homeA, homeB, runtime;
    const pid_t a = StartProgram(homeA.Path(), runtime.Path());
    const pid_t b = StartProgram(homeB.Path(), runtime.Path());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Each holds a guard of its own: neither handed over to the other.
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return Locks(runtime.Path()) == 2; }, kDeadline));
    EXPECT_EQ(WaitFor(a, 0), -1);
    EXPECT_EQ(WaitFor(b, 0), -1);
    Stop(a);
    Stop(b);
}
