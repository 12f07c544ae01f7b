#include "ExtCtrls.h"

#include "VclPrivate.h"

#include <QChildEvent>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, new QFrame) {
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
        return false;
    }
};
} // namespace

TScrollBox::TScrollBox(TWinControl* parent) : TWinControl(parent, new QScrollArea) {
    auto* area = static_cast<QScrollArea*>(Widget());
    m_content = new ScrollContent;
    area->setWidget(m_content);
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
    QObject::connect(box, &QComboBox::activated, Bridge(), [this] { Fire(OnChange); });
}

TColor TColorBox::Selected() const {
    auto* box = static_cast<QComboBox*>(Widget());
    return box->currentIndex() < 0 ? clBlack : TColor(box->currentData().toInt());
}

void TColorBox::SetSelected(TColor color) {
    auto* box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker block(box);
    int index = box->findData(QVariant(int(color)));
    if (index < 0) {
        const QColor q = vcl::ToQColor(color);
        box->addItem(Swatch(color), q.name(), QVariant(int(color)));
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    vcl::EnsureQtApplication();
    m_timer = new QTimer;
    // A coarse Qt timer may fire up to 5% early; a timer here never fires before its interval.
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        if (!Destroying() && OnTimer)
            vcl::Dispatch([this] { OnTimer(this); });
    });
    Update();
}

TTimer::~TTimer() {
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
    if (m_enabled && m_interval > 0)
        m_timer->start(m_interval);
}
