#pragma once
// What the angle harnesses share: how close a written angle must read back.

#include <cmath>

// Degrees within which AngleToStr writes whole degrees (beyond, they are clamped).
inline constexpr long double DegreeRange = 2147483647.0L;

// Half a second of arc, plus the rounding of the arithmetic that brings a value to exactly half a
// second (a relative 2^-60 or so).
inline bool ReadsBackNear(long double back, long double angle) {
    constexpr long double HalfSecond = 0.5L / 3600;
    return std::fabs(back - angle) <= HalfSecond * (1 + 1e-15L) + std::fabs(angle) * 1e-17L;
}
