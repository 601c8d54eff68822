/*
 * Checks the Mercator projection functions, which take and give degrees on both axes, against
 * reference values, against their own inverse and around the poles. Parameterized suites send rows
 * of an input and its expected output through one ten-digit comparison, and plain sweeps cover the
 * ranges between those rows. The longitude functions and the degree and radian conversions are
 * compared exactly instead. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "angles/UAngles.h"

namespace {

// Ten significant digits, as the reference values are given.
void ExpectTenDigits(long double actual, long double expected) {
    // The tolerance is relative: 10.05115966 may be off by about 5e-9, half a unit of its last
    // digit. An expected zero would make the tolerance zero, so it gets a fixed 1e-12.
    const long double tolerance = expected == 0.0L ? 1e-12L : std::fabs(expected) * 5e-10L;
    EXPECT_LE(std::fabs(actual - expected), tolerance)
        << "actual " << static_cast<double>(actual) << " expected "
        << static_cast<double>(expected);
}

struct ProjectionCase {
    long double in;
    long double out;
};

// GoogleTest finds this through the argument's type and uses it to show the parameter, which would
// otherwise appear as raw bytes.
void PrintTo(const ProjectionCase& c, std::ostream* os) {
    *os << static_cast<double>(c.in);
}

class MercatorYReference : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(MercatorYReference, TenSignificantDigits) {
    ExpectTenDigits(MercatorY(GetParam().in), GetParam().out);
    // Odd symmetry, to within rounding.
    ExpectTenDigits(MercatorY(-GetParam().in), -GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Latitudes, MercatorYReference,
    ::testing::Values(ProjectionCase{0.0L, 0.0L}, ProjectionCase{10.0L, 10.05115966L},
                      ProjectionCase{30.0L, 31.47292373L}, ProjectionCase{37.35L, 40.31643675L},
                      ProjectionCase{45.0L, 50.49898671L}, ProjectionCase{60.0L, 75.45612929L},
                      ProjectionCase{80.0L, 139.5866167L}, ProjectionCase{85.0L, 179.4103507L},
                      ProjectionCase{89.0L, 271.6592732L}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

class MercatorYReflection : public ::testing::TestWithParam<ProjectionCase> {};

// Beyond a pole the latitude is reflected about it.
TEST_P(MercatorYReflection, EqualsTheReflectedLatitude) {
    ExpectTenDigits(MercatorY(GetParam().in), GetParam().out);
}

// 100 and 120 fold to 80 and 60 by 180 - latitude. The rule goes on past the equator on the far
// side: 240 gives 180 - 240 = -60, hence a negative ordinate, and -240 gives 60.
INSTANTIATE_TEST_SUITE_P(
    BeyondThePoles, MercatorYReflection,
    ::testing::Values(ProjectionCase{100.0L, 139.5866167L}, ProjectionCase{120.0L, 75.45612929L},
                      ProjectionCase{-100.0L, -139.5866167L},
                      ProjectionCase{-120.0L, -75.45612929L}, ProjectionCase{135.0L, 50.49898671L},
                      ProjectionCase{240.0L, -75.45612929L}, ProjectionCase{-240.0L, 75.45612929L}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(MercatorYReflection, MatchesTheFormulaAcrossBothRanges) {
    // The sweep keeps clear of both poles: it starts at 90.5 and its last step is 269.35, which
    // reflects to -89.35. Nearer a pole the ordinate climbs so steeply that an absolute 1e-9 would
    // mean little.
    for (long double lat = 90.5L; lat < 270.0L; lat += 0.73L) {
        EXPECT_NEAR(static_cast<double>(MercatorY(lat)),
                    static_cast<double>(MercatorY(180.0L - lat)), 1e-9)
            << static_cast<double>(lat);
        EXPECT_NEAR(static_cast<double>(MercatorY(-lat)),
                    static_cast<double>(MercatorY(-180.0L + lat)), 1e-9)
            << static_cast<double>(-lat);
    }
}

TEST(MercatorYPoles, BothPolesGiveFiniteMirroredOrdinates) {
    // Mathematically a pole's ordinate is infinite, so a large finite value is required here, and
    // the south must mirror it exactly.
    const long double north = MercatorY(90.0L);
    EXPECT_TRUE(std::isfinite(north));
    EXPECT_GT(north, 2600.0L);
    // At -90 the tangent and secant cancel exactly; the ordinate must not be -infinity.
    EXPECT_EQ(MercatorY(-90.0L), -north);
    EXPECT_GE(InvMercatorY(north), 89.99L);
    EXPECT_LE(InvMercatorY(-north), -89.99L);
}

class InvMercatorYReference : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(InvMercatorYReference, TenSignificantDigits) {
    ExpectTenDigits(InvMercatorY(GetParam().in), GetParam().out);
}

// Here the input is the ordinate and the output the latitude. An ordinate of 180 is where a world
// map becomes square, and 1000 is already within about 3e-6 degrees of the pole.
INSTANTIATE_TEST_SUITE_P(ProjectedY, InvMercatorYReference,
                         ::testing::Values(ProjectionCase{0.0L, 0.0L},
                                           ProjectionCase{50.49898671L, 45.0L},
                                           ProjectionCase{180.0L, 85.05112878L},
                                           ProjectionCase{1000.0L, 89.99999699L},
                                           ProjectionCase{-1000.0L, -89.99999699L}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(MercatorRoundTrip, InverseGivesTheLatitudeBackWithinANanodegree) {
    for (long double lat = -89.99L; lat <= 89.99L; lat += 0.0013L) {
        ASSERT_NEAR(static_cast<double>(InvMercatorY(MercatorY(lat))), static_cast<double>(lat),
                    1e-9)
            << static_cast<double>(lat);
    }
    // The summed steps need not land on 89.99, so the ends are tried by value, along with zero and
    // magnitudes far below the tolerance.
    for (const long double lat : {-89.99L, 89.99L, 0.0L, 1e-300L, -1e-300L}) {
        EXPECT_NEAR(static_cast<double>(InvMercatorY(MercatorY(lat))), static_cast<double>(lat),
                    1e-9)
            << static_cast<double>(lat);
    }
}

TEST(InvMercatorYRange, StaysWithinThePolesUpTo650000) {
    for (long double y = -650000.0L; y <= 650000.0L; y += 97.3L) {
        const long double lat = InvMercatorY(y);
        ASSERT_GE(lat, -90.0L) << static_cast<double>(y);
        ASSERT_LE(lat, 90.0L) << static_cast<double>(y);
    }
    for (const long double y : {650000.0L, -650000.0L}) {
        EXPECT_EQ(std::fabs(InvMercatorY(y)), 90.0L) << static_cast<double>(y);
    }
    // Exactly a pole only once |y| is past about 2600 degrees.
    EXPECT_LT(InvMercatorY(2500.0L), 90.0L);
    // At 2500 the latitude is about 1.3e-17 degrees short of the pole, and extended values just
    // below 90 lie about 7e-18 apart, so it still differs from 90. At 2700 the gap is about 4e-19
    // and rounds away.
    EXPECT_GT(InvMercatorY(-2500.0L), -90.0L);
    EXPECT_EQ(InvMercatorY(2700.0L), 90.0L);
    EXPECT_EQ(InvMercatorY(-2700.0L), -90.0L);
}

// Compares bytes because == takes -0 and 0 as equal and would miss a lost sign.
bool SameBits(long double a, long double b) {
    // Only the 80 value bits; the padding of the type is not part of the value.
    return std::memcmp(&a, &b, 10) == 0;
}

TEST(MercatorX, BothDirectionsReturnTheArgumentBitForBit) {
    constexpr auto limits = std::numeric_limits<long double>{};
    // 181.5 and -720.25 show that longitudes are not wrapped into -180 to 180. 1e4000 and the
    // smallest and largest extended values would not survive a detour through double.
    for (const long double x :
         {0.0L, -0.0L, 1.0L / 3.0L, -179.999L, 181.5L, -720.25L, 1e4000L, limits.denorm_min(),
          limits.max(), limits.lowest(), limits.infinity(), -limits.infinity()}) {
        EXPECT_TRUE(SameBits(MercatorX(x), x)) << static_cast<double>(x);
        EXPECT_TRUE(SameBits(InvMercatorX(x), x)) << static_cast<double>(x);
    }
}

TEST(DegreesAndRadians, ProductOrQuotientFirstAsWritten) {
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    for (const long double d : {0.0L, 1.0L, 37.35L, -45.0L, 90.0L, 180.0L, 1e6L}) {
        // The comparison is exact, so the order of operations counts: d * (pi / 180) can round
        // differently in the last bit.
        EXPECT_EQ(DegToRad(d), (d * pi) / 180.0L) << static_cast<double>(d);
        EXPECT_EQ(RadToDeg(d), (d / pi) * 180.0L) << static_cast<double>(d);
    }
    EXPECT_EQ(DegToRad(180.0L), pi);
    EXPECT_EQ(RadToDeg(pi), 180.0L);
}

}  // namespace

// The scale factor is the secant; it is also the slope of MercatorY against the latitude (both
// in degrees), which is what makes it the map's stretch at that latitude.
TEST(MercatorScaleFactor, SecantOfTheLatitudeAndSlopeOfTheOrdinate) {
    // The row for 180 expects -1, the plain secant, so the factor is not reflected about the pole
    // as the ordinate is.
    const struct {
        long double latitude, factor;
    } rows[] = {{0, 1}, {60, 2}, {-60, 2}, {45, 1.41421356237309504880L}, {180, -1}};
    for (const auto& row : rows) {
        EXPECT_NEAR(double(MercatorScaleFactor(row.latitude)), double(row.factor), 1e-15)
            << double(row.latitude);
    }
    // Half-degree steps are exact in binary, so the sweep meets -85, 0 and 85 exactly. The slope
    // is a central difference over 2e-6 degrees, whose own error stays far below the 1e-6 allowed.
    for (long double latitude = -85; latitude <= 85; latitude += 0.5L) {
        const long double h = 1e-6L;
        const long double slope = (MercatorY(latitude + h) - MercatorY(latitude - h)) / (2 * h);
        EXPECT_NEAR(double(MercatorScaleFactor(latitude)), double(slope), 1e-6) << double(latitude);
    }
}
