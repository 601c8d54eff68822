#include "model/SegmentClip.h"

#include <algorithm>

std::optional<ClipRange> ClipToBox(long double x, long double y, long double dx, long double dy,
                                   long double left, long double right, long double low,
                                   long double high) {
    // Each edge in turn: p is how fast the segment heads out through it, q how far inside it
    // the segment starts.
    const long double p[] = {-dx, dx, -dy, dy};
    const long double q[] = {x - left, right - x, y - low, high - y};
    ClipRange range;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return std::nullopt;  // parallel to this edge and outside it
            }
            continue;
        }
        const long double t = q[i] / p[i];
        if (p[i] < 0) {
            range.Enter = std::max(range.Enter, t);
        } else {
            range.Leave = std::min(range.Leave, t);
        }
    }
    if (range.Enter > range.Leave) {
        return std::nullopt;
    }
    return range;
}
