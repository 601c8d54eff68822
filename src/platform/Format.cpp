#include "platform/Format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace {

// The number of significant decimal digits a value is reduced to before it is rounded to a
// whole number; with the 64-bit mantissa this hides the last few units of binary noise.
constexpr int ReducedDigits = 18;

std::string PadLeft(std::string text, std::size_t minWidth) {
    if (text.size() < minWidth) {
        text.insert(0, minWidth - text.size(), ' ');
    }
    return text;
}

// Adds one to a string of decimal digits, growing it when every digit carries.
void IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The whole number nearest to `magnitude` (finite, not negative) after reduction to
// ReducedDigits significant digits, with halves going up, as a string of digits. Working on the
// decimal digits keeps every magnitude exact, up to the largest long double.
std::string RoundedWholeDigits(long double magnitude) {
    // "d.ddddddddddddddddde+X": ReducedDigits digits, correctly rounded to nearest.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, ReducedDigits - 1);
    const std::string text(buffer.data(), result.ptr);
    const std::size_t ePos = text.find('e');
    std::string mantissa = text.substr(0, 1) + text.substr(2, ePos - 2);  // drop the point
    const int exponent = std::atoi(text.c_str() + ePos + 1);

    // The first `exponent + 1` mantissa digits are the whole part; the next one decides.
    const long wholeCount = static_cast<long>(exponent) + 1;
    std::string whole = "0";
    char decider = '0';
    if (wholeCount >= static_cast<long>(mantissa.size())) {
        whole = mantissa + std::string(wholeCount - mantissa.size(), '0');
    } else if (wholeCount > 0) {
        whole = mantissa.substr(0, wholeCount);
        decider = mantissa[wholeCount];
    } else if (wholeCount == 0) {
        decider = mantissa[0];
    }
    if (decider >= '5') {
        IncrementDigits(whole);
    }
    return whole;
}

}  // namespace

std::string FormatInteger(long long value, std::size_t minWidth) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return PadLeft(std::string(buffer.data(), result.ptr), minWidth);
}

std::string FormatNoDecimals(long double value, std::size_t minWidth) {
    if (std::isnan(value)) {
        return PadLeft("nan", minWidth);
    }
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) {
        return PadLeft(sign + "inf", minWidth);
    }
    return PadLeft(sign + RoundedWholeDigits(std::fabs(value)), minWidth);
}

std::string FormatFixed(long double value, int decimals) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The largest long double has 4933 whole digits.
    std::array<char, 4980> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}
