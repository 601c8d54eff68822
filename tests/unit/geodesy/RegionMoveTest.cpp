// Regions outlined and moved on the globe: areas against GeographicLib's Planimeter (rhumb and
// geodesic edges), the move keeping the WGS84 area and carrying the centre to where it is asked,
// and the map area's ratio against its closed form and a numerical integration.

#include <gtest/gtest.h>

#include <GeographicLib/Constants.hpp>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "geodesy/AuthalicSphere.h"
#include "geodesy/RegionArea.h"
#include "geodesy/RegionMove.h"
#include "support/RunProgram.h"

namespace {

struct Region {
    const char* name;
    GroundOutline corners;
};

// Outlines as a user clicks them: either way round, across the antimeridian, in the south.
const std::vector<Region>& Regions() {
    static const std::vector<Region> regions = {
        {"Greenland-sized box", {{60, -50}, {60, -20}, {70, -20}, {70, -50}}},
        {"clockwise triangle", {{10, 10}, {20, 15}, {12, 30}}},
        {"across the antimeridian", {{-20, 170}, {-20, -170}, {-10, -175}, {-5, 175}}},
        {"concave, far south", {{-60, 0}, {-60, 20}, {-50, 20}, {-55, 10}, {-50, 0}}},
        {"small, near the pole", {{84, 10}, {84, 12}, {85, 11}}},
    };
    return regions;
}

// Planimeter's perimeter and area of `outline`, read without regard to the locale.
std::pair<long double, long double> Planimeter(const GroundOutline& outline, bool rhumb) {
    std::ostringstream input;
    input.imbue(std::locale::classic());
    input.precision(17);
    for (const GeoPoint& p : outline) {
        input << static_cast<double>(p.Latitude) << ' ' << static_cast<double>(p.Longitude) << '\n';
    }
    std::vector<std::string> argv = {"Planimeter", "-p", "9"};
    if (rhumb) {
        argv.push_back("-R");
    }
    const ProgramResult result = RunProgram(argv, input.str());
    EXPECT_EQ(result.Status, 0) << "Planimeter (geographiclib-tools) failed: " << result.Err;
    std::istringstream out(result.Out);
    out.imbue(std::locale::classic());
    long double count = 0;
    long double perimeter = 0;
    long double area = 0;
    out >> count >> perimeter >> area;
    return {perimeter, std::fabs(area)};
}

long double Relative(long double a, long double b) {
    return std::fabs(a - b) / std::fabs(b);
}

TEST(RegionArea, MatchesPlanimeterWithRhumbAndGeodesicEdges) {
    for (const Region& region : Regions()) {
        for (const bool rhumb : {true, false}) {
            const auto measure =
                MeasureOutline(region.corners, rhumb ? EdgeKind::Rhumb : EdgeKind::Geodesic);
            ASSERT_TRUE(measure) << region.name;
            const auto [perimeter, area] = Planimeter(region.corners, rhumb);
            EXPECT_LT(Relative(measure->Area, area), 1e-9L)
                << region.name << (rhumb ? " rhumb" : " geodesic");
            EXPECT_LT(Relative(measure->Perimeter, perimeter), 1e-9L) << region.name;
        }
    }
}

TEST(RegionArea, RefusesOutlinesWithoutArea) {
    EXPECT_FALSE(MeasureOutline({{0, 0}, {1, 1}}, EdgeKind::Rhumb));
    EXPECT_FALSE(MeasureOutline({{0, 0}, {91, 1}, {1, 2}}, EdgeKind::Rhumb));
    EXPECT_FALSE(MovableRegion::FromCorners({{10, 10}, {10, 10}, {10, 10}}));
}

TEST(RegionMove, DensifiedEdgesFollowTheStraightMapLine) {
    const GroundOutline corners = {{0, 0}, {60, 3}, {30, 5}};
    const GroundOutline dense = DensifyRhumbEdges(corners);
    ASSERT_GT(dense.size(), 6000u);
    EXPECT_EQ(dense[0].Latitude, 0);
    for (std::size_t i = 0; i < dense.size(); ++i) {
        const GeoPoint& a = dense[i];
        const GeoPoint& b = dense[(i + 1) % dense.size()];
        EXPECT_LE(std::fabs(b.Longitude - a.Longitude), DensifyStepDegrees * (1 + 1e-12L));
        EXPECT_LE(std::fabs(b.Latitude - a.Latitude), DensifyStepDegrees * (1 + 1e-12L));
    }
    // A point of the first edge lies on the straight line of the map from 0;0 to 60;3.
    const GeoPoint& middle = dense[dense.size() / 4];
    EXPECT_NEAR(MercatorY(middle.Latitude) / MercatorY(60), middle.Longitude / 3, 1e-12L);
}

// Where the regions are moved: the equator, across the antimeridian, far south, far north.
const GeoPoint Targets[] = {{0, -40}, {5, 179.5}, {-45, 60}, {75, -100}};

TEST(RegionMove, KeepsTheAreaOnTheGroundAndCarriesTheCentre) {
    for (const Region& region : Regions()) {
        auto moving = MovableRegion::FromCorners(region.corners, FineDensifyStepDegrees);
        ASSERT_TRUE(moving) << region.name;
        const long double area = moving->Figures().GroundArea;
        for (const GeoPoint& to : Targets) {
            moving->MoveTo(to);
            moving->MeasureGround();
            EXPECT_LT(Relative(moving->Figures().GroundArea, area), 1e-9L)
                << region.name << " to " << to.Latitude << ';' << to.Longitude;
            const auto centre = RegionCentroid(moving->Moved());
            ASSERT_TRUE(centre);
            EXPECT_NEAR(centre->Latitude, to.Latitude, 1e-9L) << region.name;
            EXPECT_NEAR(UnwrapTowards(centre->Longitude, to.Longitude), to.Longitude, 1e-9L);
            // Unwrapped along the outline: no jump of a turn between neighbours.
            for (std::size_t i = 1; i < moving->Moved().size(); ++i) {
                ASSERT_LT(
                    std::fabs(moving->Moved()[i].Longitude - moving->Moved()[i - 1].Longitude),
                    1.0L);
            }
        }
    }
}

TEST(RegionMove, MovesBackAndForthAsInverses) {
    const GeoPoint from{64, -40};
    const GeoPoint to{-3, 170};
    for (const GeoPoint p : {GeoPoint{60, -50}, GeoPoint{83, -30}, GeoPoint{59.5, -43}}) {
        const GeoPoint moved = MoveOnAuthalicSphere(p, from, to);
        const GeoPoint back = UnmoveOnAuthalicSphere(moved, from, to);
        EXPECT_NEAR(back.Latitude, p.Latitude, 1e-12L);
        EXPECT_NEAR(UnwrapTowards(back.Longitude, p.Longitude), p.Longitude, 1e-12L);
    }
    // North stays north at the centre: a point due north of the centre stays due north.
    const GeoPoint north = MoveOnAuthalicSphere({70, -40}, from, to);
    EXPECT_NEAR(north.Longitude, to.Longitude, 1e-12L);
    EXPECT_GT(north.Latitude, to.Latitude);
}

// The map's area element over the ground's at a geodetic latitude: R^2 sec(phi) dphi dlambda on
// the EPSG:3857 sphere over M N cos(phi) dphi dlambda on WGS84.
long double MapOverGround(long double latitude) {
    const long double a = GeographicLib::Constants::WGS84_a();
    const long double f = GeographicLib::Constants::WGS84_f();
    const long double e2 = f * (2 - f);
    const long double s = std::sin(DegToRad(latitude));
    const long double w2 = 1 - e2 * s * s;
    const long double meridional = a * (1 - e2) / (w2 * std::sqrt(w2));
    const long double normal = a / std::sqrt(w2);
    const long double c = std::cos(DegToRad(latitude));
    return a * a / (meridional * normal * c * c);
}

TEST(RegionMove, MapRatioOfSmallRegionsIsTheClosedForm) {
    struct Row {
        long double from;
        long double to;
    };
    for (const Row row : {Row{47.5, 32.7}, Row{72, 0}, Row{0, 60}, Row{-35, 80}, Row{10, -10}}) {
        auto region = MovableRegion::FromCorners({{row.from - 0.01L, 0},
                                                  {row.from - 0.01L, 0.02L},
                                                  {row.from + 0.01L, 0.02L},
                                                  {row.from + 0.01L, 0}});
        ASSERT_TRUE(region);
        region->MoveTo({row.to, 30});
        // On a sphere this is cos^2 of the old latitude over cos^2 of the new; WGS84's ground
        // areas add the ratio of its curvatures.
        const long double closed = MapOverGround(row.to) / MapOverGround(row.from);
        const long double sphere =
            std::pow(std::cos(DegToRad(row.from)) / std::cos(DegToRad(row.to)), 2);
        EXPECT_LT(Relative(region->Figures().Ratio, closed), 1e-5L) << row.from << " to " << row.to;
        EXPECT_LT(Relative(closed, sphere), 0.014L);
    }
}

TEST(RegionMove, MapAreaOfALargeMovedRegionMatchesANumericalIntegration) {
    // A box of 20 by 30 degrees, moved to the equator: the integral over the original box of the
    // map's area element at the moved place, by the midpoint rule in authalic latitude and
    // longitude (equal areas for equal steps of the sine).
    const long double south = 50;
    const long double north = 70;
    const long double west = -50;
    const long double east = -20;
    auto region =
        MovableRegion::FromCorners({{south, west}, {south, east}, {north, east}, {north, west}});
    ASSERT_TRUE(region);
    const GeoPoint to{0, -35};
    region->MoveTo(to);
    const int steps = 600;
    const long double z0 = std::sin(DegToRad(AuthalicLatitude(south)));
    const long double z1 = std::sin(DegToRad(AuthalicLatitude(north)));
    const long double groundArea = region->Figures().GroundArea;
    const long double cell = groundArea / (static_cast<long double>(steps) * steps);
    long double mapArea = 0;
    for (int i = 0; i < steps; ++i) {
        const long double z = z0 + (z1 - z0) * (i + 0.5L) / steps;
        const long double latitude = GeodeticLatitude(RadToDeg(std::asin(z)));
        for (int j = 0; j < steps; ++j) {
            const GeoPoint p{latitude, west + (east - west) * (j + 0.5L) / steps};
            mapArea +=
                MapOverGround(MoveOnAuthalicSphere(p, region->OriginalCentre(), to).Latitude) *
                cell;
        }
    }
    EXPECT_LT(Relative(region->Figures().MovedMapArea, mapArea), 1e-5L);
    EXPECT_LT(region->Figures().Ratio, 0.25L);
}

TEST(RegionMove, PanelTexts) {
    EXPECT_EQ(MapRatioText(32.7L, 0.6446L, 47.5L),
              "at 32.7 N it looks 0.645 times as large as at 47.5 N");
    EXPECT_EQ(LatitudeText(-12.04L), "12.0 S");
    EXPECT_EQ(LatitudeText(-0.04L), "0.0 N");
    auto region = MovableRegion::FromCorners({{60, -50}, {60, -20}, {70, -20}, {70, -50}});
    ASSERT_TRUE(region);
    region->MoveTo({0, -35});
    const auto lines = region->FigureLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Area on the ground: 1575792 km\u00b2");
    EXPECT_EQ(lines[2], "at 0.0 N it looks 0.178 times as large as at 64.9 N");
}

}  // namespace
