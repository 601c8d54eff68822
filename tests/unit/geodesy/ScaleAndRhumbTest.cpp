// The scale bar's lengths and the rhumb line's reach, against GeographicLib's RhumbSolve; the
// self-crossing check of drawn outlines.

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/OutlineCrossing.h"
#include "geodesy/RhumbReach.h"
#include "geodesy/ScaleBar.h"
#include "support/GeographicLibTools.h"
#include "unit/geodesy/MapFixtures.h"

namespace {

// RhumbSolve's direct problem: "LAT LON BEARING DISTANCE" per line, the end's latitude and
// longitude (in [-180, 180]) back.
std::vector<std::vector<long double>> SolveDirect(const std::vector<std::string>& lines) {
    // The option -p 9 asks for nine digits beyond the metre, so rounding in the printed answers
    // stays below the tolerances used here.
    return SolverRows({"RhumbSolve", "-p", "9"}, lines);
}

// A world map's calibration: 1600 pixels for 360 degrees of longitude.
ScaleReference WorldReference() {
    // Longitude 0 on the equator sits at pixel (800, 800), with about 4.44 pixels to a projected
    // degree. The vertical scale is negative because rows grow downwards while latitude grows
    // upwards.
    return ScaleReference{1600.0L / 360.0L, -1600.0L / 360.0L, 0, 0, 800, 800};
}

TEST(ScaleBar, LengthIsTheEastWestDistanceOnWgs84) {
    const ScaleReference ref = WorldReference();
    const long double metres = 1.0e6L;
    std::vector<std::string> lines;
    const long double latitudes[] = {0, 30, 60, 80};
    for (const long double latitude : latitudes) {
        // Sent due east from longitude 0, so the longitude that comes back is the number of
        // degrees the distance spans on that parallel. At the equator 1000 km are about 8.98
        // degrees, or 39.9 pixels on this map.
        lines.push_back(std::to_string(static_cast<int>(latitude)) + " 0 90 1000000");
    }
    const auto solved = SolveDirect(lines);
    ASSERT_EQ(solved.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_GE(solved[i].size(), 2u);
        EXPECT_NEAR(EastWestBitmapLength(latitudes[i], metres, ref), solved[i][1] * ref.XScale,
                    1e-7L)
            << latitudes[i];
    }
    // On a sphere the ratio would be cos 30 / cos 60 = 1.7321. The tolerance is tight enough to
    // tell the ellipsoid's 1.7291 from it.
    EXPECT_NEAR(EastWestBitmapLength(60, metres, ref) / EastWestBitmapLength(30, metres, ref),
                1.7291L, 5e-5L);
}

TEST(ScaleBar, ChoosesTheLongestRoundLengthThatFits) {
    struct Row {
        long double latitude;
        bool miles;
        const char* label;
    };
    // 150 pixels are 33.75 degrees of longitude: 3757 km at the equator, 1883 km at 60 degrees.
    const Row rows[] = {{0, false, "2000 km"}, {60, false, "1000 km"}, {80, false, "500 km"},
                        {0, true, "2000 mi"},  {60, true, "1000 mi"},  {-60, false, "1000 km"}};
    for (const Row& row : rows) {
        const auto bar = PlanScaleBar(row.latitude, WorldReference(), 150, row.miles);
        ASSERT_TRUE(bar) << row.latitude;
        EXPECT_EQ(bar->Label, row.label) << row.latitude;
        EXPECT_LE(bar->BitmapLength, 150);
        // Round lengths step by 1, 2, 5, 10, and the widest step, from 2 to 5, is a factor of 2.5.
        // A bar no longer than 150 / 2.5 = 60 pixels would mean that the next round length fitted
        // too.
        EXPECT_GT(bar->BitmapLength, 150 / 2.5L);
    }
    EXPECT_EQ(PlanScaleBar(47.5L, WorldReference(), 150, false)->LatitudeLabel, "at 47.5 N");
    // Lengths go on below one unit: 0.005 pixels are 0.001125 degrees, about 125 m at the equator,
    // so 0.1 km is the longest that fits.
    EXPECT_EQ(PlanScaleBar(0, WorldReference(), 0.005L, false)->Label, "0.1 km");
    // At the pole the parallel shrinks to a point and has no east-west length to draw; a latitude
    // that is not a number must likewise give no bar.
    EXPECT_FALSE(PlanScaleBar(90, WorldReference(), 150, false));
    EXPECT_FALSE(PlanScaleBar(NAN, WorldReference(), 150, false));
}

TEST(RhumbReach, DistancesToThePole) {
    struct Row {
        GeoPoint from;
        long double bearing;
        long double kilometres;  // 0: never
    };
    // The distance is the meridian arc to the pole divided by the cosine of the bearing: 10001.966
    // / cos 45 = 14144.9 km. Bearings past 90 degrees aim at the south pole, and 450 or -90 must
    // be recognised as due east or west.
    const Row rows[] = {
        {{0, 0}, 45, 14144.9L},   {{0, 0}, 0, 10001.966L}, {{0, 0}, 180, 10001.966L},
        {{0, 0}, -135, 14144.9L}, {{90, 0}, 10, 0},        {{38.7, -9.1}, 90, -1},
        {{38.7, -9.1}, 270, -1},  {{38.7, -9.1}, -90, -1}, {{38.7, -9.1}, 450, -1},
    };
    for (const Row& row : rows) {
        const auto distance = RhumbDistanceToPole(row.from, row.bearing);
        // A negative expectation stands for a course along a parallel, which reaches no pole, so
        // the function must return nothing. Zero is a real distance, as for the start that is
        // already at the pole.
        if (row.kilometres < 0) {
            EXPECT_FALSE(distance) << row.bearing;
            continue;
        }
        ASSERT_TRUE(distance) << row.bearing;
        EXPECT_NEAR(*distance / 1000, row.kilometres, 0.05L) << row.bearing;
    }
    // RhumbSolve, sent as far as our distance, arrives at the pole.
    const long double s = *RhumbDistanceToPole({20, 30}, 30);
    const auto solved = SolveDirect({"20 30 30 " + std::to_string(static_cast<double>(s))});
    ASSERT_EQ(solved.size(), 1u);
    // Only the latitude is compared, since longitude has no meaning at the pole.
    EXPECT_NEAR(solved[0][0], 90, 1e-6L);
}

TEST(RhumbReach, EndPointsMatchRhumbSolve) {
    struct Row {
        GeoPoint from;
        long double bearing;
        long double distance;
    };
    const Row rows[] = {{{38.7, -9.1}, 45, 1.0e6L},
                        {{-33.9, 151.2}, 100, 3.0e6L},
                        {{10, 170}, 90, 2.0e6L},
                        {{60, 0}, 200, 5.0e5L}};
    std::vector<std::string> lines;
    for (const Row& row : rows) {
        std::ostringstream line;
        // The solver reads a decimal point, so the stream must not follow a global locale with
        // decimal commas or digit grouping. Seventeen digits carry a double over without loss.
        line.imbue(std::locale::classic());
        line.precision(17);
        line << static_cast<double>(row.from.Latitude) << ' '
             << static_cast<double>(row.from.Longitude) << ' ' << static_cast<double>(row.bearing)
             << ' ' << static_cast<double>(row.distance);
        lines.push_back(line.str());
    }
    const auto solved = SolveDirect(lines);
    ASSERT_EQ(solved.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const GeoPoint end = RhumbEnd(rows[i].from, rows[i].bearing, rows[i].distance);
        EXPECT_NEAR(end.Latitude, solved[i][0], 1e-9L) << i;
        // Longitudes are compared as angles because a full turn may lie between equal places: the
        // third row goes east from 170 to about 188 degrees, which RhumbSolve reports as about
        // -172.
        EXPECT_LT(AngleApart(end.Longitude, solved[i][1]), 1e-9L) << i;
    }
}

TEST(RhumbReach, TracesToTheMapsEdge) {
    const MapFixture europe = EuropeMap();
    const GeoPoint lisbon{38.7222222222222L, -9.13916666666667L};
    for (const long double bearing : {45.0L, 90.0L, 200.0L, 315.0L}) {
        const auto reach =
            TraceRhumbToEdge(lisbon, bearing, europe.ref, europe.width, europe.height);
        ASSERT_TRUE(reach) << bearing;
        const BitmapPoint edge = GroundToBitmap(reach->Edge, europe.ref);
        // The smallest distance to the four borders is zero on the border, positive inside and
        // negative outside, so stopping short and overshooting both fail.
        const long double toEdge =
            std::min({edge.X, edge.Y, europe.width - edge.X, europe.height - edge.Y});
        EXPECT_NEAR(toEdge, 0, 1e-6L) << bearing;
        // The line is straight on the map: its last vertex is the edge.
        ASSERT_GE(reach->Line.size(), 2u);
        EXPECT_NEAR(reach->Line.back().X, edge.X, 1e-6L);
        // The distance to the edge is the rhumb distance RhumbSolve gives between the ends.
        const auto solved = SolveInverse(
            "RhumbSolve", {"38.7222222222222 -9.13916666666667 " +
                           std::to_string(static_cast<double>(reach->Edge.Latitude)) + ' ' +
                           std::to_string(static_cast<double>(reach->Edge.Longitude))});
        // The edge is passed with six decimals of a degree, a rounding of several centimetres on
        // the ground, which the tolerance of one metre absorbs.
        EXPECT_NEAR(reach->DistanceToEdge, solved[0][1], 1.0L) << bearing;
    }
    EXPECT_FALSE(TraceRhumbToEdge({0, 0}, 45, europe.ref, europe.width, europe.height));
    const auto east = TraceRhumbToEdge(lisbon, 90, europe.ref, europe.width, europe.height);
    // The degree sign takes two bytes in UTF-8, so these 31 characters are 32 bytes.
    EXPECT_EQ(RhumbReachText(*east, "Lisbon").substr(0, 32),
              "Rhumb line at 90.0\u00b0 from Lisbon");
    EXPECT_NE(RhumbReachText(*east, "Lisbon").find("the pole: never"), std::string::npos);
}

TEST(OutlineCrossing, RefusesOutlinesThatCrossThemselves) {
    struct Row {
        const char* name;
        std::vector<BitmapPoint> corners;
        bool crosses;
    };
    // The edge from the last corner back to the first belongs to the outline. Touching or
    // overlapping counts as crossing, but repeated corners are no edge of their own. In the last
    // row the edge from (10, 10) to (5, -5) meets the first one near (6.67, 0).
    const Row rows[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
        {"concave L", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, false},
        {"touches itself at a corner", {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}, true},
        {"folds back along an edge", {{0, 0}, {10, 0}, {5, 0}, {5, 5}}, true},
        {"repeated corners", {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 0}}, false},
        {"two corners", {{0, 0}, {10, 0}}, false},
        {"closing edge crosses", {{0, 0}, {10, 0}, {10, 10}, {5, -5}}, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OutlineCrossesItself(row.corners), row.crosses) << row.name;
    }
}

}  // namespace
