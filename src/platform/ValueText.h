#pragma once
// The number texts of the settings file, written and read without the C locale (Qt sets it from
// the environment at start-up): the floating-point text with a caller-given decimal separator,
// and the integer text. Readers never fail loudly: a text that is not a number gives 0.

#include <cstdint>
#include <string>
#include <string_view>

// `value` rounded to 15 significant decimal digits, a sixteenth digit of 5 or more rounding the
// magnitude up (decided on the double's exact decimal expansion), trailing zeros dropped.
// Plain form for 1e-4 <= |rounded| < 1e15 ("-124.733333333333", "0.0001"), exponent form
// otherwise ("2.5E-5", "1E15", "-1.5E-7"); +0 and -0 give "0". A magnitude that would round
// beyond the largest double is cut instead ("1.79769313486231E308"), so that every finite value
// reads back within 15 digits. Infinities and NaN give "INF", "-INF" and "NAN", which
// FloatFromText reads as 0 (IniDocument::WriteFloat refuses them).
std::string FloatToText(double value, char decimalSeparator);

// Reads: optional blanks, optional "+" or "-", decimal digits, optionally one decimal separator
// followed by digits, optionally "E" or "e" with an optional sign and at least one digit,
// optional blanks, nothing else; after the sign there must be a digit or the separator.
// The separator may be ".", "," or the reader's own `decimalSeparator`, whichever locale wrote
// the value, so a file moves between locales without loss; a value holds no grouping, so
// "1,000.5" is no number.
// The number is rounded to a double, then widened. Any other text, or a magnitude that
// overflows or underflows the double range (subnormals are kept), gives 0. Blanks are spaces
// and tabs.
long double FloatFromText(std::string_view text, char decimalSeparator);

// `value` in decimal with "-" before a negative number.
std::string IntegerToText(std::int32_t value);

// Reads, between optional leading and trailing blanks: a decimal number with an optional "+"
// or "-" inside the signed 32-bit range, or 1 to 8 hexadecimal digits after "$", "x", "X",
// "0x" or "0X", taken as a 32-bit pattern ("$FFFFFFFF" is -1). Anything else gives 0.
std::int32_t IntegerFromText(std::string_view text);

// The decimal separator of the current LC_NUMERIC locale; "." when it names none or names a
// separator longer than one byte.
char UserDecimalSeparator();

// `text` without the characters at its ends for which `trimmed(c)` holds.
template <typename Predicate>
std::string_view TrimWhere(std::string_view text, Predicate trimmed) {
    while (!text.empty() && trimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && trimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The position of the first byte from `pos` on in `text` that is not an ASCII digit.
std::size_t SkipDigits(std::string_view text, std::size_t pos);

// `text` without the blanks and tabs at its ends.
std::string_view TrimBlanks(std::string_view text);
