#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "angles/UAngles.h"
#include "support/MessageRecorder.h"

namespace {

struct WriteCase {
    long double value;
    std::string text;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << static_cast<double>(c.value) << " -> \"" << c.text << '"';
}

class AngleToStrWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(AngleToStrWrites, FixedWidthText) {
    EXPECT_EQ(AngleToStr(GetParam().value), GetParam().text);
}

// The worked values use the value StrToAngle gives for their text, so the rows show the same
// extended-precision noise (37 21 N has 20.999... minutes and 59.999... seconds).
long double Read(const std::string& text) {
    long double value = 0.0L;
    EXPECT_TRUE(StrToAngle(text, value)) << text;
    return value;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, AngleToStrWrites,
    ::testing::Values(
        WriteCase{Read("0"), "   0  0  0 "}, WriteCase{Read("47:14.5"), "  47 14 30 "},
        WriteCase{Read("117 9 26 W"), " -117  9 26 "}, WriteCase{Read("37 21 N"), "  37 21  0 "},
        WriteCase{Read("80 41 W"), " -80 41  0 "}, WriteCase{Read("74.625"), "  74 37 30 "},
        WriteCase{Read("47, 14, 24"), "  47 14 24 "}, WriteCase{Read("S 33 52 04"), " -33 52  4 "},
        WriteCase{Read("-0 30"), "-  0 30  0 "}, WriteCase{Read("47.99999"), "  47 59 60 "},
        WriteCase{Read("47.999999"), "  47 60  0 "}, WriteCase{Read("-179.5"), " -179 30  0 "}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

constexpr long double SecondInDegrees = 1.0L / 3600.0L;

INSTANTIATE_TEST_SUITE_P(
    Edges, AngleToStrWrites,
    ::testing::Values(
        WriteCase{0.0L, "   0  0  0 "},
        // A negative zero is not below zero; values strictly between -1 and 0 lead with "-".
        WriteCase{-0.0L, "   0  0  0 "}, WriteCase{-0.5L, "-  0 30  0 "},
        WriteCase{-0.0001L, "-  0  0  0 "}, WriteCase{-1.0L, "  -1  0  0 "},
        WriteCase{999.0L, " 999  0  0 "}, WriteCase{-1000.25L, " -1000 15  0 "},
        WriteCase{123456.5L, " 123456 30  0 "},
        // The 59.99-second threshold: just below it no carry and "60", at it the next minute.
        WriteCase{10.0L + 59.98L * SecondInDegrees, "  10  0 60 "},
        WriteCase{10.0L + 59.4L * SecondInDegrees, "  10  0 59 "},
        WriteCase{10.0L + 59.995L * SecondInDegrees, "  10  1  0 "},
        WriteCase{-10.0L - (59.0L + 59.995L / 60.0L) / 60.0L, " -10 60  0 "},
        // The whole degrees are clamped at the ends of the 32-bit range.
        WriteCase{2147483647.5L, " 2147483647 30  0 "}, WriteCase{4.0e9L, " 2147483647  0  0 "},
        WriteCase{-4.0e9L - 0.75L, " -2147483648 45  0 "},
        WriteCase{std::numeric_limits<long double>::infinity(), " 2147483647  0  0 "},
        WriteCase{-std::numeric_limits<long double>::infinity(), " -2147483648  0  0 "},
        WriteCase{std::numeric_limits<long double>::quiet_NaN(), "   0  0  0 "},
        WriteCase{std::numeric_limits<long double>::max(), " 2147483647  0  0 "}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Every text written reads back within half a second of arc.
void ExpectReadsBack(long double value) {
    const std::string text = AngleToStr(value);
    long double back = 0.0L;
    ASSERT_TRUE(StrToAngle(text, back)) << text;
    ASSERT_LE(std::fabs(back - value), 0.5L * SecondInDegrees + 1e-12L)
        << "value " << static_cast<double>(value) << " text \"" << text << '"';
}

TEST(AngleToStrRoundTrip, DenseSweepReadsBackWithinHalfASecond) {
    MessageRecorder recorder;
    // An irrational-looking step, so the sweep meets every minute and second phase.
    constexpr long double step = 0.000345678901L;
    for (long double value = -200.0L; value <= 200.0L; value += step) {
        ExpectReadsBack(value);
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(AngleToStrRoundTrip, AroundTheMinuteCarryReadsBackWithinHalfASecond) {
    MessageRecorder recorder;
    for (const long double degrees : {0.0L, 1.0L, 47.0L, 179.0L, -0.0L, -1.0L, -47.0L, -179.0L}) {
        const long double sign = std::signbit(degrees) ? -1.0L : 1.0L;
        for (int minute = 0; minute < 60; minute += 7) {
            for (long double second = 59.4L; second <= 60.0L; second += 0.0005L) {
                ExpectReadsBack(degrees + sign * (minute / 60.0L + second / 3600.0L));
            }
        }
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(AngleToStrRoundTrip, WorkedReadBacks) {
    long double value = 0.0L;
    ASSERT_TRUE(StrToAngle(" -117  9 26 ", value));
    EXPECT_NEAR(static_cast<double>(value), -117.157222, 5e-7);
    ASSERT_TRUE(StrToAngle("-  0 30  0 ", value));
    EXPECT_EQ(value, -0.5L);
    ASSERT_TRUE(StrToAngle("  47 60  0 ", value));
    EXPECT_EQ(value, 48.0L);
}

}  // namespace
