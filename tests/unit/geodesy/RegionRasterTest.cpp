// The moved region's pixels: each covered pixel takes the bilinear value of the place it came
// from on the original map, found here by the direct inverse move, pixel by pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geodesy/AuthalicSphere.h"
#include "geodesy/CurveTrace.h"
#include "geodesy/RegionMove.h"
#include "geodesy/RegionRaster.h"

namespace {

// A 256 x 256 bitmap whose red channel is the column and green the row, so a bilinear value
// tells where it was taken; 4 pixels per projected degree, 0;0 at pixel 128;128.
struct PositionBitmap {
    std::vector<std::uint32_t> pixels;
    ScaleReference ref{4, -4, 0, 0, 128, 128};
    PositionBitmap() : pixels(256 * 256) {
        for (std::uint32_t y = 0; y < 256; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) {
                pixels[y * 256 + x] = 0xff000000u | x << 16 | y << 8;
            }
        }
    }
    PixelView View() const { return PixelView{pixels.data(), 256, 256, 256}; }
};

long double Shoelace(const std::vector<BitmapPoint>& p) {
    long double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const BitmapPoint& a = p[i];
        const BitmapPoint& b = p[(i + 1) % p.size()];
        twice += a.X * b.Y - b.X * a.Y;
    }
    return std::fabs(twice / 2);
}

TEST(RegionRaster, EachPixelTakesTheValueWhereItCameFrom) {
    const PositionBitmap bitmap;
    auto region = MovableRegion::FromCorners({{10, 5}, {10, 15}, {20, 15}, {22, 8}});
    ASSERT_TRUE(region);
    const GeoPoint to{-5, -10};
    region->MoveTo(to);
    const RegionResampler resampler(region->Original(), region->OriginalCentre(), bitmap.ref);
    const std::vector<BitmapPoint> outline = OutlineOnBitmap(region->Moved(), bitmap.ref);
    const PixelPatch patch = resampler.Resample(outline, to, bitmap.View());
    ASSERT_GT(patch.Width, 0);
    std::size_t covered = 0;
    for (std::int32_t r = 0; r < patch.Height; ++r) {
        for (std::int32_t c = 0; c < patch.Width; ++c) {
            const std::uint32_t value = patch.Pixels[static_cast<std::size_t>(r * patch.Width + c)];
            if (value == 0) {
                continue;
            }
            ++covered;
            const BitmapPoint centre{patch.Left + c + 0.5L, patch.Top + r + 0.5L};
            const GeoPoint source = UnmoveOnAuthalicSphere(BitmapToGround(centre, bitmap.ref),
                                                           region->OriginalCentre(), to);
            const BitmapPoint from = GroundToBitmap(source, bitmap.ref);
            // Rounded to a whole value, with weights of 8 bits and the position exact every few
            // pixels and linear between.
            const long double within = 0.5L + 1.0L / 64;
            ASSERT_NEAR((value >> 16) & 0xffu, from.X - 0.5L, within) << c << ',' << r;
            ASSERT_NEAR((value >> 8) & 0xffu, from.Y - 0.5L, within) << c << ',' << r;
        }
    }
    // The pixels covered are those inside the outline: its area, give or take its rim.
    const long double area = Shoelace(outline);
    EXPECT_NEAR(static_cast<long double>(covered), area, 0.02L * area);
}

TEST(RegionRaster, ClipsToTheBitmapAndKeepsItsPlaceWhenNotMoved) {
    const PositionBitmap bitmap;
    auto region = MovableRegion::FromCorners({{10, 5}, {10, 15}, {20, 15}, {20, 5}});
    ASSERT_TRUE(region);
    const RegionResampler resampler(region->Original(), region->OriginalCentre(), bitmap.ref);
    // Not moved: every covered pixel is itself.
    const PixelPatch still = resampler.Resample(OutlineOnBitmap(region->Moved(), bitmap.ref),
                                                region->OriginalCentre(), bitmap.View());
    for (std::size_t i = 0; i < still.Pixels.size(); ++i) {
        const std::uint32_t value = still.Pixels[i];
        if (value != 0) {
            const auto c = static_cast<std::uint32_t>(still.Left) +
                           static_cast<std::uint32_t>(i) % static_cast<std::uint32_t>(still.Width);
            const auto r = static_cast<std::uint32_t>(still.Top) +
                           static_cast<std::uint32_t>(i) / static_cast<std::uint32_t>(still.Width);
            ASSERT_EQ(value, bitmap.pixels[r * 256 + c]) << c << ',' << r;
        }
    }
    // Moved mostly off the right edge: the patch ends at the bitmap's edge.
    region->MoveTo({15, 33});
    const PixelPatch clipped =
        resampler.Resample(OutlineOnBitmap(region->Moved(), bitmap.ref), {15, 33}, bitmap.View());
    EXPECT_GT(clipped.Width, 0);
    EXPECT_EQ(clipped.Left + clipped.Width, 256);
    // Wholly off the bitmap: nothing.
    region->MoveTo({15, 60});
    EXPECT_EQ(
        resampler.Resample(OutlineOnBitmap(region->Moved(), bitmap.ref), {15, 60}, bitmap.View())
            .Width,
        0);
}

}  // namespace
