#include "InputHold.h"

#include "Forms.h"
#include "VclPrivate.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

// The top-level widget an event goes to: its own window, or the widget of a window handle.
QWidget* TopLevelOf(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window();
    if (auto* window = qobject_cast<QWindow*>(receiver))
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window)
                return w;
    return nullptr;
}

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

struct THeldWindow {
    QPointer<QWidget> widget;
    std::string caption; // its own, while the notice shows
    bool noticed = false;
};

class THoldState : public QObject {
public:
    int holds = 0;
    int handlers = 0;
    // The modal window that was up when the first hold began: it stays held like the others.
    QPointer<QWidget> modalAtStart;
    std::vector<THeldWindow> windows;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterwards;
    bool busyCursor = false;
    bool draining = false;

    // A modal window or message box opened during the hold, which takes input as usual.
    bool OpenedDuringHold(QWidget* top) const {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == modalAtStart.data())
            return false;
        return top == modal || (top && top->windowType() == Qt::Popup);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (holds == 0 || !IsUserInput(event->type()))
            return false;
        return !OpenedDuringHold(TopLevelOf(watched));
    }

    void Drain() {
        if (draining)
            return;
        draining = true;
        QTimer::singleShot(0, this, [this] { DrainWhenFree(); });
    }

    // What waited for the holds runs from the message loop itself, once no handler runs and no
    // modal window has a loop of its own: nothing of a window is freed under a handler that uses it.
    void DrainWhenFree() {
        if (holds > 0) {
            draining = false;
            return;
        }
        if (handlers > 0 || QApplication::activeModalWidget()) {
            QTimer::singleShot(50, this, [this] { DrainWhenFree(); });
            return;
        }
        draining = false;
        auto pending = std::move(afterwards);
        afterwards.clear();
        for (auto& [context, action] : pending)
            if (context)
                QMetaObject::invokeMethod(context.data(), std::move(action), Qt::QueuedConnection);
    }
};

THoldState& State() {
    static THoldState* state = nullptr;
    if (!state) {
        vcl::EnsureQtApplication();
        state = new THoldState;
        state->setParent(qApp);
    }
    return *state;
}

void ShowNotice(THeldWindow& held, const std::string& text) {
    if (!held.widget || (text.empty() && !held.noticed))
        return;
    if (!held.noticed) {
        held.caption = vcl::S(held.widget->windowTitle());
        held.noticed = true;
    }
    held.widget->setWindowTitle(vcl::Q(text.empty() ? held.caption : held.caption + " - " + text));
    if (text.empty())
        held.noticed = false;
}

} // namespace

TInputHold::TInputHold(TForm* window) {
    THoldState& s = State();
    if (s.holds++ == 0) {
        s.modalAtStart = QApplication::activeModalWidget();
        qApp->installEventFilter(&s);
    }
    s.windows.push_back({window ? QPointer<QWidget>(window->Widget()) : QPointer<QWidget>(), {}, false});
}

TInputHold::~TInputHold() {
    THoldState& s = State();
    SetNotice(std::string());
    if (!s.windows.empty())
        s.windows.pop_back();
    if (--s.holds > 0)
        return;
    qApp->removeEventFilter(&s);
    s.modalAtStart = nullptr;
    if (!s.afterwards.empty())
        s.Drain();
}

bool TInputHold::Active() {
    return State().holds > 0;
}

void TInputHold::SetNotice(const std::string& text) {
    THoldState& s = State();
    if (!s.windows.empty())
        ShowNotice(s.windows.back(), text);
    const bool busy = !text.empty() && s.holds > 0;
    if (busy != s.busyCursor) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
        s.busyCursor = busy;
    }
}

void TRoadHold::Busy(TForm* window, bool busy) {
    if (!busy)
        m_hold.reset();
    else if (!m_hold)
        m_hold = std::make_unique<TInputHold>(window);
}

namespace vcl {

bool PutOffClose(TForm* form) {
    THoldState& s = State();
    if (s.holds == 0 || !form || !form->Widget() || s.OpenedDuringHold(form->Widget()->window()))
        return false;
    QPointer<QWidget> widget(form->Widget());
    for (const auto& [context, action] : s.afterwards)
        if (context == widget.data())
            return true; // already waiting
    s.afterwards.emplace_back(widget.data(), [widget] {
        if (auto* waiting = dynamic_cast<TForm*>(TControl::FromWidget(widget.data())))
            waiting->Close();
    });
    return true;
}

void AfterHold(QObject* context, std::function<void()> action) {
    THoldState& s = State();
    if (s.holds == 0 && !s.draining) {
        QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
        return;
    }
    s.afterwards.emplace_back(context, std::move(action));
}

void EnterHandler() {
    ++State().handlers;
}

void LeaveHandler() {
    --State().handlers;
}

} // namespace vcl
