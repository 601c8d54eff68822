/*
 * Pins the exact text of three number formatters. FormatInteger and FormatNoDecimals pad on the
 * left to a minimum width and are driven mainly by parameterized rows; FormatFixed takes a number
 * of decimals instead of a width. The two floating-point formatters round differently: 2.5 without
 * decimals becomes 3 in FormatNoDecimals and 2 in FormatFixed. The locale test changes
 * process-wide state and has to put it back.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct IntegerCase {
    long long value;
    std::size_t width;
    std::string text;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// IntegerCase; without it a failing row would not be shown in this readable form.
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.value << " width " << c.width;
}

class FormatIntegerRows : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(FormatIntegerRows, RightAlignedInAtLeastTheWidth) {
    EXPECT_EQ(FormatInteger(GetParam().value, GetParam().width), GetParam().text);
}

// The width is a minimum: -117 takes four characters in a field of three. The smallest long long
// has no positive counterpart in its type, so negating it before writing the digits would
// overflow.
INSTANTIATE_TEST_SUITE_P(Widths, FormatIntegerRows,
                         ::testing::Values(IntegerCase{0, 3, "  0"}, IntegerCase{47, 3, " 47"},
                                           IntegerCase{-1, 3, " -1"}, IntegerCase{-33, 3, "-33"},
                                           IntegerCase{-117, 3, "-117"}, IntegerCase{999, 3, "999"},
                                           IntegerCase{5, 2, " 5"}, IntegerCase{60, 2, "60"},
                                           IntegerCase{12345, 2, "12345"}, IntegerCase{7, 0, "7"},
                                           IntegerCase{-2147483648LL, 3, "-2147483648"},
                                           IntegerCase{std::numeric_limits<long long>::min(), 3,
                                                       "-9223372036854775808"}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

struct WholeCase {
    long double value;
    std::string text;
};

// Rows that differ only beyond the stream's six digits print alike, such as the values around
// 59.5; the row number in the test name tells them apart.
void PrintTo(const WholeCase& c, std::ostream* os) {
    *os << static_cast<double>(c.value);
}

class FormatNoDecimalsRows : public ::testing::TestWithParam<WholeCase> {};

TEST_P(FormatNoDecimalsRows, WidthTwoHalvesUpAfterEighteenDigits) {
    EXPECT_EQ(FormatNoDecimals(GetParam().value, 2), GetParam().text);
}

constexpr auto Inf = std::numeric_limits<long double>::infinity();

// Test names may hold only letters, digits and underscores, so rows are named by index and not by
// value. In the row of eighteen nines and a half, rounding to 18 digits already carries into a
// nineteenth.
INSTANTIATE_TEST_SUITE_P(
    SecondsField, FormatNoDecimalsRows,
    ::testing::Values(
        WholeCase{0.0L, " 0"}, WholeCase{4.0L, " 4"}, WholeCase{0.4999L, " 0"},
        // Halves go up, unlike the round-half-even of printf.
        WholeCase{0.5L, " 1"}, WholeCase{2.5L, " 3"}, WholeCase{9.5L, "10"}, WholeCase{59.4L, "59"},
        WholeCase{59.5L, "60"}, WholeCase{59.98L, "60"}, WholeCase{59.49999999999999L, "59"},
        // 18 significant digits: 59.4999999999999999|4 stays, 59.4999999999999999|6 rounds
        // to 59.5 and so up; so does the extended value next below 59.5.
        WholeCase{59.49999999999999994L, "59"}, WholeCase{59.49999999999999996L, "60"},
        WholeCase{std::nextafter(59.5L, 0.0L), "60"}, WholeCase{std::nextafter(2.5L, 0.0L), " 3"},
        WholeCase{std::nextafter(0.5L, 0.0L), " 1"},
        // Far below 1: only the first fractional digit counts.
        WholeCase{0.05L, " 0"}, WholeCase{1e-30L, " 0"},
        // Wider values take the room they need, exactly to 18 digits.
        WholeCase{123.5L, "124"}, WholeCase{1e20L, "100000000000000000000"},
        WholeCase{999999999999999999.5L, "1000000000000000000"},
        // Negative values round their magnitude and keep the minus.
        WholeCase{-0.4L, "-0"}, WholeCase{-2.5L, "-3"}, WholeCase{-0.0L, "-0"},
        WholeCase{std::numeric_limits<long double>::quiet_NaN(), "nan"}, WholeCase{Inf, "inf"},
        WholeCase{-Inf, "-inf"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(FormatNoDecimals, LargestValueIsWrittenInFull) {
    // The expected size and digits are those of the 80-bit extended format, whose maximum is about
    // 1.18973149535723176502e4932. Cut to 18 digits, it ends in 177, and zeros fill the other
    // places.
    const std::string text = FormatNoDecimals(std::numeric_limits<long double>::max(), 2);
    EXPECT_EQ(text.size(), 4933u);
    EXPECT_EQ(text.substr(0, 18), "118973149535723177");
    EXPECT_EQ(text.find_first_not_of('0', 18), std::string::npos);
}

TEST(FormatNoDecimals, WidthPadsOnTheLeftOnly) {
    EXPECT_EQ(FormatNoDecimals(7.0L, 5), "    7");
    EXPECT_EQ(FormatNoDecimals(7.0L, 0), "7");
    // The minus counts towards the width, which leaves one space here.
    EXPECT_EQ(FormatNoDecimals(-7.0L, 3), " -7");
}

TEST(FormatFixed, RoundsTheExactValueToTheGivenDecimals) {
    struct Row {
        long double value;
        int decimals;
        const char* text;
    };
    // In the third row the tenth decimal, a 6, rounds up and carries through all the nines to
    // -180. The tie at 0.375 lies between 0.37 and 0.38 and goes to the even 8.
    const Row rows[] = {
        {4400475.435783278L, 3, "4400475.436"},
        {108.21626343991215L, 9, "108.216263440"},
        {-179.9999999996L, 9, "-180.000000000"},
        {0.0L, 3, "0.000"},
        {-0.0001L, 3, "-0.000"},
        // 0.125 is exact in binary: a true half, which goes to even as printf writes it.
        {0.125L, 2, "0.12"},
        {0.375L, 2, "0.38"},
        {2.5L, 0, "2"},
        {1e20L, 1, "100000000000000000000.0"},
        {std::numeric_limits<long double>::quiet_NaN(), 3, "nan"},
        {Inf, 3, "inf"},
        {-Inf, 9, "-inf"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FormatFixed(row.value, row.decimals), row.text) << row.text;
    }
    // Three more characters than digits: the point and two decimals.
    EXPECT_EQ(FormatFixed(std::numeric_limits<long double>::max(), 2).size(), 4933u + 3u);
}

// Qt sets the C locale from the environment; a decimal comma there must not reach the text.
TEST(FormatFixed, WritesAPointUnderADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the text that the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // On failure setlocale leaves the locale unchanged, so returning here needs no restore.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "tools/setup.sh generates de_DE.UTF-8";
    const std::string text = FormatFixed(1.5L, 3);
    // Restored before the comparison, so tests that run later in this process do not inherit the
    // comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.500");
}

}  // namespace
