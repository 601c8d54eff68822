#pragma once
// Running quillmap-tool in tests, and the window's own core over the same settings file, from
// which the expected results are computed.

#include <string>
#include <vector>

#include "support/FakeScreen.h"
#include "support/RunProgram.h"
#include "window/MainWindowCore.h"

inline ProgramResult RunTool(std::vector<std::string> arguments, const std::string& input = {}) {
    arguments.insert(arguments.begin(), QUILLMAP_TOOL);
    return RunProgram(arguments, input);
}

// The window's core with `map` (a bitmap in `folder`) loaded from `folder`'s Mercator.ini, as the
// window loads it.
struct WindowCore {
    FakeScreen screen;
    MainWindowCore core;
    WindowCore(const std::string& folder, const std::string& map) : core(screen, folder) {
        core.DecimalSeparator = [] { return '.'; };
        screen.loadable.insert(folder + map);
        core.LoadMap(folder + map);
    }
};
