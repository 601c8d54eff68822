#include "angles/UAngles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Utf8.h"
#include "platform/ValueText.h"

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double HalfTurnDegrees = 180.0L;
constexpr long double MinutesPerDegree = 60.0L;
constexpr long double SecondsPerMinute = 60.0L;
constexpr long double SecondsPerDegree = 3600.0L;
// Seconds from here up are written as the next minute; below it a value may still print as
// "60" (59.5 up to here), which is how the angle texts have always looked.
constexpr long double MinuteCarrySeconds = 59.99L;

constexpr std::size_t DegreesWidth = 3;
constexpr std::size_t MinutesWidth = 2;
constexpr std::size_t SecondsWidth = 2;

// Control characters and the blank: what trimming removes.
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Upper-casing for the sign markers touches a..z only, so every other letter stays as it is.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSignMarker(char c) {
    const char upper = UpperAscii(c);
    return upper == '-' || upper == 'E' || upper == 'N' || upper == 'S' || upper == 'W';
}

bool MakesNegative(char marker) {
    const char upper = UpperAscii(marker);
    return upper == '-' || upper == 'S' || upper == 'W';
}

std::string_view TrimBlanksAndControls(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankOrControl(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// One field split by the grammar  [+-] digits* [ "." digits* ] [ (E|e) [+-] digit+ ].
struct NumberParts {
    bool negative = false;
    std::string_view whole;     // digits before the point
    std::string_view fraction;  // digits after the point
    std::string_view exponent;  // the exponent with its sign, without the letter
};

// True when the whole of `field` matches the grammar; it must not be empty nor a bare sign.
bool SplitNumber(std::string_view field, NumberParts& parts) {
    std::size_t pos = 0;
    if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) {
        parts.negative = field[pos] == '-';
        ++pos;
    }
    if (pos == field.size()) {
        return false;
    }
    std::size_t end = SkipDigits(field, pos);
    parts.whole = field.substr(pos, end - pos);
    pos = end;
    if (pos < field.size() && field[pos] == '.') {
        end = SkipDigits(field, pos + 1);
        parts.fraction = field.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    if (pos < field.size() && (field[pos] == 'E' || field[pos] == 'e')) {
        const std::size_t signEnd =
            pos + 1 +
            ((pos + 1 < field.size() && (field[pos + 1] == '+' || field[pos + 1] == '-')));
        end = SkipDigits(field, signEnd);
        if (end == signEnd) {
            return false;  // an exponent needs a digit
        }
        parts.exponent = field.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    return pos == field.size();
}

// For a number that leaves the long double range: true when it is too large rather than too
// small. Only the sign of its decimal order matters, so the exponent is read with saturation.
bool IsTooLarge(const NumberParts& parts) {
    long order = 0;
    const std::string_view digits = parts.exponent.substr(
        !parts.exponent.empty() && (parts.exponent[0] == '+' || parts.exponent[0] == '-'));
    for (const char c : digits) {
        order = std::min(order * 10 + (c - '0'), 1'000'000'000L);
    }
    if (!parts.exponent.empty() && parts.exponent[0] == '-') {
        order = -order;
    }
    const std::size_t firstWhole = parts.whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) {
        return order + static_cast<long>(parts.whole.size() - firstWhole) > 0;
    }
    const std::size_t firstFraction = parts.fraction.find_first_not_of('0');
    return order - static_cast<long>(firstFraction) > 0;
}

// True for a field of at most 19 digits before the point, only zeros after it and no exponent.
bool IsShortWholeNumber(const NumberParts& parts) {
    constexpr std::size_t exactDigits = 19;
    return parts.whole.size() <= exactDigits && parts.exponent.empty() &&
           parts.fraction.find_first_not_of('0') == std::string_view::npos;
}

// Converts the digits of a grammatical field. std::from_chars reads the canonical form built
// here; it is exact to the last bit, which is within the required unit in the last place.
bool ConvertNumber(const NumberParts& parts, long double& value) {
    if (parts.whole.empty() && parts.fraction.empty()) {
        value = 0.0L;  // "." and "-." read as zero, whatever exponent follows
        return true;
    }
    if (IsShortWholeNumber(parts)) {
        // Whole numbers below 10^19 are exact in the 64-bit mantissa: no library call needed
        // for the usual "47" or "0" fields.
        unsigned long long digits = 0;
        for (const char c : parts.whole) {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
        }
        value = parts.negative ? -static_cast<long double>(digits) : digits;
        return true;
    }
    std::string canonical = parts.negative ? "-" : "";
    canonical += parts.whole.empty() ? std::string_view("0") : parts.whole;
    if (!parts.fraction.empty()) {
        canonical.append(".").append(parts.fraction);
    }
    if (!parts.exponent.empty()) {
        canonical.append("e").append(parts.exponent);
    }
    long double converted = 0.0L;
    const auto result =
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), converted);
    if (result.ec == std::errc::result_out_of_range) {
        if (IsTooLarge(parts)) {
            return false;  // no angle is that large; an infinity would poison every sum
        }
        converted = parts.negative ? -0.0L : 0.0L;
    } else if (result.ec != std::errc() || result.ptr != canonical.data() + canonical.size()) {
        return false;
    }
    value = converted;
    return true;
}

std::string FieldMessage(std::string_view fieldName, const std::string& inputText) {
    return "Invalid character in " + std::string(fieldName) + " field in string " + inputText;
}

// Converts one field of an angle text; on failure names the field and the whole input text.
bool FieldToFloat(std::string_view field, long double& value, std::string_view fieldName,
                  const std::string& inputText) {
    NumberParts parts;
    if (SplitNumber(field, parts) && ConvertNumber(parts, value)) {
        return true;
    }
    ShowMessage(FieldMessage(fieldName, inputText));
    return false;
}

}  // namespace

namespace {
// Which ASCII codes are angle delimiters, for the common case.
constexpr std::array<bool, 128> AsciiDelimiters = [] {
    std::array<bool, 128> table{};
    for (const char32_t c : AngleDelimiters) {
        if (c < table.size()) {
            table[c] = true;
        }
    }
    return table;
}();
}  // namespace

std::size_t AngleDelimiterLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    // Most bytes of an angle text are ASCII: answer those from a table, without decoding.
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < AsciiDelimiters.size()) {
        return AsciiDelimiters[lead] ? 1 : 0;
    }
    const Utf8Char c = DecodeUtf8Char(text);
    const bool delimiter = c.valid && std::find(AngleDelimiters.begin(), AngleDelimiters.end(),
                                                c.code) != AngleDelimiters.end();
    return delimiter ? c.length : 0;
}

namespace {

// The field texts of an angle text, with the defaults that absent fields keep.
struct AngleFields {
    std::string_view degrees = "0";
    std::string_view minutes = "0";
    std::string_view seconds = "0.0";
};

// Splits at delimiters; a run of delimiters separates as one, and fields after the third are
// dropped. `working` must end with a delimiter, so that the last field is ended by one.
AngleFields SplitFields(std::string_view working) {
    AngleFields fields;
    std::string_view* const targets[] = {&fields.degrees, &fields.minutes, &fields.seconds};
    std::size_t fieldNumber = 0;
    while (!working.empty()) {
        // Delimiters may be several bytes long; a field ends at the first byte that starts one.
        std::size_t length = 0;
        while (AngleDelimiterLength(working.substr(length)) == 0) {
            ++length;
        }
        if (fieldNumber < std::size(targets)) {
            *targets[fieldNumber] = working.substr(0, length);
        }
        ++fieldNumber;
        working.remove_prefix(length);
        while (const std::size_t delimiter = AngleDelimiterLength(working)) {
            working.remove_prefix(delimiter);
        }
    }
    return fields;
}

}  // namespace

bool StrToAngle(const std::string& text, long double& target) {
    std::string_view trimmed = TrimBlanksAndControls(text);
    if (trimmed.empty()) {
        return false;
    }
    long double sign = 1.0L;
    // Only one marker is taken: a leading one hides a trailing one.
    if (IsSignMarker(trimmed.front()) || IsSignMarker(trimmed.back())) {
        const bool atFront = IsSignMarker(trimmed.front());
        const char marker = atFront ? trimmed.front() : trimmed.back();
        sign = MakesNegative(marker) ? -1.0L : 1.0L;
        if (atFront) {
            trimmed.remove_prefix(1);
        } else {
            trimmed.remove_suffix(1);
        }
        while (!trimmed.empty() && IsBlankOrControl(trimmed.front())) {
            trimmed.remove_prefix(1);
        }
    }
    const std::string working = std::string(trimmed) + ',';
    const AngleFields fields = SplitFields(working);

    long double degrees = 0.0L;
    long double minutes = 0.0L;
    long double seconds = 0.0L;
    if (FieldToFloat(fields.degrees, degrees, "degrees", text) &&
        FieldToFloat(fields.minutes, minutes, "minutes", text) &&
        FieldToFloat(fields.seconds, seconds, "seconds", text)) {
        const long double sum =
            ((minutes / MinutesPerDegree + degrees) + seconds / SecondsPerDegree) * sign;
        if (std::isfinite(sum)) {
            target = sum;
            return true;
        }
        // Finite fields can still add up beyond the range; the degrees carry the magnitude, and
        // an infinite angle would poison every mapping that uses it.
        ShowMessage(FieldMessage("degrees", text));
    }
    target = 0.0L;
    return false;
}

namespace {

// The whole degrees of `wholePart` (already truncated) as the 32-bit field, clamped at the ends
// of that range so that no out-of-range conversion can happen; NaN gives 0.
std::int32_t ClampedDegrees(long double wholePart) {
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(wholePart)) {
        return 0;
    }
    if (wholePart <= static_cast<long double>(lowest)) {
        return lowest;
    }
    if (wholePart >= static_cast<long double>(highest)) {
        return highest;
    }
    return static_cast<std::int32_t>(wholePart);
}

}  // namespace

std::string AngleToStr(long double value) {
    const long double wholePart = std::trunc(value);
    const std::int32_t degrees = ClampedDegrees(wholePart);
    // An infinite or NaN value has no fractional part to write; its minutes and seconds are 0.
    const long double fraction = std::isfinite(value) ? value - wholePart : 0.0L;
    long double minutes = std::fabs(fraction * MinutesPerDegree);
    long double seconds = (minutes - std::trunc(minutes)) * SecondsPerMinute;
    minutes = std::trunc(minutes);
    if (!(seconds < MinuteCarrySeconds)) {
        // No further carry: the minutes may reach 60 and the degrees stay as they are.
        seconds = 0.0L;
        minutes = minutes + 1.0L;
    }
    const char lead = (value < 0.0L && degrees == 0) ? '-' : ' ';
    return lead + FormatInteger(degrees, DegreesWidth) + ' ' +
           FormatInteger(static_cast<long long>(minutes), MinutesWidth) + ' ' +
           FormatNoDecimals(seconds, SecondsWidth) + ' ';
}

std::string AngleToPreciseStr(long double value) {
    constexpr long double largest = 1e6L;
    constexpr std::uint64_t ticksPerSecond = 10000;  // four decimals
    constexpr std::uint64_t ticksPerMinute = ticksPerSecond * 60;
    constexpr std::uint64_t ticksPerDegree = ticksPerMinute * 60;
    if (!std::isfinite(value) || !(std::fabs(value) < largest)) {
        return AngleToStr(value);
    }
    // Below 10^6 degrees the count of ten-thousandths of a second (under 3.6e16) is exact in the
    // 64-bit mantissa and in the integer.
    const auto ticks = static_cast<std::uint64_t>(
        std::round(std::fabs(value) * SecondsPerDegree * static_cast<long double>(ticksPerSecond)));
    if (ticks % ticksPerSecond == 0) {
        return AngleToStr(value);  // whole seconds keep the form every typed place has
    }
    const std::uint64_t degrees = ticks / ticksPerDegree;
    const std::uint64_t minutes = ticks % ticksPerDegree / ticksPerMinute;
    const std::uint64_t seconds = ticks % ticksPerMinute / ticksPerSecond;
    std::string decimals = std::to_string(ticks % ticksPerSecond + ticksPerSecond).substr(1);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    const bool negative = value < 0.0L;
    const char lead = (negative && degrees == 0) ? '-' : ' ';
    const long long signedDegrees =
        negative ? -static_cast<long long>(degrees) : static_cast<long long>(degrees);
    return lead + FormatInteger(signedDegrees, DegreesWidth) + ' ' +
           FormatInteger(static_cast<long long>(minutes), MinutesWidth) + ' ' +
           FormatInteger(static_cast<long long>(seconds), SecondsWidth) + '.' + decimals + ' ';
}

long double DegToRad(long double degrees) {
    return (degrees * Pi) / HalfTurnDegrees;
}

long double RadToDeg(long double radians) {
    return (radians / Pi) * HalfTurnDegrees;
}

long double MercatorX(long double longitude) {
    return longitude;
}

long double InvMercatorX(long double x) {
    return x;
}

long double MercatorY(long double latitude) {
    const long double tangent = std::tan(DegToRad(latitude));
    const long double cosine = std::cos(DegToRad(latitude));
    // The absolute value reflects latitudes beyond a pole back into -90..90.
    const long double sum = std::fabs(tangent + 1.0L / cosine);
    if (sum == 0.0L) {
        // At the south pole the huge tangent and secant cancel exactly and the logarithm would
        // be -infinity, which no pixel mapping survives; mirror the north pole's finite value.
        return -RadToDeg(std::log(std::fabs(1.0L / cosine - tangent)));
    }
    return RadToDeg(std::log(sum));
}

long double InvMercatorY(long double y) {
    // sinh(r) as e^r / 2 - 0.25 / (e^r / 2): one exponential, the other term from it.
    const long double halfExp = std::exp(DegToRad(y)) / 2.0L;
    const long double sinh = halfExp - 0.25L / halfExp;
    return RadToDeg(std::atan(sinh));
}

long double MercatorScaleFactor(long double latitude) {
    return 1.0L / std::cos(DegToRad(latitude));
}
