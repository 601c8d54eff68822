#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(Mappings, ForwardAndInverseAgreeAtTheReference) {
    ScaleReference reference{0, 0, -81.963611L, 25.305574L, 600, 580};
    ASSERT_EQ(ComputeScale(Point(-124.733333L, 55.108293L, 40, 60), reference), "");
    long double projX = 0;
    long double projY = 0;
    for (const PixelPosition pixel : {PixelPosition{40, 60}, PixelPosition{600, 580}}) {
        PixelToProjected(pixel.X, pixel.Y, reference, projX, projY);
        const PixelPosition back = ReprojectPixel(projX, projY, reference);
        EXPECT_NEAR(back.X, pixel.X, 1);
        EXPECT_NEAR(back.Y, pixel.Y, 1);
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
}  // namespace
