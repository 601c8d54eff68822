/*
 * Compares the edges of a closed outline in pairs to see whether it touches or folds back on
 * itself. Repeated corners are dropped first, because the edges on either side of a zero-length
 * edge would otherwise count as touching non-neighbours.
 */
#include "geodesy/OutlineCrossing.h"

#include <algorithm>
#include <cmath>

namespace {
// Twice the signed area of triangle abc: zero when the three are in line, otherwise the sign tells
// on which side of ab the point c lies.
long double Turn(BitmapPoint a, BitmapPoint b, BitmapPoint c) {
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Tests the bounding box alone, so it proves p lies on ab only once Turn has shown the three in
// line.
bool Within(BitmapPoint a, BitmapPoint b, BitmapPoint p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

bool SegmentsMeet(BitmapPoint a, BitmapPoint b, BitmapPoint c, BitmapPoint d) {
    const long double d1 = Turn(c, d, a);
    const long double d2 = Turn(c, d, b);
    const long double d3 = Turn(a, b, c);
    const long double d4 = Turn(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    // A zero turn puts an endpoint on the other segment's line; touching ends and collinear
    // overlaps thus count as meeting.
    return (d1 == 0 && Within(c, d, a)) || (d2 == 0 && Within(c, d, b)) ||
           (d3 == 0 && Within(a, b, c)) || (d4 == 0 && Within(a, b, d));
}

std::vector<BitmapPoint> Distinct(const std::vector<BitmapPoint>& corners) {
    std::vector<BitmapPoint> kept;
    for (const BitmapPoint& p : corners) {
        if (kept.empty() || p.X != kept.back().X || p.Y != kept.back().Y) {
            kept.push_back(p);
        }
    }
    while (kept.size() > 1 && kept.back().X == kept.front().X && kept.back().Y == kept.front().Y) {
        kept.pop_back();
    }
    return kept;
}
}  // namespace

bool OutlineCrossesItself(const std::vector<BitmapPoint>& corners) {
    const std::vector<BitmapPoint> p = Distinct(corners);
    const std::size_t n = p.size();
    if (n < 3) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const BitmapPoint a = p[i];
        const BitmapPoint b = p[(i + 1) % n];
        // A neighbour shares one corner; it meets this edge elsewhere only by folding back
        // along it.
        const BitmapPoint next = p[(i + 2) % n];
        if (Turn(a, b, next) == 0 &&
            (next.X - b.X) * (b.X - a.X) + (next.Y - b.Y) * (b.Y - a.Y) < 0) {
            return true;
        }
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) {
                continue;  // the closing edge is the first edge's neighbour
            }
            if (SegmentsMeet(a, b, p[j], p[(j + 1) % n])) {
                return true;
            }
        }
    }
    return false;
}
