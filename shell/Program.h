#pragma once
// The program block: names the application, creates the windows the run relies on and runs the
// message loop.

#include <cstdlib>
#include <filesystem>
#include <string>

// The program folder: $QUENTHORA_HOME when set (tests, several installations), else the folder of
// the running executable. Every path of the program is built from it.
inline std::string ProgramFolder() {
    if (const char* home = std::getenv("QUENTHORA_HOME"); home && *home)
        return home;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path().string() : exe.parent_path().string();
}

// The product name: the application's title and the first word of most message-box captions.
inline constexpr const char* ProductName = "Quenthora";

// Creates the start-up windows owned by the application, in their fixed order.
void CreateProgramWindows();

// The whole program: program folder, dialogs, formats, windows, message loop. Returns the exit code.
int RunProgram(int argc, char** argv);
