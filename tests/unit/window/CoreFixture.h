#pragma once
// The window's core over a fake screen and a settings file in a fresh program folder, with
// every message recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CalibratedSection.h"
#include "support/FakeScreen.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"
#include "window/MainWindowCore.h"

class CoreFixture : public ::testing::Test {
  protected:
    TempFolder folder;
    FakeScreen screen;
    MainWindowCore core{screen, folder.Folder()};
    MessageRecorder messages;

    CoreFixture() {
        core.DecimalSeparator = [] { return '.'; };
    }

    std::string Ini() const { return folder.Read("Mercator.ini"); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < core.List.Count(); ++k) {
            lines.emplace_back(core.List.Text(k));
        }
        return lines;
    }
};
