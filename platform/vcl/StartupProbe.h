#pragma once
// QUENTHORA_STARTUP_PROBE set: the process ends, with exit code 0, as soon as its first window has
// painted itself. The start-up benchmark times the program's start this way, beside a bare Qt
// window that ends the same way (it includes this header and nothing else of the program).

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdlib>

class StartupProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->isWindow() && widget->isVisible())
                std::_Exit(0);
        }
        return false;
    }
};
