/*
 * Compares whole strings converted between the ANSI encoding and UTF-8, in both directions,
 * including input that has no counterpart.
 */
#include <gtest/gtest.h>

#include "platform/Ansi.h"

TEST(Ansi, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(Ansi, KnownCharacters) {
    struct Row {
        std::string ansi;
        std::string utf8;
    };
    const Row rows[] = {
        {"47\xB0 14\xB4", "47\u00B0 14\u00B4"},  // degree sign and acute accent
        {"\x80", "\u20AC"},                      // euro sign
        {"Z\x9F", "Z\u0178"},
        {"plain", "plain"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AnsiToUtf8(row.ansi), row.utf8) << row.utf8;
        EXPECT_EQ(Utf8ToAnsi(row.utf8), row.ansi) << row.utf8;
    }
}

TEST(Ansi, UnrepresentableAndMalformedBecomeQuestionMarks) {
    // U+4E16 takes three bytes in UTF-8 but gives one question mark, since the sequence is well
    // formed.
    EXPECT_EQ(Utf8ToAnsi("\u4E16x"), "?x");
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8"), "??");  // a truncated sequence: each byte
    // The literal is split so that the a is not read as part of the hex escape.
    EXPECT_EQ(Utf8ToAnsi("\xFF"
                         "a"),
              "?a");
}
