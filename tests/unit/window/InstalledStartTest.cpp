// An installed program's window: the settings file in the user's data folder, seeded from the
// shipped one, and the default map from the bundled maps when the current folder has none.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "unit/window/CoreFixture.h"

namespace {

namespace fs = std::filesystem;

TEST(InstalledStart, CalibratedFromTheSeededCopyAndSavesOnlyThere) {
    TempFolder root;
    fs::create_directories(root.Path() / "usr/bin");
    fs::create_directories(root.Path() / "usr/share/quillmap");
    fs::create_directories(root.Path() / "home");
    root.Write("usr/share/quillmap/USA.bmp", "bitmap");
    root.Write("usr/share/quillmap/Mercator.ini", kCalibratedSection);
    const ProgramPlaces places =
        LocateProgramPlaces(root.Folder() + "usr/bin/", UserFolders{"", root.File("home")});
    ASSERT_TRUE(places.Installed);
    SeedSettingsFile(places);

    // Started from a folder without maps, as from a desktop menu.
    const fs::path previous = fs::current_path();
    fs::current_path(root.Path() / "home");
    FakeScreen screen;
    screen.loadable = {places.MapsFolder + "USA.bmp"};
    MessageRecorder messages;
    MainWindowCore core(screen, places);
    core.DecimalSeparator = [] { return '.'; };
    EXPECT_EQ(core.IniPath, root.File("home") + "/.local/share/quillmap/Mercator.ini");
    core.FormActivate();
    fs::current_path(previous);

    EXPECT_EQ(screen.loads, std::vector<std::string>{places.MapsFolder + "USA.bmp"});
    EXPECT_EQ(core.MapName, "USA.bmp");
    EXPECT_FALSE(core.Scaling) << "the shipped calibration was not replayed";
    core.Image1Click(40, 60);  // scale point 1's pixel gives scale point 1 back
    const std::string saved = root.Read("home/.local/share/quillmap/Mercator.ini");
    EXPECT_NE(saved.find("ListItem03=Clicked point;   48 10  0 ;  -124 44  0 "), std::string::npos)
        << saved;
    EXPECT_EQ(root.Read("usr/share/quillmap/Mercator.ini"), kCalibratedSection);
    EXPECT_TRUE(fs::is_empty(root.Path() / "usr/bin"));
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
