#include "ui/MainProgram.h"

#include <QApplication>
#include <QClipboard>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Memory.h"
#include "settings/SettingsLocation.h"
#include "ui/DesignFont.h"
#include "ui/MessageBoxes.h"
#include "ui/UGetLocDlg.h"
#include "ui/U_Quillmap.h"

int RunMainProgram(int& argc, char** argv, const std::function<void(TForm1&)>& started) {
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    // The whole program shows the window's typeface: its menus, message boxes and dialogs as
    // well, so that a menu matches the menu bar it drops from.
    QApplication::setFont(ArialFont(13));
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
    if (!qEnvironmentVariableIsEmpty(QuitWhenStartedVariable)) {
        // Queued, so that the window's first paint, already posted, comes first.
        QObject::connect(&Form1, &TForm1::started, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    }
    Form1.show();
    // Without a window manager nothing activates a new window; asking for it here lets the
    // first activation, and with it the start-up, happen in either case.
    Form1.activateWindow();
    if (!seedError.empty()) {
        QMetaObject::invokeMethod(
            &Form1, [seedError] { ShowErrorBox(seedError); }, Qt::QueuedConnection);
    }
    const int result = app.exec();
    // Every change went into the settings file as it was made, so nothing is left to save, and
    // taking the window and Qt apart would only hold the exit up. The one thing such a tear-down
    // still does for the user is to hand text the program put on the clipboard over to the
    // desktop, so that it outlives the program; then the program ends the usual way.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard() && !clipboard->ownsSelection()) {
        // The last saves' folders may still be being flushed to disk, which a normal exit
        // waits for too.
        WaitForFolderFlushes();
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
