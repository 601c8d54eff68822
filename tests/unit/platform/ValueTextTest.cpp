#include "platform/ValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct FloatTextRow {
    double value;
    char separator;
    const char* text;
};

// Golden texts: the settings file's examples, both forms and their boundaries, the half-up rule
// on an exact tie, carries into a new digit, and the separators.
const FloatTextRow kFloatTexts[] = {
    {48.0 + 10.0 / 60.0, '.', "48.1666666666667"},
    {48.0 + 10.0 / 60.0, ',', "48,1666666666667"},
    {-(124.0 + 44.0 / 60.0), '.', "-124.733333333333"},
    {-109.045, '.', "-109.045"},
    {0.0001, '.', "0.0001"},
    {0.000123, '.', "0.000123"},
    {2.5e-5, '.', "2.5E-5"},
    {2.5e-5, ',', "2,5E-5"},
    {-1.5e-7, '.', "-1.5E-7"},
    {1e-5, '.', "1E-5"},
    {1e15, '.', "1E15"},
    {1e14, '.', "100000000000000"},
    {999999999999999.0, '.', "999999999999999"},
    {999999999999999.5, '.', "1E15"},                  // rounds up into exponent form
    {1000000000000005.0, '.', "1.00000000000001E15"},  // exact tie: halves go up
    {9.999999999999997e-5, '.', "0.0001"},             // rounds up into plain form
    {0.1 + 0.2, '.', "0.3"},
    {2.0 / 3.0, '.', "0.666666666666667"},
    {1.0 / 3.0, '.', "0.333333333333333"},
    {0.5, '.', "0.5"},
    {123.0, '.', "123"},
    {-7.0, '.', "-7"},
    {1.2345678901234567e20, '.', "1.23456789012346E20"},
    {std::numeric_limits<double>::max(), '.', "1.79769313486231E308"},  // cut: a 2 reads as 0
    {1.797693134862315e308, '.', "1.79769313486231E308"},
    {1.797693134862314e308, '.', "1.79769313486231E308"},
    {-std::numeric_limits<double>::max(), '.', "-1.79769313486231E308"},
    {std::numeric_limits<double>::denorm_min(), '.', "4.94065645841247E-324"},
    {0.0, '.', "0"},
    {-0.0, '.', "0"},
    {std::numeric_limits<double>::infinity(), '.', "INF"},
    {-std::numeric_limits<double>::infinity(), '.', "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), '.', "NAN"},
};

TEST(ValueText, FloatToTextGoldenRows) {
    for (const auto& row : kFloatTexts) {
        EXPECT_EQ(FloatToText(row.value, row.separator), row.text)
            << "value " << row.value << " separator '" << row.separator << "'";
    }
}

struct FloatReadRow {
    const char* text;
    char separator;
    double expected;
};

const FloatReadRow kFloatReads[] = {
    {"48.1666666666667", '.', 48.1666666666667},
    {"48,1666666666667", ',', 48.1666666666667},
    {"48,1666666666667", '.', 48.1666666666667},  // either separator, whatever the locale
    {"48.1666666666667", ',', 48.1666666666667},
    {"-124,733333333333", '.', -124.733333333333},
    {",5", '.', 0.5},
    {"2,5E-5", '.', 2.5e-5},
    {"1;5", ';', 1.5},    // a locale's own separator still reads
    {"1.000,5", ',', 0},  // no grouping
    {"1,5,", '.', 0},
    {"1.,5", ',', 0},
    {"2.5E-5", '.', 2.5e-5},
    {"2,5e-5", ',', 2.5e-5},
    {" \t-124.733333333333 ", '.', -124.733333333333},
    {"+1e3", '.', 1000},
    {"1E+3", '.', 1000},
    {"5.", '.', 5},
    {".5", '.', 0.5},
    {"-.5", '.', -0.5},
    {".", '.', 0},
    {"1E15", '.', 1e15},
    {"", '.', 0},
    {"-", '.', 0},
    {"+", '.', 0},
    {"e5", '.', 0},
    {"1e", '.', 0},
    {"1e+", '.', 0},
    {"1.2.3", '.', 0},
    {"1,000.5", '.', 0},
    {"12abc", '.', 0},
    {"0x10", '.', 0},
    {"1 2", '.', 0},
    {"+-1", '.', 0},
    {"1e400", '.', 0},
    {"INF", '.', 0},
    {"NAN", '.', 0},
};

TEST(ValueText, FloatFromTextGrammar) {
    for (const auto& row : kFloatReads) {
        EXPECT_EQ(FloatFromText(row.text, row.separator), static_cast<long double>(row.expected))
            << "text \"" << row.text << "\" separator '" << row.separator << "'";
    }
}

// The text keeps 15 digits, so a value read back lies within half a unit of the 15th digit, up
// to the edges of the double range: the largest magnitudes (whose text once rounded beyond the
// range and read back as 0), the smallest normal ones and the subnormal ones.
TEST(ValueText, FloatTextReadsBackWithinFifteenDigits) {
    using Limits = std::numeric_limits<double>;
    const double values[] = {48.0 + 10.0 / 60.0,
                             -81.9636111111111,
                             2.5e-5,
                             1e-300,
                             6.02214076e23,
                             -0.09 / 3600,
                             179.99999999999997,
                             Limits::max(),
                             -Limits::max(),
                             1.797693134862315e308,
                             1e308,
                             -1e308,
                             Limits::min(),
                             -Limits::min(),
                             Limits::denorm_min(),
                             -Limits::denorm_min(),
                             1e-310,
                             -3.3e-320};
    for (const char separator : {'.', ','}) {
        for (const double v : values) {
            const long double back = FloatFromText(FloatToText(v, separator), separator);
            EXPECT_NEAR(static_cast<double>(back), v, std::fabs(v) * 5e-15)
                << FloatToText(v, separator);
            // And the text is stable: writing what was read gives the same text.
            EXPECT_EQ(FloatToText(static_cast<double>(back), separator), FloatToText(v, separator));
        }
    }
}

struct IntegerReadRow {
    const char* text;
    std::int32_t expected;
};

const IntegerReadRow kIntegerReads[] = {
    {"63", 63},
    {"-5", -5},
    {"+7", 7},
    {"  12", 12},
    {"12 ", 12},
    {"$FF", 255},
    {"x1f", 31},
    {"X1F", 31},
    {"0x7fffffff", 2147483647},
    {"0XFFFFFFFF", -1},
    {"$80000000", std::numeric_limits<std::int32_t>::min()},
    {"$123456789", 0},  // nine hex digits
    {"0x", 0},
    {"$", 0},
    {"$G1", 0},
    {"2147483647", 2147483647},
    {"2147483648", 0},
    {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"-2147483649", 0},
    {"12a", 0},
    {"", 0},
    {"abc", 0},
    {"+-1", 0},
    {"- 1", 0},
    {"1.5", 0},
    {"-$10", 0},
    {"0x-1", 0},
};

TEST(ValueText, IntegerFromTextDecimalAndHex) {
    for (const auto& row : kIntegerReads) {
        EXPECT_EQ(IntegerFromText(row.text), row.expected) << "text \"" << row.text << "\"";
    }
}

TEST(ValueText, IntegerToTextReadsBack) {
    for (const std::int32_t v : {0, 31, -611, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(IntegerFromText(IntegerToText(v)), v);
    }
    EXPECT_EQ(IntegerToText(-611), "-611");
}

// The separator comes from LC_NUMERIC; the C locale names ".". A locale with a comma is used
// when the system has one installed.
TEST(ValueText, UserDecimalSeparatorFollowsNumericLocale) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    EXPECT_EQ(UserDecimalSeparator(), '.');
    bool commaLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            commaLocale = true;
            EXPECT_EQ(UserDecimalSeparator(), ',') << name;
            // Conversions stay independent of the C locale.
            EXPECT_EQ(FloatToText(0.5, '.'), "0.5");
            EXPECT_EQ(FloatFromText("0.5", '.'), 0.5L);
            break;
        }
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!commaLocale) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
}

}  // namespace
