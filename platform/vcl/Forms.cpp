/*
 * Implements the program's top-level windows, its application object and its screen object on top
 * of Qt widgets. A TForm owns a top-level QWidget that holds a client child widget. Frame-based
 * sizes and positions are turned into Qt client geometry through FrameOf, and FitToScreen moves
 * the client into a QScrollArea when the window outgrows the work area, while Unfit puts it back.
 * Modal display goes through the dialog service, which can call RunModalLoop, and SetModalResult,
 * Close and CloseModal end that nested loop. TApplication creates or adopts the QApplication, runs
 * and ends its loop and reports escaped exceptions, and TScreen reads the primary screen and keeps
 * one override cursor.
 */
#include "Forms.h"

#include "Exceptions.h"
#include "InputHold.h"
#include "Menus.h"
#include "ScriptedDialogs.h"
#include "StartupProbe.h"
#include "VclPrivate.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <dlfcn.h>

// Set by the first TApplication constructed and cleared by its destructor; code here checks it for
// null before use.
TApplication* Application = nullptr;
namespace {
TScreen g_screen;
// Held weakly, so a deleted window reads as null instead of dangling.
QPointer<QWidget> g_lastActive;

// True only for a visible widget whose control is a TForm; top-level widgets not backed by a form
// are skipped.
bool IsProgramWindow(const QWidget* w) {
    return w && w->isVisible() && dynamic_cast<TForm*>(TControl::FromWidget(const_cast<QWidget*>(w)));
}
} // namespace
TScreen* Screen = &g_screen;

void vcl::NoteActiveWindow(QWidget* window) {
    g_lastActive = window;
}

// Tries the active modal widget, then the active window, then the last noted one, taking the first
// whose top-level is visible and is not `except`. Failing those it scans the program windows,
// keeping the first one found unless a later stay-on-top window replaces it. It returns null when
// no other program window is visible.
QWidget* vcl::DialogOwner(const QWidget* except) {
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow(), g_lastActive.data()})
        if (w && w->window() != except && w->window()->isVisible())
            return w->window();
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && IsProgramWindow(w) && (!found || w->windowFlags() & Qt::WindowStaysOnTopHint))
            found = w;
    return found;
}

// If any other visible program window stays on top, the dialog is made stay-on-top too, so it
// cannot open beneath it. The dialog's native window is then made transient for the owner's.
void vcl::StackAbove(QWidget* dialog, QWidget* owner) {
    bool onTop = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        onTop = onTop || (w != dialog && IsProgramWindow(w) && w->windowFlags() & Qt::WindowStaysOnTopHint);
    if (onTop)
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!owner || owner == dialog)
        return;
    // winId() forces the native window to exist, so windowHandle() is not null before the first
    // show; the owner gets the same treatment below.
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle()) {
        owner->winId();
        handle->setTransientParent(owner->windowHandle());
    }
}

// The comma expression creates the QApplication before the top-level QWidget is built, because Qt
// needs one before any widget can exist.
TForm::TForm(TComponent* owner)
    : TWinControl(owner, (vcl::EnsureQtApplication(), new QWidget(nullptr, Qt::Window)), true) {
    // The controls' parent: LayoutClient places it below the menu bar, and FitToScreen may move it
    // into the scroll area.
    m_client = new QWidget(Widget());
    // Installed once, by whichever form is constructed first.
    if (!ScriptedDialogs::FormName)
        ScriptedDialogs::FormName = [](TForm& form) { return form.Name(); };
    // Closing the window must not delete the QWidget; Close decides between hiding, minimising and
    // freeing.
    Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    SetCaption(Name());
}

TForm::~TForm() {
    BeginDestroy();
    // Ends a nested modal loop so that the exec in RunModalLoop returns.
    if (m_loop)
        m_loop->exit();
    // Clears the main-form pointer so that Run and Close never reach a freed form.
    if (Application && Application->m_mainForm == this)
        Application->m_mainForm = nullptr;
    if (m_menu)
        m_menu->m_form = nullptr;
    // The controls go while the window still stands, then the window.
    DestroyComponents();
}

// Runs at most once, guarded by m_destroyed. The window is hidden before OnDestroy runs, and an
// exception from the handler goes to the application's handler instead of leaving the destruction
// path.
void TForm::BeforeDestruction() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (Widget())
        Widget()->hide();
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            if (Application)
                Application->HandleException(std::current_exception());
        }
    }
}

void TForm::DoCreate() {
    if (OnCreate)
        vcl::Dispatch([this] { OnCreate(this); });
}

// The caption is stored even without a widget, so Caption() still returns it.
void TForm::SetCaption(const std::string& caption) {
    m_caption = caption;
    if (Widget())
        Widget()->setWindowTitle(vcl::Q(caption));
}

// This setter and the two after it store the value and then rebuild every window flag from the
// stored style, icons and form style.
void TForm::SetBorderStyle(TFormBorderStyle style) {
    m_borderStyle = style;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    m_borderIcons = icons;
    ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle style) {
    m_formStyle = style;
    ApplyWindowFlags();
}

// Only recorded: clearing m_placed makes the next Show run PlaceOnScreen, while an already shown
// window does not move now.
void TForm::SetPosition(TPosition position) {
    m_position = position;
    m_placed = false;
}

// Dialog and tool styles replace the base flags and always get a close button, whatever the border
// icons say. The other styles get a caption plus the buttons the icons ask for, and maximise only
// when sizeable. Example: bsSizeable with biSystemMenu and biMinimize gives Window, Customize,
// Title, SystemMenu, Close and Minimize.
void TForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    if (!w)
        return;
    Qt::WindowFlags flags = Qt::Window;
    switch (m_borderStyle) {
    case TFormBorderStyle::bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case TFormBorderStyle::bsDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin:
        flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    default:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_borderIcons.Contains(TBorderIcon::biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_borderIcons.Contains(TBorderIcon::biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_borderIcons.Contains(TBorderIcon::biMaximize) && m_borderStyle == TFormBorderStyle::bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
        break;
    }
    if (m_formStyle == TFormStyle::fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // Qt hides a visible widget whose flags change, so visibility is read first and the window is
    // shown again afterwards.
    const bool shown = w->isVisible();
    w->setWindowFlags(flags);
    FixSize();
    if (shown)
        w->show();
}

// Non-sizeable styles are pinned to the current size by setting the minimum and maximum equal.
// Callers that resize lift those limits first and then call this to pin the new size.
void TForm::FixSize() {
    QWidget* w = Widget();
    const bool fixed =
        m_borderStyle != TFormBorderStyle::bsSizeable && m_borderStyle != TFormBorderStyle::bsSizeToolWin;
    if (fixed) {
        w->setFixedSize(w->size());
    } else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

namespace {

// The frame the window manager draws around a window's client area; before the window is first
// shown the frame of another window of the program stands in for it.
QMargins FrameOf(const QWidget* w) {
    // Distance from each edge of the client geometry to the frame geometry. Example: frame
    // (0,0)-(809,629) around client (4,24)-(805,625) gives left 4, top 24, right 4, bottom 4.
    const auto margins = [](const QWidget* x) {
        const QRect f = x->frameGeometry();
        const QRect g = x->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    };
    QMargins m = margins(w);
    // Only the null margins of a hidden window are replaced, taken from the first visible framed
    // program window whose margins are not null. A frameless window never borrows.
    if (m.isNull() && !w->isVisible())
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != w && other->isVisible() && IsProgramWindow(other) &&
                !(other->windowFlags() & Qt::FramelessWindowHint) &&
                !(w->windowFlags() & Qt::FramelessWindowHint))
                if (!(m = margins(other)).isNull())
                    break;
    return m;
}

} // namespace

QSize vcl::FrameSize(const QWidget* window) {
    // The outer size, frame included.
    return window->size().grownBy(FrameOf(window));
}

namespace {

// Moves a window so that its whole frame, caption included, lies in the screen's available area.
void KeepOnScreen(QWidget* w) {
    if (!w || w->isMaximized() || w->isFullScreen())
        return;
    // Falls back to the primary screen for a widget not yet tied to one.
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins m = FrameOf(w);
    // A window's position is its frame's, also before the window manager drew the frame.
    const QRect frame(w->pos(), w->size().grownBy(m));
    // The right and bottom edges are clamped first and the left and top edges last, so a frame
    // larger than the area ends at its left or top edge. Example: a work area 1920 wide and an
    // 800-wide frame at x 1500 give min(1500, 1120) = 1120.
    int x = std::min(frame.left(), area.right() + 1 - frame.width());
    int y = std::min(frame.top(), area.bottom() + 1 - frame.height());
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    if (x != frame.left() || y != frame.top())
        w->move(x, y);
}

} // namespace

void TForm::SetBounds(int left, int top, int width, int height) {
    QWidget* w = Widget();
    if (!w)
        return;
    // Left and Top place the frame, and Width and Height are the frame's, as on a Windows
    // desktop: the caption is part of the window, not above it.
    const QMargins m = FrameOf(w);
    // Any scrolled view is undone first, so the new size applies to the window itself.
    Unfit();
    // FixSize may have pinned the old size, and resize would be held to it.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->resize(std::max(0, width - m.left() - m.right()), std::max(0, height - m.top() - m.bottom()));
    w->move(left, top);
    // Remembered so that the delayed check in Show can put a window the window manager shifted
    // back where it was asked for.
    m_frameLeft = left;
    m_frameTop = top;
    // Only a hidden window needs that check; a visible one was moved with its real frame known.
    m_framePlaced = !w->isVisible();
    FixSize();
    LayoutClient();
    Realign();
    if (w->isVisible())
        FitToScreen();
}

// Sizes the whole widget, menu bar included; SetClientWidth and SetClientHeight add the menu
// height themselves.
void TForm::SetClientSize(int width, int height) {
    QWidget* w = Widget();
    if (!w)
        return;
    Unfit();
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->resize(std::max(0, width), std::max(0, height));
    FixSize();
    LayoutClient();
    Realign();
    if (w->isVisible())
        FitToScreen();
}

TWindowState TForm::WindowState() const {
    if (!Widget())
        return TWindowState::wsNormal;
    const Qt::WindowStates s = Widget()->windowState();
    // Minimised is tested before maximised, so a state that carries both flags reads as
    // wsMinimized.
    if (s & Qt::WindowMinimized)
        return TWindowState::wsMinimized;
    if (s & Qt::WindowMaximized)
        return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
    if (!Widget())
        return;
    switch (state) {
    case TWindowState::wsMinimized:
        Widget()->setWindowState(Qt::WindowMinimized);
        break;
    case TWindowState::wsMaximized:
        Widget()->setWindowState(Qt::WindowMaximized);
        break;
    default:
        Widget()->setWindowState(Qt::WindowNoState);
        break;
    }
}

void TForm::SetAlphaBlend(bool on) {
    m_alphaBlend = on;
    if (Widget())
        Widget()->setWindowOpacity(on ? m_alphaValue / 255.0 : 1.0);
}

void TForm::SetAlphaBlendValue(int value) {
    m_alphaValue = std::clamp(value, 0, 255);
    // Re-applied so that a new value only takes effect while blending is on.
    SetAlphaBlend(m_alphaBlend);
}

namespace {
int MenuHeight(QWidget* bar) {
    // Uses the bar's size hint rather than its current height; an absent or hidden bar counts as
    // zero.
    return bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
}
} // namespace

QMenuBar* MenuBarOf(TMainMenu* menu);

void TForm::LayoutClient() {
    QWidget* w = Widget();
    if (!w)
        return;
    QWidget* bar = m_menu ? MenuBarOf(m_menu) : nullptr;
    const int top = MenuHeight(bar);
    if (bar)
        bar->setGeometry(0, 0, w->width(), top);
    // Not fitted: the client fills the window below the bar, its height clamped at zero.
    if (!m_fitted) {
        m_client->setGeometry(0, top, w->width(), std::max(0, w->height() - top));
        return;
    }
    m_scroller->setGeometry(0, top, w->width(), std::max(0, w->height() - top));
    // A window the user makes larger than its client area gives the client area the room, less
    // the scroll bar of the side that does not fit.
    QSize room = m_scroller->maximumViewportSize();
    const int extent = m_scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
    if (m_contentHeight > room.height())
        room.rwidth() -= extent;
    if (m_contentWidth > room.width())
        room.rheight() -= extent;
    // Example: viewport 1000x700, content 900x800, scroll bar 16. The content is taller, so the
    // room narrows to 984; 900 fits within it, so the height stays 700, and the client becomes
    // 984x800.
    m_client->resize(std::max(m_contentWidth, room.width()), std::max(m_contentHeight, room.height()));
}

// Does nothing when not fitted. takeWidget hands the client back instead of deleting it, and the
// window is resized to the stored content size plus the menu height.
void TForm::Unfit() {
    QWidget* w = Widget();
    if (!m_fitted || !w)
        return;
    m_fitted = false;
    m_scroller->takeWidget();
    m_client->setParent(w);
    // Reparenting hides a widget in Qt, so the client is shown again.
    m_client->show();
    m_scroller->hide();
    const int menu = m_menu ? MenuHeight(MenuBarOf(m_menu)) : 0;
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->resize(m_contentWidth, m_contentHeight + menu);
    FixSize();
    LayoutClient();
}

void TForm::FitToScreen() {
    QWidget* w = Widget();
    if (!w || w->isMaximized() || w->isFullScreen())
        return;
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int menu = m_menu ? MenuHeight(MenuBarOf(m_menu)) : 0;
    // A fitted window's client size is the stored content size, not the size of the view.
    const int contentWidth = m_fitted ? m_contentWidth : w->width();
    const int contentHeight = m_fitted ? m_contentHeight : std::max(0, w->height() - menu);
    // The room is the work area less the frame margins. Example: 1920x1040 with margins 4, 24, 4,
    // 4 gives 1912x1012; content 900x1100 with a 22-pixel menu is too tall, so the window becomes
    // min(916, 1912) by min(1122, 1012), that is 916x1012.
    const QSize room = screen->availableGeometry().size().shrunkBy(FrameOf(w));
    const bool tooTall = contentHeight + menu > room.height();
    const bool tooWide = contentWidth > room.width();
    if (!tooTall && !tooWide) {
        // A window that fits again gets its full content size back through Unfit.
        Unfit();
        return;
    }
    if (!m_fitted) {
        // Created once and reused; widgetResizable is off so that the client keeps the size set
        // here, and only LayoutClient enlarges it to fill spare room.
        if (!m_scroller) {
            m_scroller = new QScrollArea(w);
            m_scroller->setFrameShape(QFrame::NoFrame);
            m_scroller->setWidgetResizable(false);
        }
        // Captured when fitting starts; ClientWidth and ClientHeight return these while fitted.
        m_contentWidth = contentWidth;
        m_contentHeight = contentHeight;
        m_client->resize(contentWidth, contentHeight);
        m_scroller->setWidget(m_client); // the scrolled view takes the client area in
        m_scroller->show();
        m_fitted = true;
    }
    // A scroll bar for the side that does not fit takes room of the other side.
    const int bar = m_scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
    const int width = std::min(contentWidth + (tooTall ? bar : 0), room.width());
    const int height = std::min(contentHeight + menu + (tooWide ? bar : 0), room.height());
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->resize(width, height);
    FixSize();
    LayoutClient();
    Realign();
    KeepOnScreen(w);
}

void TForm::SetMenu(TMainMenu* menu) {
    // The bar sits above the client area: the window grows or shrinks, the client area stays.
    const int client = ClientHeight();
    if (m_menu) {
        // The old bar is unparented so that it no longer lays out in this window, and its menu
        // drops its link to the form.
        if (QMenuBar* bar = MenuBarOf(m_menu))
            bar->setParent(nullptr);
        m_menu->m_form = nullptr;
    }
    m_menu = menu;
    if (m_menu) {
        m_menu->m_form = this;
        if (QMenuBar* bar = MenuBarOf(m_menu)) {
            bar->setParent(Widget());
            bar->show();
        }
    }
    // Re-applying the saved client height grows or shrinks the window by the new bar's height.
    SetClientHeight(client);
}

int TForm::ClientWidth() const {
    if (m_fitted)
        return m_contentWidth;
    return Widget() ? Widget()->width() : 0;
}

int TForm::ClientHeight() const {
    if (m_fitted)
        return m_contentHeight;
    if (!Widget())
        return 0;
    return Widget()->height() - (m_menu ? MenuHeight(MenuBarOf(m_menu)) : 0);
}

// The menu height is added because SetClientSize sizes the whole widget: with a 22-pixel bar and a
// client height of 400, it asks for 422. SetClientHeight below does the same.
void TForm::SetClientWidth(int value) {
    const int menu = m_menu ? MenuHeight(MenuBarOf(m_menu)) : 0;
    SetClientSize(value, ClientHeight() + menu);
}

void TForm::SetClientHeight(int value) {
    const int menu = m_menu ? MenuHeight(MenuBarOf(m_menu)) : 0;
    SetClientSize(ClientWidth(), value + menu);
}

void TForm::HandleResize() {
    // The client geometry is updated before TWinControl's own resize handling runs.
    LayoutClient();
    TWinControl::HandleResize();
}

bool TForm::Visible() const {
    return Widget() && Widget()->isVisible();
}

void TForm::SetVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

bool TForm::Active() const {
    return Widget() && Widget()->isActiveWindow();
}

// Screen and desktop centring use the primary screen's work area. Owner centring uses the owner
// when it is a form and otherwise the main form, main-form centring uses the main form, and the
// primary screen stands in when that form is missing or is this one. Other positions leave the
// window where it is.
void TForm::PlaceOnScreen() {
    QWidget* w = Widget();
    QRect area;
    switch (m_position) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
        TForm* over = m_position == TPosition::poOwnerFormCenter ? dynamic_cast<TForm*>(Owner()) : nullptr;
        if (!over && Application)
            over = Application->MainForm();
        if (over && over != this && over->Widget())
            area = over->Widget()->geometry();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    }
    default:
        return;
    }
    // The frame is centred, not the client: an area of 1920x1040 at the origin and a frame of
    // 808x628 give left 556 and top 206. The area is invalid when no screen exists.
    if (area.isValid()) {
        const QSize frame = w->size().grownBy(FrameOf(w));
        m_frameLeft = area.x() + (area.width() - frame.width()) / 2;
        m_frameTop = area.y() + (area.height() - frame.height()) / 2;
        m_framePlaced = true;
        w->move(m_frameLeft, m_frameTop);
    }
}

void TForm::Show() {
    QWidget* w = Widget();
    if (!w)
        return;
    // Runs only on the first show after construction or SetPosition, so a window the user moved
    // stays there when shown again.
    if (!m_placed) {
        PlaceOnScreen();
        m_placed = true;
    }
    LayoutClient();
    Realign();
    FitToScreen();
    KeepOnScreen(w);
    // A window minimised earlier (an editor minimised while its document printed) comes back: on a
    // desktop without a task bar nothing else would bring it back.
    if (w->windowState() & Qt::WindowMinimized)
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    // Where the platform knows the frame as soon as the window shows, the room is known now too.
    FitToScreen();
    w->raise();
    w->activateWindow();
    // Recorded so that DialogOwner stacks later dialogs over this window.
    vcl::NoteActiveWindow(w);
    // The window manager tells the frame's size only once the window is mapped: a window placed
    // before it had a frame may sit a caption's height off, and is put where it was asked for.
    const QPoint asked(m_frameLeft, m_frameTop);
    const bool placed = m_framePlaced;
    // Cleared so that a later Show does not restore an old position unless SetBounds or
    // PlaceOnScreen sets one again.
    m_framePlaced = false;
    // The frame is known by then, and with it the room the client area has.
    QTimer::singleShot(300, w, [this, w, asked, placed] {
        if (placed && w->isVisible() && w->frameGeometry().topLeft() != asked)
            w->move(asked);
        if (w->isVisible())
            FitToScreen();
        KeepOnScreen(w);
    });
}

void TForm::Hide() {
    if (Widget())
        Widget()->hide();
}

void TForm::BringToFront() {
    QWidget* w = Widget();
    if (!w)
        return;
    // A minimised window is restored to normal before being raised and activated.
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
}

ModalResult TForm::ShowModal() {
    // Reset on each call: no result yet and no pending free.
    m_modal = true;
    m_modalResult = ModalResult::None;
    m_freeAfterModal = false;
    // A handler may free the window while it runs modally: nothing of it is touched afterwards.
    const QPointer<QWidget> alive(Widget());
    ModalResult result;
    try {
        result = Dialogs().ShowModal(*this);
    } catch (...) {
        // On an exception the modal flag is cleared only when the widget survived, and the
        // exception is rethrown.
        if (alive)
            m_modal = false;
        throw;
    }
    // When the widget is gone the form may be freed too, so no member is touched.
    if (!alive)
        return result;
    m_modal = false;
    // A caFree close during the modal run is carried out only now, after the loop, through
    // Release.
    if (m_freeAfterModal)
        Release();
    return result;
}

ModalResult TForm::RunModalLoop() {
    QWidget* w = Widget();
    const QPointer<QWidget> alive(w);
    // The owner is chosen before this window shows, with the window itself excluded, so the dialog
    // stacks over what was active.
    const QPointer<QWidget> owner(vcl::DialogOwner(w));
    w->setWindowModality(Qt::ApplicationModal);
    vcl::StackAbove(w, owner);
    Show();
    QEventLoop loop;
    m_loop = &loop;
    // A result set during Show, by OnShow for instance, ends the run without entering the loop;
    // CloseModal found no loop to exit then.
    if (m_modalResult == ModalResult::None)
        loop.exec();
    // When the widget was deleted while the loop ran, Cancel is returned without touching any
    // member.
    if (!alive)
        return ModalResult::Cancel;
    m_loop = nullptr;
    w->hide();
    w->setWindowModality(Qt::NonModal);
    // Shown again later, the window is placed and stacked as it is then.
    ApplyWindowFlags();
    // The owner becomes the noted window again, so the next dialog stacks over it.
    if (owner)
        vcl::NoteActiveWindow(owner);
    return m_modalResult;
}

void TForm::SetModalResult(ModalResult result) {
    m_modalResult = result;
    // A refused close makes CloseModal reset the result to None; a form that is not modal only
    // stores the value.
    if (m_modal && result != ModalResult::None)
        CloseModal();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    // The handler can veto by clearing the flag it gets by reference.
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::CloseModal() {
    if (m_closingModal)
        return;
    // Guards against re-entry from handlers that call Close or set a modal result; Reset clears
    // the flag on every exit, exceptions included.
    m_closingModal = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_closingModal};
    if (!CloseQuery()) {
        m_modalResult = ModalResult::None;
        return;
    }
    // caHide and caMinimize only end the loop here; RunModalLoop hides the window.
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone) {
        m_modalResult = ModalResult::None;
        return;
    }
    if (action == TCloseAction::caFree)
        m_freeAfterModal = true;
    // Without a loop, during Show, the result stays set and RunModalLoop skips exec.
    if (m_loop)
        m_loop->exit();
}

void TForm::Close() {
    if (m_modal) {
        // A result a button set already is kept; only an unset one becomes Cancel.
        if (m_modalResult == ModalResult::None)
            m_modalResult = ModalResult::Cancel;
        CloseModal();
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    switch (action) {
    case TCloseAction::caNone:
        return;
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        if (Widget())
            Widget()->showMinimized();
        break;
    case TCloseAction::caFree:
        Hide();
        Release();
        break;
    }
    // Every action except caNone reaches this, caMinimize included, so closing the main form ends
    // the application.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::Release() {
    if (m_releasing)
        return;
    // Repeated calls schedule a single free.
    m_releasing = true;
    // Freed once the running event is done (and, while a road holds the program, once it ends); a
    // window freed meanwhile takes the call with it.
    vcl::AfterHold(Bridge(), [this] { Free(); });
}

bool TForm::HandleClose() {
    // The close box: the window's own close rules decide, not Qt; while a road holds the program
    // the close waits for its end.
    if (vcl::PutOffClose(this))
        return true;
    vcl::Fire(this, [this] { Close(); });
    return true;
}

void TForm::HandleShow() {
    Fire(OnShow);
    // OnShow and then OnActivate on each show event.
    Fire(OnActivate);
}

void TForm::HandleHide() {
    Fire(OnHide);
}

bool TForm::HandleDialogKey(uint16_t key) {
    // Enter goes to the default control and Esc to the cancel control, only while that control is
    // enabled and visible; true tells the caller the key was used.
    TControl* target = key == VK_RETURN ? m_default : key == VK_ESCAPE ? m_cancel : nullptr;
    if (!target || !target->Enabled() || !target->Visible())
        return false;
    vcl::Fire(target, [target] { target->Click(); });
    return true;
}

bool TForm::HandleKeyDown(uint16_t& key, TShiftState shift) {
    // A control that handled the key, or set it to zero, ends the processing; otherwise Enter and
    // Esc try the dialog keys.
    if (TControl::HandleKeyDown(key, shift) || key == 0)
        return true;
    return HandleDialogKey(key);
}

// ---------------------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {
    // Only the first instance becomes the global.
    if (!Application)
        Application = this;
}

TApplication::~TApplication() {
    BeginDestroy();
    // The owned forms are destroyed while Application still points here, so their destructors can
    // clear the main-form pointer.
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
    // The QApplication is deleted only when Initialize created it.
    if (m_ownsQt)
        delete QCoreApplication::instance();
}

void TApplication::Initialize(int& argc, char** argv) {
    if (!QCoreApplication::instance()) {
        new QApplication(argc, argv);
        m_ownsQt = true;
    }
    // The loop does not quit on its own when the last window closes; Terminate ends it, for
    // example when the main form closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // Any value of the variable, even an empty one, installs the event filter.
    if (std::getenv("QUENTHORA_STARTUP_PROBE"))
        qApp->installEventFilter(new StartupProbe(qApp));
    vcl::InstallQtTranslations();
    vcl::GuardAccessibleActions();
}

bool TApplication::CanShowWindows(std::string& why) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // The platform name is the text before the first colon, so options after it are ignored.
    const std::string chosen =
        platform ? std::string(platform).substr(0, std::string(platform).find(':')) : "";
    // Another platform (offscreen, wayland, vnc) is the user's choice and Qt's to open; the program
    // is built for X11 (a Wayland desktop serves it through XWayland).
    if (!chosen.empty() && chosen != "xcb")
        return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "se necesita una sesión gráfica: no hay pantalla (DISPLAY no está definida)";
        return false;
    }
    // Qt aborts the process when the X display does not open; ask the X library first.
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool opens = true;
    // When a symbol is missing, opens stays true.
    if (connect && hasError && disconnect) {
        // A null display name makes the library use DISPLAY.
        void* connection = connect(nullptr, nullptr);
        opens = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    dlclose(xcb);
    if (!opens)
        why = std::string("se necesita una sesión gráfica: no se pudo abrir la pantalla \"") + display + "\"";
    return opens;
}

const std::string& TApplication::Title() const {
    return ApplicationTitle();
}

void TApplication::SetTitle(const std::string& title) {
    SetApplicationTitle(title);
    // Also sets Qt's application name, creating the QApplication if needed.
    vcl::EnsureQtApplication();
    QCoreApplication::setApplicationName(vcl::Q(title));
}

void TApplication::Run() {
    vcl::EnsureQtApplication();
    // Terminate called before Run makes it return at once.
    if (m_terminated)
        return;
    if (m_mainForm && m_showMainForm)
        m_mainForm->Show();
    // Tested again because Show may run handlers that terminate, and Qt's exit has no effect on a
    // loop that is not yet running.
    if (!m_terminated)
        QApplication::exec();
}

void TApplication::Terminate() {
    // The flag is set first, so Run skips exec even when the loop has not started.
    m_terminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

void TApplication::ShowNow(TForm* form) {
    vcl::EnsureQtApplication();
    form->Show();
    // The loop below runs timers and the window system's and assistive technology's requests,
    // whatever the machine's load: a handler among them may free the window (the splash's own
    // timer), and nothing of it is touched afterwards.
    const QPointer<QWidget> widget(form->Widget());
    const auto exposed = [&widget] {
        return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
    };
    QElapsedTimer waited;
    waited.start();
    // Polls every 2 ms for at most 500 ms until the native window is exposed, handling every event
    // except user input, and stops once the widget is deleted.
    while (widget) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!widget || exposed() || waited.elapsed() >= 500)
            break;
        QThread::msleep(2);
    }
    if (exposed())
        widget->repaint();
}

void TApplication::ProcessMessages() {
    vcl::EnsureQtApplication();
    // processEvents leaves deleteLater requests pending; they run here explicitly, except while
    // TInputHold is active.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Nothing is freed under a road that holds the program.
    if (!TInputHold::Active())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
template <class F> void ForEachWindow(F f) {
    // Only visible form windows; hidden forms are untouched by Minimize, Restore and BringToFront.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TForm*>(TControl::FromWidget(w)) && w->isVisible())
            f(w);
}
} // namespace

void TApplication::Minimize() {
    ForEachWindow([](QWidget* w) { w->showMinimized(); });
}

void TApplication::Restore() {
    ForEachWindow([](QWidget* w) {
        if (w->isMinimized())
            w->showNormal();
    });
}

void TApplication::BringToFront() {
    ForEachWindow([](QWidget* w) {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    });
}

void TApplication::HandleException(std::exception_ptr error) {
    try {
        // Rethrowing is how the stored exception's type is sorted into the cases below.
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        if (OnException)
            OnException(this, e);
        else
            ShowException(e.what());
    } catch (...) {
        ShowException("Error desconocido");
    }
}

void TApplication::ShowException(const std::string& message) {
    // Example: "Disk full" becomes "Disk full.", while a text already ending in "." or "!" is left
    // as it is.
    std::string text = message;
    // A message whose last byte sorts after "." (a letter or a digit, say) gets a closing period.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    Dialogs().MessageBox(Title(), text, MsgIcon::Error, MsgButtons::Ok);
}

std::string TApplication::ExeName() const {
    vcl::EnsureQtApplication();
    return vcl::S(QCoreApplication::applicationFilePath());
}

// ---------------------------------------------------------------------------------------------

int TScreen::Width() const {
    // The primary screen's full geometry, not the work area; 0 without a screen.
    vcl::EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    vcl::EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

TRect TScreen::WorkAreaRect() const {
    vcl::EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return {};
    const QRect r = s->availableGeometry();
    // Right and bottom are left plus width and top plus height: a work area at 0 and 1920 wide
    // gives Right 1920, where QRect::right() would give 1919.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TScreen::SetCursor(TCursor cursor) {
    vcl::EnsureQtApplication();
    // At most one override from here sits on Qt's cursor stack: the previous one is popped before
    // a new one is pushed, crDefault only pops it, and a cursor not listed pushes the arrow.
    if (m_overridden) {
        QApplication::restoreOverrideCursor();
        m_overridden = false;
    }
    m_cursor = cursor;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
    case TCursor::crDefault:
        return;
    case TCursor::crHourGlass:
        shape = Qt::WaitCursor;
        break;
    case TCursor::crHandPoint:
        shape = Qt::PointingHandCursor;
        break;
    case TCursor::crHSplit:
        shape = Qt::SplitHCursor;
        break;
    default:
        break;
    }
    QApplication::setOverrideCursor(QCursor(shape));
    m_overridden = true;
}

TForm* TScreen::ActiveForm() const {
    // Null when the active window is not a form.
    return dynamic_cast<TForm*>(TControl::FromWidget(QApplication::activeWindow()));
}

bool TApplication::ModalShowing() {
    // True for any modal widget Qt reports as active, message boxes included.
    return QApplication::activeModalWidget() != nullptr;
}
