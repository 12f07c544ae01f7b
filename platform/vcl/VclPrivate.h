#pragma once
// Inside the window layer only: Qt conversions, the error-box dispatch of user events, and the
// bridge object that routes a widget's events to its control.

#include "Controls.h"

#include <QColor>
#include <QLocale>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <string>

class QEvent;
class QKeyEvent;

namespace vcl {

inline QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string S(const QString& s) {
    return s.toStdString();
}
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

// Creates the Qt application object when none exists yet (tests, and the program before
// Application->Initialize()).
void EnsureQtApplication();
// Loads Qt's own Spanish (Mexico) translations into the Qt application, once.
void InstallQtTranslations();

// Runs a handler for an event the user raised: an exception that escapes it goes to the
// application's error box and the message loop goes on.
void Dispatch(const std::function<void()>& handler);

// The timers' clock in tests (VclTesting::ManualClock): true stops every timer running on real time
// and makes it due on a manual clock that starts at zero; false returns them to real time.
void UseManualTimerClock(bool manual);
// Moves the manual clock on, firing the timers that fall due on the way in the order of their times.
void AdvanceManualTimerClock(int milliseconds);

// Runs an event of a control raised by the user; nothing when the control is being freed.
inline void Fire(TControl* control, const std::function<void()>& handler) {
    if (control && !control->Destroying())
        Dispatch(handler);
}

// Month and day names of the calendars: the program is used in Mexico, whatever the machine's
// own language.
inline QLocale CalendarLocale() {
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}

// The program's window a dialog belongs to: the modal one, else the active one, else the window
// the user had last; nullptr when the program shows none. `except` is the dialog itself.
QWidget* DialogOwner(const QWidget* except = nullptr);
// Makes a dialog transient for its owner and, while a window of the program stays on top, on top
// as well, so that no box opens behind a window of its own program.
void StackAbove(QWidget* dialog, QWidget* owner);
// A window's size with its frame; before the window manager drew the frame, with the frame of
// the program's other windows.
QSize FrameSize(const QWidget* window);
// A window of the program became active (shown or clicked).
void NoteActiveWindow(QWidget* window);

// Date and time values (days since 30 December 1899) and Qt's.

// Virtual key code of a Qt key, 0 when it has none.
uint16_t VirtualKey(int qtKey);
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

} // namespace vcl

// Routes the events of a control's widget (and its viewport, for scrolling widgets) to the control.
// Every signal connection of a control uses its bridge as context, so freeing the bridge first cuts
// them all before the widget goes.
class ControlBridge : public QObject {
public:
    explicit ControlBridge(TControl* control) : m_control(control) {}
    ~ControlBridge() override;
    TControl* Control() const { return m_control; }
    void Watch(QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPress(QObject* watched, QKeyEvent* event);
    void Focus(bool in, Qt::FocusReason reason);

    TControl* m_control;
    bool m_resending = false;
};
