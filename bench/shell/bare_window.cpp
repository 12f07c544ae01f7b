// The floor of the start-up benchmark: a bare Qt 6 window the size of the splash, ended the way the
// program is ended there (QUENTHORA_STARTUP_PROBE: the process ends when its first window painted).

#include "StartupProbe.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (std::getenv("QUENTHORA_STARTUP_PROBE"))
        application.installEventFilter(new StartupProbe(&application));
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.resize(519, 318);
    window.show();
    return QApplication::exec();
}
