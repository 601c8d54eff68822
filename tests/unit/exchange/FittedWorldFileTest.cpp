// World files of fitted maps: the rotation terms of a turned scan, and the CRS of each
// projection, checked with GDAL's own reading of the files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "angles/UAngles.h"
#include "exchange/WorldFile.h"
#include "model/Calibration.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

// A 3-degree turned map in `projection`, fitted from five points placed exactly.
PlaneFit TurnedFit(MapProjection projection) {
    // Five places around longitude -103, some on each side, give the fit more points than a turn,
    // a scale and a shift need.
    std::vector<FitPoint> points;
    const long double t = DegToRad(3.0L);
    const long double places[][2] = {{48, -124}, {25, -81}, {37, -109}, {47, -69}, {30, -97}};
    for (const auto& p : places) {
        // 13 pixels per degree east of -103, so longitude -81 gives u = 22 x 13 = 286. The next
        // line negates v because pixel rows grow downwards while latitudes grow upwards.
        const long double u = (p[1] + 103) * 13;
        const long double v = -(ProjectLatitude(projection, p[0]) - 45) * 13;
        // Turns (u, v) by t about pixel (320, 320). A conformal transform holds just such a turn
        // with one scale and a shift, so it can meet these points exactly.
        points.push_back(FitPoint{"", p[0], p[1], 320 + u * std::cos(t) + v * std::sin(t),
                                  320 - u * std::sin(t) + v * std::cos(t)});
    }
    return *FitPoints(points, FitTransform::Conformal, projection).Fit;
}

class FittedWorldFile : public testing::TestWithParam<MapProjection> {};

// Takes one pixel through two paths: the exported files read by gdaltransform, and the program's
// own PointToAngles. Agreement shows that the world file and the .prj describe the same map as the
// calibration.
TEST_P(FittedWorldFile, GdalReadsBackWhatAClickReads) {
    const MapProjection projection = GetParam();
    const ScaleReference reference = ReferenceOfFit(TurnedFit(projection));
    const WorldFileParameters p = WorldFileFor(reference);
    EXPECT_NE(p.B, 0);  // the rotation terms of a turned map
    EXPECT_NE(p.D, 0);
    TempFolder folder;
    std::filesystem::copy_file(
        std::filesystem::path(QUILLMAP_TEST_DATA).parent_path().parent_path() / "data" / "USA.bmp",
        folder.Path() / "map.bmp");
    ExportWorldFile(reference, folder.File("map.bmp"), folder.Folder());
    const std::string prj = folder.Read("map.prj");
    // Indexed by the enum's value, so the names must stay in the order of MapProjection.
    const char* const expected[] = {"Web_Mercator", "World_Mercator", "GCS_WGS_1984"};
    EXPECT_NE(prj.find(expected[static_cast<int>(projection)]), std::string::npos) << prj;
    // gdaltransform takes raster pixel/line: program pixel (x, y) is (x + 0.5, y + 0.5).
    const long double x = 250;
    const long double y = 330;
    std::ostringstream input;
    // 17 digits carry a double through text without loss.
    input.precision(17);
    input << static_cast<double>(x + 0.5L) << " " << static_cast<double>(y + 0.5L) << "\n";
    const ProgramResult run =
        RunProgram({"gdaltransform", "-t_srs", "EPSG:4326", "-output_xy", folder.File("map.bmp")},
                   input.str());
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::istringstream out(run.Out);
    long double lon = 0;
    long double lat = 0;
    out >> lon >> lat;
    long double latitude = 0;
    long double longitude = 0;
    PointToAngles(x, y, reference, latitude, longitude);
    // 1e-7 degree of latitude is about a centimetre on the ground.
    EXPECT_NEAR(lon, longitude, 1e-7L);
    EXPECT_NEAR(lat, latitude, 1e-7L);
}

INSTANTIATE_TEST_SUITE_P(Projections, FittedWorldFile,
                         testing::Values(MapProjection::Spherical, MapProjection::Ellipsoidal,
                                         MapProjection::Equirectangular),
                         [](const testing::TestParamInfo<MapProjection>& info) {
                             // The key becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return ProjectionKey(info.param);
                         });

}  // namespace
