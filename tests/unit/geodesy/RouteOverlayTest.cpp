/*
 * Checks traced routes and the legend beside them. A table of place pairs on several maps is run
 * through TraceRoute, and the resulting great circle is compared with a geodesic solved
 * independently by GeographicLib, the rhumb line with a straight segment between projected ends.
 * Separate tests cover the two pieces of a route that crosses the antimeridian, the corner chosen
 * for the legend, and the legend's wording. Distances on the map are in bitmap pixels, where Y
 * grows downwards.
 */
#include "geodesy/RouteOverlay.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <cmath>
#include <string>

#include "unit/geodesy/MapFixtures.h"

namespace {

struct RouteCase {
    const char* what;
    MapFixture map;
    GeoPoint from;
    GeoPoint to;
    bool crossesAntimeridian;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's description on
// a failure instead of the bytes of the struct.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.what;
}

const GeoPoint Seattle{47.6062L, -122.3321L};
const GeoPoint Miami{25.7617L, -80.1918L};
const GeoPoint Lisbon{38.7223L, -9.1393L};
const GeoPoint NorthCape{71.1725L, 25.7839L};

std::vector<RouteCase> Cases() {
    return {
        {"Seattle to Miami on USA.bmp", UsaMap(), Seattle, Miami, false},
        {"Miami to Seattle on USA.bmp", UsaMap(), Miami, Seattle, false},
        {"Lisbon to the North Cape on Europe.bmp", EuropeMap(), Lisbon, NorthCape, false},
        {"a meridian on Canada.bmp", CanadaMap(), {45, -100}, {75, -100}, false},
        {"a parallel on Canada.bmp", CanadaMap(), {60, -140}, {60, -60}, false},
        {"the equator on the world", WorldMap(), {0, -60}, {0, 40}, false},
        {"Sydney to London on the world",
         WorldMap(),
         {-33.8688L, 151.2093L},
         {51.5074L, -0.1278L},
         false},
        {"nearly antipodal on the world", WorldMap(), {30, 0}, {-29.9L, 179.8L}, false},
        {"Aleutians across the antimeridian", WorldMap(), {52, 170}, {55, -165}, true},
        {"Fiji westwards across the antimeridian",
         WorldMap(),
         {-18.1L, -178.5L},
         {-16.5L, 175.5L},
         true},
    };
}

class RouteGeometry : public ::testing::TestWithParam<RouteCase> {
  protected:
    RouteOverlay Route() const {
        const std::optional<RouteOverlay> route =
            TraceRoute(GetParam().from, GetParam().to, GetParam().map.ref);
        // A fatal ASSERT needs a function returning void, so the failure is recorded here and an
        // empty overlay is handed back.
        EXPECT_TRUE(route);
        return route.value_or(RouteOverlay{});
    }
    BitmapPoint Mark(GeoPoint place) const { return GroundToBitmap(place, GetParam().map.ref); }
};

// The true geodesic, solved afresh and sampled densely.
GroundCurve TrueGeodesic(GeoPoint from, GeoPoint to) {
    // The line is captured by value below, because the returned function is called after this
    // scope has ended.
    const GeographicLib::GeodesicLine line = GeographicLib::Geodesic::WGS84().InverseLine(
        static_cast<double>(from.Latitude), static_cast<double>(from.Longitude),
        static_cast<double>(to.Latitude), static_cast<double>(to.Longitude));
    // The parameter runs from 0 at the start to 1 at the end and is scaled to metres; the false
    // argument tells GenPosition that it gets a distance and not an arc length. LONG_UNROLL lets
    // longitudes run on past 180 degrees: from 170 to -165 the curve ends at 195, so its image has
    // no jump across the map.
    return [line](long double t) {
        double lat = 0;
        double lon = 0;
        double ignored = 0;
        line.GenPosition(false, static_cast<double>(t) * line.Distance(),
                         GeographicLib::GeodesicLine::LATITUDE |
                             GeographicLib::GeodesicLine::LONGITUDE |
                             GeographicLib::GeodesicLine::LONG_UNROLL,
                         lat, lon, ignored, ignored, ignored, ignored, ignored, ignored);
        return GeoPoint{lat, lon};
    };
}

TEST_P(RouteGeometry, EachRouteStartsAtTheStartMarkAndArrivesAtTheEndMark) {
    const RouteOverlay route = Route();
    // A crossing route is drawn twice, one turn apart. The start mark then lies on the first piece
    // and the end mark on the last, hence front().front() and back().back() below; with one piece
    // both are on the same polyline.
    const std::size_t pieces = GetParam().crossesAntimeridian ? 2 : 1;
    for (const auto* polylines : {&route.GreatCircle, &route.RhumbLine}) {
        ASSERT_EQ(polylines->size(), pieces);
        const BitmapPoint start = Mark(GetParam().from);
        const BitmapPoint end = Mark(GetParam().to);
        EXPECT_NEAR(polylines->front().front().X, start.X, 1e-6L);
        EXPECT_NEAR(polylines->front().front().Y, start.Y, 1e-6L);
        EXPECT_NEAR(polylines->back().back().X, end.X, 1e-3L);
        EXPECT_NEAR(polylines->back().back().Y, end.Y, 1e-3L);
    }
}

TEST_P(RouteGeometry, GreatCircleStaysWithinHalfAPixelOfTheProjectedGeodesic) {
    const RouteOverlay route = Route();
    const OverlayPolyline truth =
        DenseImage(TrueGeodesic(GetParam().from, GetParam().to), GetParam().map.ref, 20000);
    // The first piece holds the whole route in the start's longitudes, even where it runs off the
    // map, so it can be compared with the unrolled geodesic without joining pieces.
    const OverlayPolyline& traced = route.GreatCircle.front();
    for (const BitmapPoint& vertex : traced) {
        EXPECT_LE(DistanceToPolyline(vertex, truth), TraceTolerancePixels);
    }
    // Vertices close to the true curve are not enough: a long chord between two good vertices can
    // still cut off a bend. Measuring from the dense samples back to the traced polyline catches
    // that.
    long double worst = 0;
    for (const BitmapPoint& p : truth) {
        worst = std::max(worst, DistanceToPolyline(p, traced));
    }
    EXPECT_LE(worst, TraceTolerancePixels);
    EXPECT_LT(traced.size(), 2000u) << "the tracing should not need a vertex per pixel";
}

TEST_P(RouteGeometry, AFinerToleranceIsKept) {
    // As the window asks, for half a screen pixel at a zoom of 8.
    const long double tolerance = TraceTolerancePixels / 8;
    const std::optional<RouteOverlay> route =
        TraceRoute(GetParam().from, GetParam().to, GetParam().map.ref, tolerance);
    ASSERT_TRUE(route);
    const OverlayPolyline truth =
        DenseImage(TrueGeodesic(GetParam().from, GetParam().to), GetParam().map.ref, 20000);
    long double worst = 0;
    for (const BitmapPoint& p : truth) {
        worst = std::max(worst, DistanceToPolyline(p, route->GreatCircle.front()));
    }
    EXPECT_LE(worst, tolerance);
}

TEST_P(RouteGeometry, RhumbLineIsStraightInProjectedCoordinates) {
    // Straight from the start mark to the end place's position in the start's longitudes:
    // across the antimeridian that lies beyond the map's edge, not at the end mark.
    const RouteOverlay route = Route();
    const BitmapPoint start = Mark(GetParam().from);
    // The remainder takes the shorter way round. From 170 to -165 the difference is -335, which
    // becomes 25, so the end is placed at longitude 195; from -178.5 to 175.5 it is 354, which
    // becomes -6, giving -184.5.
    const GeoPoint unrolledEnd{
        GetParam().to.Latitude,
        GetParam().from.Longitude +
            std::remainder(GetParam().to.Longitude - GetParam().from.Longitude, 360.0L)};
    const BitmapPoint end = Mark(unrolledEnd);
    const OverlayPolyline& rhumb = route.RhumbLine.front();
    for (const BitmapPoint& vertex : rhumb) {
        EXPECT_LE(DistanceToSegment(vertex, start, end), 1.0L);
    }
    EXPECT_NEAR(rhumb.back().X, end.X, 1e-3L);
    EXPECT_NEAR(rhumb.back().Y, end.Y, 1e-3L);
}

// Names of parameterised tests may hold only letters, digits and underscores, so the index is used
// and the readable description is left to PrintTo.
INSTANTIATE_TEST_SUITE_P(Routes, RouteGeometry, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RouteGeometry, TheGreatCircleBowsTowardsThePole) {
    // Between Seattle and Miami the shortest way runs north of the straight rhumb line; on the
    // meridian the two are one line.
    const MapFixture usa = UsaMap();
    const std::optional<RouteOverlay> route = TraceRoute(Seattle, Miami, usa.ref);
    ASSERT_TRUE(route);
    const BitmapPoint a = GroundToBitmap(Seattle, usa.ref);
    const BitmapPoint b = GroundToBitmap(Miami, usa.ref);
    long double widest = 0;
    for (const BitmapPoint& p : route->GreatCircle.front()) {
        // North of the chord from a to b is where the cross product is negative (rows grow
        // downwards).
        const long double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        EXPECT_LE(cross, 1e-6L);
        widest = std::max(widest, DistanceToSegment(p, a, b));
    }
    // A straight line would pass the sign check above with a cross product of 0; requiring more
    // than ten pixels of bow proves that the curve was traced.
    EXPECT_GT(widest, 10.0L);

    const MapFixture canada = CanadaMap();
    const std::optional<RouteOverlay> meridian = TraceRoute({45, -100}, {75, -100}, canada.ref);
    ASSERT_TRUE(meridian);
    // Places on one meridian share their projected X whatever their latitude, so one value serves
    // for all vertices.
    const long double x = GroundToBitmap({45, -100}, canada.ref).X;
    for (const BitmapPoint& p : meridian->GreatCircle.front()) {
        EXPECT_NEAR(p.X, x, 1e-6L);
    }
}

TEST(RouteGeometry, AcrossTheAntimeridianEachPieceLeavesTheMapAtOneEdge) {
    const MapFixture world = WorldMap();
    const std::optional<RouteOverlay> route = TraceRoute({52, 170}, {55, -165}, world.ref);
    ASSERT_TRUE(route);
    for (const auto* polylines : {&route->GreatCircle, &route->RhumbLine}) {
        ASSERT_EQ(polylines->size(), 2u);
        const OverlayPolyline& first = polylines->front();
        const OverlayPolyline& second = polylines->back();
        // The first piece starts on the map and ends past its right edge; the second is the
        // same route one turn to the west, starting past the left edge.
        EXPECT_LT(first.front().X, world.width);
        EXPECT_GT(first.back().X, world.width);
        EXPECT_LT(second.front().X, 0);
        EXPECT_GT(second.back().X, 0);
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            // A full turn is 360 degrees times the pixels per degree. The shift changes X alone,
            // so Y must agree exactly, vertex by vertex, which also requires both pieces to have
            // the same number of vertices.
            EXPECT_NEAR(first[i].X - second[i].X, 360 * world.ref.XScale, 1e-6L);
            EXPECT_EQ(first[i].Y, second[i].Y);
        }
    }
}

TEST(RouteGeometry, NoRouteForAPlaceOffTheGlobe) {
    EXPECT_FALSE(TraceRoute({95, 0}, {10, 10}, WorldMap().ref));
}

// The rows also fix which free corner wins a tie. In the first row top right and bottom left are
// both free and top right is expected; in the second top left is preferred to bottom right, and in
// the fourth bottom right to bottom left.
TEST(QuietestCorner, KeepsTheLegendOffTheMarksAndTheRoutes) {
    struct Row {
        const char* what;
        std::vector<OverlayPolyline> greatCircle;
        std::vector<OverlayPolyline> rhumbLine;
        OverlayCorner corner;
    };
    const BitmapRect visible{0, 0, 638, 633};
    // In the last row the marks rule out top left and bottom right. Two segments of the great
    // circle meet the 230 x 90 box at the top right, those ending and starting at (637, 1), while
    // the box at the bottom left is met by none, so it wins.
    const Row rows[] = {
        {"nothing near the top right",
         {{{10, 10}, {300, 300}, {600, 600}}},
         {},
         OverlayCorner::TopRight},
        {"the end mark at the top right", {{{20, 620}, {620, 20}}}, {}, OverlayCorner::TopLeft},
        {"marks in both top corners and the bottom left",
         {{{20, 20}, {620, 20}}},
         {{{620, 20}, {20, 620}}},
         OverlayCorner::BottomRight},
        {"a line through the top right, marks elsewhere",
         {{{300, 60}, {637, 40}}, {{1, 40}, {300, 300}}},
         {},
         OverlayCorner::BottomRight},
        {"the marks at top left and bottom right: the corner crossed by fewer segments",
         {{{1, 1}, {320, 1}, {637, 1}, {637, 632}}},
         {{{1, 1}, {637, 632}}},
         OverlayCorner::BottomLeft},
    };
    for (const Row& row : rows) {
        RouteOverlay route;
        route.GreatCircle = row.greatCircle;
        // An empty rhumb line in a row means that it coincides with the great circle, so both
        // polylines of the overlay are filled.
        route.RhumbLine = row.rhumbLine.empty() ? row.greatCircle : row.rhumbLine;
        EXPECT_EQ(QuietestCorner(route, visible, 230, 90), row.corner) << row.what;
    }
}

// The expected corner is the one whose legend box lies farthest from the nearer of the two ends.
// For (560, 120) and (540, 560) the top left box, 230 x 90, is about 331 pixels from the nearer
// end and the bottom left box 310, so top left wins although the margin is small.
TEST(FarthestCorner, PutsTheLegendAsFarAsItCanFromBothEnds) {
    struct Row {
        const char* what;
        BitmapPoint from, to;
        OverlayCorner corner;
    };
    const BitmapRect visible{0, 0, 638, 633};
    const Row rows[] = {
        // New England to Florida: the legend goes west, away from both.
        {"both ends on the right", {560, 120}, {540, 560}, OverlayCorner::TopLeft},
        // Below both; the bottom left is 503 from the nearer end, the bottom right 483.
        {"both ends at the top", {100, 40}, {560, 60}, OverlayCorner::BottomLeft},
        {"ends in the top right and bottom left", {600, 30}, {40, 600}, OverlayCorner::TopLeft},
        {"ends in the top left and bottom right", {30, 30}, {600, 600}, OverlayCorner::TopRight},
        {"both ends bottom left", {40, 560}, {120, 600}, OverlayCorner::TopRight},
    };
    for (const Row& row : rows) {
        RouteOverlay route;
        // Both routes are the same single segment, so the expected corner depends on nothing but
        // the two ends.
        route.GreatCircle = {{row.from, row.to}};
        route.RhumbLine = route.GreatCircle;
        EXPECT_EQ(FarthestCorner(route, visible, 230, 90), row.corner) << row.what;
    }
}

TEST(RouteFigureLines, LegendTexts) {
    RouteFigures figures;
    figures.GreatCircleDistance = 4400475.435783278L;
    figures.InitialBearing = 108.21626343991215L;
    figures.FinalBearing = 134.60526555029719L;
    figures.RhumbDistance = 4438157.712409317L;
    figures.RhumbBearing = 123.10803699401407L;
    figures.PercentLonger = 0.856318L;
    const std::vector<std::string> expected = {
        "Great circle: 4400.5 km, 2376.1 nmi", "  initial bearing 108.2\u00B0, final 134.6\u00B0",
        "Rhumb line: 4438.2 km, 2396.4 nmi",   "  constant bearing 123.1\u00B0",
        "The rhumb line is 0.86 % longer.",
    };
    EXPECT_EQ(RouteFigureLines(figures), expected);
}

}  // namespace
