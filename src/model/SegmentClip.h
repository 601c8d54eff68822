#pragma once
// Clipping a straight segment to an axis-aligned box (Liang and Barsky's method).

#include <optional>

// Where along a segment it is inside a box: the segment's points from x + Enter * dx to
// x + Leave * dx (and so for y), with 0 <= Enter <= Leave <= 1.
struct ClipRange {
    long double Enter = 0;
    long double Leave = 1;
};

// The part of the segment from (x, y) to (x + dx, y + dy) inside the box left <= x <= right,
// low <= y <= high (edges count as inside), or nothing when the segment misses the box.
std::optional<ClipRange> ClipToBox(long double x, long double y, long double dx, long double dy,
                                   long double left, long double right, long double low,
                                   long double high);
