// quillmap-tool calibrate and residuals: a map calibrated from a table of points, as the window
// then maps it, and bad input by the tool's contract.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "support/TempFolder.h"
#include "tool/ToolSupport.h"

namespace {

// The section lists a place but holds no scale points, so the map starts uncalibrated. The refusal
// tests compare the file with this text byte for byte, line endings included.
const char* const kSection = "[USA.bmp]\r\nListItem01=Four Corners;   36 59 56 ;  -109  2 42 \r\n";

// Where a place lies on the USA map turned counter-clockwise by 1 degree about (320, 320).
void Turned(long double latitude, long double longitude, long double& x, long double& y) {
    const long double t = DegToRad(1.0L);
    // u and v are the pixel offsets from (320, 320) before the turn: projected (-103, 45) lies on
    // that centre, at 13.09 pixels a unit. v is negated because projected y grows northwards and
    // pixel y downwards.
    const long double u = (MercatorX(longitude) + 103) * 13.09L;
    const long double v = -(MercatorY(latitude) - 45) * 13.09L;
    // With u = 100 and v = 0 the result is about (419.98, 318.25): a point right of the centre
    // moves up, which is counter-clockwise on the screen.
    x = 320 + u * std::cos(t) + v * std::sin(t);
    y = 320 - u * std::sin(t) + v * std::cos(t);
}

struct Place {
    const char* Name;
    long double Latitude;
    long double Longitude;
};
// The order matters: PointsCsv rounds the pixels of the first two, which serve as the scale
// points. Their names contain a comma and therefore carry CSV quotes.
const Place kPoints[] = {{"\"Cape Alava, WA\"", 48.1666666666667L, -124.733333333333L},
                         {"\"Ballast Key, FL\"", 24.5208333333333L, -81.9636111111111L},
                         {"Estcourt", 47.4661111111L, -69.2297222222L},
                         {"San Diego", 32.53L, -117.12L}};

std::string PointsCsv() {
    std::string csv = "name,latitude,longitude,pixel_x,pixel_y\n";
    for (std::size_t i = 0; i < 4; ++i) {
        long double x = 0;
        long double y = 0;
        Turned(kPoints[i].Latitude, kPoints[i].Longitude, x, y);
        if (i < 2) {  // the scale points lie on whole pixels
            // Rounding shifts a point by up to half a pixel on each axis, so the four points no
            // longer fit the turned map exactly and the tests need tolerances.
            x = std::round(x);
            y = std::round(y);
        }
        std::ostringstream row;
        // The default of six significant digits would cut -124.733333333333 to -124.733.
        row.precision(12);
        row << kPoints[i].Name << "," << kPoints[i].Latitude << "," << kPoints[i].Longitude << ","
            << x << "," << y << "\n";
        csv += row.str();
    }
    return csv;
}

// Each test works on its own copy of the bitmap and a fresh settings file, so a calibration never
// reaches the bundled data or another test.
class CalibrateTool : public ::testing::Test {
  protected:
    TempFolder folder;
    CalibrateTool() {
        std::filesystem::copy_file(std::filesystem::path(QUILLMAP_BUNDLED_DATA) / "USA.bmp",
                                   folder.Path() / "USA.bmp");
        folder.Write("Mercator.ini", kSection);
    }
    ProgramResult Tool(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin() + 1, {"--settings", folder.File("Mercator.ini")});
        return RunTool(args, input);
    }
};

TEST_F(CalibrateTool, CalibratesATurnedMapThatTheWindowThenReads) {
    const ProgramResult run =
        Tool({"calibrate", "--transform", "conformal", "USA.bmp", "-"}, PointsCsv());
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::istringstream lines(run.Out);
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);) {
        out.push_back(line);
    }
    ASSERT_GE(out.size(), 8u) << run.Out;
    EXPECT_EQ(out[0].rfind("name\tlatitude\tlongitude\tx\ty\tdX\tdY\tresidual_px", 0), 0u);
    // The quotes are gone from the name, and the angles are in degrees, minutes and seconds:
    // 48.1666667 is 48 10 0 and -124.7333333 is -124 44 0.
    EXPECT_EQ(out[1].rfind("Cape Alava, WA\t48 10  0\t-124 44  0\t", 0), 0u) << out[1];
    EXPECT_EQ(out[7], "transform: conformal, projection: spherical");
    // The window's core over the same file: the conformal fit of four points, Four Corners' pixel
    // read back within a pixel of Four Corners.
    WindowCore window(folder.Folder(), "USA.bmp");
    ASSERT_TRUE(window.core.FitResult) << window.core.FitProblem;
    // Two of the four rows are held as scale points, which leaves two control points.
    EXPECT_EQ(window.core.ControlPoints.size(), 2u);
    EXPECT_NEAR(window.core.FitResult->Fit.RotationDegrees(), 1, 0.05L);
    long double x = 0;
    long double y = 0;
    // Four Corners as kSection lists it: 36 + 59/60 + 56/3600 = 36.9988889 and -(109 + 2/60 +
    // 42/3600) = -109.045.
    Turned(36.9988888889L, -109.045L, x, y);
    const auto readout = window.core.ClickReadout(static_cast<std::int32_t>(std::lround(x)),
                                                  static_cast<std::int32_t>(std::lround(y)));
    ASSERT_TRUE(readout);
    long double backX = 0;
    long double backY = 0;
    Turned(readout->Latitude, readout->Longitude, backX, backY);
    // Rounding the click to whole pixels alone can move it by up to 0.71 pixels, so the limit of 1
    // leaves little room for error in the fit.
    EXPECT_LT(std::hypot(backX - x, backY - y), 1);
    // residuals prints the same table.
    const ProgramResult residuals = Tool({"residuals", "USA.bmp"});
    EXPECT_EQ(residuals.Status, 0) << residuals.Err;
    // This run gets no table of points, so equal output shows that calibrate stored what it
    // printed.
    EXPECT_EQ(residuals.Out, run.Out);
}

// The projection comparison closes the output: its sentence, and under the axis fit the line
// saying it was made with one scale (a conformal fit), which the other two fits need not say.
class CalibrateComparison : public CalibrateTool,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(CalibrateComparison, SaysWhichFitTheProjectionsWereComparedWith) {
    const std::string transform = GetParam();
    const ProgramResult run =
        Tool({"calibrate", "--transform", transform, "USA.bmp", "-"}, PointsCsv());
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string note = "(compared with one scale: conformal fit)\n";
    const std::size_t at = run.Out.find("transform: " + transform + ", projection: spherical\n");
    ASSERT_NE(at, std::string::npos) << run.Out;
    // Only the text from the transform line on is examined, so a match in the table above cannot
    // satisfy the checks.
    const std::string comparison = run.Out.substr(at);
    EXPECT_NE(comparison.find("fits"), std::string::npos) << comparison;
    // The newline put before the note demands that it be a whole line, and the last one.
    const bool noted = comparison.size() > note.size() && comparison.ends_with("\n" + note);
    // Comparing the two truth values checks both directions: the axis fit must have the note and
    // the other fits must not.
    EXPECT_EQ(noted, transform == "axis") << comparison;
    EXPECT_EQ(Tool({"residuals", "USA.bmp"}).Out, run.Out);
}

// Each value serves both as the --transform argument and as the name looked for in the output.
INSTANTIATE_TEST_SUITE_P(Transforms, CalibrateComparison,
                         testing::Values("axis", "conformal", "affine"));

// Name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores. ErrHas is a piece of the expected message, not the whole of it.
struct BadCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    int Status;
    const char* ErrHas;
};

class CalibrateBadInput : public CalibrateTool, public ::testing::WithParamInterface<BadCase> {};

TEST_P(CalibrateBadInput, IsRefusedAndNothingIsStored) {
    const BadCase& c = GetParam();
    const ProgramResult run = Tool(c.Args, c.Input);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_NE(run.Err.find(c.ErrHas), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    // The settings must be unchanged even when earlier rows of the table were good, so a refused
    // table leaves no partial calibration behind.
    EXPECT_EQ(folder.Read("Mercator.ini"), kSection);
}

const std::string kHeader = "name,latitude,longitude,pixel_x,pixel_y\n";

// Row numbers in the messages count the header as row 1: in bad_angle the faulty B line is row 3.
// Faults in the table give status 1; a wrong option value, a missing argument or an unknown map
// gives 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, CalibrateBadInput,
    testing::Values(BadCase{"bad_angle",
                            {"calibrate", "USA.bmp", "-"},
                            kHeader + "A,48 10 N,124 44 W,40,60\nB,24 x,81 W,600,580\n",
                            1,
                            "row 3"},
                    BadCase{
                        "bad_pixel",
                        {"calibrate", "USA.bmp", "-"},
                        kHeader + "A,48 10 N,124 44 W,40,60\nB,24 N,81 W,600,5,80\nC,30,-90,1,2z\n",
                        1,
                        "row 4"},
                    BadCase{"missing_column",
                            {"calibrate", "USA.bmp", "-"},
                            "name,latitude,longitude,x,y\n",
                            1,
                            "no column pixel_x"},
                    BadCase{"fractional_scale_point",
                            {"calibrate", "USA.bmp", "-"},
                            kHeader + "A,48 10 N,124 44 W,40.5,60\nB,24 N,81 W,600,580\n",
                            1,
                            "whole numbers above 0"},
                    BadCase{"one_point",
                            {"calibrate", "USA.bmp", "-"},
                            kHeader + "A,48 10 N,124 44 W,40,60\n",
                            1,
                            "scale points"},
                    BadCase{"unknown_transform",
                            {"calibrate", "--transform", "skew", "USA.bmp", "-"},
                            "",
                            2,
                            "--transform"},
                    BadCase{"unknown_projection",
                            {"calibrate", "--projection", "lambert", "USA.bmp", "-"},
                            "",
                            2,
                            "--projection"},
                    BadCase{"no_file", {"calibrate", "USA.bmp"}, "", 2, "usage"},
                    BadCase{"unknown_map", {"residuals", "Nowhere.bmp"}, "", 2, "Nowhere.bmp"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.Name); });

}  // namespace
