// The full-precision form of imported angles: AngleToStr's form for whole seconds, otherwise
// seconds with the decimals they need, up to four, read back by StrToAngle to the same text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "angles/UAngles.h"

namespace {
struct PreciseCase {
    long double value;
    std::string text;
};

TEST(AngleToPreciseStr, WritesTheDecimalsTheSecondsNeed) {
    const PreciseCase cases[] = {
        // 40.7127760 degrees is 40 42 45.9936: four decimals, none dropped.
        {40.712776L, "  40 42 45.9936 "},
        {40.7128L, "  40 42 46.08 "},
        {-74.006L, " -74  0 21.6 "},
        {-0.5001L, "-  0 30  0.36 "},
        {5 + 1 / 60.0L + 5.05L / 3600, "   5  1  5.05 "},
        // Beyond four decimals the seconds round, carrying into minutes and degrees.
        {40.712812345L, "  40 42 46.1244 "},
        {1.00001L, "   1  0  0.036 "},
    };
    for (const PreciseCase& c : cases) {
        EXPECT_EQ(AngleToPreciseStr(c.value), c.text) << static_cast<double>(c.value);
        long double back = 0;
        ASSERT_TRUE(StrToAngle(c.text, back)) << c.text;
        EXPECT_NEAR(back, c.value, 0.00005L / 3600) << c.text;
        EXPECT_EQ(AngleToPreciseStr(back), c.text) << "written again";
    }
}

TEST(AngleToPreciseStr, IsAngleToStrForWholeSecondsAndOutOfRange) {
    long double typed = 0;
    ASSERT_TRUE(StrToAngle("37 21 N", typed));  // 20.999... minutes in extended precision
    const long double values[] = {0.0L,
                                  typed,
                                  -122.5L,
                                  36.99888888888889L,
                                  1e7L,
                                  std::numeric_limits<long double>::infinity(),
                                  std::numeric_limits<long double>::quiet_NaN()};
    // Seconds that round up to a whole minute are a whole second too: AngleToStr's form, minute
    // 60 and all, which reads back as the next degree.
    EXPECT_EQ(AngleToPreciseStr(10 + 59 / 60.0L + 59.99996L / 3600), "  10 60  0 ");
    for (const long double value : values) {
        EXPECT_EQ(AngleToPreciseStr(value), AngleToStr(value)) << static_cast<double>(value);
    }
}
}  // namespace
