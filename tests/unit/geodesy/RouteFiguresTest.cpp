/*
 * Checks MeasureRoute against GeographicLib's GeodSolve and RhumbSolve over one table of place
 * pairs. PairLines hands the table's texts to the tools as input lines, while Measure parses the
 * same texts for the program, so both sides start from identical decimals. Answers are matched to
 * pairs by position alone, so the order of the rows has to survive the whole trip. The other two
 * tests skip the tools: one checks chosen rows against known lengths and bearings, the other
 * builds its own points to probe refused and wrapped input.
 */
#include "geodesy/RouteFigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "support/GeographicLibTools.h"

namespace {

// A pair of places as the decimal texts both GeographicLib's tools and the program read.
struct Pair {
    // Printed when a check fails, to name the row; it takes no part in the figures.
    const char* what;
    const char* lat1;
    const char* lon1;
    const char* lat2;
    const char* lon2;
};

// KnownShapesOfRoute picks rows 5, 10 and 16 by index, counted from 0, so a row inserted above any
// of them changes what that test measures. New rows belong at the end.
const Pair kPairs[] = {
    {"one kilometre", "45", "10", "45.009", "10.001"},
    {"Paris to London", "48.8566", "2.3522", "51.5074", "-0.1278"},
    {"Seattle to Miami", "47.6062", "-122.3321", "25.7617", "-80.1918"},
    {"Lisbon to the North Cape", "38.7223", "-9.1393", "71.1725", "25.7839"},
    {"Sydney to London", "-33.8688", "151.2093", "51.5074", "-0.1278"},
    {"same meridian, northwards", "10", "20", "60", "20"},
    {"same meridian, across the equator southwards", "45", "-45", "-30", "-45"},
    {"same parallel, short", "45", "-100", "45", "-60"},
    {"same parallel, long", "60", "10", "60", "170"},
    {"equator", "0", "10", "0", "80"},
    {"equator across the antimeridian", "0", "170", "0", "-170"},
    {"across the antimeridian, Aleutians", "52", "170", "55", "-165"},
    {"across the antimeridian, Fiji", "-16.5", "179.5", "-18.1", "-178.5"},
    {"nearly antipodal, equator", "0.5", "0", "-0.5", "179.5"},
    {"nearly antipodal, mid-latitudes", "30", "0", "-29.9", "179.8"},
    {"nearly antipodal, Madrid", "40.4168", "-3.7038", "-40.4", "176.3"},
    {"antipodal on the equator", "0", "0", "0", "180"},
    {"to the pole", "45", "30", "90", "0"},
    {"due south", "10", "5", "-10", "5"},
    {"the same place", "10", "10", "10", "10"},
};

// EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value: a
// text that doesn't parse is reported, and the test carries on.
long double Angle(const char* text) {
    long double value = 0;
    EXPECT_TRUE(StrToAngle(text, value)) << text;
    return value;
}

std::vector<std::string> PairLines() {
    std::vector<std::string> lines;
    for (const Pair& p : kPairs) {
        lines.push_back(std::string(p.lat1) + " " + p.lon1 + " " + p.lat2 + " " + p.lon2);
    }
    return lines;
}

std::optional<RouteFigures> Measure(const Pair& p) {
    return MeasureRoute(GeoPoint{Angle(p.lat1), Angle(p.lon1)},
                        GeoPoint{Angle(p.lat2), Angle(p.lon2)});
}

constexpr long double kMetre = 1e-3L;   // 1 mm
// On the ground 1e-9 degrees of latitude is about a tenth of a millimetre.
constexpr long double kDegree = 1e-9L;  // degrees

TEST(MeasureRoute, FiguresEqualGeographicLibsTools) {
    // GeodSolve -i prints: initial azimuth, final azimuth, distance. RhumbSolve -i prints:
    // bearing, distance, area.
    const auto geodesics = SolveInverse("GeodSolve", PairLines());
    const auto rhumbs = SolveInverse("RhumbSolve", PairLines());
    // Required before the loop, which indexes both answers by the row of kPairs.
    ASSERT_EQ(geodesics.size(), std::size(kPairs));
    ASSERT_EQ(rhumbs.size(), std::size(kPairs));
    for (std::size_t i = 0; i < std::size(kPairs); ++i) {
        const Pair& p = kPairs[i];
        const std::vector<long double>& g = geodesics[i];
        const std::vector<long double>& r = rhumbs[i];
        ASSERT_EQ(g.size(), 3u) << p.what;
        ASSERT_EQ(r.size(), 3u) << p.what;
        const std::optional<RouteFigures> f = Measure(p);
        ASSERT_TRUE(f) << p.what;
        EXPECT_NEAR(f->GreatCircleDistance, g[2], kMetre) << p.what;
        EXPECT_LE(AngleApart(f->InitialBearing, g[0]), kDegree) << p.what;
        EXPECT_LE(AngleApart(f->FinalBearing, g[1]), kDegree) << p.what;
        EXPECT_NEAR(f->RhumbDistance, r[1], kMetre) << p.what;
        EXPECT_LE(AngleApart(f->RhumbBearing, r[0]), kDegree) << p.what;
        // Each direction has one form, in the range above -180 up to and including 180: due south
        // has to come out as 180, not -180.
        for (const long double bearing : {f->InitialBearing, f->FinalBearing, f->RhumbBearing}) {
            EXPECT_GT(bearing, -180.0L) << p.what;
            EXPECT_LE(bearing, 180.0L) << p.what;
        }
        // The rhumb line is never the shorter, and the percentage compares the tools' lengths.
        EXPECT_GE(r[1], g[2] - kMetre) << p.what;
        // The same place twice gives a length of 0, where the quotient would be undefined; 0
        // percent is expected there.
        const long double percent = g[2] > 0 ? (r[1] / g[2] - 1.0L) * 100.0L : 0.0L;
        EXPECT_NEAR(f->PercentLonger, percent, 1e-9L) << p.what;
    }
}

TEST(MeasureRoute, KnownShapesOfRoute) {
    // Along a meridian or the equator both routes are one line; towards the antipode of a point
    // on the equator the great circle goes over a pole and the rhumb line along the equator.
    const std::optional<RouteFigures> meridian = Measure(kPairs[5]);
    ASSERT_TRUE(meridian);
    EXPECT_NEAR(meridian->RhumbDistance, meridian->GreatCircleDistance, kMetre);
    EXPECT_NEAR(meridian->InitialBearing, 0, kDegree);
    EXPECT_NEAR(meridian->RhumbBearing, 0, kDegree);
    const std::optional<RouteFigures> antipodal = Measure(kPairs[16]);
    ASSERT_TRUE(antipodal);
    // East and west are equally long here, so this also pins the tie to east.
    EXPECT_NEAR(antipodal->RhumbBearing, 90, kDegree);
    // Half the equator: pi times the WGS84 radius of 6378137 m.
    EXPECT_NEAR(antipodal->RhumbDistance, 20037508.343, kMetre);
    EXPECT_NEAR(std::fabs(antipodal->InitialBearing), 0, kDegree);
    // The way over the pole is about 20003931 m, so the rhumb line is about 0.168 percent longer.
    EXPECT_GT(antipodal->PercentLonger, 0.16L);
    // The short way across the antimeridian: 20 degrees of longitude, not 340.
    const std::optional<RouteFigures> across = Measure(kPairs[10]);
    ASSERT_TRUE(across);
    // A ninth of the half equator above, as 20 is of 180 degrees.
    EXPECT_NEAR(across->GreatCircleDistance, 2226389.816, kMetre);
    EXPECT_NEAR(across->RhumbBearing, 90, kDegree);
}

TEST(MeasureRoute, RefusesPlacesOffTheGlobe) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const GeoPoint good{10, 10};
    for (const GeoPoint bad : {GeoPoint{90.5L, 0}, GeoPoint{-91, 0}, GeoPoint{nan, 0},
                               GeoPoint{0, nan}, GeoPoint{0, inf}}) {
        // Each bad place is tried at both ends, as either argument alone must be enough to refuse.
        // NaN compares false with everything, so a plain test for being out of range would let it
        // through.
        EXPECT_FALSE(MeasureRoute(good, bad)) << static_cast<double>(bad.Latitude);
        EXPECT_FALSE(MeasureRoute(bad, good)) << static_cast<double>(bad.Latitude);
    }
    // Longitudes carry no range: 370 is 10 east.
    const std::optional<RouteFigures> wrapped = MeasureRoute(good, GeoPoint{20, 370});
    const std::optional<RouteFigures> plain = MeasureRoute(good, GeoPoint{20, 10});
    ASSERT_TRUE(wrapped && plain);
    EXPECT_NEAR(wrapped->GreatCircleDistance, plain->GreatCircleDistance, kMetre);
}

}  // namespace
