#pragma once
// The program block: names the application, creates the windows the run relies on and runs the
// message loop.

#include "ProgramFolder.h"

// The product name: the application's title and the first word of most message-box captions.
inline constexpr const char* ProductName = "Quenthora";

// Creates the start-up windows owned by the application, in their fixed order.
void CreateProgramWindows();

// The whole program: program folder, dialogs, formats, windows, message loop. Returns the exit code.
int RunProgram(int argc, char** argv);
