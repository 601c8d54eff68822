// The view transform: which bitmap pixel a view point shows at each zoom and scroll offset, the
// way back, the zoom steps, Fit, and keeping the scroll offset on the map.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "window/ViewTransform.h"

namespace {

// Scroll offsets count zoomed view pixels, not bitmap pixels, so they are added to the view point
// before the division by the zoom. At 1/8 with offset 112, view x 637 is (112 + 637) / 0.125 =
// bitmap x 5992.
struct PixelRow {
    const char* what;
    long double zoom;
    std::int64_t scrollX, scrollY;
    std::int64_t viewX, viewY;
    std::int32_t pixelX, pixelY;
};

// Every zoom here is a power of two and so exact in binary, which lets the expected pixels be
// compared exactly, right at the edges of squares. The negative row tells floor from truncation:
// -9 / 8 must give -2, where a cast to integer would give -1.
const PixelRow PixelRows[] = {
    {"100 %, no scroll: the same point", 1, 0, 0, 300, 300, 300, 300},
    {"100 %, no scroll: the view's corner", 1, 0, 0, 0, 0, 0, 0},
    {"100 %, no scroll: beyond a small bitmap, unchanged", 1, 0, 0, 637, 648, 637, 648},
    {"100 %, scrolled", 1, 5362, 3351, 637, 648, 5999, 3999},
    {"1/8: each view pixel is 8 bitmap pixels", 0.125L, 0, 0, 1, 2, 8, 16},
    {"1/8, scrolled", 0.125L, 112, 0, 637, 0, 5992, 0},
    {"1/8: the last view pixel of a 6000-wide map", 0.125L, 0, 0, 749, 499, 5992, 3992},
    {"1/2", 0.5L, 3, 0, 4, 9, 14, 18},
    {"2: the first square", 2, 0, 0, 1, 1, 0, 0},
    {"2, scrolled by an odd offset", 2, 1, 1, 0, 1, 0, 1},
    {"8: the first square's far corner", 8, 0, 0, 7, 7, 0, 0},
    {"8: the next square", 8, 0, 0, 8, 15, 1, 1},
    {"8, scrolled to the bottom-right of 6000 x 4000", 8, 47362, 31351, 637, 648, 5999, 3999},
    {"8: left of and above the map", 8, 0, 0, -1, -9, -1, -2},
    {"beyond the 32-bit range clamps", 0.125L, std::int64_t{1} << 40, 0, 0, 0, INT32_MAX, 0},
};

class ViewPixels : public ::testing::TestWithParam<PixelRow> {};

// Scrolled to the bottom-right at zoom 8, x is (47362 + 637) / 8 = 5999.875, whose floor 5999 is
// the last column of a 6000-wide map. Rounding to nearest would name a column that does not exist.
TEST_P(ViewPixels, PointGivesTheFloorOfOffsetOverZoom) {
    const PixelRow& row = GetParam();
    const ViewTransform view(row.zoom, row.scrollX, row.scrollY);
    const PixelPosition pixel = view.PixelAt(row.viewX, row.viewY);
    EXPECT_EQ(pixel.X, row.pixelX);
    EXPECT_EQ(pixel.Y, row.pixelY);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewPixels, ::testing::ValuesIn(PixelRows));

// Forward and back: every view point lies in the square of the pixel it gives, and above 100 %
// the view point at a square's top-left corner gives that pixel, at every step and offset.
TEST(ViewTransformRoundTrip, EveryPointLiesInItsPixelsSquare) {
    for (const long double zoom : ViewTransform::ZoomSteps) {
        for (const std::int64_t scroll : {0, 1, 7, 333}) {
            const ViewTransform view(zoom, scroll, scroll);
            // Starting below zero covers points left of and above the map while the offset is
            // small, where rounding towards zero would put two squares' worth of points into pixel
            // 0.
            for (std::int64_t v = -20; v < 400; ++v) {
                const PixelPosition pixel = view.PixelAt(v, v);
                ASSERT_LE(view.ViewX(pixel.X), v) << "zoom " << double(zoom) << " at " << v;
                // The square is half-open: its left edge belongs to the pixel, its right edge to
                // the next one. With both checks, no view point can belong to two pixels or to
                // none.
                ASSERT_GT(view.ViewX(pixel.X + 1), v) << "zoom " << double(zoom) << " at " << v;
                ASSERT_EQ(pixel.X, pixel.Y);
            }
            // From 100 % up the zoom steps are whole numbers, so a pixel's corner falls on a whole
            // view pixel and the cast below loses nothing. At 1/2, pixel 1 would start at view x
            // 0.5, which casts to 0 and gives pixel 0 back.
            if (zoom >= 1) {
                for (std::int32_t p = -5; p < 300; ++p) {
                    const auto corner = static_cast<std::int64_t>(view.ViewX(p));
                    ASSERT_EQ(view.PixelAt(corner, corner).X, p) << "zoom " << double(zoom);
                }
            }
        }
    }
}

// The two axes have different offsets so that a mix-up of them shows. Bitmap x 3.5 is 3.5 * 4 - 10
// = view x 4, and the way back is (4 + 10) / 4 = 3.5; unlike PixelAt, these keep the fraction.
TEST(ViewTransformCoordinates, ViewAndBitmapCoordinatesArePairs) {
    const ViewTransform view(4, 10, 20);
    EXPECT_EQ(view.ViewX(3.5L), 4.0L);
    EXPECT_EQ(view.ViewY(5), 0.0L);
    EXPECT_EQ(view.BitmapX(4), 3.5L);
    EXPECT_EQ(view.BitmapY(0), 5.0L);
}

TEST(ViewTransformZoom, ZoomIsClampedAndNaNIsOne) {
    EXPECT_EQ(ViewTransform(100).Zoom(), 8.0L);
    EXPECT_EQ(ViewTransform(0).Zoom(), ViewTransform::MinZoom);
    EXPECT_EQ(ViewTransform(-1).Zoom(), ViewTransform::MinZoom);
    // NaN compares false with both limits, so a clamp by comparisons alone can let it through; it
    // needs a case of its own.
    EXPECT_EQ(ViewTransform(std::numeric_limits<long double>::quiet_NaN()).Zoom(), 1.0L);
}

// A bitmap pixel that is only partly covered still needs a view pixel: 6001 / 8 = 750.125 takes
// 751. Rounding down would cut off the map's last column.
TEST(ViewTransformZoom, ZoomedLengthRoundsUp) {
    EXPECT_EQ(ViewTransform::ZoomedLength(6000, 0.125L), 750);
    EXPECT_EQ(ViewTransform::ZoomedLength(6001, 0.125L), 751);
    EXPECT_EQ(ViewTransform::ZoomedLength(7, 0.5L), 4);
    EXPECT_EQ(ViewTransform::ZoomedLength(6000, 8), 48000);
    EXPECT_EQ(ViewTransform::ZoomedLength(0, 2), 0);
}

struct StepRow {
    long double zoom, in, out;
};

// A zoom between two steps goes to the neighbouring step on either side and is not doubled or
// halved: 0.3 goes in to 0.5, not 0.6. At the ends the zoom stays as it is, even 0.06, which is
// already below the lowest step.
TEST(ViewTransformZoom, StepsGoThroughEighthsToEight) {
    const StepRow rows[] = {
        {1, 2, 0.5L},        {0.125L, 0.25L, 0.125L}, {8, 8, 4},
        {0.3L, 0.5L, 0.25L}, {0.06L, 0.125L, 0.06L},  {2, 4, 1},
        {0.75L, 1, 0.5L},
    };
    for (const StepRow& row : rows) {
        EXPECT_EQ(ViewTransform::ZoomInStep(row.zoom), row.in) << double(row.zoom);
        EXPECT_EQ(ViewTransform::ZoomOutStep(row.zoom), row.out) << double(row.zoom);
    }
}

TEST(ViewTransformZoom, ZoomAboutKeepsThePointUnderTheCursor) {
    const ViewTransform start(1, 0, 0);
    // The new offset is the bitmap point under the cursor times the new zoom, less the cursor's
    // position: 100 * 2 - 100 = 100 and 50 * 2 - 50 = 50.
    const ViewTransform in = start.ZoomedAbout(2, 100, 50);
    EXPECT_EQ(in, ViewTransform(2, 100, 50));
    EXPECT_EQ(in.PixelAt(100, 50).X, 100);
    EXPECT_EQ(in.PixelAt(100, 50).Y, 50);
    // Out from 8 to 1/8: bitmap x 102 would sit at view x 12.75 + 3; the offset is whole view
    // pixels, so the point stays within half a view pixel of the cursor (and is not clamped).
    const ViewTransform out = ViewTransform(8, 800, 0).ZoomedAbout(0.125L, 16, 0);
    // The exact offset would be 12.75 - 16 = -3.25, rounded to -3. Bitmap x 102 then shows at view
    // x 15.75, a quarter pixel from the cursor.
    EXPECT_EQ(out.ScrollX(), -3);
    EXPECT_LE(std::fabs(out.ViewX(102) - 16), 0.5L);
}

struct FitRow {
    std::int64_t bitmapWidth, bitmapHeight, viewWidth, viewHeight;
    long double ratio;  // device pixels per view pixel
    long double zoom;   // 0: the quotient checked by its fit alone
};

TEST(ViewTransformFit, LargestZoomAtWhichTheWholeMapFitsSnappedFromOneUp) {
    const FitRow rows[] = {
        {100, 100, 638, 649, 1, 6},     // above 100 %: whole pixels per map pixel
        {100, 100, 638, 649, 2, 6.0L},  // 12 device pixels each
        {100, 100, 638, 649, 1.5L, 6},  // 9 device pixels each
        {50, 50, 638, 649, 1, 8},       // no further than the largest zoom
        {1276, 100, 638, 649, 1, 0.5L},
        {638, 649, 638, 649, 1, 1},
        {638, 649, 638, 649, 1.5L, 1},   // 100 % is 1.5 device pixels: the next whole one is 1
        {600, 600, 700, 700, 1.25L, 0},  // 1.25 device pixels fit, 2 do not: just below 100 %
        {6000, 4000, 638, 649, 1, 0},
        {3, 7, 1, 1, 1, 0},
        {100, 200, 1, 1, 1, ViewTransform::MinZoom},  // no further down than 1/16
        {0, 10, 638, 649, 1, 1},
        {10000, 10000, 638, 649, 1, 0},
    };
    for (const FitRow& row : rows) {
        const long double zoom = ViewTransform::FitZoom(row.bitmapWidth, row.bitmapHeight,
                                                        row.viewWidth, row.viewHeight, row.ratio);
        SCOPED_TRACE(std::to_string(row.bitmapWidth) + "x" + std::to_string(row.bitmapHeight) +
                     " at " + std::to_string(double(row.ratio)));
        if (row.zoom != 0) {
            EXPECT_NEAR(double(zoom), double(row.zoom), 1e-12);
            continue;
        }
        // These quotients have no short exact value, so the result is checked by what it must
        // satisfy: the rounded-up lengths still fit the view.
        EXPECT_LT(zoom, 1);
        EXPECT_LE(ViewTransform::ZoomedLength(row.bitmapWidth, zoom), row.viewWidth);
        EXPECT_LE(ViewTransform::ZoomedLength(row.bitmapHeight, zoom), row.viewHeight);
        // A little more on the tighter side would not fit, or would be 100 %: it is the largest.
        const long double next = std::nextafter(zoom, 2.0L) * 1.0001L;
        EXPECT_TRUE(next >= 1 ||
                    ViewTransform::ZoomedLength(row.bitmapWidth, next) > row.viewWidth ||
                    ViewTransform::ZoomedLength(row.bitmapHeight, next) > row.viewHeight);
    }
}

// From 1 up, zoom times ratio is rounded to a whole number of device pixels and divided by the
// ratio again: 1.3 at ratio 2 is 2.6, so 3 / 2 = 1.5. The result may drop below 1, as 1 at ratio
// 1.25 does: 1.25 rounds to 1, which gives 0.8.
TEST(ViewTransformSnap, WholeDevicePixelsFromOneUpAnyZoomBelow) {
    const struct {
        long double zoom, ratio, snapped;
    } rows[] = {
        {1, 1, 1},       {2.4L, 1, 2},          {1.26L, 1, 1},
        {0.7L, 1, 0.7L}, {1, 1.5L, 4 / 3.0L},   {2, 1.5L, 2},
        {1, 2, 1},       {1.3L, 2, 1.5L},       {1, 1.25L, 0.8L},
        {100, 1, 8},     {0.01L, 1, 1 / 16.0L}, {8, 1.5L, 8},
    };
    for (const auto& row : rows) {
        const long double snapped = ViewTransform::Snapped(row.zoom, row.ratio);
        EXPECT_NEAR(double(snapped), double(row.snapped), 1e-12)
            << double(row.zoom) << " at " << double(row.ratio);
        if (row.zoom >= 1) {
            const long double devicePixels = snapped * row.ratio;
            EXPECT_NEAR(double(devicePixels), std::round(double(devicePixels)), 1e-12);
        }
    }
}

// One notch multiplies by the cube root of 2, about 1.26. At ratio 1 a notch up from 100 % would
// snap straight back to 1, so WheelZoom has to go on to the next whole device pixel, or the wheel
// would stick there.
TEST(ViewTransformSnap, EveryWheelNotchMovesAndThreeDoubleBelowOne) {
    const long double factor = ViewTransform::WheelFactor;
    EXPECT_NEAR(double(factor * factor * factor), 2.0, 1e-15);
    EXPECT_NEAR(double(ViewTransform::WheelZoom(0.25L, 3)), 0.5, 1e-15);
    EXPECT_NEAR(double(ViewTransform::WheelZoom(0.5L, -1)), double(0.5L / factor), 1e-15);
    for (const long double ratio : {1.0L, 1.25L, 1.5L, 2.0L}) {
        long double zoom = ViewTransform::MinZoom;
        int notches = 0;
        // The count only stops a loop whose steps shrink without reaching the top; a notch that
        // does not move fails the assertion inside.
        while (zoom < ViewTransform::MaxZoom && notches < 100) {
            const long double next = ViewTransform::WheelZoom(zoom, 1, ratio);
            ASSERT_GT(next, zoom) << double(ratio);
            zoom = next;
            ++notches;
        }
        EXPECT_LT(notches, 40);
        EXPECT_EQ(ViewTransform::WheelZoom(zoom, 1, ratio), zoom);  // the top stays
        // The count runs on from the way up, hence the higher limit here.
        while (zoom > ViewTransform::MinZoom && notches < 200) {
            const long double next = ViewTransform::WheelZoom(zoom, -1, ratio);
            ASSERT_LT(next, zoom) << double(ratio) << " from " << double(zoom);
            zoom = next;
            ++notches;
        }
        // Exact equality holds because the last notch is clamped to the smallest zoom instead of
        // passing it.
        EXPECT_EQ(zoom, ViewTransform::MinZoom);
    }
}

// The largest offset is the zoomed length less the view, 6000 - 638 = 5362 at 100 %, and 0 when
// the map is smaller than the view or empty. At zoom 8 the height allows 32000 - 649 = 31351.
TEST(ViewTransformScroll, ClampedKeepsTheOffsetOnTheMap) {
    EXPECT_EQ(ViewTransform(1, 99999, -5).Clamped(6000, 4000, 638, 649), ViewTransform(1, 5362, 0));
    EXPECT_EQ(ViewTransform(0.125L, 500, 500).Clamped(6000, 4000, 638, 649),
              ViewTransform(0.125L, 112, 0));  // 750 x 500: only x scrolls
    EXPECT_EQ(ViewTransform(8, -1, 1 << 30).Clamped(6000, 4000, 638, 649),
              ViewTransform(8, 0, 31351));
    EXPECT_EQ(ViewTransform(2, 10, 10).Clamped(0, 0, 638, 649), ViewTransform(2, 0, 0));
}

}  // namespace
