#include "platform/ValueText.h"

#include "platform/Format.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

constexpr int SignificantDigits = 15;
// Lowest and highest decimal exponent (of the first digit) written in plain form.
constexpr int PlainMinExponent = -4;
constexpr int PlainMaxExponent = 14;
// The largest double, 1.7976931348623157E308, cut to 15 significant digits.
constexpr int LargestExponent = 308;
constexpr std::string_view LargestDigits = "179769313486231";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A file may have been written under a locale with either separator; both read the same.
bool IsDecimalSeparator(char c, char readersSeparator) {
    return c == '.' || c == ',' || c == readersSeparator;
}

struct DecimalDigits {
    std::string digits;  // significant digits, no leading zero, at least one digit
    int exponent = 0;    // decimal exponent of the first digit
};

// The magnitude rounded to 15 significant digits, halves up. The rounding digit is taken from
// the exact decimal expansion (a double has at most 767 significant digits), because to_chars
// rounds ties to even and a shorter expansion could itself have been rounded up to a 5.
DecimalDigits RoundTo15Digits(double magnitude) {
    std::array<char, 1024> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, 800);
    const std::string_view text(buffer.data(), result.ptr - buffer.data());
    const auto e = text.find('e');
    DecimalDigits out;
    const char* exponentStart = text.data() + e + 1;
    if (*exponentStart == '+') {
        ++exponentStart;
    }
    std::from_chars(exponentStart, text.data() + text.size(), out.exponent);
    out.digits.push_back(text[0]);
    out.digits.append(text.substr(2, SignificantDigits - 1));
    if (text[2 + SignificantDigits - 1] >= '5') {
        int i = SignificantDigits - 1;
        while (i >= 0 && out.digits[i] == '9') {
            out.digits[i--] = '0';
        }
        if (i < 0) {  // 999... carried into a new leading digit
            out.digits.insert(out.digits.begin(), '1');
            out.digits.pop_back();
            ++out.exponent;
        } else {
            ++out.digits[i];
        }
    }
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
    return out;
}

std::string PlainText(const DecimalDigits& d, char separator) {
    if (d.exponent < 0) {
        // Built piecewise, as prepending a literal draws GCC 12's false -Wrestrict (bug 105329).
        std::string text{'0', separator};
        text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        return text + d.digits;
    }
    const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
    if (d.digits.size() <= integerDigits) {
        return d.digits + std::string(integerDigits - d.digits.size(), '0');
    }
    return d.digits.substr(0, integerDigits) + separator + d.digits.substr(integerDigits);
}

std::string ExponentText(const DecimalDigits& d, char separator) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1) {
        text += separator;
        text.append(d.digits, 1);
    }
    return text + "E" + IntegerToText(d.exponent);
}

// Appends the run of digits at the front of `text` to `out` and removes it from `text`.
std::size_t TakeDigits(std::string_view& text, std::string& out) {
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n])) {
        ++n;
    }
    out.append(text.substr(0, n));
    text.remove_prefix(n);
    return n;
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The text after a hex prefix: 1 to 8 hex digits and nothing else.
std::int32_t HexFromText(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) {
        return 0;
    }
    std::uint32_t pattern = 0;
    for (const char c : digits) {
        const int v = HexValue(c);
        if (v < 0) {
            return 0;
        }
        pattern = (pattern << 4) | static_cast<std::uint32_t>(v);
    }
    return static_cast<std::int32_t>(pattern);
}

}  // namespace

std::string FloatToText(double value, char decimalSeparator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0) {
        return "0";
    }
    DecimalDigits d = RoundTo15Digits(std::fabs(value));
    // Rounding up the magnitudes next to the largest double gives a number beyond it, which no
    // reader takes back: those are cut to 15 digits instead.
    if (d.exponent == LargestExponent && d.digits > LargestDigits) {
        d.digits = LargestDigits;
    }
    const bool plain = d.exponent >= PlainMinExponent && d.exponent <= PlainMaxExponent;
    const std::string text =
        plain ? PlainText(d, decimalSeparator) : ExponentText(d, decimalSeparator);
    return value < 0 ? std::string(1, '-') + text : text;
}

long double FloatFromText(std::string_view text, char decimalSeparator) {
    text = TrimBlanks(text);
    // Rebuilt with "." and without "+", the form from_chars reads whatever the C locale.
    std::string number;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-') {
            number.push_back('-');
        }
        text.remove_prefix(1);
    }
    if (TakeDigits(text, number) == 0) {
        if (text.empty() || !IsDecimalSeparator(text.front(), decimalSeparator)) {
            return 0;  // neither a digit nor the separator after the sign
        }
        number.push_back('0');  // ".5" and "." read as "0.5" and "0.0"
    }
    if (!text.empty() && IsDecimalSeparator(text.front(), decimalSeparator)) {
        text.remove_prefix(1);
        number.push_back('.');
        if (TakeDigits(text, number) == 0) {
            number.push_back('0');
        }
    }
    if (!text.empty() && (text.front() == 'E' || text.front() == 'e')) {
        text.remove_prefix(1);
        number.push_back('e');
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            number.push_back(text.front());
            text.remove_prefix(1);
        }
        if (TakeDigits(text, number) == 0) {
            return 0;
        }
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (!text.empty() || result.ec != std::errc() || result.ptr != number.data() + number.size()) {
        return 0;
    }
    return value;
}

std::string IntegerToText(std::int32_t value) {
    return FormatInteger(value, 0);
}

std::int32_t IntegerFromText(std::string_view text) {
    text = TrimBlanks(text);
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            return HexFromText(text.substr(prefix.size()));
        }
    }
    if (text.starts_with('+')) {  // from_chars takes "-" but not "+"
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return 0;
        }
    }
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return 0;
    }
    return value;
}

char UserDecimalSeparator() {
    const std::lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr ||
        std::strlen(conventions->decimal_point) != 1) {
        return '.';
    }
    return conventions->decimal_point[0];
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimWhere(text, IsBlank);
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ++pos;
    }
    return pos;
}
