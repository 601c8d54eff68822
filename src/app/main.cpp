// The main routine: the application object, then the program (ui/MainProgram.h).

#include <QApplication>

#include "ui/MainProgram.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return RunMainProgram(app);
}
