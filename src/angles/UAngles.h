#pragma once
// Angle texts and the Mercator projection. Angles are decimal degrees in long double (the 80-bit
// extended type), latitude north positive, longitude east positive; no function checks a range.

#include <array>
#include <limits>
#include <string>

static_assert(std::numeric_limits<long double>::digits == 64,
              "angle arithmetic needs the 80-bit extended type (64-bit mantissa)");

// The characters that separate the numbers of an angle text (CP1252): space, double quote,
// apostrophe, comma, colon, degree sign (176) and acute accent (180).
inline constexpr std::array<char, 7> AngleDelimiters = {' ', '"', '\'', ',', ':', '\xB0', '\xB4'};

// True when `c` is one of AngleDelimiters.
bool IsAngleDelimiter(char c);

// Reads a forgiving degrees-minutes-seconds text into signed decimal degrees.
// Blank text: returns false, shows nothing, leaves `target` alone. A field that does not convert:
// shows "Invalid character in <field> field in string <text>", sets `target` to +0, returns false.
bool StrToAngle(const std::string& text, long double& target);

// Writes `value` (degrees) as " %3d %2d %2.0f ", or "-%3d %2d %2.0f " for -1 < value < 0.
// Values whose whole degrees leave the 32-bit range give an unspecified but safe text.
std::string AngleToStr(long double value);

// Degrees to radians, (d * pi) / 180, and back, (r / pi) * 180.
long double DegToRad(long double degrees);
long double RadToDeg(long double radians);

// Projected x in degrees: the longitude itself, bit for bit, and its inverse.
long double MercatorX(long double longitude);
long double InvMercatorX(long double x);

// Projected y in degrees, ln|tan(phi) + 1/cos(phi)| in degrees, for a latitude in degrees; beyond
// +-90 it reflects about the nearer pole. InvMercatorY is its inverse (range -90..90 degrees).
long double MercatorY(long double latitude);
long double InvMercatorY(long double y);
