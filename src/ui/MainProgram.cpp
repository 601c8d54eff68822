#include "ui/MainProgram.h"

#include <QApplication>
#include <QClipboard>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "settings/SettingsLocation.h"
#include "ui/CommandLine.h"
#include "ui/DesignFont.h"
#include "ui/MapOpener.h"
#include "ui/MessageBoxes.h"
#include "ui/UGetLocDlg.h"
#include "ui/U_Quillmap.h"

namespace {

// Answers --help and --version, which need no display, or a usage error; nothing for a run.
std::optional<int> AnswerWithoutWindow(const CommandLine& line) {
    switch (line.What) {
        case CommandLine::Action::Help:
            std::fputs(CommandLineHelp().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs(VersionLine().c_str(), stdout);
            return 0;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "quillmap: %s\n%s", line.Error.c_str(), CommandLineHelp().c_str());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    return std::nullopt;
}

}  // namespace

int RunMainProgram(int& argc, char** argv, const std::function<void(TForm1&)>& started) {
    // Before Qt, which would need a display: Qt's own options are no help or version.
    if (const CommandLine line = ReadCommandLine(argc, argv);
        line.What == CommandLine::Action::Help || line.What == CommandLine::Action::Version) {
        return *AnswerWithoutWindow(line);
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out of argv: the rest is the program's.
    const CommandLine line = ReadCommandLine(argc, argv);
    if (const std::optional<int> answer = AnswerWithoutWindow(line)) {
        return *answer;
    }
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
    if (seedError.empty()) {
        try {
            // A FIFO, a folder or a device in its place is said at once, not at the first save.
            IniFile(places.SettingsFile).Check();
        } catch (const NotASettingsFile& error) {
            seedError = error.what();
        }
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
    if (!line.MapFile.empty()) {
        // After the default map, as Load Map would, from the folder the program started in.
        std::error_code error;
        const std::filesystem::path map = std::filesystem::absolute(line.MapFile, error);
        QObject::connect(&Form1, &TForm1::started, &Form1,
                         [&Form1, map] { Form1.OpenMap(map.native()); });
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
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
