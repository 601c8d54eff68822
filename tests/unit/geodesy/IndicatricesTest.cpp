/*
 * Tests the planning of Tissot's indicatrices, equal circles on the ground drawn at graticule
 * crossings to show how a map enlarges them. PlanIndicatrices takes a calibration and a bitmap
 * size and returns the spacing, one ground radius and the circles with their pixel outlines. The
 * parameterised tests run on five maps and plan afresh each time, then check the plan by other
 * means: a separate count of crossings, the secant law and GeographicLib's geodesics. The plain
 * tests at the end cover maps without circles and the describing text.
 */
#include "geodesy/Indicatrices.h"

#include <gtest/gtest.h>
#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "geodesy/RegionRaster.h"
#include "unit/geodesy/MapFixtures.h"

namespace {

struct MapCase {
    MapFixture map;
    long double step;  // the spacing the map should take
};

// GoogleTest finds this function by its name and argument type when it prints a parameter. Without
// it a failure would show the raw bytes of the struct instead of the map's name.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.map.name;
}

class IndicatrixMaps : public ::testing::TestWithParam<MapCase> {
  protected:
    IndicatrixSet Plan() const {
        return PlanIndicatrices(GetParam().map.ref, GetParam().map.width, GetParam().map.height);
    }
};

TEST_P(IndicatrixMaps, OneCircleAtEachCrossingOnTheMap) {
    const IndicatrixSet set = Plan();
    const MapFixture& map = GetParam().map;
    EXPECT_EQ(set.StepDegrees, GetParam().step);
    EXPECT_GE(set.Circles.size(), 18u);
    EXPECT_LE(set.Circles.size(), MostIndicatrices);
    for (const Indicatrix& c : set.Circles) {
        // The spacings are whole degrees, which floating point holds exactly, so the remainder
        // needs no tolerance. For a negative coordinate it is -0, which still equals 0.
        EXPECT_EQ(std::fmod(c.Centre.Latitude, set.StepDegrees), 0);
        EXPECT_EQ(std::fmod(c.Centre.Longitude, set.StepDegrees), 0);
        EXPECT_GE(c.CentrePixel.X, 1);
        EXPECT_LE(c.CentrePixel.X, map.width - 1);
        EXPECT_GE(c.CentrePixel.Y, 1);
        EXPECT_LE(c.CentrePixel.Y, map.height - 1);
    }
    // Every crossing inside the map, a pixel or more from its edges, has its circle: count them
    // independently on a grid.
    std::size_t expected = 0;
    // The poles are left out because Mercator puts them at infinity: a step of 30 runs from -60 to
    // 60. Both -180 and 180 are tried, since a world map may show the antimeridian at either edge.
    // That makes 5 by 13 candidates, of which those on the map count.
    for (long double lat = -90 + set.StepDegrees; lat < 90; lat += set.StepDegrees) {
        for (long double lon = -180; lon <= 180; lon += set.StepDegrees) {
            const BitmapPoint p = GroundToBitmap({lat, lon}, map.ref);
            expected += p.X >= 1 && p.Y >= 1 && p.X <= map.width - 1 && p.Y <= map.height - 1;
        }
    }
    EXPECT_EQ(set.Circles.size(), expected);
}

// Each circle is centred on its crossing and its radii in pixels are the ground radius times
// the secant of the latitude times the map's pixels per radian, within 1 %; so they grow with
// latitude.
TEST_P(IndicatrixMaps, RadiiGrowWithTheSecantOfTheLatitude) {
    const IndicatrixSet set = Plan();
    const ScaleReference& ref = GetParam().map.ref;
    const long double a = GeographicLib::Constants::WGS84_a();
    // The scale is in pixels per projected degree, so 180 / pi turns it into pixels per radian.
    // The vertical scale is negative on a map with north up, hence its absolute value below.
    const long double perRadianX = ref.XScale * 180.0L / 3.14159265358979323846L;
    const long double perRadianY = std::fabs(ref.YScale) * 180.0L / 3.14159265358979323846L;
    // A radius of zero would let the comparisons below pass with nothing drawn.
    ASSERT_GT(set.GroundRadius, 0);
    for (const Indicatrix& c : set.Circles) {
        const std::string where = std::to_string(static_cast<double>(c.Centre.Latitude)) + "," +
                                  std::to_string(static_cast<double>(c.Centre.Longitude));
        const BitmapBounds e = BoundsOf(c.Outline);
        const long double secant =
            1.0L / std::cos(c.Centre.Latitude * 3.14159265358979323846L / 180);
        const long double eastWest = (e.Right - e.Left) / 2;
        const long double northSouth = (e.Bottom - e.Top) / 2;
        // The radius over the earth's is an angle in radians. For example, 200 km gives about
        // 0.0314; at latitude 60 the secant doubles that to 0.0627, which at 10 pixels per degree,
        // or 573 per radian, is about 36 pixels.
        EXPECT_NEAR(eastWest, set.GroundRadius / a * secant * perRadianX, 0.01L * eastWest)
            << where;
        EXPECT_NEAR(northSouth, set.GroundRadius / a * secant * perRadianY, 0.01L * northSouth)
            << where;
        // A geodesic circle is symmetric about the meridian of its centre, so east and west must
        // balance almost exactly, unlike north and south.
        EXPECT_NEAR((e.Left + e.Right) / 2, c.CentrePixel.X, 1e-6L) << where;
        // Poleward of the crossing the map's scale is larger, so the circle's middle lies a
        // little poleward of its centre: by about tan(latitude) times the radius over the
        // earth's, in radii.
        const long double tangent = std::tan(c.Centre.Latitude * 3.14159265358979323846L / 180);
        // Pixel rows count downwards, so the value is positive when the middle lies north of the
        // crossing. The tangent has the sign of the latitude, which makes the product below
        // non-negative in both hemispheres.
        const long double northward = c.CentrePixel.Y - (e.Top + e.Bottom) / 2;
        EXPECT_GE(northward * tangent, 0) << where;
        // The factor 1.5 leaves room above the estimate, and the 0.01 pixel keeps the limit above
        // zero at the equator, where the tangent vanishes.
        EXPECT_LE(std::fabs(northward),
                  northSouth * (set.GroundRadius / a) * std::fabs(tangent) * 1.5L + 0.01L)
            << where;
        // The outline is closed by repeating its first point exactly, so it can be drawn as a
        // polyline without a gap.
        EXPECT_EQ(c.Outline.front().X, c.Outline.back().X) << where;
        EXPECT_EQ(c.Outline.front().Y, c.Outline.back().Y) << where;
    }
}

// Compares bounding boxes, pair by pair. This is stricter than the circles need, as diagonal
// neighbours may have overlapping boxes without touching. Two circles on the same crossing would
// fail here as well.
TEST_P(IndicatrixMaps, CirclesDoNotTouch) {
    const IndicatrixSet set = Plan();
    for (std::size_t i = 0; i < set.Circles.size(); ++i) {
        const BitmapBounds a = BoundsOf(set.Circles[i].Outline);
        for (std::size_t j = i + 1; j < set.Circles.size(); ++j) {
            const BitmapBounds b = BoundsOf(set.Circles[j].Outline);
            const bool apart =
                a.Right < b.Left || b.Right < a.Left || a.Bottom < b.Top || b.Bottom < a.Top;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST_P(IndicatrixMaps, OutlineStaysWithinHalfAPixelOfTheGeodesicCircle) {
    const IndicatrixSet set = Plan();
    // North of the equator this is the circle the map enlarges most, so its outline has the most
    // room to stray. The dereference needs at least one circle; the crossing test demands 18 on
    // these maps.
    const Indicatrix& northernmost = *std::max_element(
        set.Circles.begin(), set.Circles.end(), [](const Indicatrix& x, const Indicatrix& y) {
            return x.Centre.Latitude < y.Centre.Latitude;
        });
    // Runs once around the circle as t goes from 0 to 1, with the azimuth clockwise from north: t
    // = 0.25 is due east. The distance is in metres.
    const GroundCurve circle = [&](long double t) {
        double lat = 0;
        double lon = 0;
        GeographicLib::Geodesic::WGS84().Direct(static_cast<double>(northernmost.Centre.Latitude),
                                                static_cast<double>(northernmost.Centre.Longitude),
                                                static_cast<double>(360 * t),
                                                static_cast<double>(set.GroundRadius), lat, lon);
        return GeoPoint{lat, lon};
    };
    // Measures from the true circle to the outline, so a chord that cuts a corner too deeply is
    // noticed between its end points.
    for (const BitmapPoint& p : DenseImage(circle, GetParam().map.ref, 5000)) {
        EXPECT_LE(DistanceToPolyline(p, northernmost.Outline), TraceTolerancePixels);
    }
}

// The tests are named by position, map0 to map4, so a case inserted in the middle renames those
// after it.
INSTANTIATE_TEST_SUITE_P(BundledMaps, IndicatrixMaps,
                         ::testing::Values(MapCase{UsaMap(), 10}, MapCase{EuropeMap(), 10},
                                           MapCase{MexicoMap(), 5}, MapCase{CanadaMap(), 10},
                                           MapCase{WorldMap(), 30}),
                         [](const auto& info) { return "map" + std::to_string(info.index); });

TEST(PlanIndicatrices, NothingWithoutPixelsOrCrossings) {
    EXPECT_TRUE(PlanIndicatrices(UsaMap().ref, 0, 373).Circles.empty());
    EXPECT_TRUE(PlanIndicatrices(UsaMap().ref, 638, -1).Circles.empty());
    // A tiny map between two crossings of even the finest graticule.
    const MapFixture tiny =
        WindowMap("tiny", 10.2L, 10.8L, 45.2L, 45.7L, 300, 300, {45.3L, 10.3L}, {45.6L, 10.7L});
    EXPECT_TRUE(PlanIndicatrices(tiny.ref, tiny.width, tiny.height).Circles.empty());
    // An absurd calibration does not make the planner count forever.
    const ScaleReference absurd{1e-12L, -1e-12L, 0, 0, 0, 0};
    // At 1e-12 pixels per degree, 638 pixels span about 6e14 degrees, far too many to step through
    // one crossing at a time.
    EXPECT_TRUE(PlanIndicatrices(absurd, 638, 649).Circles.empty());
}

TEST(IndicatrixDescription, SaysWhatTheCirclesShow) {
    IndicatrixSet set;
    set.StepDegrees = 10;
    set.GroundRadius = 200000;
    // One circle is enough to get the full description instead of the message for an empty set.
    set.Circles.resize(1);
    EXPECT_EQ(IndicatrixDescription(set),
              "Tissot's indicatrices: circles of 200 km on the ground every 10\u00B0, kept round "
              "by the map but enlarged by the secant of the latitude.");
    // A radius below a kilometre is given in metres, not as a fraction of a kilometre.
    set.GroundRadius = 500;
    EXPECT_NE(IndicatrixDescription(set).find("circles of 500 m on"), std::string::npos);
    EXPECT_EQ(IndicatrixDescription(IndicatrixSet{}),
              "Tissot's indicatrices: no crossing of the graticule lies on this map.");
}

}  // namespace
