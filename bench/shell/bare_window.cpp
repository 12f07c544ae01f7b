// The floors of the start-up benchmark: a bare Qt 6 window the size of the splash, ended the way the
// program is ended there (QUENTHORA_STARTUP_PROBE: the process ends when its first window painted).
// Built a second time with QUENTHORA_BARE_TEXT and linked with every library the program links at
// load time: the same window with one line of text, what any start of the program pays before its
// own work (loading and relocating its libraries, reading the font configuration).

#include "StartupProbe.h"

#include <QApplication>
#include <QWidget>
#ifdef QUENTHORA_BARE_TEXT
#include <QLabel>
#endif

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (std::getenv("QUENTHORA_STARTUP_PROBE"))
        application.installEventFilter(new StartupProbe(&application));
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.resize(519, 318);
#ifdef QUENTHORA_BARE_TEXT
    QLabel text(QStringLiteral("Quenthora Timbrado 2011"), &window);
    // Laid out before the window shows, as the splash's labels are.
    text.move(32, 236);
    text.adjustSize();
#endif
    window.show();
    return QApplication::exec();
}
