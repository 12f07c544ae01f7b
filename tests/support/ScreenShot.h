#pragma once
// The window walk tests' pictures of the screen: taken only when QUENTHORA_SHOTS names a folder (a
// run under Xvfb with a window manager), so the same tests run offscreen without them.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Saves the screen as <QUENTHORA_SHOTS>/<name>.png when that folder is given.
inline void Foto(const std::string& name) {
    const char* folder = std::getenv("QUENTHORA_SHOTS");
    if (!folder)
        return;
    // The window manager maps and the windows paint before the screen is read.
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string command = "import -window root '" + std::string(folder) + "/" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
