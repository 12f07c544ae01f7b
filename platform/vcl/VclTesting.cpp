/*
 * Test helpers that drive a program's controls as a user would and report what the screen shows.
 * Some input goes straight to a control's widget by sendEvent or QTest, still passing through the
 * control's event filter. The InWindow functions send input to the top-level QWindow at a
 * position, so Qt picks the receiver by what lies under the point, and a hidden control gets
 * nothing. The layout checks process pending events first and return readable fault texts, empty
 * when nothing is wrong. ManualClock switches the layer's timers to a manual clock for its own
 * lifetime.
 */
#include "VclTesting.h"

#include "Utf8.h"
#include "VclPrivate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace VclTesting {

namespace {

// The Qt key of a virtual key code: the one the layer maps to it.
Qt::Key QtKey(uint16_t key) {
    // Built once, in search order: the first match wins. Backtab and Enter are left out, so VK_TAB
    // gives Key_Tab and VK_RETURN gives Key_Return.
    static const std::vector<int> candidates = [] {
        std::vector<int> keys;
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            keys.push_back(k);
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            keys.push_back(k);
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
            keys.push_back(k);
        for (int k :
             {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,
              Qt::Key_Escape, Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
              Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete})
            keys.push_back(k);
        return keys;
    }();
    for (int k : candidates)
        if (vcl::VirtualKey(k) == key)
            return Qt::Key(k);
    // A virtual key that no listed Qt key maps to, 0 among them, gives Key_unknown.
    return Qt::Key_unknown;
}

// Mouse-button flags in the shift state are ignored; only Shift, Ctrl and Alt become keyboard
// modifiers.
Qt::KeyboardModifiers Modifiers(TShiftState shift) {
    Qt::KeyboardModifiers m;
    if (shift.Contains(TShiftFlag::ssShift))
        m |= Qt::ShiftModifier;
    if (shift.Contains(TShiftFlag::ssCtrl))
        m |= Qt::ControlModifier;
    if (shift.Contains(TShiftFlag::ssAlt))
        m |= Qt::AltModifier;
    return m;
}

// Names a widget in fault texts: the control's Name when it has one, otherwise the Qt class name.
// A label, button or line edit adds its quoted text, as in OkButton "Accept".
std::string Describe(QWidget* widget) {
    const TControl* control = TControl::FromWidget(widget);
    std::string what =
        control && !control->Name().empty() ? control->Name() : widget->metaObject()->className();
    if (auto* label = qobject_cast<QLabel*>(widget))
        what += " \"" + vcl::S(label->text()) + "\"";
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        what += " \"" + vcl::S(button->text()) + "\"";
    else if (auto* box = qobject_cast<QLineEdit*>(widget))
        what += " \"" + vcl::S(box->text()) + "\"";
    return what;
}

} // namespace

// Returns whether the form became the active window within QTest's default wait; when it did not,
// keys sent to the window may reach another one.
bool Activate(TForm* form) {
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    return QTest::qWaitForWindowActive(form->Widget());
}

// Each code point becomes one KeyPress with Key_unknown and the character as its text, with no
// release. Sent straight to the widget, it still reaches the control's bridge. Key_unknown has no
// virtual key, so only HandleKeyPress sees it, and the widget inserts the character unless the
// handler swallows it.
void Type(TControl* control, std::string_view text) {
    for (const char32_t c : utf8::CodePoints(text)) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
        QApplication::sendEvent(control->Widget(), &key);
    }
}

// Inserts the text at the cursor with no key events at all, so key handlers never see it. A combo
// box pastes into its line edit, and any other widget is left unchanged.
void Paste(TControl* control, std::string_view text) {
    QWidget* w = control->Widget();
    const QString pasted = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->insert(pasted);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->insertPlainText(pasted);
}

// Press and release go straight to the control's widget, whether or not it has the focus.
void Key(TControl* control, uint16_t key, TShiftState shift) {
    QTest::keyClick(control->Widget(), QtKey(key), Modifiers(shift));
}

// A left click sent to the widget itself, even when another widget covers it; the InWindow
// variants go through the window instead.
void Click(TControl* control) {
    QTest::mouseClick(control->Widget(), Qt::LeftButton);
}

namespace {

// The top-level window that shows the point of the widget, or nullptr; `inWindow` receives the point
// in the window's coordinates.
QWindow* WindowShowing(const QWidget* widget, QPoint at, QPoint& inWindow) {
    // The point is in the widget's own coordinates. On a hidden widget, or outside its rectangle,
    // no window counts as showing it, and a window with no native handle yet gives nullptr as
    // well.
    if (!widget || !widget->isVisible() || !widget->rect().contains(at))
        return nullptr;
    const QWidget* top = widget->window();
    inWindow = widget->mapTo(top, at);
    return top->windowHandle();
}

// Clicking the QWindow lets Qt choose the receiver from what lies under the point, as for a real
// click.
bool ClickAt(QWidget* widget, QPoint at) {
    QPoint place;
    QWindow* window = WindowShowing(widget, at, place);
    if (!window)
        return false;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, place);
    return true;
}

// Cursor shapes not listed come back as crDefault.
TCursor CursorOf(Qt::CursorShape shape) {
    switch (shape) {
    case Qt::ArrowCursor:
        return TCursor::crArrow;
    case Qt::WaitCursor:
        return TCursor::crHourGlass;
    case Qt::PointingHandCursor:
        return TCursor::crHandPoint;
    case Qt::SplitHCursor:
        return TCursor::crHSplit;
    default:
        return TCursor::crDefault;
    }
}

} // namespace

bool ClickInWindow(TControl* control) {
    return control && ClickAt(control->Widget(), control->Widget()->rect().center());
}

bool ClickInWindow(TControl* control, TPoint at) {
    return control && ClickAt(control->Widget(), QPoint(at.X, at.Y));
}

bool HoverInWindow(TControl* control, TPoint at) {
    QPoint place;
    QWindow* window = control ? WindowShowing(control->Widget(), QPoint(at.X, at.Y), place) : nullptr;
    if (!window)
        return false;
    QTest::mouseMove(window, place);
    return true;
}

bool DragInWindow(TControl* control, TPoint from, TPoint to) {
    QPoint start;
    QWindow* window = control ? WindowShowing(control->Widget(), QPoint(from.X, from.Y), start) : nullptr;
    if (!window)
        return false;
    // The end keeps the offset between the two points, so `to` may lie outside the widget.
    const QPoint end = start + QPoint(to.X - from.X, to.Y - from.Y);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    // About one move per 4 pixels along the longer side, and at least one move. A 12-pixel
    // horizontal drag moves to 4, 8 and 12 pixels from the start before the release.
    const int steps = std::max(1, std::max(std::abs(end.x() - start.x()), std::abs(end.y() - start.y())) / 4);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, start + (end - start) * i / steps);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    return true;
}

TCursor ShownCursor(const TControl* control, TPoint at) {
    const QWidget* widget = control->Widget();
    const QWidget* top = widget->window();
    // The deepest widget under the point anywhere in the window decides, so a child or a covering
    // widget sets the cursor; where there is no child, the window itself does.
    const QWidget* under = top->childAt(widget->mapTo(top, QPoint(at.X, at.Y)));
    // A widget without a cursor of its own shows its parent's.
    for (const QWidget* w = under ? under : top; w; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_SetCursor))
            return CursorOf(w->cursor().shape());
    return TCursor::crDefault;
}

bool ClickInWindow(TToolBar* bar, TAction* action) {
    auto* tools = qobject_cast<QToolBar*>(bar->Widget());
    QWidget* button = tools ? tools->widgetForAction(action->QtAction()) : nullptr;
    return button && ClickAt(button, button->rect().center());
}

// Clicks the item in the first visible menu bar or menu that carries its action; when none of them
// is open, the result is false.
bool ClickInWindow(TMenuItem* item) {
    for (QObject* shown : item->QtAction()->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(shown); bar && bar->isVisible())
            return ClickAt(bar, bar->actionGeometry(item->QtAction()).center());
        if (auto* menu = qobject_cast<QMenu*>(shown); menu && menu->isVisible())
            return ClickAt(menu, menu->actionGeometry(item->QtAction()).center());
    }
    return false;
}

// The key goes to the window's handle and from there to whichever widget has the focus, as a real
// key would.
bool KeyInWindow(TForm* form, uint16_t key, TShiftState shift) {
    QWidget* top = form->Widget()->window();
    QWindow* window = top->isVisible() ? top->windowHandle() : nullptr;
    if (!window)
        return false;
    QTest::keyClick(window, QtKey(key), Modifiers(shift));
    return true;
}

// Sent straight to the form's widget, so the bridge's close handling can still refuse it.
void CloseBox(TForm* form) {
    QCloseEvent close;
    QApplication::sendEvent(form->Widget(), &close);
}

// Runs pending events, then frees the objects queued with deleteLater, so a test sees freed forms
// gone.
void ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Polls every 5 ms. On expiry, done is asked once more, so a condition met during the last wait
// still counts.
bool WaitUntil(const std::function<bool()>& done, int deadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        // Events go on while it waits, when there is an application to run them.
        if (QCoreApplication::instance())
            QTest::qWait(5);
        else
            QThread::msleep(5);
    }
    return true;
}

std::string ShownText(const TControl* control) {
    QWidget* widget = control->Widget();
    // The first matching widget type decides; a widget of none of these types reports its window
    // title.
    if (auto* picker = qobject_cast<QDateTimeEdit*>(widget))
        return vcl::S(picker->text());
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return vcl::S(box->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return vcl::S(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return vcl::S(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return vcl::S(button->text());
    return vcl::S(widget->windowTitle());
}

std::string ShownBalloon() {
    return QToolTip::isVisible() ? vcl::S(QToolTip::text()) : std::string();
}

TRect PreferredSize(const TControl* control) {
    const QSize size = control->Widget()->sizeHint();
    return {0, 0, size.width(), size.height()};
}

// Reads the colour at (x, y); any alpha is dropped by FromQColor.
TColor Pixel(const TBitmap& picture, int x, int y) {
    return vcl::FromQColor(QColor(picture.Image().pixel(x, y)));
}

TBitmap Snapshot(const TControl* control) {
    // Pending layout and paint events run first, so the picture matches what is on the screen.
    QCoreApplication::processEvents();
    TBitmap picture;
    QWidget* shown = control->Widget();
    // A window larger than the screen shows its client area scrolled: the picture is of the whole
    // client area, every control in it.
    if (const auto* form = dynamic_cast<const TForm*>(control); form && form->ScrollsToFit())
        if (auto* area = shown->findChild<QScrollArea*>(); area && area->widget())
            shown = area->widget();
    picture.SetImage(shown->grab().toImage());
    return picture;
}

namespace {

// The room a wrapping label's text takes in the label's width: wider than the label when a word
// does not fit on a line.
QSize WrappedText(const QLabel* label) {
    // A height of 1 << 20 pixels leaves the text's height unconstrained, so only the label's width
    // limits the lines. A word wider than the label makes the returned width exceed it.
    return label->fontMetrics()
        .boundingRect(QRect(0, 0, label->width(), 1 << 20), int(Qt::TextWordWrap | label->alignment()),
                      label->text())
        .size();
}

} // namespace

std::vector<std::string> UnreadableParts(const TWinControl* group) {
    QCoreApplication::processEvents();
    std::vector<std::string> faults;
    QWidget* host = group->Widget();
    // Only direct children are checked; a nested group needs its own call.
    const QList<QWidget*> children = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // isHidden skips a child that was hidden on purpose, while one that only waits for its
        // window to be shown is still checked.
        if (child->isHidden())
            continue;
        auto* label = qobject_cast<QLabel*>(child);
        const bool caption = label || qobject_cast<QAbstractButton*>(child);
        // A label is only as wide as its text, whatever room it was given; one that wraps its text
        // takes its width and the lines the text needs there.
        const QSize wrapped = label && label->wordWrap() ? WrappedText(label) : QSize();
        // A label's area is what its text takes; a wrapping label keeps its width with the height
        // its lines need; any other child uses its geometry.
        const QRect area = !label              ? child->geometry()
                           : wrapped.isValid() ? QRect(child->pos(), QSize(child->width(), wrapped.height()))
                                               : QRect(child->pos(), child->sizeHint());
        if (!host->contentsRect().contains(area))
            faults.push_back(Describe(child) + " lies outside its group");
        if (auto* box = qobject_cast<QLineEdit*>(child)) {
            if (box->fontMetrics().horizontalAdvance(box->text()) + 8 > box->width())
                faults.push_back(Describe(child) + " is too narrow for its text");
        }
        if (!caption)
            continue;
        // A wrapping caption is cut when its text needs more width or height than the label has;
        // any other caption is cut when it is narrower than its size hint.
        if (wrapped.isValid() ? wrapped.width() > child->width() || wrapped.height() > child->height()
                              : child->width() < child->sizeHint().width())
            faults.push_back(Describe(child) + " shows its caption cut short");
        // Only captions are checked against their siblings, and a label never counts as the one
        // covering. Two overlapping labels raise nothing, while two overlapping buttons are
        // reported twice, once from each.
        for (QWidget* other : children) {
            if (other != child && !other->isHidden() && !qobject_cast<QLabel*>(other) &&
                area.intersects(other->geometry()))
                faults.push_back(Describe(child) + " runs under " + Describe(other));
        }
    }
    return faults;
}

std::string ShownTip(const TControl* control) {
    QWidget* widget = control ? control->Widget() : nullptr;
    if (!widget)
        return {};
    // A tip still on the screen goes first (it fades out), so that only a new one counts.
    QToolTip::hideText();
    WaitUntil([] { return !QToolTip::isVisible(); }, 2000);
    const QPoint centre(widget->width() / 2, widget->height() / 2);
    // The tip event goes to the widget under the mouse, a box's inner field included, and on to
    // its parents as a user's would.
    QWidget* under = widget->childAt(centre) ? widget->childAt(centre) : widget;
    // The event carries the centre both in the receiver's coordinates and on the screen.
    QHelpEvent event(QEvent::ToolTip, under->mapFrom(widget, centre), widget->mapToGlobal(centre));
    QApplication::sendEvent(under, &event);
    ProcessEvents();
    // Empty when no tip appeared.
    return QToolTip::isVisible() ? vcl::S(QToolTip::text()) : std::string();
}

std::string Unreachable(const TControl* control) {
    QWidget* widget = control ? control->Widget() : nullptr;
    // Empty when the whole control can be seen and its window's frame fits the screen's work area;
    // otherwise each problem adds a phrase ending in "; ".
    if (!widget || !widget->isVisible())
        return "the control is not shown";
    // Every scroll area around the control first scrolls it into view, so only what no scrolling
    // can reach is reported.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            area->ensureWidgetVisible(widget, 0, 0);
    ProcessEvents();
    QWidget* window = widget->window();
    // The control's rectangle, cut by every widget it lies in, in the window's coordinates.
    QRect seen(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        seen &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    seen &= window->rect();
    const QRect whole(widget->mapTo(window, QPoint(0, 0)), widget->size());
    std::string why;
    // A 100x20 control whose parent cuts off its last 30 pixels of width gives "only 70x20 of its
    // 100x20 can be seen; ".
    if (seen != whole)
        why += "only " + std::to_string(seen.width()) + "x" + std::to_string(seen.height()) + " of its " +
               std::to_string(whole.width()) + "x" + std::to_string(whole.height()) + " can be seen; ";
    // A window not yet placed on a screen is measured against the primary one.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // A window manager draws the frame a moment after the window shows, and the window is fitted
    // to the room that leaves then.
    WaitUntil([&] { return area.contains(window->frameGeometry()); }, 1500);
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame))
        why += "the window's frame " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
               "+" + std::to_string(frame.x()) + "+" + std::to_string(frame.y()) + " leaves the work area " +
               std::to_string(area.width()) + "x" + std::to_string(area.height()) + "; ";
    return why;
}

std::vector<std::string> CutToolButtons(const TToolBar* bar) {
    QCoreApplication::processEvents();
    std::vector<std::string> faults;
    auto* toolBar = static_cast<QToolBar*>(bar->Widget());
    // Separators are skipped. Any other action is reported when it has no button, when its button
    // is hidden, or when its button is narrower than its size hint.
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator())
            continue;
        const std::string caption = vcl::S(action->text());
        QWidget* button = toolBar->widgetForAction(action);
        if (!button)
            faults.push_back(caption + " has no button");
        else if (!button->isVisible())
            faults.push_back(caption + " is hidden");
        else if (button->width() < button->sizeHint().width())
            faults.push_back(caption + " is cut short");
    }
    return faults;
}

// Timers stay on the manual clock for the object's lifetime and return to real time when it is
// destroyed, even when a test leaves by exception.
ManualClock::ManualClock() {
    vcl::UseManualTimerClock(true);
}

ManualClock::~ManualClock() {
    vcl::UseManualTimerClock(false);
}

void ManualClock::Advance(int milliseconds) {
    vcl::AdvanceManualTimerClock(milliseconds);
}

} // namespace VclTesting
