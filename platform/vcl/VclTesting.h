#pragma once
// Test support of the window layer: drives windows as a user does (activate, type, keys, clicks),
// runs the layer's timers on a clock that the test moves, and reads what a window shows. Window
// tests use this and the layer, never Qt itself. Not part of the program.

#include "ActnList.h"
#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VclTesting {

// Shows the window and gives it the keyboard, as a click on it would; false when it never became
// the active window.
bool Activate(TForm* form);

// Types the characters one by one into the control, as the keyboard delivers them.
void Type(TControl* control, std::string_view text);

// Pastes `text` into a box or a memo at its cursor, as the clipboard's paste does (through the
// box's checks).
void Paste(TControl* control, std::string_view text);

// Presses and releases one key (VK_RETURN, VK_ESCAPE, VK_BACK, VK_F1, 'A', ...) on the control.
void Key(TControl* control, uint16_t key, TShiftState shift = {});

// Clicks the control with the left mouse button, at its centre.
void Click(TControl* control);

// A left click as the window system delivers it: a press and a release sent to the top-level window
// at the place, through the application's event filters, which the window hands on to the widget
// under the mouse. On the control's centre; on the centre of a tool bar's button of the action; on a
// menu item where it shows (its menu bar, or its menu once open). False when the place shows nowhere.
bool ClickInWindow(TControl* control);
bool ClickInWindow(TToolBar* bar, TAction* action);
bool ClickInWindow(TMenuItem* item);

// The mouse at points of a control, given in the control's own coordinates (those OnMouseDown
// gives), as the window system delivers it: through the top-level window to the widget under the
// pointer, or to the one pressed on while the button is down. False when the first point shows
// nowhere in the control.
// A left click at the point.
bool ClickInWindow(TControl* control, TPoint at);
// The mouse moved to the point with no button down.
bool HoverInWindow(TControl* control, TPoint at);
// A drag with the left button: pressed at `from`, moved to `to` a few pixels at a time, released.
bool DragInWindow(TControl* control, TPoint from, TPoint to);

// The pointer the window shows over that point of the control.
TCursor ShownCursor(const TControl* control, TPoint at);

// A key pressed and released (with its modifiers' keys around it) as the window system delivers
// it: to the form's top-level window, which offers it to the shortcuts first (a menu bar's
// mnemonic, an action's shortcut) and else hands it on to the menu open over it or to its focused
// widget. False when the window does not show.
bool KeyInWindow(TForm* form, uint16_t key, TShiftState shift = {});

// The window manager's close box of the window (its close request).
void CloseBox(TForm* form);

// Runs the events that are waiting, windows released meanwhile included.
void ProcessEvents();

// Runs events until `done` holds or `deadlineMs` of real time have passed; the result of `done`.
// For what another process or thread does; the layer's own timers run on ManualClock instead. The
// default is a guard against what never happens, long enough for a machine at a load of 60: it
// returns as soon as `done` holds.
bool WaitUntil(const std::function<bool()>& done, int deadlineMs = 60000);

// The text a control shows the user (a date picker's as formatted, a box's, a label's caption).
std::string ShownText(const TControl* control);

// The balloon hint on the screen, as its markup (title in bold, then the description); empty when
// none shows.
std::string ShownBalloon();

// The tip that shows when the mouse rests on the control's centre; empty when none shows.
std::string ShownTip(const TControl* control);

// The size a control's content asks for (Left and Top are 0).
TRect PreferredSize(const TControl* control);

// The colour of one pixel of a picture.
TColor Pixel(const TBitmap& picture, int x, int y);

// What the control shows now, drawn into a picture of its size (its owner drawing included).
TBitmap Snapshot(const TControl* control);

// What a user cannot read whole among the visible controls of a group: a caption cut short or lying
// under another control, a box too narrow for its text, a control outside the group. One line each;
// empty when everything is readable.
std::vector<std::string> UnreadableParts(const TWinControl* group);

// Brings the control into view as moving the keyboard focus to it would (a window larger than the
// work area scrolls its client area), then tells what keeps a user from reaching it: a part of it
// outside the visible area of its window, or a part of the window outside the screen's work area.
// Empty when the whole control can be seen and clicked.
std::string Unreachable(const TControl* control);

// The buttons of a tool bar that are hidden or narrower than their captions, one line each.
std::vector<std::string> CutToolButtons(const TToolBar* bar);

// While it exists, the layer's timers no longer run on real time: a timer is due its interval after
// it was enabled (or changed) on this clock, and fires only when Advance reaches that moment.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    // Moves the clock on, firing every timer that falls due on the way, in the order of their times.
    void Advance(int milliseconds);
};

} // namespace VclTesting
