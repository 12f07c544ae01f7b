/*
 * Shows the main window again when its global still holds one.
 */
#include "ChildWindows.h"

#include "Unit1.h"

void ShowMainWindowAgain() {
    if (Form1)
        Form1->Show();
}
