#pragma once
// What the main window (TForm1) hands each feature it builds: the core to act on, the map view,
// and the menus and status bar to put commands and readouts in. A feature is a QObject child of
// the window that, in its constructor, adds its own actions to these menus (an action's object
// name is the name tests find it by), runs each command through the window's RunHandler (which
// turns an exception into the error box), and follows the core by connecting to the window's
// coreChanged signal, emitted whenever the core's texts may have changed: after every handler
// and whenever the core says so. The window never calls a feature by name.

#include <cstdint>
#include <functional>

class QAction;
class QHBoxLayout;
class QMenu;
class QStatusBar;
class MainWindowCore;
class MapCanvas;
class TForm1;

struct WindowMenus {
    QMenu* File = nullptr;
    QAction* LoadMap = nullptr;  // File's first item: commands that open go after it
    QAction* Quit = nullptr;     // File's last item: commands that write go before it
    QMenu* Edit = nullptr;
    QMenu* View = nullptr;
    QMenu* Tools = nullptr;
    QMenu* Help = nullptr;
    QStatusBar* StatusBar = nullptr;
    // The status bar's two lines: the readout under the cursor, and the tools' prompts, results
    // and checks below it.
    QHBoxLayout* ReadoutRow = nullptr;
    QHBoxLayout* ToolRow = nullptr;
};

struct WindowParts {
    TForm1& Window;  // RunHandler, the signals, and the parent of a feature's dialogs
    MainWindowCore& Core;
    MapCanvas& Map;
    const WindowMenus& Menus;
};

// A feature's claim on clicks on the map: given the bitmap pixel clicked, true when the feature
// has spent the click (the core then does not see it).
using MapClickClaim = std::function<bool(std::int32_t x, std::int32_t y)>;
