#pragma once
// The program block: names the application, creates the windows the run relies on and runs the
// message loop.

#include "ProgramFolder.h"

#include <functional>

// The product name: the application's title and the first word of most message-box captions.
inline constexpr const char* ProductName = "Quenthora";

// Creates the start-up windows owned by the application, in their fixed order. `afterSplash` runs
// once the splash exists, before the other windows are made: the program shows the splash there,
// so that nothing the splash does not need stands between the start and its window.
void CreateProgramWindows(const std::function<void()>& afterSplash = {});

// While a road waits for the stamping service the windows stay alive: they paint and answer the
// window manager, while the road's hold (InputHold.h) keeps the user's input and closes away from
// the document on its way; the road's window says what it waits for.
void KeepWindowsAliveWhileStamping();

// The whole program: program folder, dialogs, formats, windows, message loop. Returns the exit code.
int RunProgram(int argc, char** argv);
