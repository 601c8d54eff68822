#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "support/MessageRecorder.h"

namespace {

// Texts that read: the value to six decimals, and no message.
struct ReadCase {
    std::string text;
    long double value;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToAngleReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StrToAngleReads, GivesTheSignedValue) {
    MessageRecorder recorder;
    long double value = 12345.0L;
    ASSERT_TRUE(StrToAngle(GetParam().text, value));
    EXPECT_NEAR(static_cast<double>(value), static_cast<double>(GetParam().value), 5e-7);
    EXPECT_TRUE(recorder.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    WorkedAndEdgeTexts, StrToAngleReads,
    ::testing::Values(
        // The worked values.
        ReadCase{"0", 0.0L}, ReadCase{"47:14.5", 47.241667L}, ReadCase{"117 9 26 W", -117.157222L},
        ReadCase{"37 21 N", 37.35L}, ReadCase{"80 41 W", -80.683333L}, ReadCase{"74.625", 74.625L},
        ReadCase{"47, 14, 24", 47.24L}, ReadCase{"S 33 52 04", -33.867778L},
        ReadCase{"-0 30", -0.5L}, ReadCase{"47.99999", 47.99999L},
        ReadCase{"47.999999", 47.999999L}, ReadCase{"-179.5", -179.5L},
        // Markers in either case, at either end, and the signs inside fields.
        ReadCase{"n 47 14", 47.233333L}, ReadCase{"47 14 s", -47.233333L}, ReadCase{"e 10", 10.0L},
        ReadCase{"10 w", -10.0L}, ReadCase{"- 47", -47.0L}, ReadCase{"+47", 47.0L},
        ReadCase{"47 -30", 46.5L}, ReadCase{"-47 -30", -46.5L}, ReadCase{"  \t47 30\r\n", 47.5L},
        // Degree, minute and second signs are separators; runs of delimiters are one.
        ReadCase{"33\u00B0"
                 "52'04\"S",
                 -33.867778L},
        ReadCase{"33\u00B0 52\u00B4 04\" S", -33.867778L}, ReadCase{"47\u00B0", 47.0L},
        ReadCase{"47\u00B0 N", 47.0L}, ReadCase{"47::14", 47.233333L}, ReadCase{"47 '30", 47.5L},
        ReadCase{"47,5", 47.083333L},
        // Prime and double prime, as pasted from web pages, separate too.
        ReadCase{"48\u00B010\u2032N", 48.166667L},
        ReadCase{"33\u00B052\u203204\u2033S", -33.867778L},
        ReadCase{"W 124\u00B0 44\u2032", -124.733333L},
        // A fourth field is dropped unread.
        ReadCase{"1 2 3 4", 1.034167L}, ReadCase{"1 2 3 x", 1.034167L},
        // The number grammar.
        ReadCase{"1E2", 100.0L}, ReadCase{".", 0.0L}, ReadCase{"-.", 0.0L},
        ReadCase{"0.5e1 30", 5.5L}, ReadCase{"5.", 5.0L}, ReadCase{".5", 0.5L},
        ReadCase{"-.5", -0.5L}, ReadCase{"+.5e+1", 5.0L}, ReadCase{"47 1e-1", 47.001667L},
        ReadCase{"47 e5", 47.0L}, ReadCase{"1e-99999", 0.0L},
        // No range check.
        ReadCase{"500", 500.0L}, ReadCase{"100 N", 100.0L}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Texts that fail: the one message, and the target set to +0.
struct FailCase {
    std::string text;
    std::string message;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToAngleFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(StrToAngleFails, ShowsTheFirstFailingFieldAndZeroesTheTarget) {
    MessageRecorder recorder;
    long double value = 12345.0L;
    EXPECT_FALSE(StrToAngle(GetParam().text, value));
    EXPECT_EQ(value, 0.0L);
    EXPECT_FALSE(std::signbit(value));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{GetParam().message});
}

const std::string Degrees = "Invalid character in degrees field in string ";
const std::string Minutes = "Invalid character in minutes field in string ";
const std::string Seconds = "Invalid character in seconds field in string ";

INSTANTIATE_TEST_SUITE_P(
    MalformedTexts, StrToAngleFails,
    ::testing::Values(
        // A marker alone leaves an empty degrees field; the message quotes the input as given.
        FailCase{"-", Degrees + "-"}, FailCase{"W", Degrees + "W"}, FailCase{"N ", Degrees + "N "},
        FailCase{"  -  ", Degrees + "  -  "},
        // Only one marker is taken, and a letter inside is never one.
        FailCase{"N 47 W", Minutes + "N 47 W"}, FailCase{"47 N 30", Minutes + "47 N 30"},
        FailCase{"-47 S", Minutes + "-47 S"},
        // A leading delimiter other than a blank gives an empty degrees field.
        FailCase{",47", Degrees + ",47"}, FailCase{"'47", Degrees + "'47"},
        FailCase{"N:47", Degrees + "N:47"},
        // The grammar.
        FailCase{"47.5.1", Degrees + "47.5.1"}, FailCase{"N47N", Degrees + "N47N"},
        FailCase{"47 1e 0", Minutes + "47 1e 0"}, FailCase{"47 30 +", Seconds + "47 30 +"},
        FailCase{"47 30 1e+", Seconds + "47 30 1e+"}, FailCase{"4 7a", Minutes + "4 7a"},
        FailCase{"47 30 2x", Seconds + "47 30 2x"},
        // A tab is no delimiter.
        FailCase{"47 30\tN", Minutes + "47 30\tN"},
        // A number beyond the extended range is refused, not turned into an infinity.
        FailCase{"1e99999", Degrees + "1e99999"}, FailCase{"47 -1e5000", Minutes + "47 -1e5000"},
        // Finite fields whose sum overflows: the degrees message, never an infinity.
        FailCase{"1.18e4932 1.18e4932 W", Degrees + "1.18e4932 1.18e4932 W"},
        FailCase{"1.1897e4932 0 1.18e4932", Degrees + "1.1897e4932 0 1.18e4932"},
        // Delimiters are characters: the CP1252 byte of the degree sign, and characters that
        // merely share a delimiter's first bytes, are part of the field.
        FailCase{"47\xB0", Degrees + "47\xB0"}, FailCase{"47\u00B1 30", Degrees + "47\u00B1 30"},
        FailCase{"47 30\u2034", Minutes + "47 30\u2034"},
        FailCase{"47 30\xE2\x80", Minutes + "47 30\xE2\x80"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(StrToAngleBlank, ReturnsFalseSilentlyAndLeavesTheTarget) {
    for (const std::string& text :
         std::vector<std::string>{"", "   ", "\t\r\n", std::string(1, '\0')}) {
        MessageRecorder recorder;
        long double value = 12.5L;
        EXPECT_FALSE(StrToAngle(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 12.5L) << '"' << text << '"';
        EXPECT_TRUE(recorder.messages.empty()) << '"' << text << '"';
    }
}

TEST(StrToAngleExactness, FormulaIsEvaluatedInExtendedPrecisionInItsOrder) {
    long double value = 0.0L;
    ASSERT_TRUE(StrToAngle("117 9 26 W", value));
    EXPECT_EQ(value, ((9.0L / 60.0L + 117.0L) + 26.0L / 3600.0L) * -1.0L);
    // Whole numbers up to 19 digits are exact; longer ones are the nearest extended value.
    ASSERT_TRUE(StrToAngle("9999999999999999999", value));
    EXPECT_EQ(value, 9999999999999999999.0L);
    ASSERT_TRUE(StrToAngle("99999999999999999999.000", value));
    EXPECT_EQ(value, 99999999999999999999.0L);
    ASSERT_TRUE(StrToAngle("-0012.000", value));
    EXPECT_EQ(value, -12.0L);
    // Long digit strings convert to the nearest extended value.
    ASSERT_TRUE(StrToAngle("0.1000000000000000000000000000001", value));
    EXPECT_EQ(value, 0.1L);
    ASSERT_TRUE(StrToAngle("12.3456789012345678901234567890e1", value));
    EXPECT_EQ(value, 123.456789012345678901234567890L);
}

// Texts that fuzzing found, kept in tests/data/angles: each fails with the message of the field
// named, with the target set to +0 and never to an infinity.
TEST(StrToAngleFuzzFindings, FailWithTheFieldMessage) {
    struct Finding {
        const char* file;
        const char* message;  // the message without the text, which it quotes at its end
    };
    const Finding findings[] = {
        {"sum-overflow.txt", "Invalid character in degrees field in string "},
    };
    for (const Finding& finding : findings) {
        SCOPED_TRACE(finding.file);
        std::ifstream in(std::string(QUILLMAP_TEST_DATA) + "/angles/" + finding.file,
                         std::ios::binary);
        ASSERT_TRUE(in.is_open());
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        MessageRecorder recorder;
        long double value = 12345.0L;
        EXPECT_FALSE(StrToAngle(text, value));
        EXPECT_EQ(value, 0.0L);
        EXPECT_EQ(recorder.messages, std::vector<std::string>{finding.message + text});
    }
}

}  // namespace
