#include "AppEvnts.h"

#include "VclPrivate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

// Watches the key presses of the whole application. Qt offers a key press to the focused widget
// and then to its parents in turn, and each offer passes the application's filters: only the first
// offer of each press counts.
class TApplicationEvents::KeyWatch : public QObject {
public:
    explicit KeyWatch(TApplicationEvents* owner) : m_owner(owner) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event == m_lastEvent && m_lastWidget && widget->isAncestorOf(m_lastWidget))
            return false;
        m_lastEvent = event;
        m_lastWidget = widget;
        if (!m_owner->OnShortCut || m_owner->Destroying())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        uint16_t vk = vcl::VirtualKey(key->key());
        if (vk == 0)
            return false;
        vcl::Dispatch([&] { m_owner->OnShortCut(m_owner, vk, vcl::ShiftOf(key->modifiers())); });
        return vk == 0;
    }

private:
    TApplicationEvents* m_owner;
    const QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastWidget;
};

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
    vcl::EnsureQtApplication();
    m_watch = new KeyWatch(this);
}

TApplicationEvents::~TApplicationEvents() {
    delete m_watch;
}
