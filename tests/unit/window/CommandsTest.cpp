// Start-up, map loading with the replay of stored clicks, Rescale, Change Name or Lat/Long and
// the Delete key, driven through a fake screen on real settings files.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "unit/window/CoreFixture.h"

namespace {

using Commands = CoreFixture;

// Only the fixture has run at this point, so these values exist before FormActivate. MapPath
// starts as a full path under the program folder; a load that works replaces it with the name it
// was given, as the start-up test below shows.
TEST_F(Commands, CreationSetsThePathsAndTheDefaultTexts) {
    EXPECT_EQ(core.MapPath, folder.Folder() + "USA.bmp");
    EXPECT_EQ(core.MapName, "USA.bmp");
    EXPECT_EQ(core.IniPath, folder.Folder() + "Mercator.ini");
    EXPECT_EQ(core.MapPageCaption, "View Map");
    // The last of the five lines is a single space and still counts as a line, which is why a
    // failed start-up reports five lines and not four.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Cape Alava, WA; 48 10 N; 124 44 W",
                                        "Ballast key, FL; 24 31 15 N; 81 57 49 W",
                                        "Four Corners; 36 59 56 N; 109 2 42 W",
                                        "Estcourt Station, ME; 47 27 58 N; 69 13 47 W", " "}));
    EXPECT_FALSE(core.Scaling);
    // The mark starts at 0 and becomes -1, the value for no mark, once a map has been activated or
    // loaded.
    EXPECT_EQ(core.MarkX, 0);
}

TEST_F(Commands, StartUpWithoutSettingsShowsTheNewMapPrompts) {
    core.FormActivate();
    EXPECT_EQ(screen.loads, std::vector<std::string>{"USA.bmp"});
    EXPECT_EQ(core.MapPath, "USA.bmp");
    EXPECT_EQ(core.MapPageCaption, "View map USA.bmp");
    EXPECT_EQ(core.ScaleLoc1Text, "Click \"Change\" button to add 2 scaling points");
    EXPECT_EQ(core.ScaleLoc2Text, "Each point requires: Placename; latitude; Longitude");
    EXPECT_EQ(core.Scale1PixelCaption, "Pixel  location: Y=0, X=0");
    EXPECT_EQ(core.Scale2PixelCaption, "Pixel  location: Y=0, X=0");
    EXPECT_EQ(core.SetScaleCaption, "New map: Define 2 scaling points below to establish scale");
    // Start-up on a new map empties the list of default lines; they stay only when the load fails,
    // as in the next test.
    EXPECT_TRUE(core.List.Empty());
    EXPECT_TRUE(core.Scaling);
    // The value was 0 after creation, so -1 shows that start-up resets it.
    EXPECT_EQ(core.MarkX, -1);
    // The records keep the default texts' values for the clicks to come.
    EXPECT_EQ(core.ScaleLocs[0].LocName, "Cape Alava  WA");
    EXPECT_EQ(core.ScaleLocs[1].LocName, "Ballast Key  FL");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Commands, StartUpWithoutTheBitmapThrowsAndKeepsTheDefaults) {
    // With nothing loadable the fake screen fails the load of USA.bmp, and the exception passes
    // through FormActivate to the caller.
    screen.loadable.clear();
    EXPECT_THROW(core.FormActivate(), std::runtime_error);
    EXPECT_EQ(core.MapPath, folder.Folder() + "USA.bmp");  // only a load that works sets it
    EXPECT_FALSE(core.MapLoaded);
    // The list from creation is kept whole, and its first line has a record, so code that looks
    // one up for a shown line finds it.
    EXPECT_EQ(core.List.Count(), 5u);
    EXPECT_NE(core.List.Record(0), nullptr);
    EXPECT_EQ(core.SetScaleCaption, "No map is loaded. Load a map with Load Map.");
    EXPECT_EQ(core.MapPageCaption, "View Map");
}

// Without a map nothing writes the settings file: not a click on the empty map area, not
// leaving a scale-point box, not Delete, not Change Name or Lat/Long (whose Rescale has no map
// to reload), not Add a location. The stored calibration of the default map survives.
TEST_F(Commands, WithoutAMapNothingIsSaved) {
    // The file must exist before FormActivate, and its exact text is the reference that each step
    // is compared with.
    folder.Write("Mercator.ini", kCalibratedSection);
    screen.loadable.clear();
    EXPECT_THROW(core.FormActivate(), std::runtime_error);
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps share one core and run in this order, so each starts from what the earlier ones
    // left behind. The last click repeats the first one after everything else has been tried.
    const Step steps[] = {
        {"click", [&] { core.Image1Click(100, 120); }},
        {"box left", [&] { core.ScaleChange(); }},
        {"delete", [&] { core.List.Select(1), core.LocationListKeyUp(DeleteKeyCode); }},
        {"delete without selection",
         [&] { core.List.Select(-1), core.LocationListKeyUp(DeleteKeyCode); }},
        {"change name",
         [&] {
             // Both dialogs are confirmed so that the command gets as far as its Rescale, which is
             // the part that throws without a map.
             screen.dialogAnswers = {Confirm("New 1", 10, 20), Confirm("New 2", 30, 40)};
             EXPECT_THROW(core.ChangeScaleBtnClick(), std::runtime_error);
         }},
        {"add a location",
         [&] {
             screen.dialogAnswers = {Confirm("Added", 10, 20)};
             core.AddlocBtnClick();
         }},
        {"rescale", [&] { EXPECT_THROW(core.RescaleBtnClick(), std::runtime_error); }},
        {"click after all that", [&] { core.Image1Click(300, 300); }},
    };
    for (const Step& step : steps) {
        // The trace puts the step's name into a failure message, since the checks below are the
        // same for each step.
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(Ini(), kCalibratedSection);
        // A click that counted here would be taken for scale point 1 once a map is loaded.
        EXPECT_EQ(core.ScaleClicks, 0);
        EXPECT_TRUE(screen.dots.empty());
    }
    // A map that loads ends the refusal, and its section is read, not overwritten.
    screen.loadable.insert("USA.bmp");
    core.LoadMap("USA.bmp");
    EXPECT_TRUE(core.MapLoaded);
    EXPECT_FALSE(core.Scaling);
    // Leaving a scale-point box saves at once. Had the load not read the section first, this save
    // would put other values in place of Y1=60 and the stored list lines checked below.
    core.ScaleChange();
    EXPECT_NE(Ini().find("Y1=60\r\n"), std::string::npos);
    EXPECT_NE(Ini().find("ListItem02=Estcourt Station"), std::string::npos);
}

TEST_F(Commands, AStoredCalibrationIsReplayedWithoutASave) {
    folder.Write("Mercator.ini", kCalibratedSection);
    core.FormActivate();
    EXPECT_FALSE(core.Scaling);
    EXPECT_EQ(core.ScaleClicks, 2);
    EXPECT_EQ(core.ScaleLoc1Text, "Cape Alava, WA;   48 10  0 ;  -124 44  0 ");
    EXPECT_EQ(core.Scale1PixelCaption, "Pixel location Y=60, X=40");
    EXPECT_EQ(core.Scale2PixelCaption, "Pixel location Y=580, X=600");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Four Corners;   36 59 56 ;  -109  2 42 ",
                                        "Estcourt Station, ME;   47 27 58 ;  -69 13 47 "}));
    // Column 246 lies between the scale points' columns 40 and 600. Rows do not follow latitude
    // evenly: with the points at 48 10 N (row 60) and 24 31 15 N (row 580), plain proportion would
    // put 36 59 56 N near 60 + 520 * 11.17 / 23.65 = 306. Row 325 comes from the Mercator stretch.
    EXPECT_EQ(core.List.Record(0)->PixelX, 246);
    EXPECT_EQ(core.List.Record(0)->PixelY, 325);
    // The dots come in replay order, point 1 and then point 2, each as column and then row.
    EXPECT_EQ(screen.dots,
              (std::vector<Dot>{{40, 60, DotColour::Black}, {600, 580, DotColour::Black}}));
    EXPECT_EQ(Ini(), kCalibratedSection);  // nothing was written
    EXPECT_EQ(core.MarkX, -1);
}

TEST_F(Commands, Point2AloneIsNotReplayedAsPoint1) {
    std::string section = kCalibratedSection;
    // A coordinate of 0 means that the point has not been set, so X1=0 alone makes point 1
    // incomplete although Y1 is still 60.
    section.replace(section.find("X1=40"), 5, "X1=0");
    folder.Write("Mercator.ini", section);
    core.FormActivate();
    EXPECT_TRUE(core.Scaling);
    // Clicks are counted in order, so replaying point 2 with the count at 0 would store its
    // position as point 1. Replay therefore stops at the first incomplete point.
    EXPECT_EQ(core.ScaleClicks, 0);
    EXPECT_TRUE(screen.dots.empty());
    // The position of point 2 is still read into its record, though it was not replayed as a
    // click.
    EXPECT_EQ(core.ScaleLocs[1].PixelX, 600);
    EXPECT_EQ(core.SetScaleCaption, "Click 1st scale point:Cape Alava, WA");
    // The labels show this map's stored positions, so a save writes back what was stored.
    EXPECT_EQ(core.Scale1PixelCaption, "Pixel location Y=60, X=0");
    EXPECT_EQ(core.Scale2PixelCaption, "Pixel location Y=580, X=600");
    core.ScaleChange();
    EXPECT_NE(Ini().find("X1=0\r\n"), std::string::npos);
    EXPECT_NE(Ini().find("X2=600\r\n"), std::string::npos);
}

TEST_F(Commands, OnlyPoint1ReplayedAsksForPoint2) {
    std::string section = kCalibratedSection;
    // One zero coordinate is enough again, this time in Y. Point 1 is complete and is replayed,
    // which leaves the count at 1 and the calibration open.
    section.replace(section.find("Y2=580"), 6, "Y2=0");
    folder.Write("Mercator.ini", section);
    core.FormActivate();
    EXPECT_TRUE(core.Scaling);
    EXPECT_EQ(core.ScaleClicks, 1);
    EXPECT_EQ(core.SetScaleCaption, "Click 2nd scale point:Ballast Key, FL");
}

TEST_F(Commands, AFailedLoadChangesNothingAndTheShownMapStillRescales) {
    folder.Write("Mercator.ini", kCalibratedSection);
    core.FormActivate();
    const std::vector<std::string> lines = Lines();
    const std::string nonUtf8 = "/maps/K\xF6ln.bmp";  // a CP1252 file name
    // This name is made loadable so that only the check of the name can refuse it; the other path
    // fails because the screen cannot load it.
    screen.loadable.insert(nonUtf8);
    for (const std::string& path : {std::string("/nowhere/Broken.bmp"), nonUtf8}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(core.LoadMap(path), std::runtime_error);
        EXPECT_EQ(core.MapPath, "USA.bmp");
        EXPECT_EQ(core.MapName, "USA.bmp");
        EXPECT_EQ(core.MapPageCaption, "View map USA.bmp");
        EXPECT_EQ(Lines(), lines);
        EXPECT_FALSE(core.Scaling);
        EXPECT_NE(core.List.Record(0), nullptr);
    }
    EXPECT_EQ(screen.loads, std::vector<std::string>{"USA.bmp"});  // the bad name was not read
    // The shown map still works, and Rescale takes its marks off without reading it again.
    core.Image1Click(300, 300);
    // Two stored lines and the one added by the click make three, so the calibration still turns
    // clicks into locations.
    EXPECT_EQ(core.List.Count(), 3u);
    // The count is taken just before the Rescale, so the increase checked below belongs to it and
    // not to an earlier load.
    const int clears = screen.clears;
    core.RescaleBtnClick();
    EXPECT_EQ(screen.loads, std::vector<std::string>{"USA.bmp"});
    EXPECT_GT(screen.clears, clears);
    EXPECT_TRUE(core.Scaling);
    EXPECT_EQ(core.Scale1PixelCaption, "");
    EXPECT_EQ(Ini().find("K\xF6ln"), std::string::npos);
}

TEST_F(Commands, AMapFileNameThatIsNotUtf8IsRefusedWithARenameMessage) {
    // The letter l ends the hex escape. A digit or a letter from a to f in that place would be
    // read as part of it.
    const std::string path = "/maps/K\xF6ln.bmp";
    screen.loadable.insert(path);
    // The exception is caught by hand because its text is checked, not just its type.
    try {
        core.LoadMap(path);
        FAIL() << "loaded";
    } catch (const std::runtime_error& error) {
        // The bad byte is shown as the replacement character, which keeps the message itself valid
        // UTF-8, and the folder is left out of the name.
        EXPECT_EQ(std::string(error.what()),
                  "The name of the map file \"K\uFFFDln.bmp\" is not valid UTF-8. Please rename "
                  "the file and load it again.");
    }
    EXPECT_TRUE(screen.loads.empty());
    EXPECT_FALSE(core.MapLoaded);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Mercator.ini")));
}

TEST_F(Commands, LoadingAnotherMapClearsTheMarkAndReadsItsSection) {
    folder.Write("Mercator.ini", kCalibratedSection);
    screen.loadable.insert("/maps/Other.bmp");
    core.FormActivate();
    // A line is selected and clicked first so that there is a selection to clear; otherwise the -1
    // below would hold from start-up.
    core.List.Select(0);
    core.LocationListClick();
    core.LoadMap("/maps/Other.bmp");
    EXPECT_EQ(core.MapName, "Other.bmp");
    EXPECT_EQ(core.MapPageCaption, "View map Other.bmp");
    EXPECT_EQ(core.MarkX, -1);
    EXPECT_TRUE(core.List.Empty());
    EXPECT_EQ(core.SetScaleCaption, "New map: Define 2 scaling points below to establish scale");
}

TEST_F(Commands, RescaleKeepsTheLinesWithFreshRecords) {
    folder.Write("Mercator.ini", kCalibratedSection);
    core.FormActivate();
    core.List.Select(1);
    core.LocationListClick();
    // Only the address is kept for comparison. The Rescale replaces the record, so this pointer
    // must not be read afterwards.
    const TDefinedloc* before = core.List.Record(0);
    core.RescaleBtnClick();
    EXPECT_EQ(screen.loads.size(), 1u);  // the map is not read again
    EXPECT_TRUE(screen.dots.empty());
    EXPECT_EQ(core.List.Count(), 2u);
    ASSERT_NE(core.List.Record(0), nullptr);
    EXPECT_NE(core.List.Record(0), before);
    EXPECT_TRUE(core.Scaling);
    EXPECT_EQ(core.ScaleClicks, 0);
    EXPECT_EQ(core.MarkX, -1);
    // The stored name has a comma, as in the caption for the stored map above. The two spaces show
    // that the Rescale parsed the point's text again, which puts a space in place of the comma.
    EXPECT_EQ(core.SetScaleCaption, "Click 1st scale point:Cape Alava  WA");
    EXPECT_EQ(core.Scale1PixelCaption, "");
    EXPECT_EQ(core.Scale2PixelCaption, "");
    // Parsed after a completed calibration, the points keep their pixels.
    EXPECT_EQ(core.ScaleLocs[0].PixelX, 40);
    // Rescale itself does not save. The old calibration stays in the file until a later step, such
    // as a new scale click, writes it.
    EXPECT_EQ(Ini(), kCalibratedSection);
}

TEST_F(Commands, ChangeNameOrLatLong) {
    core.FormActivate();
    const std::size_t loads = screen.loads.size();

    // Cancel in the first dialog: nothing changes.
    screen.dialogAnswers = {Cancel};
    core.ChangeScaleBtnClick();
    // Cancel in the first dialog ends the command, so the second dialog is not opened.
    EXPECT_EQ(screen.dialogCaptions, std::vector<std::string>{"Scale point 1"});
    EXPECT_EQ(core.ScaleLocs[0].LocName, "Cape Alava  WA");

    // OK then Cancel: point 1 keeps its new values and line, no rescale, no save.
    screen.dialogAnswers = {Confirm("San Diego", 32.715833L, -117.1625L), Cancel};
    core.ChangeScaleBtnClick();
    EXPECT_EQ(screen.dialogCaptions.back(), "Scale point 2");
    EXPECT_EQ(core.ScaleLocs[0].LocName, "San Diego");
    // Seconds are rounded: 32.715833 gives 42.95 minutes, then 56.9988 seconds, shown as 57. For a
    // western longitude the sign stands on the degrees only, so -117.1625 becomes -117 9 45.
    EXPECT_EQ(core.ScaleLoc1Text, "San Diego;   32 42 57 ;  -117  9 45 ");
    EXPECT_EQ(screen.loads.size(), loads);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Mercator.ini")));

    // The dialog shows the point it edits; OK in both rescales.
    screen.dialogAnswers = {[](LocationEntry& e) { return e.LocName == "San Diego"; },
                            [](LocationEntry& e) {
                                EXPECT_EQ(e.LocName, "Ballast Key  FL");
                                e = LocationEntry{"Estcourt", 47.466111L, -69.229722L};
                                return true;
                            }};
    // The first answer confirms only if the dialog opens with San Diego, kept from the round
    // before. Any other name would act as Cancel, and the new text for point 2 would not appear.
    core.ChangeScaleBtnClick();
    EXPECT_EQ(core.ScaleLoc2Text, "Estcourt;   47 27 58 ;  -69 13 47 ");
    EXPECT_EQ(screen.loads.size(), loads);  // rescaled without reading the map again
    EXPECT_TRUE(screen.dots.empty());
    EXPECT_EQ(core.SetScaleCaption, "Click 1st scale point:San Diego");
    EXPECT_EQ(core.Scale1PixelCaption, "");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Commands, DeleteKey) {
    struct Row {
        const char* name;
        int selected;
        std::vector<std::string> after;
        int selectedAfter;
    };
    // Selection stays at the same index, so deleting B at 1 selects C, which moves up to 1.
    // Deleting C at 2 leaves indexes 0 and 1, so the selection falls back to 1.
    const Row rows[] = {
        {"middle line", 1, {"A; 1; 1", "C; 3; 3"}, 1},
        {"last line", 2, {"A; 1; 1", "B; 2; 2"}, 1},
        {"no selection", -1, {"A; 1; 1", "B; 2; 2", "C; 3; 3"}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row builds its list anew, because the key press of the row before has changed both
        // the lines and the selection.
        core.List.Clear();
        for (const char* line : {"A; 1; 1", "B; 2; 2", "C; 3; 3"}) {
            core.List.Append(line);
        }
        core.List.Select(row.selected);
        core.LocationListKeyUp(DeleteKeyCode);
        EXPECT_EQ(Lines(), row.after);
        EXPECT_EQ(core.List.Selected(), row.selectedAfter);
    }
    // Any other key does nothing; the only line leaves an empty list with nothing selected.
    core.List.Clear();
    core.List.Append("only; 1; 1");
    core.List.Select(0);
    core.LocationListKeyUp(45);
    EXPECT_EQ(core.List.Count(), 1u);
    core.LocationListKeyUp(DeleteKeyCode);
    EXPECT_TRUE(core.List.Empty());
    // Index 0 no longer exists in an empty list, so the selection has to become -1 and cannot stay
    // where it was.
    EXPECT_EQ(core.List.Selected(), -1);
    EXPECT_EQ(Ini().find("ListItem01"), std::string::npos);
}

}  // namespace
