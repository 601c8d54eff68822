#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace {

// Well-formed or not, by RFC 3629: the edges of each sequence length, overlong forms,
// surrogates, code points beyond U+10FFFF, and cut-off sequences.
TEST(Utf8, TellsWellFormedBytesFromMalformedOnes) {
    struct Row {
        std::string bytes;
        bool valid;
    };
    const Row rows[] = {
        {"", true},
        {"plain ASCII \x7F", true},
        {"\xC2\x80", true},          // U+0080, the smallest two-byte form
        {"\xDF\xBF", true},          // U+07FF
        {"\xE0\xA0\x80", true},      // U+0800
        {"\xED\x9F\xBF", true},      // U+D7FF, just below the surrogates
        {"\xEF\xBF\xBD", true},      // U+FFFD itself
        {"\xF0\x90\x80\x80", true},  // U+10000
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\u0141\u00F3d\u017A \u041C\u043E\u0441\u043A\u0432\u0430", true},
        {"\xB0", false},              // a CP1252 degree sign
        {"K\xF6ln", false},           // CP1252 o-umlaut
        {"\xC0\xAF", false},          // overlong "/"
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", false},  // overlong four-byte form
        {"\xED\xA0\x80", false},      // surrogate U+D800
        {"\xF4\x90\x80\x80", false},  // U+110000
        {"\xF5\x80\x80\x80", false},
        {"\xE2\x80", false},  // cut off
        {"\xC2 ", false},     // continuation missing
        {"\x80", false},      // a lone continuation byte
        {"\xFF", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsValidUtf8(row.bytes), row.valid) << testing::PrintToString(row.bytes);
    }
}

TEST(Utf8, DecodesOneCharacterAndStepsOverOneMalformedByte) {
    const Utf8Char prime = DecodeUtf8Char("\u2032N");
    EXPECT_TRUE(prime.valid);
    EXPECT_EQ(prime.code, U'\u2032');
    EXPECT_EQ(prime.length, 3u);
    const Utf8Char cut = DecodeUtf8Char("\xE2\x80N");
    EXPECT_FALSE(cut.valid);
    EXPECT_EQ(cut.code, U'\uFFFD');
    EXPECT_EQ(cut.length, 1u);  // the next byte may start a good character
    EXPECT_FALSE(DecodeUtf8Char("").valid);
}

TEST(Utf8, EncodesEveryLengthAndReplacesMalformedBytesForShowing) {
    std::string out;
    for (const char32_t code : {U'A', U'\u00B0', U'\u2033', U'\U0001F30D'}) {
        AppendUtf8(out, code);
    }
    EXPECT_EQ(out, "A\u00B0\u2033\U0001F30D");
    EXPECT_EQ(ValidUtf8("K\xF6ln.bmp"), "K\uFFFDln.bmp");
    EXPECT_EQ(ValidUtf8("\xE2\x80"
                        "x\u00E9"),
              "\uFFFD\uFFFDx\u00E9");
}

}  // namespace
