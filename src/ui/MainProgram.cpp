#include "ui/MainProgram.h"

#include <exception>
#include <string>

#include "settings/SettingsLocation.h"
#include "ui/MessageBoxes.h"
#include "ui/UGetLocDlg.h"
#include "ui/U_Quillmap.h"

int RunMainProgram(QApplication& app, const std::function<void(TForm1&)>& started) {
    // Ties the window to the desktop entry (and, on Wayland, to its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMAP_APP_ID));
    InstallMessageBoxHandler();
    const ProgramPlaces places =
        LocateProgramPlaces(TForm1::ExecutableFolder(), CurrentUserFolders());
    std::string seedError;
    try {
        SeedSettingsFile(places);
    } catch (const std::exception& error) {
        // The program still runs; its first save reports the same file again.
        seedError = error.what();
    }
    TForm1 Form1(places);
    // The entry dialog is the window's own from its first showing on; nothing on the first
    // screen needs it, and building it is a noticeable part of the start-up.
    Form1.CreateAddLocDlgWhenNeeded();
    if (started) {
        QObject::connect(&Form1, &TForm1::started, &Form1, [&Form1, started] { started(Form1); });
    }
    Form1.show();
    // Without a window manager nothing activates a new window; asking for it here lets the
    // first activation, and with it the start-up, happen in either case.
    Form1.activateWindow();
    if (!seedError.empty()) {
        QMetaObject::invokeMethod(
            &Form1, [seedError] { ShowErrorBox(seedError); }, Qt::QueuedConnection);
    }
    return app.exec();
}
