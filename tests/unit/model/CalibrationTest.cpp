#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "angles/UAngles.h"
#include "model/Calibration.h"

namespace {
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(TruncateToPixel, TruncatesTowardZeroAndClamps) {
    struct Row {
        long double value;
        std::int32_t pixel;
    };
    const Row rows[] = {
        {325.778L, 325},
        {-354.587L, -354},
        {-0.9L, 0},
        {2147483646.9L, 2147483646},
        {2147483648.0L, kMax},
        {1e30L, kMax},
        {-2147483649.0L, kMin},
        {-1e30L, kMin},
        {std::numeric_limits<long double>::infinity(), kMax},
        {-std::numeric_limits<long double>::infinity(), kMin},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TruncateToPixel(row.value), row.pixel) << static_cast<double>(row.value);
    }
}

TDefinedloc Point(long double projX, long double projY, std::int32_t x, std::int32_t y) {
    TDefinedloc point;
    point.ProjX = projX;
    point.ProjY = projY;
    point.PixelX = x;
    point.PixelY = y;
    return point;
}

TEST(ComputeScale, RefusesDegeneratePairsWithAMessageThatNamesTheProblem) {
    struct Row {
        TDefinedloc point1;
        ScaleReference reference;
        const char* word;  // what the message must name
    };
    const Row rows[] = {
        {Point(-80, 30, 10, 20), {0, 0, -80, 40, 100, 200}, "same longitude"},
        {Point(-90, 40, 10, 20), {0, 0, -80, 40, 100, 200}, "same latitude"},
        {Point(-90, 30, 100, 20), {0, 0, -80, 40, 100, 200}, "same pixel column"},
        {Point(-90, 30, 10, 200), {0, 0, -80, 40, 100, 200}, "same pixel row"},
        {Point(-std::numeric_limits<long double>::infinity(), 30, 10, 20),
         {0, 0, -80, 40, 100, 200},
         "no usable scale"},
    };
    for (const Row& row : rows) {
        ScaleReference reference = row.reference;
        const std::string message = ComputeScale(row.point1, reference);
        EXPECT_NE(message.find(row.word), std::string::npos) << row.word << ": " << message;
    }
}

// Exact pixels where the order of truncating and adding tells the mappings apart: the scales
// and offsets are binary fractions, so each row's offset is exact and only the order decides.
// Re-projection truncates the x offset before adding the column (a fractional column moves
// towards scale point 2) and adds the row before truncating; a typed place truncates both
// offsets first, so north of scale point 2 its row is one greater.
TEST(Mappings, TruncationOrderOfTheTwoForwardMappings) {
    const ScaleReference reference{4, -8, 10, 20, 600, 580};
    const TDefinedloc anchor = Point(10, 20, 600, 580);
    struct Row {
        const char* name;
        long double projX, projY;
        PixelPosition reprojected, typed;
    };
    const Row rows[] = {
        // x, y offsets: -0.5, -0.5 | +0.5, +0.5 | -2.75, -4 | +1.25, +6.5 | 0, -579.5 | 0, -581.5
        {"just north-west of point 2", 9.875L, 20.0625L, {600, 579}, {600, 580}},
        {"just south-east of point 2", 10.125L, 19.9375L, {600, 580}, {600, 580}},
        {"west, whole rows north", 9.3125L, 20.5L, {598, 576}, {598, 576}},
        {"east, half a row south", 10.3125L, 19.1875L, {601, 586}, {601, 586}},
        {"north, row 0 of the bitmap", 10, 92.4375L, {600, 0}, {600, 1}},
        {"north, above the bitmap: they agree", 10, 92.6875L, {600, -1}, {600, -1}},
    };
    for (const Row& row : rows) {
        const PixelPosition reprojected = ReprojectPixel(row.projX, row.projY, reference);
        EXPECT_EQ(reprojected.X, row.reprojected.X) << row.name;
        EXPECT_EQ(reprojected.Y, row.reprojected.Y) << row.name;
        const PixelPosition typed = PlaceTypedLocation(row.projX, row.projY, anchor, 4, -8);
        EXPECT_EQ(typed.X, row.typed.X) << row.name;
        EXPECT_EQ(typed.Y, row.typed.Y) << row.name;
    }
}

// A clicked pixel goes to projected coordinates and re-projects onto itself exactly, over the
// whole bitmap and beyond its edges, when the arithmetic is exact (binary scales).
TEST(Mappings, ClickedPixelReprojectsOntoItself) {
    const ScaleReference reference{4, -8, 10, 20, 600, 580};
    long double projX = 0;
    long double projY = 0;
    for (std::int32_t y = -40; y <= 700; y += 7) {
        for (std::int32_t x = -40; x <= 700; x += 7) {
            PixelToProjected(x, y, reference, projX, projY);
            EXPECT_EQ(projX, 10 - (600 - x) / 4.0L);
            EXPECT_EQ(projY, 20 + (580 - y) / 8.0L);
            const PixelPosition back = ReprojectPixel(projX, projY, reference);
            ASSERT_EQ(back.X, x) << x << "," << y;
            ASSERT_EQ(back.Y, y) << x << "," << y;
        }
    }
}

TEST(Mappings, ExtremeScalesClampInsteadOfOverflowing) {
    const ScaleReference reference{1e12L, -1e12L, 0, 0, kMax - 1, kMin + 1};
    const PixelPosition far = ReprojectPixel(1000, 1000, reference);
    EXPECT_EQ(far.X, kMax);
    EXPECT_EQ(far.Y, kMin);
    const PixelPosition typed =
        PlaceTypedLocation(1000, 1000, Point(0, 0, kMax, kMin), 1e12L, -1e12L);
    EXPECT_EQ(typed.X, kMax);
    EXPECT_EQ(typed.Y, kMin);
}

// The worked calibration: Cape Alava clicked at (40, 60), Ballast Key at (600, 580).
ScaleReference WorkedReference() {
    const long double lon2 = -(81 + 57 / 60.0L + 49 / 3600.0L);
    const long double lat2 = 24 + 31 / 60.0L + 15 / 3600.0L;
    ScaleReference reference{0, 0, MercatorX(lon2), MercatorY(lat2), 600, 580};
    const TDefinedloc capeAlava =
        Point(MercatorX(-(124 + 44 / 60.0L)), MercatorY(48 + 10 / 60.0L), 40, 60);
    EXPECT_EQ(ComputeScale(capeAlava, reference), "");
    return reference;
}

TEST(Mappings, PixelToAnglesIsTheClickOfTheWorkedExample) {
    long double latitude = 0;
    long double longitude = 0;
    PixelToAngles(300, 300, WorkedReference(), latitude, longitude);
    EXPECT_NEAR(latitude, 38.169627L, 1e-5L);
    EXPECT_NEAR(longitude, -104.875962L, 1e-5L);
}

// Overlays are drawn through the unrounded forward mapping: it must undo a click exactly (to
// rounding) anywhere on and off the bitmap, and its row must truncate to the re-projection's.
TEST(Mappings, ProjectedToBitmapInvertsPixelToProjected) {
    const ScaleReference reference = WorkedReference();
    for (std::int32_t x = -2000; x <= 4000; x += 371) {
        for (std::int32_t y = -2000; y <= 4000; y += 293) {
            long double projX = 0;
            long double projY = 0;
            PixelToProjected(x, y, reference, projX, projY);
            const BitmapPoint back = ProjectedToBitmap(projX, projY, reference);
            EXPECT_NEAR(back.X, x, 1e-12L) << x << "," << y;
            EXPECT_NEAR(back.Y, y, 1e-12L) << x << "," << y;
        }
    }
    const long double fourCornersX = MercatorX(-(109 + 2 / 60.0L + 42 / 3600.0L));
    const long double fourCornersY = MercatorY(36 + 59 / 60.0L + 56 / 3600.0L);
    const BitmapPoint exact = ProjectedToBitmap(fourCornersX, fourCornersY, reference);
    EXPECT_EQ(TruncateToPixel(exact.Y), ReprojectPixel(fourCornersX, fourCornersY, reference).Y);
    EXPECT_EQ(TruncateToPixel(exact.Y), 325);
    EXPECT_NEAR(exact.X, 600 - 354.587L, 1e-3L);
}

TEST(ScaleCheck, FitsWithinTwoPercentAndWarnsBeyond) {
    struct Row {
        long double xScale;
        long double yScale;
        const char* text;
    };
    const char* const warning = ": not a Mercator map, or a scale point is off";
    const Row rows[] = {
        // The shipped USA.bmp calibration.
        {10.6392L, -10.6167L, "x/y scale 1.002: fits a Mercator map"},
        {10, -10, "x/y scale 1.000: fits a Mercator map"},
        {10.2L, -10, "x/y scale 1.020: fits a Mercator map"},
        {9.8L, -10, "x/y scale 0.980: fits a Mercator map"},
        {10.21L, -10, "x/y scale 1.021"},
        {9.79L, -10, "x/y scale 0.979"},
        // A map with south at the top has a positive YScale: only the magnitude counts.
        {10, 10, "x/y scale 1.000: fits a Mercator map"},
        // The worked calibration, clicked off the places.
        {13.093375L, -17.448072L, "x/y scale 0.750"},
    };
    for (const Row& row : rows) {
        const ScaleReference ref{row.xScale, row.yScale, 0, 0, 0, 0};
        std::string expected = row.text;
        if (expected.find("fits") == std::string::npos) {
            expected += warning;
        }
        EXPECT_EQ(ScaleCheckText(ref), expected) << row.text;
    }
}
}  // namespace
