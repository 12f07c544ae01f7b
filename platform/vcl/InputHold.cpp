#include "InputHold.h"

#include "ActnList.h"
#include "Forms.h"
#include "Menus.h"
#include "VclPrivate.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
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

// The command pressing `object` runs: a tool button's action, else the object itself.
QObject* CommandOf(QObject* object) {
    if (auto* tool = qobject_cast<QToolButton*>(object); tool && tool->defaultAction())
        return tool->defaultAction();
    return object;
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
    // The commands that close a window (ClosesWindow), and the window each closes.
    std::vector<std::pair<QPointer<QObject>, QPointer<QWidget>>> closers;

    // A modal window or message box opened during the hold, which takes input as usual.
    bool OpenedDuringHold(QWidget* top) const {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == modalAtStart.data())
            return false;
        return top == modal || (top && top->windowType() == Qt::Popup);
    }

    // Whether what the user or assistive technology does to `object`'s window waits for the holds.
    bool Holds(QObject* object) const {
        if (holds == 0)
            return false;
        QWidget* top = TopLevelOf(object);
        if (auto* action = qobject_cast<QAction*>(object))
            for (QObject* shown : action->associatedObjects())
                if ((top = TopLevelOf(shown)))
                    break;
        return !OpenedDuringHold(top);
    }

    // The window `trigger` closes, when it is a closing command that may be used now.
    QWidget* ClosedBy(QObject* trigger) const {
        if (!trigger)
            return nullptr;
        if (auto* action = qobject_cast<QAction*>(trigger); action && !action->isEnabled())
            return nullptr;
        if (auto* widget = qobject_cast<QWidget*>(trigger); widget && !widget->isEnabled())
            return nullptr;
        for (const auto& [closer, window] : closers)
            if (closer == trigger)
                return window;
        return nullptr;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type()) || !Holds(watched))
            return false;
        // A closing command clicked or reached by keyboard meanwhile closes its window afterwards,
        // as its close box would.
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (auto* click = static_cast<QMouseEvent*>(event); click->button() == Qt::LeftButton)
                PutOffCloseOf(ClosedBy(TriggerUnder(watched, click->position().toPoint())));
            break;
        case QEvent::ShortcutOverride:
            // Left untaken, so that the window system's key goes on to the shortcut it names (a menu
            // bar's mnemonic, an action's or a button's shortcut), which comes here in turn.
            event->ignore();
            break;
        case QEvent::Shortcut:
            PutOffCloseOf(ClosedBy(ShortcutCommand(watched, static_cast<QShortcutEvent*>(event))));
            break;
        case QEvent::KeyPress:
            PutOffCloseOf(ClosedBy(KeyCommand(watched, static_cast<QKeyEvent*>(event))));
            break;
        default:
            break;
        }
        return true;
    }

    // The command a shortcut runs: a menu bar's item by its mnemonic, a button or an action by its
    // own shortcut. Qt runs no button nor action whose shortcut another one shares.
    static QObject* ShortcutCommand(QObject* watched, const QShortcutEvent* shortcut) {
        if (auto* bar = qobject_cast<QMenuBar*>(watched))
            return shortcut->key().count() == 1 ? MnemonicItem(bar, shortcut->key()[0]) : nullptr;
        return shortcut->isAmbiguous() ? nullptr : CommandOf(watched);
    }

    // The command a key press that no shortcut took runs: in an open menu an entry by its mnemonic,
    // or the highlighted one by Enter; in a menu bar walked by keyboard its highlighted item; on a
    // focused button the space bar, and Enter when it is a default button.
    static QObject* KeyCommand(QObject* watched, const QKeyEvent* key) {
        QWidget* target = KeyTarget(watched);
        const int code = key->key();
        const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
        if (auto* menu = qobject_cast<QMenu*>(target)) {
            if (enter || code == Qt::Key_Select ||
                (code == Qt::Key_Space &&
                 menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, menu)))
                return menu->activeAction();
            const Qt::KeyboardModifiers shift = key->modifiers();
            if (key->text().size() != 1 ||
                (shift != Qt::NoModifier && shift != Qt::AltModifier && shift != Qt::ShiftModifier))
                return nullptr;
            return MnemonicItem(
                menu, QKeyCombination(Qt::AltModifier, Qt::Key(key->text().at(0).toUpper().unicode())));
        }
        if (auto* bar = qobject_cast<QMenuBar*>(target)) {
            QAction* current = bar->activeAction();
            return (enter || code == Qt::Key_Space) && current && !current->menu() ? current : nullptr;
        }
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (!button || key->isAutoRepeat())
            return nullptr;
        auto* push = qobject_cast<QPushButton*>(button);
        if (code == Qt::Key_Space || code == Qt::Key_Select ||
            (enter && push && (push->isDefault() || push->autoDefault())))
            return CommandOf(button);
        return nullptr;
    }

    // The widget a key press goes to. The window system's key comes to the top-level window first,
    // and stopped there it never reaches the widget that would take it: that widget is found here as
    // the window would find it (the keyboard's grabber, the menu open over it, its focused widget).
    static QWidget* KeyTarget(QObject* watched) {
        if (!qobject_cast<QWindow*>(watched))
            return qobject_cast<QWidget*>(watched);
        if (QWidget* grabber = QWidget::keyboardGrabber())
            return grabber;
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        // A window under a modal one takes no keys.
        QWidget* top = TopLevelOf(watched);
        QWidget* modal = QApplication::activeModalWidget();
        return top && (!modal || modal == top) ? top->focusWidget() : nullptr;
    }

    // The one item of a menu or a menu bar shown with the mnemonic `key` (Alt and its letter): none
    // when no item, or several, have it, since Qt then runs none.
    static QAction* MnemonicItem(QWidget* menu, QKeyCombination key) {
        QAction* found = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (mnemonic.count() != 1 || mnemonic[0] != key)
                continue;
            if (found)
                return nullptr;
            found = action;
        }
        return found;
    }

    // The command a click at `at` of `watched` would run. The window system's click comes to the
    // top-level window first, and stopped there it never reaches the widget under the mouse: that
    // widget is found here, and it or a widget holding it (a button's label) names the command.
    static QObject* TriggerUnder(QObject* watched, QPoint at) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (qobject_cast<QWindow*>(watched) && (widget = TopLevelOf(watched)))
            if (QWidget* under = widget->childAt(at)) {
                at = under->mapFrom(widget, at);
                widget = under;
            }
        for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
            if (QObject* trigger = TriggerAt(widget, at))
                return trigger;
            at = widget->mapToParent(at);
        }
        return nullptr;
    }

    // The command a click at `at` of `widget` would run: a menu's or a menu bar's item, a tool
    // button's action, a button.
    static QObject* TriggerAt(QWidget* widget, QPoint at) {
        if (auto* bar = qobject_cast<QMenuBar*>(widget))
            return bar->actionAt(at);
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return menu->actionAt(at);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button || !button->rect().contains(at))
            return nullptr;
        return CommandOf(button);
    }

    void PutOffCloseOf(QWidget* window);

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
        vcl::GuardAccessibleActions();
        state = new THoldState;
        state->setParent(qApp);
    }
    return *state;
}

void THoldState::PutOffCloseOf(QWidget* window) {
    if (auto* form = window ? dynamic_cast<TForm*>(TControl::FromWidget(window)) : nullptr)
        vcl::PutOffClose(form);
}

// An object's accessible interface as Qt's widgets give it, with what changes the program refused
// while a hold keeps its window: a screen reader reads as before, but its "press" and the texts and
// values it sets wait like the user's clicks and keys (a closing command closes its window after the
// hold). Qt asks the installed factories from the newest: this one answers first, with the interface
// that the others make.
class THeldAccessible : public QAccessibleInterface,
                        public QAccessibleActionInterface,
                        public QAccessibleEditableTextInterface,
                        public QAccessibleValueInterface {
public:
    explicit THeldAccessible(QAccessibleInterface* inner)
        : m_inner(inner), m_innerId(QAccessible::uniqueId(inner)) {}
    // The interface within is Qt's own, kept in Qt's cache beside this one; it goes with this.
    ~THeldAccessible() override { QAccessible::deleteAccessibleInterface(m_innerId); }

    bool isValid() const override { return m_inner->isValid(); }
    QObject* object() const override { return m_inner->object(); }
    QWindow* window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return m_inner->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface* parent() const override { return m_inner->parent(); }
    QAccessibleInterface* child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return m_inner->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString& text) override {
        if (!Held())
            m_inner->setText(t, text);
    }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QAccessible::State state() const override { return m_inner->state(); }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void virtual_hook(int id, void* data) override { m_inner->virtual_hook(id, data); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        void* inner = m_inner->interface_cast(type);
        if (!inner)
            return nullptr;
        switch (type) {
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface*>(this);
        default:
            return inner;
        }
    }

    // Actions.
    QStringList actionNames() const override { return m_inner->actionInterface()->actionNames(); }
    QString localizedActionName(const QString& name) const override {
        return m_inner->actionInterface()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override {
        return m_inner->actionInterface()->localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        return m_inner->actionInterface()->keyBindingsForAction(name);
    }
    void doAction(const QString& name) override {
        if (!Held()) {
            m_inner->actionInterface()->doAction(name);
            return;
        }
        if (name == pressAction())
            State().PutOffCloseOf(State().ClosedBy(Command()));
    }

    // Editable text.
    void deleteText(int start, int end) override {
        if (!Held())
            m_inner->editableTextInterface()->deleteText(start, end);
    }
    void insertText(int offset, const QString& text) override {
        if (!Held())
            m_inner->editableTextInterface()->insertText(offset, text);
    }
    void replaceText(int start, int end, const QString& text) override {
        if (!Held())
            m_inner->editableTextInterface()->replaceText(start, end, text);
    }

    // Values.
    QVariant currentValue() const override { return m_inner->valueInterface()->currentValue(); }
    void setCurrentValue(const QVariant& value) override {
        if (!Held())
            m_inner->valueInterface()->setCurrentValue(value);
    }
    QVariant maximumValue() const override { return m_inner->valueInterface()->maximumValue(); }
    QVariant minimumValue() const override { return m_inner->valueInterface()->minimumValue(); }
    QVariant minimumStepSize() const override { return m_inner->valueInterface()->minimumStepSize(); }

private:
    bool Held() const { return State().Holds(m_inner->object()); }
    QObject* Command() const { return CommandOf(m_inner->object()); }

    QAccessibleInterface* m_inner;
    QAccessible::Id m_innerId;
};

bool g_askingInner = false;

QAccessibleInterface* HeldAccessibleFactory(const QString&, QObject* object) {
    // Only widgets and the actions of their menus act on a window; asked again for the interface
    // within, this factory lets the others answer.
    if (g_askingInner || !object || (!object->isWidgetType() && !qobject_cast<QAction*>(object)))
        return nullptr;
    g_askingInner = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    g_askingInner = false;
    return inner ? new THeldAccessible(inner) : nullptr;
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

void ClosesWindow(QObject* trigger, TForm* form) {
    if (trigger && form && form->Widget())
        State().closers.emplace_back(trigger, form->Widget());
}

bool HeldCommand(QObject* trigger) {
    THoldState& s = State();
    if (!s.Holds(trigger))
        return false;
    s.PutOffCloseOf(s.ClosedBy(trigger));
    return true;
}

void ClosesWindow(TControl* button, TForm* form) {
    if (button)
        ClosesWindow(button->Widget(), form);
}

void ClosesWindow(TAction* action, TForm* form) {
    if (action)
        ClosesWindow(action->QtAction(), form);
}

void ClosesWindow(TMenuItem* item, TForm* form) {
    if (item)
        ClosesWindow(item->QtAction(), form);
}

void GuardAccessibleActions() {
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(HeldAccessibleFactory);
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
