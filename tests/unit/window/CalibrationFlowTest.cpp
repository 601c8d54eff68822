// The window's calibration, clicks, highlights and list commands, driven through a fake screen.

#include <gtest/gtest.h>

#include "angles/UAngles.h"
#include "unit/window/CoreFixture.h"

#include "angles/UAngles.h"

#include <cmath>

namespace {

double D(long double v) {
    return static_cast<double>(v);
}

class CalibrationFlow : public CoreFixture {
  protected:
    // The default texts parsed, waiting for scale point 1, as after start-up on a map without
    // settings but with the five default lines still in the list.
    void StartScaling() {
        core.MapLoaded = true;
        core.ParseAllLocations();
        core.Scaling = true;
        core.ScaleClicks = 0;
        core.MarkX = -1;
    }
    void Calibrate() {
        StartScaling();
        core.Image1Click(40, 60);
        core.Image1Click(600, 580);
    }
};

TEST_F(CalibrationFlow, WorkedCalibration) {
    Calibrate();
    EXPECT_EQ(core.Scale1PixelCaption, "Pixel location Y=60, X=40");
    EXPECT_EQ(core.Scale2PixelCaption, "Pixel location Y=580, X=600");
    EXPECT_EQ(core.SetScaleCaption,
              "Scaling complete. Click a point to see its Lat Long or a  list location to see it "
              "on the map.");
    EXPECT_FALSE(core.Scaling);
    EXPECT_NEAR(D(core.ScaleLocs[0].ProjX), -124.733333, 1e-6);
    EXPECT_NEAR(D(core.ScaleLocs[1].ProjX), -81.963611, 1e-6);
    EXPECT_NEAR(D(core.ScaleLocs[0].ProjY), 55.108293, 1e-6);
    EXPECT_NEAR(D(core.ScaleLocs[1].ProjY), 25.305574, 1e-6);
    EXPECT_NEAR(D(core.XScale), 13.093375, 1e-6);
    EXPECT_NEAR(D(core.YScale), -17.448072, 1e-6);
    EXPECT_EQ(screen.dots,
              (std::vector<Dot>{{40, 60, DotColour::Black}, {600, 580, DotColour::Black}}));

    // Four Corners, the third default line, by re-projection.
    const TDefinedloc* fourCorners = core.List.Record(2);
    ASSERT_NE(fourCorners, nullptr);
    EXPECT_NEAR(D(fourCorners->ProjY), 39.875783, 1e-6);
    EXPECT_EQ(fourCorners->PixelX, 246);
    EXPECT_EQ(fourCorners->PixelY, 325);

    // A click on the calibrated map.
    core.Image1Click(300, 300);
    ASSERT_EQ(core.List.Count(), 6u);
    EXPECT_EQ(core.List.Text(5), "Clicked point;   38 10 11 ;  -104 52 33 ");
    const TDefinedloc* clicked = core.List.Record(5);
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(clicked->LocName, "Clicked point");
    EXPECT_NEAR(D(clicked->Latitude), 38.169627, 1e-6);
    EXPECT_NEAR(D(clicked->Longitude), -104.875962, 1e-6);
    EXPECT_EQ(clicked->PixelX, 300);
    EXPECT_EQ(clicked->PixelY, 300);
    EXPECT_EQ(core.List.Selected(), 5);
    EXPECT_EQ(screen.dots.back(), (Dot{300, 300, DotColour::Red}));
    EXPECT_NE(Ini().find("ListItem06=Clicked point;   38 10 11 ;  -104 52 33 \r\n"),
              std::string::npos);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CalibrationFlow, ScaleCheckShowsFromCompletionUntilRescaleOrMapLoad) {
    StartScaling();
    EXPECT_EQ(core.ScaleCheckCaption, "");
    core.Image1Click(40, 60);
    EXPECT_EQ(core.ScaleCheckCaption, "") << "not before the calibration completes";
    core.Image1Click(600, 580);
    EXPECT_EQ(core.ScaleCheckCaption.rfind("x/y scale 0.750: not a Mercator map", 0), 0u)
        << core.ScaleCheckCaption;
    // The status label keeps its own text.
    EXPECT_EQ(core.SetScaleCaption.rfind("Scaling complete.", 0), 0u);
    screen.loadable.insert(core.MapPath);
    core.RescaleBtnClick();
    EXPECT_EQ(core.ScaleCheckCaption, "");
    // Clicks where the two places lie on a true Mercator map at one scale: 100 pixels per
    // projected degree on both axes.
    const long double x1 = MercatorX(core.ScaleLocs[0].Longitude);
    const long double y1 = MercatorY(core.ScaleLocs[0].Latitude);
    const long double x2 = MercatorX(core.ScaleLocs[1].Longitude);
    const long double y2 = MercatorY(core.ScaleLocs[1].Latitude);
    core.Image1Click(10, 10);
    core.Image1Click(10 + static_cast<int>(std::lround((x2 - x1) * 100)),
                     10 + static_cast<int>(std::lround((y1 - y2) * 100)));
    EXPECT_EQ(core.ScaleCheckCaption, "x/y scale 1.000: fits a Mercator map");
    screen.loadable.insert(folder.Folder() + "Other.bmp");
    core.LoadMap(folder.Folder() + "Other.bmp");
    EXPECT_EQ(core.ScaleCheckCaption, "");
}

TEST_F(CalibrationFlow, TypedLocationIsPlacedRelativeToScalePoint2) {
    Calibrate();
    screen.dialogAnswers.push_back(Confirm("Four Corners", 36.998889L, -109.045L));
    core.AddlocBtnClick();
    EXPECT_EQ(screen.dialogCaptions.back(), "Enter information for new Location List entry");
    ASSERT_EQ(core.List.Count(), 6u);
    EXPECT_EQ(core.List.Text(5), "Four Corners;   36 59 56 ;  -109  2 42 ");
    EXPECT_EQ(core.List.Record(5)->PixelX, 246);
    EXPECT_EQ(core.List.Record(5)->PixelY, 326);  // one below the re-projection's row
}

// An import adds each place as Add a location adds a typed one: the same pixel, the exact angles
// in its record, and the same line but for the precision of its angles, which an imported place
// keeps beyond whole seconds; the last one is selected and highlighted, and the section then
// holds every line.
TEST_F(CalibrationFlow, AddLocationsAddsEachPlaceAsTheAddButtonDoes) {
    Calibrate();
    std::vector<TDefinedloc> places(2);
    places[0].LocName = "Four Corners";
    places[0].Latitude = 36.998889L;
    places[0].Longitude = -109.045L;
    places[1].LocName = "Łódź, PL";
    places[1].Latitude = 51.77L;
    places[1].Longitude = 19.45L;
    core.AddLocations(places);
    ASSERT_EQ(core.List.Count(), 7u);
    EXPECT_EQ(core.List.Text(5), "Four Corners;   36 59 56.0004 ;  -109  2 42 ");
    EXPECT_EQ(core.List.Record(5)->PixelX, 246);
    EXPECT_EQ(core.List.Record(5)->PixelY, 326);  // the typed-location mapping's row
    EXPECT_EQ(core.List.Record(5)->Latitude, 36.998889L);
    EXPECT_EQ(core.List.Text(6), "Łódź, PL;   51 46 12 ;   19 27  0 ");
    const PixelPosition lodz = core.TypedLocationPixel(51.77L, 19.45L);
    EXPECT_EQ(core.List.Record(6)->PixelX, lodz.X);
    EXPECT_EQ(core.List.Record(6)->PixelY, lodz.Y);
    EXPECT_EQ(core.List.Selected(), 6);
    EXPECT_EQ(screen.dots.back(), (Dot{lodz.X, lodz.Y, DotColour::Red}));
    EXPECT_NE(Ini().find("ListItem06=Four Corners;   36 59 56.0004 ;  -109  2 42 \r\n"
                         "ListItem07=Łódź, PL;   51 46 12 ;   19 27  0 \r\n"),
              std::string::npos)
        << Ini();

    // The same place through the dialog gives the same pixel, its line in whole seconds.
    screen.dialogAnswers.push_back(Confirm("Four Corners", 36.998889L, -109.045L));
    core.AddlocBtnClick();
    EXPECT_EQ(core.List.Text(7), "Four Corners;   36 59 56 ;  -109  2 42 ");
    EXPECT_EQ(core.List.Record(7)->PixelY, core.List.Record(5)->PixelY);
}

TEST_F(CalibrationFlow, AddLocationsDoesNothingUntilCalibrated) {
    StartScaling();
    std::vector<TDefinedloc> places(1);
    places[0].LocName = "A";
    core.AddLocations(places);
    EXPECT_EQ(core.List.Count(), 5u);
    EXPECT_EQ(Ini(), "");
    EXPECT_FALSE(core.Calibrated());
}

TEST_F(CalibrationFlow, AddButtonRefusesUntilCalibratedAndCancelAddsNothing) {
    StartScaling();
    core.AddlocBtnClick();
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Click scaling points first"});
    EXPECT_TRUE(screen.dialogCaptions.empty());

    core.Image1Click(40, 60);
    core.Image1Click(600, 580);
    screen.dialogAnswers.push_back(Cancel);
    core.AddlocBtnClick();
    EXPECT_EQ(core.List.Count(), 5u);
}

TEST_F(CalibrationFlow, CompletionTestFailsForAPairInColumnOrRowZero) {
    struct Row {
        int x1, y1, x2, y2;
    };
    for (const Row row : {Row{0, 60, 0, 580}, Row{40, 0, 600, 0}}) {
        StartScaling();
        core.Image1Click(row.x1, row.y1);
        core.Image1Click(row.x2, row.y2);
        EXPECT_TRUE(core.Scaling);
        EXPECT_EQ(core.ScaleClicks, 2);
        EXPECT_EQ(core.SetScaleCaption, "Click 2nd scale point:Ballast Key  FL");
        EXPECT_EQ(core.Scale2PixelCaption,
                  "Pixel location Y=" + std::to_string(row.y2) + ", X=" + std::to_string(row.x2));
        EXPECT_TRUE(messages.messages.empty());

        // There is no third scale point: the next click starts over and records nothing.
        const std::size_t dots = screen.dots.size();
        core.Image1Click(300, 300);
        EXPECT_EQ(core.ScaleClicks, 0);
        EXPECT_TRUE(core.Scaling);
        EXPECT_EQ(core.SetScaleCaption, "Scaling restarted. Click 1st scale point:Cape Alava  WA");
        EXPECT_EQ(screen.dots.size(), dots);
        EXPECT_EQ(core.List.Count(), 5u);
    }
}

// The other side of the test above: one scale point alone in column or row 0 is a clicked
// point like any other, and the pair completes the calibration and is saved. Each row rescales
// the stored map and clicks the pair; a click after it adds a place.
TEST_F(CalibrationFlow, OneScalePointInColumnOrRowZeroCompletesTheCalibration) {
    struct Row {
        const char* what;
        int x1, y1, x2, y2;
    };
    folder.Write("Mercator.ini", kCalibratedSection);
    core.FormActivate();
    ASSERT_TRUE(core.Calibrated());
    // Each point away from where the row before put it, so that every click is saved.
    for (const Row row :
         {Row{"point 1 in column 0", 0, 70, 610, 590}, Row{"point 2 in column 0", 50, 80, 0, 600},
          Row{"point 1 in row 0", 60, 0, 620, 610}, Row{"point 2 in row 0", 70, 90, 630, 0}}) {
        SCOPED_TRACE(row.what);
        core.RescaleBtnClick();
        ASSERT_FALSE(core.Calibrated());
        core.Image1Click(row.x1, row.y1);
        core.Image1Click(row.x2, row.y2);
        EXPECT_TRUE(core.Calibrated());
        EXPECT_EQ(core.SetScaleCaption.rfind("Scaling complete.", 0), 0u) << core.SetScaleCaption;
        const std::string ini = Ini();
        for (const std::string& key :
             {"X1=" + std::to_string(row.x1), "Y1=" + std::to_string(row.y1),
              "X2=" + std::to_string(row.x2), "Y2=" + std::to_string(row.y2)}) {
            EXPECT_NE(ini.find(key + "\r\n"), std::string::npos) << key;
        }
        const std::size_t lines = core.List.Count();
        core.Image1Click(300, 300);
        ASSERT_EQ(core.List.Count(), lines + 1);
        EXPECT_EQ(core.List.Text(lines).rfind("Clicked point;", 0), 0u) << core.List.Text(lines);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CalibrationFlow, DegenerateScalePointsAreRefused) {
    StartScaling();
    core.ScaleLocs[1].Longitude = core.ScaleLocs[0].Longitude;
    core.Image1Click(40, 60);
    core.Image1Click(600, 580);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("same longitude"), std::string::npos);
    EXPECT_TRUE(core.Scaling);
    EXPECT_EQ(core.ScaleClicks, 0);
    EXPECT_EQ(core.SetScaleCaption, "Click 1st scale point:Cape Alava  WA");
    EXPECT_TRUE(std::isfinite(core.XScale));

    // Clicked in one pixel column: the scale would be zero and the inverse would divide by it.
    messages.messages.clear();
    StartScaling();
    core.Image1Click(40, 60);
    core.Image1Click(40, 580);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("same pixel column"), std::string::npos);
    EXPECT_TRUE(core.Scaling);
}

TEST_F(CalibrationFlow, NoSaveWhenAScalePointIsClickedOnItsStoredPixel) {
    StartScaling();
    core.ScaleLocs[0].PixelX = 40;
    core.ScaleLocs[0].PixelY = 60;
    core.Image1Click(40, 60);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Mercator.ini")));
    core.Image1Click(600, 580);  // a new position for point 2: saved
    EXPECT_NE(Ini().find("X2=600"), std::string::npos);
}

TEST_F(CalibrationFlow, HighlightTurnsThePreviousRedDotBlack) {
    Calibrate();
    screen.dots.clear();
    core.List.Select(2);
    core.LocationListClick();
    core.List.Select(3);
    core.LocationListClick();
    const TDefinedloc& a = *core.List.Record(2);
    const TDefinedloc& b = *core.List.Record(3);
    EXPECT_EQ(screen.dots, (std::vector<Dot>{{a.PixelX, a.PixelY, DotColour::Red},
                                             {a.PixelX, a.PixelY, DotColour::Black},
                                             {b.PixelX, b.PixelY, DotColour::Red}}));
    EXPECT_EQ(core.MarkX, b.PixelX);
    EXPECT_EQ(core.MarkY, b.PixelY);
}

// The red mark goes black when the next place is highlighted wherever it was, on the map's
// first column and first row too: each row clicks a place there, then another place.
TEST_F(CalibrationFlow, AMarkOnTheMapsEdgeTurnsBlackAtTheNextHighlight) {
    struct Row {
        const char* what;
        int x, y;
    };
    folder.Write("Mercator.ini", kCalibratedSection);
    core.FormActivate();
    ASSERT_TRUE(core.Calibrated());
    for (const Row row : {Row{"column 0", 0, 300}, Row{"row 0", 300, 0}, Row{"corner", 0, 0},
                          Row{"inside", 1, 1}}) {
        SCOPED_TRACE(row.what);
        core.Image1Click(row.x, row.y);
        screen.dots.clear();
        core.Image1Click(200, 200);
        EXPECT_EQ(screen.dots,
                  (std::vector<Dot>{{row.x, row.y, DotColour::Black}, {200, 200, DotColour::Red}}));
        // Selecting the edge place's line marks it again; the click's mark goes black.
        core.List.Select(static_cast<int>(core.List.Count()) - 2);
        screen.dots.clear();
        core.LocationListClick();
        EXPECT_EQ(screen.dots,
                  (std::vector<Dot>{{200, 200, DotColour::Black}, {row.x, row.y, DotColour::Red}}));
        screen.dots.clear();
        core.Image1Click(200, 200);
        EXPECT_EQ(screen.dots.front(), (Dot{row.x, row.y, DotColour::Black}));
    }
}

TEST_F(CalibrationFlow, SelectingALineWithoutARecordOrWithEmptyTextDoesNothing) {
    core.List.Append("not; a; place");
    core.List.Append("");
    Calibrate();  // the bad line gets no record, and the re-projection skips it
    ASSERT_EQ(core.List.Record(5), nullptr);
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Invalid character in degrees field in string  a",
                                        "Location 6(not; a; place) is invalid"}));
    screen.dots.clear();
    for (const int line : {5, 6}) {
        core.List.Select(line);
        core.LocationListClick();
    }
    EXPECT_TRUE(screen.dots.empty());
    // The single-space default line does carry a record and is highlighted.
    core.List.Select(4);
    core.LocationListClick();
    EXPECT_EQ(screen.dots.size(), 1u);
}

TEST_F(CalibrationFlow, ParseAllLocationsStopsAtABadScalePoint) {
    core.ScaleLoc2Text = "Each point requires: Placename; latitude; Longitude";
    core.ParseAllLocations();
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Invalid character in degrees field in string  latitude",
                                        "Scalelocation 2 is invalid format"}));
    EXPECT_EQ(core.ScaleLocs[1].LocName, "Each point requires  Placename");
    for (std::size_t k = 0; k < core.List.Count(); ++k) {
        EXPECT_EQ(core.List.Record(k), nullptr) << k;
    }
}

TEST_F(CalibrationFlow, SeveralBadLinesGiveMessagesInListOrder) {
    core.List.Append("B; x; 1");
    core.List.Append("C; 1");
    core.ParseAllLocations();
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Invalid character in degrees field in string  x",
                                        "Location 6(B; x; 1) is invalid",
                                        "Location 7(C; 1) is invalid"}));
    EXPECT_NE(core.List.Record(4), nullptr);
}

}  // namespace

namespace {

// The readout of a pixel is what a click there adds: the same angles, the same texts, and
// nothing changed by asking; while scale points are recorded there is no readout.
TEST_F(CalibrationFlow, ClickReadoutIsWhatAClickAdds) {
    StartScaling();
    EXPECT_FALSE(core.ClickReadout(300, 300).has_value());
    core.Image1Click(40, 60);
    EXPECT_FALSE(core.ClickReadout(300, 300).has_value());
    core.Image1Click(600, 580);
    const struct {
        std::int32_t x, y;
    } pixels[] = {{300, 300}, {0, 0}, {40, 60}, {637, 648}, {-20, 5000}};
    for (const auto& pixel : pixels) {
        const std::string settings = Ini();
        const std::size_t lines = core.List.Count();
        const auto readout = core.ClickReadout(pixel.x, pixel.y);
        ASSERT_TRUE(readout.has_value());
        EXPECT_EQ(core.List.Count(), lines);
        EXPECT_EQ(Ini(), settings);
        core.Image1Click(pixel.x, pixel.y);
        const TDefinedloc* added = core.List.Record(core.List.Count() - 1);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(core.List.Text(core.List.Count() - 1), "Clicked point; " + readout->AnglesText);
        EXPECT_EQ(readout->Latitude, added->Latitude);
        EXPECT_EQ(readout->Longitude, added->Longitude);
        EXPECT_EQ(readout->ScaleFactor, MercatorScaleFactor(added->Latitude));
    }
    EXPECT_NEAR(D(core.ClickReadout(300, 300)->ScaleFactor), 1.271966, 1e-6);  // 38.17 degrees
}

}  // namespace

namespace {
// After a Rescale the first scale point's save writes point 2's cleared label as 0, 0; a second
// click on point 2's old pixel must store it again, or the map comes back uncalibrated.
TEST_F(CalibrationFlow, RecalibratingWithPointTwoOnItsOldPixelKeepsItStored) {
    screen.loadable.insert(folder.Folder() + "USA.bmp");
    core.LoadMap(folder.Folder() + "USA.bmp");
    core.ScaleLoc1Text = "Cape Alava, WA; 48 10 N; 124 44 W";
    core.ScaleLoc2Text = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
    core.ParseAllLocations();
    core.Image1Click(40, 60);
    core.Image1Click(600, 580);
    core.RescaleBtnClick();
    core.Image1Click(45, 65);    // point 1 moves
    core.Image1Click(600, 580);  // point 2 where it was
    ASSERT_TRUE(core.Calibrated());
    const std::string ini = Ini();
    EXPECT_NE(ini.find("Y2=580\r\nX2=600\r\n"), std::string::npos) << ini;
    FakeScreen again;
    again.loadable.insert(folder.Folder() + "USA.bmp");
    MainWindowCore restarted(again, folder.Folder());
    restarted.DecimalSeparator = [] { return '.'; };
    restarted.LoadMap(folder.Folder() + "USA.bmp");
    EXPECT_TRUE(restarted.Calibrated());
}
}  // namespace
