#pragma once
// The window's core over a fake screen and a settings file in a fresh program folder, with
// every message recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeScreen.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"
#include "window/MainWindowCore.h"

// A calibrated section: both points clicked, two list lines.
inline const char* const kCalibratedSection =
    "[USA.bmp]\r\n"
    "Sname1=Cape Alava, WA\r\n"
    "Latitude1=48.1666666666667\r\n"
    "Longitude1=-124.733333333333\r\n"
    "Y1=60\r\n"
    "X1=40\r\n"
    "Y2=580\r\n"
    "X2=600\r\n"
    "Sname2=Ballast Key, FL\r\n"
    "Latitude2=24.5208333333333\r\n"
    "Longitude2=-81.9636111111111\r\n"
    "ListItem01=Four Corners;   36 59 56 ;  -109  2 42 \r\n"
    "ListItem02=Estcourt Station, ME;   47 27 58 ;  -69 13 47 \r\n";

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
            lines.push_back(core.List.Text(k));
        }
        return lines;
    }
};
