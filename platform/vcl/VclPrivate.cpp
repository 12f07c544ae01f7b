/*
 * Glue between the control layer and Qt. It converts colours, keys and modifier states between the
 * two. It creates the Qt application on demand with Mexican Spanish translations. It runs user
 * event handlers so that an escaping exception becomes an error box and does not leave the event
 * loop. ControlBridge is the event filter that Watch installs on a control's widget and any other
 * object; its eventFilter turns Qt key, focus, mouse, resize, show, hide, close and context-menu
 * events into the control's Handle calls. Focus is tracked per top-level window in a dynamic
 * property naming the bridge that last took the focus, plus one global flag that is set while a
 * focus-in is being handled.
 */
#include "VclPrivate.h"

#include "Exceptions.h"
#include "Forms.h"
#include "InputHold.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPalette>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

#include "Menus.h"

namespace vcl {

namespace {
// Maps a small index to a role of the application palette, creating the Qt application first
// because the palette needs it; any index not listed falls back to the window background colour.
QColor SystemColor(int index) {
    EnsureQtApplication();
    const QPalette p = QApplication::palette();
    switch (index) {
    case 5:
        return p.color(QPalette::Base);
    case 8:
        return p.color(QPalette::Text);
    case 13:
        return p.color(QPalette::Highlight);
    case 14:
        return p.color(QPalette::HighlightedText);
    case 15:
        return p.color(QPalette::Button);
    case 16:
        return p.color(QPalette::Mid);
    case 17:
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return p.color(QPalette::ButtonText);
    case 20:
        return p.color(QPalette::Light);
    case 24:
        return p.color(QPalette::ToolTipBase);
    default:
        return p.color(QPalette::Window);
    }
}
} // namespace

// Red sits in the low byte, green in the next and blue in the third: 0x00FF8040 gives red 0x40,
// green 0x80 and blue 0xFF. A colour carrying every bit of clSystemColor is taken from the palette
// by its low byte. clDefault and clNone give an invalid QColor.
QColor ToQColor(TColor color) {
    if (color == clDefault || color == clNone)
        return QColor();
    if ((color & clSystemColor) == clSystemColor)
        return SystemColor(color & 0xFF);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

} // namespace vcl

// Resolves palette-based system colours into concrete RGB by a round trip through QColor;
// clDefault and clNone both come back as clNone, since the invalid QColor they become maps to
// clNone.
TColor ColorToRGB(TColor color) {
    return vcl::FromQColor(vcl::ToQColor(color));
}

namespace vcl {

// The inverse of the plain RGB case of ToQColor; any alpha is dropped.
TColor FromQColor(const QColor& color) {
    if (!color.isValid())
        return clNone;
    return RGB(color.red(), color.green(), color.blue());
}

void EnsureQtApplication() {
    if (QCoreApplication::instance())
        return;
    // These are static because QApplication keeps referring to argc and argv after its constructor
    // returns, so they must outlive it; the object created below is never deleted here.
    static int argc = 1;
    static char name[] = "quenthora";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // Closing the last visible window then leaves the application running, so a later form can
    // still be shown and its events processed.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtTranslations();
    GuardAccessibleActions();
}

namespace {
// Qt 6 asks for the file kinds of its file dialogs' "Tipo" column ("Folder", "%1 File", "Drive")
// under the icon provider's context, while the Spanish catalogues of the distribution's Qt carry
// them only under the file dialog's, where Qt 5 asked for them: the column said "Folder" in an
// otherwise Spanish dialog. The icon provider's words are looked up there. Installed before the
// catalogue, so that a catalogue that does carry the icon provider's words answers first.
class FileKindsFromFileDialog : public QTranslator {
public:
    // Holds a reference, not a copy, so the catalogue must live at least as long as this object.
    FileKindsFromFileDialog(const QTranslator& catalogue, QObject* parent)
        : QTranslator(parent), catalogue_(catalogue) {}
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        // Qt asks each installed translator in turn and moves on when one returns an empty string,
        // so every other context falls through to the catalogue itself.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return catalogue_.translate("QFileDialog", source, disambiguation, n);
    }
    // Empty exactly when the catalogue is, since every answer comes from it.
    bool isEmpty() const override { return catalogue_.isEmpty(); }

private:
    const QTranslator& catalogue_;
};
} // namespace

void InstallQtTranslations() {
    // Qt's own words (file dialogs, the line edit's menu) in the program's Mexican Spanish: Qt looks
    // for qtbase_es_MX, then qtbase_es. Without the translation files Qt keeps its English.
    static bool installed = false;
    // Without an application there is nothing to install into; returning before the flag is set
    // lets a later call, after EnsureQtApplication, still install them.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // Dates, month and day names in Qt's own widgets (the file dialogs' lists, the calendars) as
    // Mexican Spanish writes them, whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Spanish, QLocale::Mexico), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The wrapper's parent is the catalogue, so it is freed together with the catalogue and
        // its reference never outlives it.
        QCoreApplication::installTranslator(new FileKindsFromFileDialog(*translator, translator));
        QCoreApplication::installTranslator(translator);
    } else {
        // A translator that failed to load is never installed, so it is freed at once and not left
        // as a child of the application.
        delete translator;
    }
}

void Dispatch(const std::function<void()>& handler) {
    // Keeps EnterHandler and LeaveHandler paired: the destructor runs whether the handler returns
    // or throws, and only after any error box below has closed.
    struct Running {
        Running() { EnterHandler(); }
        ~Running() { LeaveHandler(); }
    } running;
    try {
        handler();
    } catch (...) {
        // With an application object, HandleException decides what the user sees.
        if (Application) {
            Application->HandleException(std::current_exception());
            return;
        }
        // No application object (code run before the program block): the box is shown all the same.
        try {
            // Rethrowing the caught exception inside a new try sorts it by type: EAbort is dropped
            // silently, a std::exception shows its what() text, and anything else shows a generic
            // message.
            throw;
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            Dialogs().MessageBox(ApplicationTitle(), e.what(), MsgIcon::Error, MsgButtons::Ok);
        } catch (...) {
            Dialogs().MessageBox(ApplicationTitle(), "Error desconocido", MsgIcon::Error, MsgButtons::Ok);
        }
    }
}

uint16_t VirtualKey(int qtKey) {
    // Relies on Qt's letter, digit and F1 to F12 codes each being consecutive: Qt::Key_C gives 'A'
    // + 2, that is 'C'. Function keys from F13 up fall through to the switch and give 0.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return uint16_t('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return uint16_t('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return uint16_t(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Key_Backtab; both give the same virtual key, and the Shift flag from
    // ShiftOf tells them apart.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
        return vk::Menu;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    // Any other key, punctuation included, gets 0, which the bridge treats as having no virtual
    // key.
    default:
        return 0;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s << TShiftFlag::ssShift;
    if (modifiers & Qt::AltModifier)
        s << TShiftFlag::ssAlt;
    if (modifiers & Qt::ControlModifier)
        s << TShiftFlag::ssCtrl;
    if (buttons & Qt::LeftButton)
        s << TShiftFlag::ssLeft;
    if (buttons & Qt::RightButton)
        s << TShiftFlag::ssRight;
    if (buttons & Qt::MiddleButton)
        s << TShiftFlag::ssMiddle;
    return s;
}

} // namespace vcl

// One bridge may watch several objects; eventFilter tells the control's own widget from the others
// and takes only mouse, double-click and context-menu events from the others.
void ControlBridge::Watch(QObject* object) {
    object->installEventFilter(this);
}

namespace {

// The control whose widget is `widget` or holds it most closely.
TControl* NearestControl(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (TControl* c = TControl::FromWidget(w))
            return c;
    return nullptr;
}

// Any button not listed is reported as the left one, including no button at all, as in a plain
// mouse move.
TMouseButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

// Rebuilds a Qt key for a character that a KeyPress handler substituted. 8, 13 and 27 become
// Backspace, Return and Escape. Lowercase letters use the uppercase key codes, so 'q' gives Key_A
// + 16. Other printable ASCII uses its own code, as Qt's keys do in that range. Anything else is
// Key_unknown, and the event's text still carries the character.
int QtKeyOf(char32_t key) {
    switch (key) {
    case 8:
        return Qt::Key_Backspace;
    case 13:
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    default:
        if (key >= 'a' && key <= 'z')
            return int(Qt::Key_A + (key - 'a'));
        if (key >= 0x20 && key < 0x7F)
            return int(key);
        return Qt::Key_unknown;
    }
}

} // namespace

namespace {
// The control of a window that last received the focus: it gets OnExit when another control of
// the same window takes the focus, not when the window itself loses it.
const char* const kEnteredProperty = "vclEntered";

// The bridge is kept as a QObject* in a dynamic property of the top-level window, so every bridge
// of that window reads the same entry; an unset property yields nullptr.
ControlBridge* Entered(QWidget* window) {
    return static_cast<ControlBridge*>(window->property(kEnteredProperty).value<QObject*>());
}
void SetEntered(QWidget* window, ControlBridge* bridge) {
    window->setProperty(kEnteredProperty, QVariant::fromValue<QObject*>(bridge));
}
// True only while HandleFocus(true) runs for a focus that arrived because the window was
// activated.
bool g_enteringWithWindow = false;
} // namespace

bool TControl::EnteringWithItsWindow() {
    return g_enteringWithWindow;
}

// A window that outlives this bridge must not keep pointing at it, or a later Focus call would
// reach a freed control.
ControlBridge::~ControlBridge() {
    if (QWidget* w = m_control->Widget())
        if (QWidget* window = w->window(); window && Entered(window) == this)
            SetEntered(window, nullptr);
}

void ControlBridge::Focus(bool in, Qt::FocusReason reason) {
    // A drop-down list or a menu opening does not move the focus away from the control.
    if (reason == Qt::PopupFocusReason || (!in && reason == Qt::ActiveWindowFocusReason))
        return;
    QWidget* window = m_control->Widget()->window();
    ControlBridge* previous = Entered(window);
    // Only the control recorded as entered gets an exit; a focus-out of any other control changes
    // nothing.
    if (!in) {
        if (previous == this) {
            SetEntered(window, nullptr);
            m_control->HandleFocus(false);
        }
        return;
    }
    // Focus coming back to the recorded control raises no second enter. This happens when its
    // window is activated again after a deactivation that was ignored above.
    if (previous == this)
        return;
    SetEntered(window, this);
    // The control left behind gets its exit before the new one enters; one that is being destroyed
    // gets none.
    if (previous && !previous->m_control->Destroying())
        previous->m_control->HandleFocus(false);
    // Restore's destructor puts the outer value back, so an exception or a nested focus change
    // raised inside HandleFocus cannot leave the flag set.
    const bool outer = g_enteringWithWindow;
    g_enteringWithWindow = reason == Qt::ActiveWindowFocusReason;
    struct Restore {
        bool value;
        ~Restore() { g_enteringWithWindow = value; }
    } restore{outer};
    m_control->HandleFocus(true);
}

bool ControlBridge::KeyPress(QObject* watched, QKeyEvent* event) {
    // A key event resent below with a changed character passes straight to the widget and does not
    // reach the handlers a second time.
    if (m_resending)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // The control counts as focused when the focus widget is its own widget, or lies inside it
    // with no nearer control in between.
    const bool own = focus && NearestControl(focus) == m_control;
    const uint16_t virtualKey = vcl::VirtualKey(event->key());
    const TShiftState shift = vcl::ShiftOf(event->modifiers());
    if (!own) {
        // A key that the focused control left unused travels up to its window: Enter and Esc
        // reach the window's default and cancel buttons.
        if (auto* form = dynamic_cast<TForm*>(m_control)) {
            // A key with no virtual key never reaches the form's dialog handling; the key is
            // consumed only when the form used it.
            uint16_t k = virtualKey;
            return k && form->HandleDialogKey(k);
        }
        return false;
    }
    if (virtualKey) {
        uint16_t k = virtualKey;
        // A handler that returns true or clears k to 0 swallows the key: the widget never sees it
        // and HandleKeyPress is not called.
        if (m_control->HandleKeyDown(k, shift) || k == 0)
            return true;
    }
    const QString text = event->text();
    // Tab and Ctrl or Alt combinations never become characters for HandleKeyPress, and keys with
    // no text, such as the arrows, end here too, left to the widget.
    if (text.isEmpty() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QList<uint> units = text.toUcs4();
    if (units.isEmpty())
        return false;
    // Only the first code point of the event's text is offered, and the handler may replace it or
    // clear it to 0 to swallow it.
    char32_t key = char32_t(units.front());
    const char32_t typed = key;
    if (m_control->HandleKeyPress(key))
        return true;
    if (key == 0)
        return true;
    if (key != typed) {
        // The handler changed the key: the widget receives the new character instead.
        const QString replaced = QString::fromUcs4(&key, 1);
        // The resent event keeps the modifiers: 'a' changed to 'A' goes out as Qt::Key_A with the
        // text "A", while returning true swallows the original.
        QKeyEvent changed(QEvent::KeyPress, QtKeyOf(key), event->modifiers(), replaced);
        m_resending = true;
        QCoreApplication::sendEvent(watched, &changed);
        m_resending = false;
        return true;
    }
    return false;
}

bool ControlBridge::eventFilter(QObject* watched, QEvent* event) {
    TControl* c = m_control;
    if (c->Destroying())
        return false;
    const bool main = watched == c->Widget();
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!main)
            return false;
        return KeyPress(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        if (!main)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || NearestControl(focus) != c)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        uint16_t k = vcl::VirtualKey(e->key());
        if (!k)
            return false;
        // As with presses, a handler returning true or clearing k to 0 keeps the release from the
        // widget.
        return c->HandleKeyUp(k, vcl::ShiftOf(e->modifiers())) || k == 0;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (!main)
            return false;
        Focus(event->type() == QEvent::FocusIn, static_cast<QFocusEvent*>(event)->reason());
        return false;
    }
    case QEvent::MouseButtonDblClick:
        c->HandleDblClick();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Events from another watched widget, such as a viewport, are mapped into the control
        // widget's coordinates, so the control sees a single coordinate system.
        QPoint at = e->position().toPoint();
        if (!main && watched->isWidgetType() && c->Widget())
            at = static_cast<QWidget*>(watched)->mapTo(c->Widget(), at);
        // HandleMouse receives 0 for a press, 1 for a release and 2 for a move.
        const int kind = event->type() == QEvent::MouseButtonPress     ? 0
                         : event->type() == QEvent::MouseButtonRelease ? 1
                                                                       : 2;
        c->HandleMouse(kind, ButtonOf(e->button()), vcl::ShiftOf(e->modifiers(), e->buttons()), at.x(),
                       at.y());
        return false;
    }
    case QEvent::ContextMenu:
        // With a popup menu the event is consumed, so the widget's own context menu does not open
        // as well.
        if (c->PopupMenu()) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            c->PopupMenu()->Popup(e->globalPos().x(), e->globalPos().y());
            return true;
        }
        return false;
    case QEvent::Resize:
        if (main)
            c->HandleResize();
        return false;
    case QEvent::Close:
        // A HandleClose result of true refuses the close: the event is ignored and consumed, and
        // the window stays open.
        if (main && c->HandleClose()) {
            event->ignore();
            return true;
        }
        return false;
    case QEvent::Show:
        if (main)
            c->HandleShow();
        return false;
    case QEvent::WindowActivate:
        // Only a top-level widget reports activation, so an embedded control that also sees the
        // event does not note itself as the active window.
        if (main && c->Widget()->isWindow())
            vcl::NoteActiveWindow(c->Widget());
        return false;
    case QEvent::Hide:
        if (main)
            c->HandleHide();
        return false;
    default:
        return false;
    }
}
