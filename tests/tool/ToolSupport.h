#pragma once
// Running quillmap-tool in tests, and the window's own core over the same settings file, from
// which the expected results are computed.

#include <sstream>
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

// The numbers of each line of a program's output, one row a line.
inline std::vector<std::vector<double>> Numbers(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) {
            row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}
