/*
 * Wraps Qt widgets as the program's panel, picture, scroll box and colour box controls, and runs
 * timers on Qt's real time or on a test's manual clock. Each control builds its Qt widget in its
 * constructor and keeps its own settings, pushing them to the widget whenever a setter changes
 * them. Every timer sits in a live set so that switching clocks restarts each one. Update decides
 * which clock holds a timer's due time, and AdvanceManualTimerClock fires the due timers one by
 * one, looking at the schedule again after every handler.
 */
#include "ExtCtrls.h"

#include "InputHold.h"
#include "VclPrivate.h"

#include <QChildEvent>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>

#include <map>
#include <set>
#include <vector>

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, new QFrame) {
    // The caption is a child label that covers the whole panel. It lets mouse events through to
    // the panel and sits below the panel's other children.
    m_caption = new QLabel(Widget());
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->lower();
    SetBounds(Left(), Top(), 185, 41);
    SetBevelOuter(TBevelCut::bvRaised);
}

std::string TPanel::Caption() const {
    return vcl::S(m_caption->text());
}

void TPanel::SetCaption(const std::string& caption) {
    m_caption->setText(vcl::Q(caption));
    // The label does not follow the frame's size by itself, so it is set to fill the panel here
    // and again on each resize.
    m_caption->setGeometry(0, 0, Width(), Height());
}

void TPanel::HandleResize() {
    m_caption->setGeometry(0, 0, Width(), Height());
    TWinControl::HandleResize();
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
    m_bevel = bevel;
    auto* frame = static_cast<QFrame*>(Widget());
    switch (bevel) {
    case TBevelCut::bvNone:
        frame->setFrameStyle(QFrame::NoFrame);
        break;
    case TBevelCut::bvLowered:
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case TBevelCut::bvRaised:
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
}

TImage::TImage(TWinControl* parent) : TControl(parent, new QLabel) {
    SetBounds(Left(), Top(), 105, 105);
    m_picture.OnChange = [this] { Redraw(); };
}

TCanvas& TImage::Canvas() {
    // An empty picture gets a bitmap of the control's size, 105x105 unless it was resized, so
    // drawing always has a surface.
    if (m_picture.Empty())
        m_picture.Bitmap().SetSize(Width(), Height());
    return m_picture.Bitmap().Canvas();
}

void TImage::SetStretch(bool on) {
    m_stretch = on;
    Redraw();
}

void TImage::SetCenter(bool on) {
    m_center = on;
    Redraw();
}

void TImage::SetProportional(bool on) {
    m_proportional = on;
    Redraw();
}

void TImage::Redraw() {
    auto* label = static_cast<QLabel*>(Widget());
    label->setAlignment(m_center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    if (m_picture.Empty()) {
        label->setPixmap(QPixmap());
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(m_picture.Bitmap().Image());
    // Scaling is skipped while the control has no area. With Proportional, a 200x100 picture in a
    // 100x100 image is drawn at 100x50; without it, the picture fills the full 100x100.
    if (m_stretch && Width() > 0 && Height() > 0)
        pixmap =
            pixmap.scaled(Width(), Height(), m_proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
    label->setPixmap(pixmap);
}

namespace {
// Grows the scrolled area to hold every child where it was placed.
class ScrollContent : public QWidget {
public:
    // The content's size is the furthest right and bottom edge of its visible children. The
    // right() edge of a QRect is inclusive, so a child at x 10 and 50 wide ends at 59 and needs a
    // width of 60. With no visible children the size is 0x0.
    void Fit() {
        int w = 0, h = 0;
        for (QObject* o : children())
            if (auto* c = qobject_cast<QWidget*>(o); c && !c->isHidden()) {
                w = std::max(w, c->geometry().right() + 1);
                h = std::max(h, c->geometry().bottom() + 1);
            }
        resize(w, h);
    }

protected:
    // Each widget child is watched so that its later moves, resizes, shows and hides refit the
    // content. Fit also runs when a child is removed.
    void childEvent(QChildEvent* e) override {
        if (e->added() && e->child()->isWidgetType())
            e->child()->installEventFilter(this);
        QWidget::childEvent(e);
        Fit();
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show ||
            e->type() == QEvent::Hide)
            Fit();
        // The filter only watches: returning false lets the child handle every event as usual.
        return false;
    }
};
} // namespace

TScrollBox::TScrollBox(TWinControl* parent) : TWinControl(parent, new QScrollArea) {
    auto* area = static_cast<QScrollArea*>(Widget());
    m_content = new ScrollContent;
    area->setWidget(m_content);
    // The content keeps the size Fit gives it rather than the viewport's, and that is what makes
    // the scroll bars appear.
    area->setWidgetResizable(false);
    SetBounds(Left(), Top(), 185, 41);
}

void TScrollBox::AdoptChild(TControl* child) {
    TWinControl::AdoptChild(child);
    static_cast<ScrollContent*>(m_content)->Fit();
}

namespace {
struct NamedColor {
    const char* name;
    TColor color;
};
// The table's order is the order of the list, and its first entry is the one selected at start.
const NamedColor kColors[] = {
    {"Negro", clBlack},      {"Marrón", clMaroon},  {"Verde", clGreen},        {"Oliva", clOlive},
    {"Azul marino", clNavy}, {"Púrpura", clPurple}, {"Verde azulado", clTeal}, {"Gris", clGray},
    {"Plata", clSilver},     {"Rojo", clRed},       {"Lima", clLime},          {"Amarillo", clYellow},
    {"Azul", clBlue},        {"Fucsia", clFuchsia}, {"Aguamarina", clAqua},    {"Blanco", clWhite},
};

QIcon Swatch(TColor color) {
    QPixmap p(16, 16);
    p.fill(vcl::ToQColor(color));
    return QIcon(p);
}
} // namespace

TColorBox::TColorBox(TWinControl* parent) : TWinControl(parent, new QComboBox) {
    auto* box = static_cast<QComboBox*>(Widget());
    for (const NamedColor& c : kColors)
        box->addItem(Swatch(c.color), QString::fromUtf8(c.name), QVariant(int(c.color)));
    box->setCurrentIndex(0);
    SetBounds(Left(), Top(), 145, 22);
    // activated comes only from the user's choice, so changes made in code do not run OnChange.
    QObject::connect(box, &QComboBox::activated, Bridge(), [this] { Fire(OnChange); });
}

TColor TColorBox::Selected() const {
    auto* box = static_cast<QComboBox*>(Widget());
    // With no current item, black is returned.
    return box->currentIndex() < 0 ? clBlack : TColor(box->currentData().toInt());
}

void TColorBox::SetSelected(TColor color) {
    auto* box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker block(box);
    int index = box->findData(QVariant(int(color)));
    if (index < 0) {
        const QColor q = vcl::ToQColor(color);
        // An unlisted colour is added once, under its QColor name; the next time the same colour
        // is set, findData finds it.
        box->addItem(Swatch(color), q.name(), QVariant(int(color)));
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

namespace {

// A test's manual clock (VclTesting::ManualClock): while it is in use the timers are due at its
// times instead of running on real time.
struct ManualTimerClock {
    // Milliseconds on the manual clock. nextOrder grows with every schedule so that ties can be
    // broken.
    int64_t now = 0;
    uint64_t nextOrder = 0;
    struct Due {
        int64_t at;
        uint64_t order; // timers due at the same moment fire in the order they were set
    };
    std::map<TTimer*, Due> due;
};

ManualTimerClock* g_manualClock = nullptr;

// Runs the timer's handler; an exception goes to the error box. A tick while a road holds the
// program is skipped: nothing may start or change under the document on its way.
void RunHandler(TTimer* timer) {
    // A timer is skipped when it is being destroyed, has no handler, or is held without
    // RunsWhileHeld.
    if (!timer->Destroying() && timer->OnTimer && (!TInputHold::Active() || timer->RunsWhileHeld()))
        vcl::Dispatch([timer] { timer->OnTimer(timer); });
}

std::set<TTimer*>& LiveTimers() {
    static std::set<TTimer*> timers;
    return timers;
}

} // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    vcl::EnsureQtApplication();
    m_timer = new QTimer;
    // A coarse Qt timer may fire up to 5% early; a timer here never fires before its interval.
    m_timer->setTimerType(Qt::PreciseTimer);
    // The connection's context is the QTimer, so it ends when the timer is deleted.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { RunHandler(this); });
    LiveTimers().insert(this);
    // A new timer starts at once: it is enabled by default with a 1000 ms interval.
    Update();
}

TTimer::~TTimer() {
    // Leaving the live set and the schedule keeps a clock switch or an advance from touching a
    // freed timer.
    LiveTimers().erase(this);
    if (g_manualClock)
        g_manualClock->due.erase(this);
    delete m_timer;
}

void TTimer::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Update();
}

void TTimer::SetInterval(int interval) {
    m_interval = interval;
    Update();
}

void TTimer::Update() {
    // Setting Enabled or Interval, even to the same value, starts the interval again from zero.
    m_timer->stop();
    // An interval of zero or less keeps the timer stopped even while it is enabled.
    const bool running = m_enabled && m_interval > 0;
    if (g_manualClock) {
        g_manualClock->due.erase(this);
        if (running)
            g_manualClock->due[this] = {g_manualClock->now + m_interval, g_manualClock->nextOrder++};
    } else if (running) {
        m_timer->start(m_interval);
    }
}

namespace vcl {

void UseManualTimerClock(bool manual) {
    // Switching to the mode already in use does nothing. A real switch resets the manual clock to
    // time 0 with nothing due.
    if (manual == (g_manualClock != nullptr))
        return;
    static ManualTimerClock clock;
    clock = {};
    g_manualClock = manual ? &clock : nullptr;
    // Every running timer starts again on the clock now in use.
    for (TTimer* timer : std::vector<TTimer*>(LiveTimers().begin(), LiveTimers().end()))
        timer->SetEnabled(timer->Enabled());
}

void AdvanceManualTimerClock(int milliseconds) {
    if (!g_manualClock)
        return;
    const int64_t until = g_manualClock->now + milliseconds;
    for (;;) {
        // The next timer due by then; a handler may free, stop or restart any timer.
        auto next = g_manualClock->due.end();
        for (auto it = g_manualClock->due.begin(); it != g_manualClock->due.end(); ++it) {
            // The earliest due time wins, and on a tie the smaller order wins.
            if (it->second.at <= until &&
                (next == g_manualClock->due.end() || it->second.at < next->second.at ||
                 (it->second.at == next->second.at && it->second.order < next->second.order)))
                next = it;
        }
        if (next == g_manualClock->due.end())
            break;
        TTimer* timer = next->first;
        g_manualClock->now = next->second.at;
        // The next tick is scheduled before the handler runs, so a handler that stops or restarts
        // the timer overrides it. For example, an interval of 100 advanced by 250 from 0 fires at
        // 100 and 200, then leaves the clock at 250 with the next tick due at 300.
        next->second = {g_manualClock->now + timer->Interval(), g_manualClock->nextOrder++};
        RunHandler(timer);
        // A handler may turn the manual clock off; the loop then stops at once, without setting
        // the time.
        if (!g_manualClock)
            return;
    }
    g_manualClock->now = until;
}

} // namespace vcl
