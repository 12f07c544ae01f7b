/*
 * Resolves the program folder: a non-empty $QUENTHORA_HOME, else the folder of /proc/self/exe,
 * else the current working folder.
 */
#include "ProgramFolder.h"

#include <cstdlib>
#include <filesystem>

std::string ProgramFolder() {
    if (const char* home = std::getenv("QUENTHORA_HOME"); home && *home)
        return home;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path().string() : exe.parent_path().string();
}
