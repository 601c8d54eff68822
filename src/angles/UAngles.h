#pragma once
// Angle texts and the Mercator projection. Angles are decimal degrees in long double (the 80-bit
// extended type), latitude north positive, longitude east positive; no function checks a range,
// because angle texts carry none. Every formula is evaluated in long double in the order its
// comment gives, so results are reproducible to the last bit.

#include <array>
#include <limits>
#include <string>
#include <string_view>

static_assert(std::numeric_limits<long double>::digits == 64,
              "angle arithmetic needs the 80-bit extended type (64-bit mantissa)");

// The characters that separate the numbers of an angle text, as Unicode code points: space,
// double quote, apostrophe, comma, colon, degree sign (U+00B0), acute accent (U+00B4), and the
// prime and double prime (U+2032, U+2033) that angles copied from web pages carry ("48°10′N").
// Texts are UTF-8; location lines use the same set.
inline constexpr std::array<char32_t, 9> AngleDelimiters = {
    U' ', U'"', U'\'', U',', U':', U'\u00B0', U'\u00B4', U'\u2032', U'\u2033'};

// The length in bytes of the angle delimiter that `text` (UTF-8) begins with; 0 when it begins
// with none (or is empty). Bytes that are not valid UTF-8 are never a delimiter.
std::size_t AngleDelimiterLength(std::string_view text);

// Reads a forgiving degrees-minutes-seconds text (UTF-8) into signed decimal degrees.
// Grammar, after trimming the characters of code 0..32 at both ends:
//   [marker] field { delimiter+ field } [marker]     -- at most one marker is taken
//   delimiter: one of the characters of AngleDelimiters
//   marker: - E N S W, either case, as first character or else as last; "-", "S", "W" negate
//   field:  [+-] digit* [ "." digit* ] [ (E|e) [+-] digit+ ], not empty, not a bare sign;
//           the point is always "." and a mantissa without digits ("." or "-.") reads as 0
// Fields are degrees, minutes, seconds (absent ones are 0); a fourth and later are ignored
// unread. A tab is no delimiter. Result: ((minutes / 60 + degrees) + seconds / 3600) * sign,
// any magnitude, to within one unit in the last place per field.
// Blank text: returns false, shows nothing, leaves `target` alone. A field that does not convert
// (bad grammar, or a magnitude beyond the long double range): shows "Invalid character in
// <degrees|minutes|seconds> field in string <text as passed>" for the first such field only,
// sets `target` to +0, returns false. Fields that are each finite but whose sum leaves the
// long double range count as a degrees field that does not convert.
bool StrToAngle(const std::string& text, long double& target);

// Writes `value` (degrees, any value) as " %3d %2d %2.0f " (whole degrees truncated toward zero,
// whole minutes, seconds), or "-%3d %2d %2.0f " for -1 < value < 0. Seconds from 59.99 up become
// the next minute (which may read 60; the degrees never change); seconds below that round with
// halves up after reduction to 18 digits, so 59.5 up to 59.99 is written "60". StrToAngle reads
// every such text back to within half a second of arc.
// Outside the 32-bit range the whole degrees are clamped to -2147483648 or 2147483647 (minutes
// and seconds still come from the fraction); infinities write the clamped degrees with 0 0, NaN
// writes "   0  0  0 ".
std::string AngleToStr(long double value);

// The full-precision form of an angle read from a file: when `value` lies on a whole second (to
// within 0.00005 of one) it is AngleToStr(value); otherwise " %3d %2d %s " with the seconds
// rounded to 4 decimals and as many of them as they need ("  40 42 45.9936 ", "  40 42 46.08 "),
// carried into minutes and degrees as they fill. StrToAngle reads it back to within 0.00005 of a
// second. Values that are not finite or have 10^6 degrees or more are AngleToStr's.
std::string AngleToPreciseStr(long double value);

// Degrees to radians, (d * pi) / 180, and radians to degrees, (r / pi) * 180; pi is the long
// double nearest to it. Any argument; exact inverses only to within rounding.
long double DegToRad(long double degrees);
long double RadToDeg(long double radians);

// Projected x in degrees: the longitude (degrees, east positive) itself, bit for bit, and its
// inverse. Any argument, including values outside +-180, infinities and NaN.
long double MercatorX(long double longitude);
long double InvMercatorX(long double x);

// Projected y in degrees for a latitude in degrees: RadToDeg(ln|tan(phi) + 1 / cos(phi)|) with
// phi = DegToRad(latitude). Odd to within rounding; 0 gives 0. Beyond +-90 the absolute value
// reflects the latitude about the nearer pole (MercatorY(100) = MercatorY(80)). At exactly +-90
// the tangent and secant are huge finite numbers: 90 gives about 2625.6, and -90, where they
// cancel to 0, gives the mirror of that instead of -infinity, so both poles have finite
// ordinates.
long double MercatorY(long double latitude);

// Latitude in degrees for a projected y in degrees: RadToDeg(atan(sinh(DegToRad(y)))), with
// sinh(r) evaluated as e^r / 2 - 0.25 / (e^r / 2). Result in -90..90 inclusive for every y
// (beyond about +-650000 the exponential leaves the range and the result is exactly +-90);
// exactly +-90 once |y| passes about 2600. NaN gives NaN.
long double InvMercatorY(long double y);

// The Mercator scale factor at a latitude in degrees: the secant, 1 / cos(DegToRad(latitude)),
// how many times the equator's scale distances are drawn there (1 at 0, 2 at +-60). Any
// argument; the magnitude is huge near +-90 and the sign follows the cosine beyond +-90.
long double MercatorScaleFactor(long double latitude);
