/*
 * Converts between CP1252 and UTF-8 and checks what becomes of text that does not fit.
 * Utf8ToCp1252 gives no value instead of substituting, FitsCp1252 answers the same question as a
 * bool, and Utf8OrCp1252 turns input of either encoding into UTF-8.
 */
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <string>

TEST(Encoding, EveryCp1252ByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_TRUE(FitsCp1252(Cp1252ToUtf8(all)));
}

TEST(Encoding, KnownCharacters) {
    struct Row {
        std::string cp1252;
        std::string utf8;
    };
    const Row rows[] = {
        {"47\xB0 14\xB4", "47\u00B0 14\u00B4"},  // degree sign and acute accent
        {"\x80", "\u20AC"},                      // euro sign
        {"Z\x9F", "Z\u0178"},
        {"\x81\x9D", "\u0081\u009D"},  // undefined in CP1252: the C1 control of that number
        {"plain", "plain"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Cp1252ToUtf8(row.cp1252), row.utf8) << row.utf8;
        EXPECT_EQ(Utf8ToCp1252(row.utf8), row.cp1252) << row.utf8;
    }
}

TEST(Encoding, CharactersCp1252LacksAndMalformedTextHaveNoCp1252Form) {
    // One missing character is enough: in the second string U+00F3 exists in CP1252, but U+0141
    // and U+017A do not.
    for (const std::string utf8 : {"\u4E16x", "\u0141\u00F3d\u017A", "\xE4\xB8",
                                   "\xFF"
                                   "a"}) {
        EXPECT_EQ(Utf8ToCp1252(utf8), std::nullopt) << utf8;
        EXPECT_FALSE(FitsCp1252(utf8)) << utf8;
    }
}

TEST(Encoding, MalformedBytesReadAsCp1252) {
    EXPECT_EQ(Utf8OrCp1252("K\xF6ln"), "K\u00F6ln");
    // The choice is made per sequence, not per string: C3 A9 stays as it is and the lone E9 is
    // converted.
    EXPECT_EQ(Utf8OrCp1252("\u00E9\xE9"), "\u00E9\u00E9");  // one well-formed, one not
    EXPECT_EQ(Utf8OrCp1252("\u0141\u00F3d\u017A"), "\u0141\u00F3d\u017A");
}
