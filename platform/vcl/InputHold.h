#pragma once
// While a document is on its way to the stamping service, its window and the program must stay as
// they are. A hold keeps every window painting and answering the window manager, but:
// - the user's input reaches only the message boxes and modal windows opened since the hold began;
// - a window closed meanwhile (its close box, the main window's, its closing command clicked or
//   reached by keyboard) closes once the last hold ends;
// - the timers' ticks are skipped, and no window is freed until then;
// - what assistive technology does to a held window (a screen reader's "press", a text or value it
//   sets) is refused as a click would be, and a closing command (ClosesWindow) waits as its close box.

#include <functional>
#include <memory>
#include <string>

class QObject;
class TAction;
class TControl;
class TForm;
class TMenuItem;

class TInputHold {
public:
    // `window`: the window whose caption shows the notice; may be null.
    explicit TInputHold(TForm* window);
    ~TInputHold();
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

    // Whether a hold is on.
    static bool Active();
    // What the innermost hold's window says after its caption while it waits, with the busy cursor;
    // empty gives it back its own caption.
    static void SetNotice(const std::string& text);
};

// A window's hold for the time its road runs: on when the road says it is busy, off when it is
// done (or when this goes).
class TRoadHold {
public:
    void Busy(TForm* window, bool busy);

private:
    std::unique_ptr<TInputHold> m_hold;
};

namespace vcl {

// The form's close, asked while a hold is on, waits for the last hold's end: true when it was put
// off, false when it may close now (no hold, or a modal window opened during the hold).
bool PutOffClose(TForm* form);
// Marks `trigger` (a button, or the action of a menu or tool bar item) as a command that closes
// `form`: used while a hold is on, clicked or reached by keyboard (its mnemonic, its shortcut, Enter
// or the space bar on it), it closes the form once the last hold ends, as its close box does.
void ClosesWindow(QObject* trigger, TForm* form);
void ClosesWindow(TControl* button, TForm* form);
void ClosesWindow(TAction* action, TForm* form);
void ClosesWindow(TMenuItem* item, TForm* form);
// A command of a menu or tool bar run while a hold keeps its window (a screen reader's "press": the
// user's clicks do not reach it): true when it must not run now; a closing command then closes its
// window once the last hold ends.
bool HeldCommand(QObject* trigger);
// Puts the held windows' accessible interfaces behind the hold. Once the Qt application exists, and
// before assistive technology asks for any interface.
void GuardAccessibleActions();
// Runs `action` (queued, on `context`'s thread, dropped when `context` is gone) once no hold is on
// and no event handler runs; queued at once when no hold is on.
void AfterHold(QObject* context, std::function<void()> action);
// An event handler of the user's or a timer's runs (the holds' work waits for the outermost).
void EnterHandler();
void LeaveHandler();

} // namespace vcl
