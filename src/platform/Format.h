#pragma once
// The fixed number texts of the program, independent of the C locale (Qt sets it from the
// environment at start-up, so printf-style conversion could write a decimal comma).

#include <cstddef>
#include <string>

// `value` in decimal, right-aligned in a field of at least `minWidth` characters, as "%<w>d"
// writes it: a negative value carries its minus inside the width, and a value wider than the
// field takes the room it needs. minWidth 0 gives the bare digits.
std::string FormatInteger(long long value, std::size_t minWidth);

// `value` without decimals, right-aligned in at least `minWidth` characters, as "%<w>.0f" with
// one deliberate rounding rule: the value is first reduced to 18 significant decimal digits (to
// nearest), then its first fractional digit decides, 5 or more raising the whole number by one.
// Halves therefore go up (2.5 gives "3"), and a value a few units in the last place below x.5
// counts as x.5. Negative values round their magnitude the same way and keep the minus ("-0"
// included, as for -0.4). Domain: every long double; NaN and infinities give "nan", "inf" and
// "-inf", padded the same way.
std::string FormatNoDecimals(long double value, std::size_t minWidth);

// `value` with exactly `decimals` digits after a "." (never the locale's separator), correctly
// rounded to nearest from the long double's exact value, as "%.<decimals>Lf" in the C locale
// writes it: "-0.000" for a small negative value, "nan", "inf" and "-inf" for the rest.
// decimals: 0 to 30.
std::string FormatFixed(long double value, int decimals);
