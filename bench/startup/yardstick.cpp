// The yardstick of start-up: a minimal Qt program that shows one window of the main window's
// size holding one label in the same font, and exits after its first paint.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "QuitAfterPaint.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1056, 752);  // the designed client area with a menu bar and a status bar
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    window.setFont(font);
    QLabel label(QStringLiteral("Quillmap"), &window);
    label.move(16, 8);
    label.installEventFilter(new QuitAfterPaint(&window));
    window.show();
    return app.exec();
}
