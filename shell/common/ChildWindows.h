#pragma once
// The windows the main window opens: one of each at a time, and the main window back when one
// closes.

#include "Forms.h"

// Creates the window into its global on first use and shows it.
template <class Window> void ShowSingleWindow(Window*& global) {
    if (!global)
        global = new Window(Application);
    global->Show();
}

// Shows the main window again, when it still exists.
void ShowMainWindowAgain();

// The window is freed, the global that holds it emptied, and the main window shown again.
template <class Window> void CloseBackToMainWindow(Window*& global, TCloseAction& action) {
    action = TCloseAction::caFree;
    global = nullptr;
    ShowMainWindowAgain();
}
