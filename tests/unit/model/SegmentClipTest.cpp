// Clipping a segment to a box: the part inside, edges included, and the misses.

#include <gtest/gtest.h>

#include "model/SegmentClip.h"

namespace {

struct ClipCase {
    const char* name;
    // Start point and displacement: the segment is (x + t dx, y + t dy) for t from 0 to 1.
    long double x, y, dx, dy;
    bool meets;
    // Values of t. In the crossing row x = -5 + 20t reaches 0 at t = 0.25 and 10 at t = 0.75.
    long double enter, leave;  // when it meets
};

// The box 0 <= x <= 10, 0 <= y <= 10.
const ClipCase kCases[] = {
    {"wholly inside", 2, 3, 4, 5, true, 0, 1},
    {"crossing the box", -5, 5, 20, 0, true, 0.25L, 0.75L},
    {"entering and ending inside", -10, 5, 15, 0, true, 2.0L / 3, 1},
    {"diagonal through two corners", -10, -10, 30, 30, true, 1.0L / 3, 2.0L / 3},
    {"along an edge", -2, 10, 4, 0, true, 0.5L, 1},
    {"touching a corner", 8, 12, 4, -4, true, 0.5L, 0.5L},
    {"a point inside", 4, 4, 0, 0, true, 0, 1},
    {"parallel and outside", -2, 11, 14, 0, false, 0, 0},
    {"short of the box", -6, 5, 5, 0, false, 0, 0},
    {"passing the corner", 8, 13, 5, -5, false, 0, 0},
    {"a point outside", 11, 4, 0, 0, false, 0, 0},
};

TEST(SegmentClip, PartInsideTheBox) {
    for (const ClipCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto range = ClipToBox(c.x, c.y, c.dx, c.dy, 0, 10, 0, 10);
        // An assertion, because range is dereferenced below; a mismatch ends the test, so the
        // remaining rows do not run.
        ASSERT_EQ(range.has_value(), c.meets);
        if (c.meets) {
            // Both sides narrow to double for EXPECT_NEAR; the tolerance absorbs the rounding of
            // thirds.
            EXPECT_NEAR(static_cast<double>(range->Enter), static_cast<double>(c.enter), 1e-15);
            EXPECT_NEAR(static_cast<double>(range->Leave), static_cast<double>(c.leave), 1e-15);
        }
    }
}

}  // namespace
