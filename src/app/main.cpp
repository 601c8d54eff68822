// The main routine: the main window, then the location entry dialog, then the message loop.

#include <QApplication>

#include "ui/MessageBoxes.h"
#include "ui/UGetLocDlg.h"
#include "ui/U_Quillmap.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallMessageBoxHandler();
    TForm1 Form1;
    TAddLocDlg AddLocDlg(&Form1);
    Form1.SetAddLocDlg(&AddLocDlg);
    Form1.show();
    // Without a window manager nothing activates a new window; asking for it here lets the
    // first activation, and with it the start-up, happen in either case.
    Form1.activateWindow();
    return app.exec();
}
