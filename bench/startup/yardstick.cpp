// The yardstick of start-up: a minimal Qt program that shows one window of the main window's
// size holding one label in the program's font, and ends after its first paint the way the
// window program ends (ui/MainProgram.cpp): with _Exit, without taking Qt apart.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "QuitAfterPaint.h"
#include "ui/DesignFont.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1056, 752);  // the designed client area with a menu bar and a status bar
    window.setFont(ArialFont(13));
    QLabel label(QStringLiteral("Quillmap"), &window);
    label.move(16, 8);
    label.installEventFilter(new QuitAfterPaint(&window));
    window.show();
    const int result = app.exec();
    std::fflush(nullptr);
    std::_Exit(result);
}
